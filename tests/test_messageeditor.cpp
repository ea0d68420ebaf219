/*
 * Qt Test cases that drive the message editor window through real mouse, keyboard and clipboard
 * events, then check the model's file lines, the three count labels and the message file on disk.
 * Each test opens a window from given file text through the fixture's open(), which leaves it in
 * m. m_desktop is scripted: it records confirmation texts, answers them from a queue and supplies
 * the Shift state. Ticks and additions stay in the model until the window closes or a double-click
 * saves, and only then do the file and the flash list change.
 */
#include "base/Numbers.h"
#include "messages/MessageStore.h"
#include "support/MessageEditorFixture.h"
#include "support/ScriptedServices.h"
#include "support/TestEnv.h"
#include "ui/MessageEditor.h"
#include "ui/MessageItemDelegate.h"
#include "ui/MessageListView.h"
#include "ui/WindowKeeper.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

// Editing the rows: adding, deleting, ticking, dragging, editing in place; how a row looks.
class TestMessageEditor : public QObject, private MessageEditorFixture {
    Q_OBJECT
private slots:
    // Qt Test calls init before every test function and every data row, and cleanup after, so no
    // row sees another row's window, file or scripted answers.
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // Each _data function fills a table, and Qt Test runs the test of the same name once per row,
    // with QFETCH reading that row's values.
    void addRow_data();
    void addRow();
    void typingMakesAddRowTheDefaultButton();
    void pastedTabsAndLineBreaksBecomeSpaces();
    void deleteRow_data();
    void deleteRow();
    void deletedCategoryMessagesJoinTheCategoryAbove();
    void checkBoxClicksCount();
    void doubleClick_data();
    void doubleClick();
    void pressOnCheckBoxTakesThatRow();
    void dragRow_data();
    void dragRow();
    void inPlaceEditKeepsKind_data();
    void inPlaceEditKeepsKind();
    void closingWhileEditingKeepsTheText();
    void f2EditsTheTextFromEitherCell_data();
    void f2EditsTheTextFromEitherCell();
    void escapeEndsAnEditBeforeItClosesTheWindow();
    void categoryCellsAreGreen();
    void emojiShowInColour();
};

// Clicks the centre of column 1, the text cell, so the click selects the row without toggling a
// box in column 0; -1 clears the selection instead. A failing QCOMPARE here returns only from this
// helper but still marks the test failed.
static void selectRow(MessageEditor* m, int row)
{
    if (row < 0)
        m->messageList()->clearSelection();
    else
        QTest::mouseClick(m->messageList()->viewport(), Qt::LeftButton, {},
                          m->messageList()->visualRect(m->model()->index(row, 1)).center());
    QCOMPARE(m->messageList()->selectedRow(), row);
}

void TestMessageEditor::addRow_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("counted");

    // Each line is text, a tab, then a code: 2 for a category, 1 ticked, 0 unticked. From these
    // rows, counts() reads ticked messages, all messages, then categories: a1 and b1 are ticked,
    // three messages, two categories, giving 2, 3, 2.
    const QStringList before{"*A\t2", "a1\t1", "a2\t0", "*B\t2", "b1\t1"};
    QTest::newRow("empty field adds nothing") << 2 << "" << before << QStringList{"2", "3", "2"};
    // With no selection the new row goes to the end; a new message arrives ticked, so ticked and
    // message counts both rise by one.
    QTest::newRow("message at the end")
        << -1 << "new one" << (before + QStringList{"new one\t1"}) << QStringList{"3", "4", "2"};
    // With row 2 selected the row is inserted after it, at index 3, and a starred text becomes a
    // category, so only the third count grows.
    QTest::newRow("category below the third row")
        << 2 << "*C" << QStringList{"*A\t2", "a1\t1", "a2\t0", "*C\t2", "*B\t2", "b1\t1"}
        << QStringList{"2", "3", "3"};
    QTest::newRow("message below the first row")
        << 0 << "first" << QStringList{"*A\t2", "first\t1", "a1\t1", "a2\t0", "*B\t2", "b1\t1"}
        << QStringList{"3", "4", "2"};
    QTest::newRow("category at the end")
        << -1 << "*Z z" << (before + QStringList{"*Z z\t2"}) << QStringList{"2", "3", "3"};
}

