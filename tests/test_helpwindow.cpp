/*
 * Drives the help window through HelpFixture, whose setUp and tearDown run around every test
 * function and data row, so each starts with a fresh program, control panel and help window. The
 * heading rule is checked twice: on small strings through the static headingRanges, and on the
 * real helpText. The shown window is then checked for styling, focus, Tab handling and fixed
 * geometry. Its menus are reached through the HelpMenuBar singleton, whose enableEditItems sets
 * the Edit items before they are read. The last test opens help from the control panel and watches
 * the flash scheduler's timer stop and restart.
 */
#include "flash/FlashScheduler.h"
#include "support/HelpFixture.h"
#include "support/LayoutChecks.h"
#include "support/ScriptedServices.h"
#include "support/TestEnv.h"
#include "ui/ControlPanel.h"
#include "ui/HelpMenuBar.h"
#include "ui/HelpWindow.h"
#include "ui/WindowKeeper.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QtTest>

// Expected heading lines of helpText, in order. Three checks compare against this list: the
// headingRanges result, every line ending with a colon, and the styled fragments. The paragraph
// count is also derived from its size, so adding a section to the help text means adding its
// heading here too.
static const QStringList kHeadings{"Introduction:",
                                   "Message Characters:",
                                   "Displayed Messages:",
                                   "Random Reverse:",
                                   "Glimmerline Control Panel:",
                                   "Time On Screen:",
                                   "Pause/Run Shortcut:",
                                   "Minimize Control Panel:",
                                   "Message Categories:",
                                   "Resizing Message Maintenance Window:",
                                   "External Display:",
                                   "Automatic Saving of Data:",
                                   "Easter Egg:",
                                   "Icon Credit:"};

// The help window: its headings, its layout, its menus and edit commands, and flashing held while
// it is open.
class TestHelpWindow : public QObject, private HelpFixture {
    Q_OBJECT
private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void headingRule_data();
    void headingRule();
    void headingsOfTheHelpText();
    void headingStyle();
    void selectionHiddenWhileUnfocused();
    void tabIsNeverTyped();
    void windowLayout();
    void whatTheUserSees_data();
    void whatTheUserSees();
    void measuringButton_data();
    void measuringButton();
    void menuBar();
    void editCommands();
    void showHelpSuspendsFlashingUntilClosed();
};

// The rule by example: a line is a heading only if it ends with a colon, stands at the start or
// after an empty line, and is followed by a non-empty line. In the third row "Text:" follows no
// empty line and "List:" has only an empty line below it, so only "Start:" counts.
void TestHelpWindow::headingRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("headings");
    QTest::newRow("at the start") << "Start:\nText." << QStringList{"Start:"};
    QTest::newRow("after an empty line") << "Text.\n\nNext:\nMore." << QStringList{"Next:"};
    QTest::newRow("a colon inside a section") << "Start:\nText:\nMore.\nList:\n" << QStringList{"Start:"};
    QTest::newRow("no section below") << "Text.\n\nLast:" << QStringList{};
    QTest::newRow("an empty line below") << "Alone:\n\nText." << QStringList{};
    QTest::newRow("colon not at the end") << "Note: text\nMore." << QStringList{};
    QTest::newRow("empty text") << "" << QStringList{};
}

void TestHelpWindow::headingRule()
{
    QFETCH(QString, text);
    QFETCH(QStringList, headings);
    QStringList found;
    // Each Range is mapped back to its substring with mid, so a wrong start or length both show
    // up. For example, "Start:\nText." must give start 0 and length 6.
    for (const HelpWindow::Range& r : HelpWindow::headingRanges(text))
        found << text.mid(r.start, r.length);
    QCOMPARE(found, headings);
}

void TestHelpWindow::headingsOfTheHelpText()
{
    const QString text = HelpWindow::helpText();
    // A size floor, so an empty or cut-short help text cannot make the loops below pass vacuously.
    QVERIFY(text.size() > 3000);
    QStringList found;
    for (const HelpWindow::Range& r : HelpWindow::headingRanges(text)) {
        found << text.mid(r.start, r.length);
        // Each is a line of its own, with its section after it.
        QVERIFY(r.start == 0 || text.at(r.start - 1) == '\n');
        // The range ends just before the newline, so it never includes the line break, and the
        // section's first character follows directly.
        QCOMPARE(text.at(r.start + r.length), QChar('\n'));
        QVERIFY(text.at(r.start + r.length + 1).isLetter());
    }
    QCOMPARE(found, kHeadings);
    // No other line is a heading, and a closing paragraph without heading ends the text.
    const QStringList lines = text.split('\n');
    // This check is independent of headingRanges: any body line ending with a colon would appear
    // here even if it fails the heading rule, so none may exist.
    QStringList headingLines;
    for (const QString& line : lines)
        if (line.endsWith(':'))
            headingLines << line;
    QCOMPARE(headingLines, kHeadings);
    // Each heading opens a paragraph and exactly one paragraph has none: 14 headings give 15
    // paragraphs.
    const QStringList paragraphs = text.split("\n\n");
    QCOMPARE(paragraphs.size(), kHeadings.size() + 1);
    QVERIFY(paragraphs.last().startsWith("Even a very brief, dim flash of text"));
    QVERIFY(!text.contains('\t'));
}

