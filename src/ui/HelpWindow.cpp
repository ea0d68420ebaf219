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

QList<HelpWindow::Range> HelpWindow::headingRanges(const QString& text)
{
    // Found in the text itself, so that an edit of the help text moves its headings along.
    QList<Range> ranges;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        const bool opensParagraph = start == 0 || (start >= 2 && text.at(start - 2) == QLatin1Char('\n'));
        const bool textFollows = end + 1 < text.size() && text.at(end + 1) != QLatin1Char('\n');
        if (opensParagraph && end > start && text.at(end - 1) == QLatin1Char(':') && textFollows)
            ranges.append({int(start), int(end - start)});
        start = end + 1;
    }
    return ranges;
}

HelpWindow::HelpWindow()
    : InstanceWindow(nullptr,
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

    // Lies beyond the window's right edge: a tool for whoever edits the help text.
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

HelpWindow* HelpWindow::instance()
{
    return Instance<HelpWindow>::get();
}

HelpWindow* HelpWindow::existing()
{
    return Instance<HelpWindow>::existing();
}

void HelpWindow::TextArea1_Open()
{
    QTextCharFormat heading;
    heading.setFontWeight(QFont::Bold);
    heading.setForeground(QColor(0, 0, 255));
    for (const Range& r : headingRanges(TextArea1->toPlainText())) {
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
    printHelp(this);
    return true;
}

void HelpWindow::Event_Close()
{
    emit closed();
}