void TestMessageEditor::addRow()
{
    QFETCH(int, selected);
    QFETCH(QString, typed);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, counted);

    open(kSmallFile);
    const QByteArray fileBefore = readFile(MessageStore::filePath());
    selectRow(m, selected);
    QTest::keyClicks(m->newRowField(), typed);
    QTest::mouseClick(m->addRowButton(), Qt::LeftButton);

    QCOMPARE(m->model()->fileLines(), lines);
    QCOMPARE(counts(), counted);
    QVERIFY(m->newRowField()->text().isEmpty());
    if (!typed.isEmpty()) {
        // Finds where the new row landed: after the selected row, or the last row when nothing was
        // selected (selected -1).
        const int at = selected >= 0 ? selected + 1 : m->model()->rowCount() - 1;
        const bool category = typed.startsWith('*');
        const QModelIndex box = m->model()->index(at, 0);
        // Categories have no check state and cannot be ticked, but their text cell has a
        // background; messages are the reverse and start ticked.
        QCOMPARE(box.data(Qt::CheckStateRole).isValid(), !category);
        QCOMPARE(bool(box.flags() & Qt::ItemIsUserCheckable), !category);
        QCOMPARE(m->model()->index(at, 1).data(Qt::BackgroundRole).isValid(), category);
        if (!category)
            QCOMPARE(box.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    }
    // Adding never saves.
    QCOMPARE(readFile(MessageStore::filePath()), fileBefore);
}

void TestMessageEditor::typingMakesAddRowTheDefaultButton()
{
    open(kSmallFile);
    QVERIFY(!m->addRowButton()->isDefault());
    QVERIFY(!m->deleteRowButton()->isDefault());
    // Making Delete the default first shows that typing moves the default to Add rather than
    // merely starting unset.
    m->deleteRowButton()->setDefault(true);
    m->newRowField()->setFocus();
    QTest::keyClicks(m->newRowField(), "typed");
    QVERIFY(m->addRowButton()->isDefault());
    QVERIFY(!m->deleteRowButton()->isDefault());
    // Return in the field presses the default button, so "typed" is added without a click.
    QTest::keyClick(m->newRowField(), Qt::Key_Return);
    QCOMPARE(m->model()->texts().last(), QString("typed"));
    QTest::keyClicks(m->newRowField(), "*Keypad");
    // Keypad Enter carries KeypadModifier and must add just like Return; the starred text becomes
    // a category with code 2.
    QTest::keyClick(m->newRowField(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(m->model()->fileLines().last(), QString("*Keypad\t2"));
    // Five rows from the small file plus the two just added give 7, with no confirmation asked on
    // the way.
    QCOMPARE(m->model()->rowCount(), 7);
    QVERIFY(m_desktop->confirmations.isEmpty());
    // A pasted line break would split the row in two lines of the message file.
    m->newRowField()->setText("two\nlines\r\nhere");
    QTest::mouseClick(m->addRowButton(), Qt::LeftButton);
    // Each line break becomes a space, so the \r\n pair gives two spaces between "lines" and
    // "here".
    QCOMPARE(m->model()->fileLines().last(), QString("two lines  here\t1"));
}

void TestMessageEditor::pastedTabsAndLineBreaksBecomeSpaces()
{
    // A tab would start the state field: after a restart the row would have lost its state and box.
    open(kSmallFile);
    QApplication::clipboard()->setText("Good\tday\n");
    m->newRowField()->setFocus();
    QTest::keyClick(m->newRowField(), Qt::Key_V, Qt::ControlModifier);
    // The tab and the trailing line break each turn into one space, so the text ends with a space.
    QCOMPARE(m->newRowField()->text(), QString("Good day "));
    QTest::mouseClick(m->addRowButton(), Qt::LeftButton);

    selectRow(m, 1);
    QTest::keyClick(m->messageList(), Qt::Key_F2);
    // F2 opens the in-place editor, which takes focus; QPointer drops to null once that editor is
    // destroyed.
    QPointer<QLineEdit> editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->selectAll();
    QApplication::clipboard()->setText("Fine\tand\r\nwell");
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Return);
    // Waits because the editor is removed after the event that ends the edit, not at once.
    QTRY_VERIFY(!editor);
    // Text set through the model itself is cleaned the same way, and row 2 keeps its code 0.
    m->model()->setData(m->model()->index(2, 1), "set\tby\nthe model", Qt::EditRole);

    // Closing saves; the expected file shows each cleaned row on a single line with its code after
    // the only tab.
    m->close();
    QTRY_VERIFY(!windows().messageEditor());
    QCOMPARE(readFile(MessageStore::filePath()),
             QByteArray("*A\t2\nFine and  well\t1\nset by the model\t0\n*B\t2\nb1\t1\nGood day \t1\n"));
    // Reopening reads the saved file back; rows 1, 2 and 5 keeping their boxes proves no tab split
    // off their state fields.
    m = windows().openMessageEditor();
    for (int row : {1, 2, 5})
        QVERIFY(m->model()->row(row).hasCheckBox());
}

void TestMessageEditor::deleteRow_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("counted");

    const QStringList all{"*A\t2", "a1\t1", "a2\t0", "*B\t2", "b1\t1"};
    // Deleting a ticked message after OK drops it, so ticked and message counts each fall by one.
    QTest::newRow("confirmed") << 1 << true << "Press OK to delete row - a1"
                               << QStringList{"*A\t2", "a2\t0", "*B\t2", "b1\t1"}
                               << QStringList{"1", "2", "2"};
    QTest::newRow("cancelled") << 1 << false << "Press OK to delete row - a1" << all
                               << QStringList{"2", "3", "2"};
    // Without a selection no question is asked, so the queued answer is never used and nothing
    // changes.
    QTest::newRow("no selection asks nothing") << -1 << true << "" << all << QStringList{"2", "3", "2"};
    // Deleting category *B removes only its own line; b1 stays and now sits under *A, leaving one
    // category.
    QTest::newRow("a category keeps its messages")
        << 3 << true << "Press OK to delete row - *B" << QStringList{"*A\t2", "a1\t1", "a2\t0", "b1\t1"}
        << QStringList{"2", "3", "1"};
}

