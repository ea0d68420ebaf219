/*
 * Shows the program's fixed help text in a non-resizable window with its headings in bold blue.
 * helpText loads the bundled text once and normalizes its line ends, headingRanges finds the
 * headings in that plain text, and the static styleHeadings colors them in any QTextDocument. That
 * lets the window and helpDocument, which serves printing with no window open, style the text
 * identically. Printing hands the text area's own document, including any user edits, to the free
 * printHelpText.
 */
#include "ui/HelpWindow.h"

#include "desktop/Accessibility.h"
#include "desktop/Dialogs.h"
#include "ui/HelpMenuBar.h"
#include "ui/HelpPrint.h"
#include "ui/StyledTextArea.h"

#include <QApplication>
#include <QFile>
#include <QLayout>
#include <QMenuBar>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

static void initHelpResource()
{
    // The resource lives in a static library: nothing else would pull its registration in.
    Q_INIT_RESOURCE(help);
}

QString HelpWindow::helpText()
{
    // The static lambda runs once per run; if the resource cannot be opened, the empty string is
    // what every later call returns.
    static const QString text = [] {
        initHelpResource();
        QFile file(QStringLiteral(":/help/help.txt"));
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        QString t = QString::fromUtf8(file.readAll());
        // CRLF is replaced before lone CR, or each "\r\n" would become two newlines and look like
        // a paragraph break to headingRanges.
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
        // For "Intro:\nBody\n\nUsage:\nMore", "Intro:" opens at 0, and "Usage:" opens at 13
        // because position 11 holds the newline before the blank line. Both give ranges (0, 6) and
        // (13, 6).
        const bool opensParagraph = start == 0 || (start >= 2 && text.at(start - 2) == QLatin1Char('\n'));
        // The text's last line never qualifies, and neither does a colon line followed directly by
        // a blank line.
        const bool textFollows = end + 1 < text.size() && text.at(end + 1) != QLatin1Char('\n');
        if (opensParagraph && end > start && text.at(end - 1) == QLatin1Char(':') && textFollows)
            ranges.append({int(start), int(end - start)});
        // On the last line, end equals the text's size, so start passes it and the loop stops.
        start = end + 1;
    }
    return ranges;
}

HelpWindow::HelpWindow()
    : AppWindow(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Help"));
    closeWithKeys();

    body = new QWidget(this);
    body->setFixedSize(kWidth, kHeight);

    textArea = new StyledTextArea(body);
    textArea->setObjectName(QStringLiteral("textArea"));
    textArea->setGeometry(20, 19, 310, 309);
    textArea->setFrameShape(QFrame::StyledPanel);
    textArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    textArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textArea->setLineWrapMode(QTextEdit::WidgetWidth);
    textArea->setTabChangesFocus(true);
    textArea->setAcceptRichText(false); // pasted text takes the style where it lands
    textArea->setFont(QFont());
    QPalette palette = textArea->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, Qt::white);
        palette.setColor(group, QPalette::Text, Qt::black);
    }
    textArea->setPalette(palette);

    // Lies beyond the window's right edge: a tool for whoever edits the help text.
    cursorPositionButton = new QPushButton(body);
    cursorPositionButton->setObjectName(QStringLiteral("cursorPositionButton"));
    cursorPositionButton->setGeometry(382, 329, 15, 19);
    cursorPositionButton->setFocusPolicy(Qt::NoFocus);
    Accessibility::hide(cursorPositionButton);
    connect(cursorPositionButton, &QPushButton::clicked, this, &HelpWindow::showCursorPosition);

    setCentralWidget(body);
    setMenuBar(HelpMenuBar::instance().attach(this));
    layout()->setSizeConstraint(QLayout::SetFixedSize); // not resizable

    // The fixed text is the area's initial content; styling it is no edit the user could undo.
    textArea->setUndoRedoEnabled(false);
    textArea->setPlainText(helpText());
    // This also puts the caret and scroll position at the top.
    styleHeadings();
    textArea->setUndoRedoEnabled(true);
}

std::unique_ptr<QTextDocument> HelpWindow::helpDocument()
{
    auto text = std::make_unique<QTextDocument>();
    text->setDefaultFont(QApplication::font()); // the help area's font
    text->setPlainText(helpText());
    styleHeadings(*text);
    return text;
}

void HelpWindow::styleHeadings(QTextDocument& text)
{
    QTextCharFormat heading;
    heading.setFontWeight(QFont::Bold);
    heading.setForeground(QColor(0, 0, 255));
    // Positions from toPlainText match document positions here because the document was filled
    // with setPlainText.
    for (const Range& r : headingRanges(text.toPlainText())) {
        QTextCursor cursor(&text);
        cursor.setPosition(r.start);
        cursor.setPosition(r.start + r.length, QTextCursor::KeepAnchor);
        // Merging keeps each character's font family and size and only adds the weight and color.
        cursor.mergeCharFormat(heading);
    }
}

void HelpWindow::styleHeadings()
{
    styleHeadings(*textArea->document());
    QTextCursor top(textArea->document());
    top.setPosition(0);
    textArea->setTextCursor(top);
    textArea->verticalScrollBar()->setValue(0);
}

void HelpWindow::showCursorPosition()
{
    const QTextCursor c = textArea->textCursor();
    // The selection is reported in the same start and length terms as a heading Range.
    Dialogs::instance().messageBox(QStringLiteral("Start: %1 Length: %2")
                                       .arg(c.selectionStart())
                                       .arg(c.selectionEnd() - c.selectionStart()),
                                   this);
}

bool HelpWindow::printHelpText()
{
    ::printHelpText(*textArea->document(), this);
    // This always reports the command as handled, even when the print dialog is cancelled.
    return true;
}