void TestHelpWindow::headingStyle()
{
    HelpWindow* help = this->help();
    QTextDocument* doc = help->textArea->document();
    QCOMPARE(help->textArea->toPlainText(), HelpWindow::helpText());

    // Bold blue exactly on the heading lines, each whole, and nowhere else.
    QStringList styled;
    // Walks every fragment of every block. A fragment with an explicit foreground brush must be
    // bold blue and cover its whole block. Every other fragment must not be bold.
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat format = f.charFormat();
            if (format.hasProperty(QTextFormat::ForegroundBrush)) {
                QCOMPARE(format.foreground().color(), QColor(0, 0, 255));
                QCOMPARE(format.fontWeight(), int(QFont::Bold));
                // Fragment text equal to block text means the styling spans the whole line,
                // trailing colon included, never part of it.
                QCOMPARE(f.text(), block.text());
                styled << f.text();
            } else {
                QVERIFY2(format.fontWeight() != QFont::Bold, qPrintable(f.text()));
            }
        }
    }
    QCOMPARE(styled, kHeadings);

    // The insertion point at the top, and the styling is no edit to undo.
    QCOMPARE(help->textArea->textCursor().position(), 0);
    QVERIFY(!help->textArea->textCursor().hasSelection());
    QCOMPARE(help->textArea->verticalScrollBar()->value(), 0);
    // No undo step means a user's first Undo cannot strip the heading colours.
    QVERIFY(!doc->isUndoAvailable());
}

void TestHelpWindow::selectionHiddenWhileUnfocused()
{
    HelpWindow* help = this->help();
    help->show();
    QVERIFY(QTest::qWaitForWindowExposed(help));
    QTextEdit* area = help->textArea;
    // The first block is the "Introduction:" line. With the scroll bar at 0 its document rectangle
    // matches the viewport area grabbed below.
    const QRect heading =
        area->document()->documentLayout()->blockBoundingRect(area->document()->firstBlock()).toRect();
    auto shot = [area, heading] { return area->viewport()->grab().toImage().copy(heading); };
    auto select = [area](int from, int to) {
        QTextCursor c = area->textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        area->setTextCursor(c);
    };
    area->clearFocus();
    select(0, 0);
    const QImage plain = shot();
    // Counts pure blue pixels in the baseline. This proves the grab really shows the heading, so
    // the equality below does not compare two blank images.
    int blue = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            blue += plain.pixelColor(x, y) == QColor(0, 0, 255);
    QVERIFY2(blue > 20, "the first heading is drawn blue");

    // "Introduction:" selected, the area unfocused: it looks exactly as if nothing were selected.
    select(0, 13);
    QVERIFY(!area->hasFocus());
    QCOMPARE(shot(), plain);

    // With the focus the selection shows.
    QApplication::setActiveWindow(help);
    area->setFocus();
    QTRY_VERIFY(area->hasFocus());
    QVERIFY(shot() != plain);
    // The selection is still there. Only the focus left, and that alone hides it again.
    area->clearFocus();
    QCOMPARE(shot(), plain);
}

// Tab and Shift+Tab move the focus and never go into the text, also where the text area is the
// window's only control.
void TestHelpWindow::tabIsNeverTyped()
{
    HelpWindow* help = this->help();
    help->show();
    QApplication::setActiveWindow(help);
    QTextEdit* area = help->textArea;
    area->setFocus();
    QTRY_VERIFY(area->hasFocus());
    // First the area is the only focusable widget, so focus has nowhere else to go. Both Tab and
    // Shift+Tab must still leave the text untouched.
    for (Qt::KeyboardModifiers modifiers : {Qt::NoModifier, Qt::ShiftModifier}) {
        QTest::keyClick(area, Qt::Key_Tab, modifiers);
        QCOMPARE(area->toPlainText(), HelpWindow::helpText());
    }

    // With a second control beside it, Tab moves there.
    auto* other = new QLineEdit(help->body);
    other->show();
    area->setFocus();
    QTRY_VERIFY(area->hasFocus());
    QTest::keyClick(area, Qt::Key_Tab);
    QTRY_VERIFY(other->hasFocus());
    QCOMPARE(area->toPlainText(), HelpWindow::helpText());
}