void TestMessageEditor::deleteRow()
{
    QFETCH(int, selected);
    QFETCH(bool, ok);
    QFETCH(QString, asked);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, counted);

    open(kSmallFile);
    selectRow(m, selected);
    // The scripted desktop takes this answer for the next confirmation it is asked.
    m_desktop->confirmAnswers.enqueue(ok);
    QTest::mouseClick(m->deleteRowButton(), Qt::LeftButton);
    // Records the exact question text, or shows that no question was asked when none is expected.
    QCOMPARE(m_desktop->confirmations, asked.isEmpty() ? QStringList() : QStringList{asked});
    QCOMPARE(m->model()->fileLines(), lines);
    QCOMPARE(counts(), counted);
}

void TestMessageEditor::deletedCategoryMessagesJoinTheCategoryAbove()
{
    // Rows *A, a1, *B, b1, b2, *C, c1; row 2 is *B.
    open("*A\t2\na1\t0\n*B\t2\nb1\t0\nb2\t0\n*C\t2\nc1\t0\n");
    selectRow(m, 2);
    QTest::mouseClick(m->deleteRowButton(), Qt::LeftButton);
    // Ticking category A now reaches B's former messages and stops at C.
    QTest::mouseDClick(m->messageList()->viewport(), Qt::LeftButton, {}, cellCentre(0, 1));
    // After *B is gone, the double-click on *A ticks a1, b1 and b2 and stops at *C, so c1 stays 0.
    QCOMPARE(m->model()->fileLines(), (QStringList{"*A\t2", "a1\t1", "b1\t1", "b2\t1", "*C\t2", "c1\t0"}));
    QCOMPARE(counts(), (QStringList{"3", "4", "2"}));
}

