#include "ui/HelpWindow.h"

#include "desktop/Accessibility.h"
#include "desktop/Desktop.h"
#include "text/StyledTextArea.h"
#include "ui/HelpMenuBar.h"
#include "ui/HelpPrint.h"

#include <QFile>
#include <QMenuBar>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

// Must match resources/help.txt; a test checks each range against the text.
const std::array<HelpWindow::Range, 14> HelpWindow::kHeadingRanges{{
    {0, 13},    // Introduction:
    {417, 19},  // Message Characters:
    {817, 19},  // Displayed Messages:
    {1177, 15}, // Random Reverse:
    {1341, 26}, // Glimmerline Control Panel:
    {2400, 15}, // Time On Screen:
    {2658, 19}, // Pause/Run Shortcut:
    {3705, 23}, // Minimize Control Panel:
    {4061, 19}, // Message Categories:
    {5876, 36}, // Resizing Message Maintenance Window:
    {6078, 17}, // External Display:
    {6547, 25}, // Automatic Saving of Data:
    {6971, 11}, // Easter Egg:
    {7253, 12}, // Icon Credit:
}};

static void initHelpResource()
{
    // The resource lives in a static library: nothing else would pull its registration in.
    Q_INIT_RESOURCE(help);
}

QString HelpWindow::helpText()
{
    static const QString text = [] {
        initHelpResource();
        QFile file(QStringLiteral(":/help/help.txt"));
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        QString t = QString::fromUtf8(file.readAll());
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        while (t.endsWith(QLatin1Char('\n')))
            t.chop(1);
        return t;
    }();
    return text;
}

HelpWindow::HelpWindow()
    : AppWindow(nullptr,
                Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Help"));
    closeWithKeys();

    body = new QWidget(this);
    body->setFixedSize(kWidth, kHeight);

    TextArea1 = new StyledTextArea(body);
    TextArea1->setObjectName(QStringLiteral("TextArea1"));
    TextArea1->setGeometry(20, 19, 310, 309);
    TextArea1->setFrameShape(QFrame::StyledPanel);
    TextArea1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TextArea1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TextArea1->setLineWrapMode(QTextEdit::WidgetWidth);
    TextArea1->setTabChangesFocus(true);
    TextArea1->setAcceptRichText(false); // pasted text takes the style where it lands
    TextArea1->setFont(QFont());
    QPalette palette = TextArea1->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, Qt::white);
        palette.setColor(group, QPalette::Text, Qt::black);
    }
    TextArea1->setPalette(palette);

    // Lies beyond the window's right edge: a tool for whoever maintains the heading table.
    PushButton1 = new QPushButton(body);
    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    PushButton1->setGeometry(382, 329, 15, 19);
    PushButton1->setFocusPolicy(Qt::NoFocus);
    Accessibility::hide(PushButton1);
    connect(PushButton1, &QPushButton::clicked, this, &HelpWindow::PushButton1_Action);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetFixedSize); // not resizable
    menuBar = HelpMenuBar::instance().attach(this);
    layout->setMenuBar(menuBar);
    layout->addWidget(body);

    // The fixed text is the area's initial content; styling it is no edit the user could undo.
    TextArea1->setUndoRedoEnabled(false);
    TextArea1->setPlainText(helpText());
    TextArea1_Open();
    TextArea1->setUndoRedoEnabled(true);
}

void HelpWindow::TextArea1_Open()
{
    QTextCharFormat heading;
    heading.setFontWeight(QFont::Bold);
    heading.setForeground(QColor(0, 0, 255));
    for (const Range& r : kHeadingRanges) {
        QTextCursor cursor(TextArea1->document());
        cursor.setPosition(r.start);
        cursor.setPosition(r.start + r.length, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(heading);
    }
    QTextCursor top(TextArea1->document());
    top.setPosition(0);
    TextArea1->setTextCursor(top);
    TextArea1->verticalScrollBar()->setValue(0);
}

void HelpWindow::PushButton1_Action()
{
    const QTextCursor c = TextArea1->textCursor();
    Desktop::instance().messageBox(QStringLiteral("Start: %1 Length: %2")
                                       .arg(c.selectionStart())
                                       .arg(c.selectionEnd() - c.selectionStart()),
                                   this);
}

bool HelpWindow::_FilePrintHelp_Action()
{
    printHelpText(*TextArea1->document(), this);
    return true;
}