void TestHelpWindow::windowLayout()
{
    HelpWindow* help = this->help();
    help->show();
    QCOMPARE(help->windowTitle(), QStringLiteral("Help"));
    // The body is the 350 by 348 content area. It sits below a window-drawn menu bar, or at y 0
    // when the platform shows the menu bar natively.
    QCOMPARE(help->body->size(), QSize(350, 348));
    QCOMPARE(help->body->y(), help->menuBar()->isNativeMenuBar() ? 0 : help->menuBar()->height());
    QCOMPARE(help->minimumSize(), help->maximumSize()); // not resizable
    QVERIFY(!(help->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

    QTextEdit* area = help->textArea;
    // 20 + 310 leaves a 20-pixel margin on the right of the 350-wide body, and 19 + 309 leaves 20
    // at the bottom of 348.
    QCOMPARE(area->geometry(), QRect(20, 19, 310, 309));
    QCOMPARE(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(area->tabChangesFocus());
    QVERIFY(!area->isReadOnly());
    QCOMPARE(area->palette().color(QPalette::Active, QPalette::Base), QColor(Qt::white));
    QCOMPARE(area->palette().color(QPalette::Active, QPalette::Text), QColor(Qt::black));

    // At x 382 the button starts past the body's width of 350, so the intersects check below
    // proves it lies outside the visible body.
    QCOMPARE(help->cursorPositionButton->geometry(), QRect(382, 329, 15, 19));
    QVERIFY(help->cursorPositionButton->text().isEmpty());
    QVERIFY(!help->body->rect().intersects(help->cursorPositionButton->geometry())); // out of sight

    // A single instance; closing destroys it, and the next one starts from the fixed text.
    QCOMPARE(windows().openHelp(), help);
    QPointer<HelpWindow> old = help;
    help->close();
    // The keeper forgets the window at once. The object itself may go only later, so the QPointer
    // is polled until it turns null.
    QCOMPARE(windows().help(), nullptr);
    QTRY_VERIFY(old.isNull());
}

void TestHelpWindow::whatTheUserSees_data()
{
    QTest::addColumn<QString>("check");
    // One row per check in LayoutChecks::all(). The row carries only the name, and run looks the
    // check up by it.
    for (const LayoutChecks::Check& check : LayoutChecks::all())
        QTest::newRow(check.name) << QString(check.name);
}

void TestHelpWindow::whatTheUserSees()
{
    QFETCH(QString, check);
    HelpWindow* help = windows().openHelp();
    QVERIFY(QTest::qWaitForWindowExposed(help));
    LayoutChecks::verify(LayoutChecks::run(check, help));
}

void TestHelpWindow::measuringButton_data()
{
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("message");
    // Expected messages come from the real headings, so they follow any change to the help text.
    // The first heading is "Introduction:" at 0 with length 13, so the first message is "Start: 0
    // Length: 13".
    const QList<HelpWindow::Range> headings = HelpWindow::headingRanges(HelpWindow::helpText());
    QVERIFY(headings.size() >= 2);
    const HelpWindow::Range first = headings[0], second = headings[1];
    QTest::newRow("first heading") << first.start << first.start + first.length
                                   << QString("Start: %1 Length: %2").arg(first.start).arg(first.length);
    // Anchor after position: the message still reports the lower end as Start and a positive
    // Length.
    QTest::newRow("selected backwards")
        << second.start + second.length << second.start
        << QString("Start: %1 Length: %2").arg(second.start).arg(second.length);
    QTest::newRow("insertion point") << 25 << 25 << "Start: 25 Length: 0";
}

void TestHelpWindow::measuringButton()
{
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(QString, message);
    HelpWindow* help = this->help();
    QTextCursor c = help->textArea->textCursor();
    c.setPosition(anchor);
    c.setPosition(position, QTextCursor::KeepAnchor);
    help->textArea->setTextCursor(c);
    help->cursorPositionButton->click();
    // The scripted desktop records every message it was asked to show. One click must produce
    // exactly one.
    QCOMPARE(m_desktop->messages, QStringList{message});
    QCOMPARE(help->textArea->toPlainText(), HelpWindow::helpText()); // changes nothing
    // The anchor is unchanged, so measuring does not collapse or move the selection.
    QCOMPARE(help->textArea->textCursor().anchor(), anchor);
}

void TestHelpWindow::menuBar()
{
    HelpWindow* help = this->help();
    QStringList menus;
    QStringList items;
    // Each item becomes "objectName text shortcut", or "-" for a separator. An item without a
    // shortcut keeps a trailing space, as in "FilePrintHelp Print Help ".
    for (QAction* title : help->menuBar()->actions()) {
        menus << title->text();
        for (QAction* a : title->menu()->actions())
            items << (a->isSeparator() ? QString("-")
                                       : a->objectName() + " " + a->text() + " " + a->shortcut().toString());
    }
    QCOMPARE(menus, (QStringList{"&File", "&Edit"}));
    QCOMPARE(items, (QStringList{"FilePrintHelp Print Help ", "EditUndo &Undo Ctrl+Z", "-",
                                 "EditCut Cu&t Ctrl+X", "EditCopy &Copy Ctrl+C", "EditPaste &Paste Ctrl+V",
                                 "EditClear &Delete ", "-", "EditSelectAll Select &All Ctrl+A"}));

    // "Print Help" is handled by the help window itself, which stays open.
    HelpMenuBar::instance().item(MenuCommand::FilePrintHelp)->trigger();
    // The scripted desktop counts print dialogs, and the printed output lands at the fixture's
    // m_pdf path.
    QCOMPARE(m_desktop->printDialogs, 1);
    QVERIFY(QFile::exists(m_pdf));
    QCOMPARE(windows().help(), help);
}

void TestHelpWindow::editCommands()
{
    HelpWindow* help = this->help();
    help->show();
    help->textArea->setFocus();
    HelpMenuBar& bar = HelpMenuBar::instance();
    // Calls enableEditItems first, as opening the Edit menu would, then lists which of the six
    // Edit items are enabled.
    auto enabled = [&bar] {
        bar.enableEditItems();
        QStringList names;
        for (const char* n : {"EditUndo", "EditCut", "EditCopy", "EditPaste", "EditClear", "EditSelectAll"})
            if (bar.item(commandNamed(QLatin1String(n)))->isEnabled())
                names << n;
        return names;
    };
    // Cleared so that Paste starts disabled whatever the clipboard held before.
    QApplication::clipboard()->clear();
    QCOMPARE(enabled(), QStringList{"EditSelectAll"});

    // Copy the first heading and paste it at the end.
    QTextCursor c = help->textArea->textCursor();
    // The cursor starts at 0, so keeping the anchor there and moving to 13 selects
    // "Introduction:".
    c.setPosition(13, QTextCursor::KeepAnchor);
    help->textArea->setTextCursor(c);
    QCOMPARE(enabled(), (QStringList{"EditCut", "EditCopy", "EditClear", "EditSelectAll"}));
    bar.item(MenuCommand::EditCopy)->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Introduction:"));
    help->textArea->moveCursor(QTextCursor::End);
    // No selection at the end turns Cut, Copy and Delete off. The clipboard now holds text, so
    // Paste turns on. Copying edited nothing, so Undo stays off.
    QCOMPARE(enabled(), (QStringList{"EditPaste", "EditSelectAll"})); // as the Edit menu opens
    bar.item(MenuCommand::EditPaste)->trigger();
    // The help text ends without a newline, so the pasted heading joins the last sentence
    // directly.
    QVERIFY2(help->textArea->toPlainText().endsWith("Choose messages that are good for you.Introduction:"),
             qPrintable(help->textArea->toPlainText().right(60)));

    // Select All, Delete, and Undo brings the text back.
    bar.route(MenuCommand::EditSelectAll);
    bar.route(MenuCommand::EditClear);
    QVERIFY(help->textArea->toPlainText().isEmpty());
    QVERIFY(enabled().contains("EditUndo"));
    // Two Undo steps: the first restores the deleted text, the second removes the pasted heading,
    // giving back the original help text.
    bar.route(MenuCommand::EditUndo);
    bar.route(MenuCommand::EditUndo);
    QCOMPARE(help->textArea->toPlainText(), HelpWindow::helpText());
}

void TestHelpWindow::showHelpSuspendsFlashingUntilClosed()
{
    ControlPanel* panel = this->panel();
    // Resumed first so the timer is active beforehand, which makes the inactive check below
    // meaningful.
    m_program.scheduler().resume();
    panel->showHelp();
    HelpWindow* help = windows().help();
    QVERIFY(help && help->isVisible());
    QVERIFY(!m_program.scheduler().nextFlashTimer().isActive());

    panel->showHelp(); // again: the same window
    QCOMPARE(windows().help(), help);
    // Counting top-level HelpWindow widgets catches a second instance the keeper might not know
    // about.
    int helpWindows = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        helpWindows += qobject_cast<HelpWindow*>(w) != nullptr;
    QCOMPARE(helpWindows, 1);

    help->close(); // the close box
    // The timer is active straight after close, with no event loop turn in between.
    QVERIFY(m_program.scheduler().nextFlashTimer().isActive());
    QCOMPARE(windows().help(), nullptr);
}

QTEST_MAIN(TestHelpWindow)
#include "test_helpwindow.moc"