void TestMessageEditor::checkBoxClicksCount()
{
    open(kSmallFile);
    const QByteArray fileBefore = readFile(MessageStore::filePath());
    const QStringList suggestionsBefore = flashTexts();
    // Clicks the centre of the box drawn in column 0, using the same rectangle the delegate
    // paints.
    auto clickBox = [this](int row) {
        const QRect cell = m->messageList()->visualRect(m->model()->index(row, 0));
        QTest::mouseClick(m->messageList()->viewport(), Qt::LeftButton, {},
                          MessageItemDelegate::checkBoxRect(cell, m->messageList()).center());
    };
    // a2 goes from 0 to 1, so three messages are now ticked.
    clickBox(2);
    QCOMPARE(m->model()->row(2).code(), QString("1"));
    QCOMPARE(counts(), (QStringList{"3", "3", "2"}));
    // Unticking a1, a2 and b1 leaves no message ticked.
    clickBox(1);
    clickBox(2);
    clickBox(4);
    QCOMPARE(m->model()->fileLines(), (QStringList{"*A\t2", "a1\t0", "a2\t0", "*B\t2", "b1\t0"}));
    QCOMPARE(counts(), (QStringList{"", "3", "2"})); // zero shows as an empty label
    // A category's first cell has no box: a click there changes nothing.
    clickBox(0);
    QCOMPARE(m->model()->row(0).code(), QString("2"));
    // Space on the current row's box ticks it, like a click.
    m->messageList()->setFocus();
    m->messageList()->setCurrentIndex(m->model()->index(4, 0));
    QTest::keyClick(m->messageList(), Qt::Key_Space);
    QCOMPARE(m->model()->row(4).code(), QString("1"));
    QCOMPARE(counts(), (QStringList{"1", "3", "2"}));
    // Ticks reach neither the file nor the flash list before a save.
    QCOMPARE(readFile(MessageStore::filePath()), fileBefore);
    QCOMPARE(flashTexts(), suggestionsBefore);
}

void TestMessageEditor::pressOnCheckBoxTakesThatRow()
{
    open(kSmallFile);
    QWidget* vp = m->messageList()->viewport();
    auto boxCentre = [this](int row) {
        return MessageItemDelegate::checkBoxRect(m->messageList()->visualRect(m->model()->index(row, 0)),
                                                 m->messageList())
            .center();
    };
    // A press on b1's box while category A is selected: a drag from there carries b1.
    selectRow(m, 0);
    // The press alone moves the selection to row 4 even though category A was selected.
    QTest::mousePress(vp, Qt::LeftButton, {}, boxCentre(4));
    QCOMPARE(m->messageList()->selectedRow(), 4);
    // The code is still 1 after the press; the toggle happens only on release.
    QCOMPARE(m->model()->row(4).code(), QString("1")); // the box toggles on release
    QTest::mouseRelease(vp, Qt::LeftButton, {}, boxCentre(4));
    QCOMPARE(m->model()->row(4).code(), QString("0"));

    // b1 is now unticked. A quick double-click on a2's box acts on a2, not on category B selected
    // before (which would tick b1 and save that).
    selectRow(m, 3);
    // The double-click on a2's box must move the selection to row 2.
    QTest::mouseDClick(vp, Qt::LeftButton, {}, boxCentre(2));
    QCOMPARE(m->messageList()->selectedRow(), 2);
    const QByteArray saved = readFile(MessageStore::filePath());
    // b1 still 0 at the end of the saved file shows the double-click acted on a2, not on category
    // B.
    QVERIFY2(saved.endsWith("*B\t2\nb1\t0\n"), saved.constData());
}

void TestMessageEditor::dragRow_data()
{
    QTest::addColumn<int>("from");
    // lowerHalf picks which half of the target row the drop point falls in; an upper-half drop
    // goes before that row, a lower-half drop after it.
    QTest::addColumn<int>("dropOnRow"); // -1 above the first row, 5 below the last
    QTest::addColumn<bool>("lowerHalf");
    QTest::addColumn<QStringList>("texts");

    // a1 dropped in the upper half of row 4 (b1) lands before b1, under *B.
    QTest::newRow("down, upper half of a row")
        << 1 << 4 << false << QStringList{"*A", "a2", "*B", "a1", "b1"};
    QTest::newRow("down, lower half of a row") << 1 << 4 << true << QStringList{"*A", "a2", "*B", "b1", "a1"};
    QTest::newRow("up into another category") << 4 << 1 << false << QStringList{"*A", "b1", "a1", "a2", "*B"};
    QTest::newRow("to row 0") << 3 << 0 << false << QStringList{"*B", "*A", "a1", "a2", "b1"};
    QTest::newRow("above the list") << 2 << -1 << false << QStringList{"a2", "*A", "a1", "*B", "b1"};
    QTest::newRow("to the end") << 0 << 5 << false << QStringList{"a1", "a2", "*B", "b1", "*A"};
    // Dropping row 2 in its own lower half gives insertion index 3, which is from + 1, so nothing
    // moves.
    QTest::newRow("onto itself") << 2 << 2 << true << QStringList{"*A", "a1", "a2", "*B", "b1"};
    QTest::newRow("just below itself") << 2 << 3 << false << QStringList{"*A", "a1", "a2", "*B", "b1"};
}

void TestMessageEditor::dragRow()
{
    QFETCH(int, from);
    QFETCH(int, dropOnRow);
    QFETCH(bool, lowerHalf);
    QFETCH(QStringList, texts);

    open(kSmallFile);
    MessageListView* list = m->messageList();
    const int rows = m->model()->rowCount();
    int y;
    // The point is 5 px above the viewport, 5 px past the last row, or 2 px inside the chosen half
    // of the target row.
    if (dropOnRow < 0)
        y = -5;
    else if (dropOnRow >= rows)
        y = list->rowViewportPosition(rows - 1) + list->rowHeight(rows - 1) + 5;
    else
        y = list->rowViewportPosition(dropOnRow) + (lowerHalf ? list->rowHeight(dropOnRow) - 2 : 2);
    // dropRowAt turns a viewport point into an insertion index counted before the row is removed,
    // so 0 through rowCount.
    const int to = list->dropRowAt(QPoint(10, y));
    // An index of from or from + 1 would put the row back where it is, so no move is made;
    // otherwise from 0 to 5 moves *A to the end.
    if (to != from && to != from + 1)
        m->model()->moveMessageRow(from, to);
    QCOMPARE(m->model()->texts(), texts);
    // A move must neither lose nor duplicate rows.
    QCOMPARE(m->model()->rowCount(), rows);
}

void TestMessageEditor::doubleClick_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("flashed");

    // "no code" has no tab, so its file line shows an empty code, and a double-click on a category
    // never ticks it.
    const QByteArray file = "*A\t2\na1\t1\na2\t0\nno code\n*B\t2\nb1\t0\n";
    // A category's range runs to the next category, so a1 and a2 are ticked, and after the save
    // they form the flash list.
    QTest::newRow("category ticks its messages")
        << file << 0 << false << QStringList{"*A\t2", "a1\t1", "a2\t1", "no code\t", "*B\t2", "b1\t0"}
        << QStringList{"a1", "a2"};
    QTest::newRow("shift unticks them")
        << file << 0 << true << QStringList{"*A\t2", "a1\t0", "a2\t0", "no code\t", "*B\t2", "b1\t0"}
        << QStringList{};
    QTest::newRow("last category") << file << 4 << false
                                   << QStringList{"*A\t2", "a1\t1", "a2\t0", "no code\t", "*B\t2", "b1\t1"}
                                   << QStringList{"a1", "b1"};
    // Double-clicking a message changes no mark but still saves, so the flash list holds the one
    // ticked message, a1.
    QTest::newRow("message changes no mark, still saves")
        << file << 2 << false << QStringList{"*A\t2", "a1\t1", "a2\t0", "no code\t", "*B\t2", "b1\t0"}
        << QStringList{"a1"};
    QTest::newRow("a category on the last row has an empty range")
        << QByteArray("m\t0\n*Z\t2\n") << 1 << false << QStringList{"m\t0", "*Z\t2"} << QStringList{};
    // "odd" has no star but its code 2 marks it as a category, so *A's range stops there and a2
    // stays 0.
    QTest::newRow("code 2 without star ends the range")
        << QByteArray("*A\t2\na1\t0\nodd\t2\na2\t0\n") << 0 << false
        << QStringList{"*A\t2", "a1\t1", "odd\t2", "a2\t0"} << QStringList{"a1"};
}

void TestMessageEditor::doubleClick()
{
    QFETCH(QByteArray, file);
    QFETCH(int, row);
    QFETCH(bool, shift);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, flashed);

    open(file);
    // With the file removed first, finding it afterwards shows the double-click itself wrote it.
    QFile::remove(MessageStore::filePath());
    // The key state is read when the double-click arrives, not from the mouse event.
    m_desktop->keys.shift = shift;
    QTest::mouseDClick(m->messageList()->viewport(), Qt::LeftButton, {}, cellCentre(row, 1));
    QCOMPARE(m->model()->fileLines(), lines);
    // The saved file is the model's lines, each ending in a line break.
    QCOMPARE(QString::fromUtf8(readFile(MessageStore::filePath())), lines.join('\n') + '\n');
    QCOMPARE(flashTexts(), flashed);
    // The ticked-count label must match the flash list's size as the shared formatting shows it,
    // empty when the list is empty.
    QCOMPARE(formatCount(flashTexts().size()), m->checkedCount()->text());
    QCOMPARE(m->checkedCount()->text(), flashed.isEmpty() ? QString() : QString::number(flashed.size()));
}

void TestMessageEditor::inPlaceEditKeepsKind_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("line");

    // The kind comes from the row's code, not its star: a message typed with a star keeps code 1,
    // and a category losing its star keeps 2.
    QTest::newRow("message given a star stays a message")
        << 1 << "*now starred" << int(Qt::Key_Return) << "*now starred\t1";
    QTest::newRow("category without its star stays one") << 0 << "plain" << int(Qt::Key_Enter) << "plain\t2";
    QTest::newRow("unchecked message keeps its mark") << 2 << "edited" << int(Qt::Key_Return) << "edited\t0";
}

void TestMessageEditor::inPlaceEditKeepsKind()
{
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QString, line);

    open(kSmallFile);
    // The box state and background are taken before the edit, so the checks after it prove the
    // edit left them alone.
    const QVariant box = m->model()->index(row, 0).data(Qt::CheckStateRole);
    const QVariant highlight = m->model()->index(row, 1).data(Qt::BackgroundRole);
    QWidget* vp = m->messageList()->viewport();
    selectRow(m, row);
    // A second click on the selected row's text opens the editor (after the double-click time).
    QTest::mouseClick(vp, Qt::LeftButton, {}, cellCentre(row, 1));
    QPointer<QLineEdit> editor;
    // The editor's parent being the viewport shows it is the in-place editor, not the new-row
    // field.
    QTRY_VERIFY((editor = qobject_cast<QLineEdit*>(QApplication::focusWidget())) && editor->parent() == vp);
    editor->selectAll();
    QTest::keyClicks(editor, typed);
    // Keypad Enter is sent with KeypadModifier, as a real keypad key arrives.
    QTest::keyClick(editor, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QTRY_VERIFY(!editor); // the edit ended
    QCOMPARE(m->model()->fileLines().at(row), line);
    QCOMPARE(m->model()->index(row, 0).data(Qt::CheckStateRole), box);
    QCOMPARE(m->model()->index(row, 1).data(Qt::BackgroundRole), highlight);
    // An edit changes no row's kind or mark, so all three counts stay as loaded.
    QCOMPARE(counts(), (QStringList{"2", "3", "2"}));
}

void TestMessageEditor::closingWhileEditingKeepsTheText()
{
    open(kSmallFile);
    QWidget* vp = m->messageList()->viewport();
    selectRow(m, 4);
    QTest::keyClick(m->messageList(), Qt::Key_F2);
    QPointer<QLineEdit> editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor && editor->parent() == vp);
    editor->selectAll();
    // The text is typed but never confirmed with Return before the window closes.
    QTest::keyClicks(editor, "typed, not yet confirmed");
    m->close();
    QTRY_VERIFY(!windows().messageEditor());
    // Closing commits the open edit: the new text is saved with b1's code 1 and joins the flash
    // list.
    QCOMPARE(readFile(MessageStore::filePath()),
             QByteArray("*A\t2\na1\t1\na2\t0\n*B\t2\ntyped, not yet confirmed\t1\n"));
    QCOMPARE(flashTexts(), (QStringList{"a1", "typed, not yet confirmed"}));
}

void TestMessageEditor::f2EditsTheTextFromEitherCell_data()
{
    QTest::addColumn<int>("column");
    QTest::newRow("text cell current") << 1;
    QTest::newRow("box cell current") << 0;
}

void TestMessageEditor::f2EditsTheTextFromEitherCell()
{
    QFETCH(int, column);
    open(kSmallFile);
    MessageListView* list = m->messageList();
    selectRow(m, 1);
    list->setFocus();
    // Left moves the current index from the text cell to the box cell of the same row.
    if (column == 0)
        QTest::keyClick(list, Qt::Key_Left);
    QCOMPARE(list->currentIndex(), m->model()->index(1, column));
    QTest::keyClick(list, Qt::Key_F2);
    QPointer<QLineEdit> editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor && editor->parent() == list->viewport());
    // Even from the box cell, F2 edits the row's text, so the editor starts with "a1".
    QCOMPARE(editor->text(), QStringLiteral("a1"));
    editor->selectAll();
    QTest::keyClicks(editor, "edited");
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!editor);
    QCOMPARE(m->model()->fileLines().at(1), QStringLiteral("edited\t1"));
}

// Escape closes the window as in the other small windows, but while a row's text is edited in place
// it only cancels that edit.
void TestMessageEditor::escapeEndsAnEditBeforeItClosesTheWindow()
{
    open(kSmallFile);
    // The window is made active and the test waits for that, so the Escape presses reach it as
    // they would for a user.
    QApplication::setActiveWindow(m);
    QVERIFY(QTest::qWaitForWindowActive(m));
    selectRow(m, 4);
    QTest::keyClick(m->messageList(), Qt::Key_F2);
    QPointer<QLineEdit> editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    QTest::keyClicks(editor, "typed, then dropped");
    QTest::keyClick(editor, Qt::Key_Escape);
    QTRY_VERIFY(!editor);
    QVERIFY(windows().messageEditor());
    // Escape dropped the typed text, so the row still reads "b1" and the window stays open.
    QCOMPARE(m->model()->row(4).text, QString("b1"));

    QTest::keyClick(m->messageList(), Qt::Key_Escape);
    // The second Escape, sent with no edit open, closes the window.
    QTRY_VERIFY(!windows().messageEditor()); // closed through its closing handler: saved
    // The file holds the loaded rows unchanged, with the dropped text absent.
    QCOMPARE(readFile(MessageStore::filePath()), QByteArray("*A\t2\na1\t1\na2\t0\n*B\t2\nb1\t1\n"));
}

void TestMessageEditor::categoryCellsAreGreen()
{
    // An empty file gives the default list, whose counts are 25 ticked, 25 messages and 5
    // categories.
    open(QByteArray()); // first run: the default list
    QCOMPARE(counts(), (QStringList{"25", "25", "5"}));
    QVERIFY(m->menuBar());
    // No selection or current cell is left, so no selection highlight covers the colours being
    // sampled.
    m->messageList()->clearSelection();
    m->messageList()->setCurrentIndex({});
    const QImage shot = m->messageList()->viewport()->grab().toImage();
    const QColor green(79, 255, 20);
    const QRect category = m->messageList()->visualRect(m->model()->index(0, 1));
    const QRect message = m->messageList()->visualRect(m->model()->index(1, 1));
    // The whole text cell of a category, its corners included, and nothing else.
    for (const QPoint& p : {category.topLeft(), category.bottomLeft(), category.topRight(),
                            category.bottomRight(), QPoint(category.right() - 3, category.center().y())})
        QCOMPARE(QColor(shot.pixel(p)), green);
    // The message's text cell and the category's box cell must not be green.
    QVERIFY(QColor(shot.pixel(message.right() - 3, message.center().y())) != green);
    QVERIFY(QColor(shot.pixel(m->messageList()->visualRect(m->model()->index(0, 0)).center())) != green);

    // The list's paint handler is what paints it.
    QImage cell(category.size(), QImage::Format_ARGB32);
    // Calls the paint routine directly: only row 0, column 1 is a category text cell; row 99 does
    // not exist and leaves the white fill.
    for (const auto& [row, column, painted] : {std::tuple{0, 1, true}, std::tuple{0, 0, false},
                                               std::tuple{1, 1, false}, std::tuple{99, 1, false}}) {
        cell.fill(Qt::white);
        QPainter g(&cell);
        m->paintCellBackground(&g, row, column, cell.rect());
        g.end();
        QCOMPARE(QColor(cell.pixel(cell.rect().center())), painted ? green : QColor(Qt::white));
    }
}

void TestMessageEditor::emojiShowInColour()
{
    open("*Love\t2\nYou are loved \xF0\x9F\x92\x96\t1\n");
    m->messageList()->clearSelection();
    m->messageList()->setCurrentIndex({});
    const QRect text = m->messageList()->visualRect(m->model()->index(1, 1));
    const QImage shot = m->messageList()->viewport()->grab().toImage().copy(text);
    // A pixel counts as coloured when its largest and smallest channels differ by more than 80;
    // grey or black text stays near 0.
    int coloured = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            coloured +=
                qMax(c.red(), qMax(c.green(), c.blue())) - qMin(c.red(), qMin(c.green(), c.blue())) > 80;
        }
    // More than 10 such pixels shows the glyph is drawn in colour; the count is printed on
    // failure.
    QVERIFY2(coloured > 10, qPrintable(QString::number(coloured)));
}

// QTEST_MAIN builds the application and runs every private slot; the moc include is needed because
// the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestMessageEditor)
#include "test_messageeditor.moc"
