/*
 * Tests the program's windows, menus, dialogs and start-at-login entry through a ProgramFixture
 * that init sets up and cleanup tears down for every test. The desktop's prompts, message boxes,
 * opened links and confirmations are caught by the ScriptedServices object that setup returns.
 * Most tests call start for the control panel, open more windows by routing MainMenu commands to
 * it, and fetch them from the WindowKeeper, whose getters give null for a window not yet made.
 * Screen-reader behaviour is read through QAccessible interfaces, and the keyboard through QTest
 * key clicks on an activated window. The real QtDialogs boxes are checked by a zero-delay timer
 * that inspects the modal box while its loop runs.
 */
#include "app/App.h"
#include "app/AppIcon.h"
#include "desktop/Autostart.h"
#include "desktop/QtDialogs.h"
#include "flash/FlashScheduler.h"
#include "messages/MessageStore.h"
#include "settings/Settings.h"
#include "support/ProgramFixture.h"
#include "support/ScriptedServices.h"
#include "support/TestEnv.h"
#include "ui/AboutBox.h"
#include "ui/ControlPanel.h"
#include "ui/HelpWindow.h"
#include "ui/MainMenu.h"
#include "ui/MessageEditor.h"
#include "ui/MessageListView.h"
#include "ui/SelfTestDialog.h"
#include "ui/UpdateCheckDialog.h"
#include "ui/WindowKeeper.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTextLayout>
#include <QtTest>
#include <functional>
#include <memory>

// The program as a desktop citizen: its icon, what a screen reader meets, the keyboard, quitting
// and starting at login.
class TestDesktop : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void iconHasEverySize();
    void windowsAreWindowsToAScreenReader();
    void helpersAreNotExposed();
    void maintenanceControlsAreNamed();
    void startUpOpensOnlyTheControlPanel();
    void windowsGoWithTheProgram();
    void firstFocusIsOnAVisibleControl();
    void quitRunsTheShutdown_data();
    void quitRunsTheShutdown();
    void menuTitlesHaveMnemonics();
    void f1ShowsHelp();
    void keysCloseTheSmallWindows_data();
    void keysCloseTheSmallWindows();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void startAtLogin();
    void startAtLoginEntryQuotesItsProgram_data();
    void startAtLoginEntryQuotesItsProgram();
    void updateErrorIsAWarningKeptWhole();
    void boxesShowTextAsItIs_data();
    void boxesShowTextAsItIs();

private:
    ControlPanel* start();
    WindowKeeper& windows() { return m_program.windows(); }
    static void activate(QWidget* w);

    // Gives configDir(), under which the start-at-login tests read and write the autostart folder.
    TestHome m_home;
    // Replaced in every init by what setup returns. Tests read captured messages, icons, colour
    // prompts, opened links and confirmations from it, and queue answers for confirm into it.
    ScriptedServices* m_desktop = nullptr;
    // Holds the App in its app member, which windowsGoWithTheProgram resets, together with the
    // window keeper, the flash scheduler and a count of quits.
    ProgramFixture m_program;
};

void TestDesktop::initTestCase()
{
    // As the program names itself; the autostart entry is named after it.
    QGuiApplication::setDesktopFileName(QStringLiteral("app.glimmerline.Glimmerline"));
    // Set once for the whole run, before any test builds an App, so every test sees the same
    // application name.
    QCoreApplication::setApplicationName(QStringLiteral("Glimmerline"));
}

void TestDesktop::init()
{
    // setup comes first, since each test reads what the desktop was asked to do from the services
    // it returns.
    m_desktop = &m_program.setup();
    // Removing the entry lets startAtLogin begin with the item unticked, whatever an earlier test
    // left in the autostart folder.
    QFile::remove(Autostart::entryPath());
}

void TestDesktop::cleanup()
{
    // Paired with setup in init, so each test gets a fresh fixture.
    m_program.teardown();
}

ControlPanel* TestDesktop::start()
{
    return m_program.start();
}

// Keyboard tests need a focused window: show it, make it active and wait until the window system
// reports it active.
void TestDesktop::activate(QWidget* w)
{
    w->show();
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
}

void TestDesktop::iconHasEverySize()
{
    // availableSizes lists the exact sizes the icon holds, so a size missing or added breaks the
    // comparison. The two pixmap calls check that the smallest and largest really load.
    const QIcon icon = applicationIcon();
    QCOMPARE(icon.availableSizes(),
             (QList<QSize>{{16, 16}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}}));
    QVERIFY(!icon.pixmap(16, 16).isNull());
    QVERIFY(!icon.pixmap(256, 256).isNull());
}

// Every node under `node`, depth first.
static void collect(QAccessibleInterface* node, QList<QAccessibleInterface*>& out)
{
    // The node goes in before its children, so the root comes first; a child index that yields
    // null is skipped along with everything under it.
    out << node;
    for (int i = 0; i < node->childCount(); ++i)
        if (QAccessibleInterface* child = node->child(i))
            collect(child, out);
}

void TestDesktop::windowsAreWindowsToAScreenReader()
{
    // Routing the four commands makes each window, so the keeper's getters below return them and
    // not null.
    ControlPanel* panel = start();
    MainMenu& menus = MainMenu::instance();
    menus.route(MenuCommand::HelpAbout, panel);
    menus.route(MenuCommand::CheckForUpdates, panel);
    menus.route(MenuCommand::HelpShow, panel);
    menus.route(MenuCommand::MessagesShow, panel);
    for (QWidget* w : {static_cast<QWidget*>(panel), static_cast<QWidget*>(windows().about()),
                       static_cast<QWidget*>(windows().selfTest()), static_cast<QWidget*>(windows().help()),
                       static_cast<QWidget*>(windows().messageEditor())}) {
        QVERIFY(w);
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(w);
        QVERIFY(node);
        // "frame" over AT-SPI, not "filler"; the about box and the Self Test window "dialogs", whose
        // labels are read out.
        const bool dialog = w == windows().about() || w == windows().selfTest();
        // The role and the name are both checked, since a screen reader announces a window by its
        // role and then its title.
        QCOMPARE(node->role(), dialog ? QAccessible::Dialog : QAccessible::Window);
        QCOMPARE(node->text(QAccessible::Name), w->windowTitle());
    }
}

void TestDesktop::helpersAreNotExposed()
{
    ControlPanel* panel = start();
    QList<QAccessibleInterface*> nodes;
    // The whole accessible tree under the panel is collected, so a hidden helper at any depth is
    // found.
    collect(QAccessible::queryAccessibleInterface(panel), nodes);
    QStringList names;
    QList<QObject*> objects;
    for (QAccessibleInterface* n : nodes) {
        names << n->text(QAccessible::Name);
        objects << n->object();
    }
    // The object name goes into the failure text to show which widget leaked into the tree.
    QVERIFY2(!objects.contains(panel->longFlashCorner), qPrintable(panel->longFlashCorner->objectName()));
    QVERIFY(!names.contains(QStringLiteral("Messages to flash")));
    // The controls a user sees are all still there.
    for (const char* name : {"Auto Minimize", "Random Reverse", "Main Display", "Set Text Color", "Darkness"})
        QVERIFY2(names.contains(QLatin1String(name)), name);

    // The help window is checked the same way, once the route has made it.
    MainMenu::instance().route(MenuCommand::HelpShow, panel);
    nodes.clear();
    collect(QAccessible::queryAccessibleInterface(windows().help()), nodes);
    for (QAccessibleInterface* n : nodes)
        QVERIFY(n->object() != windows().help()->cursorPositionButton); // the tool beyond the right edge
}

void TestDesktop::maintenanceControlsAreNamed()
{
    // Three rows whose codes decide the boxes: row 0 "*Strength" with code 2 has none, row 1 with
    // code 1 is ticked, row 2 with code 0 is not, as the checks below trace.
    writeFile(MessageStore::filePath(), "*Strength\t2\nYou feel strong\t1\nYou rest well\t0\n");
    ControlPanel* panel = start();
    MainMenu::instance().route(MenuCommand::MessagesShow, panel);
    MessageEditor* m = windows().messageEditor();
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(m->messageList());
    QCOMPARE(table->text(QAccessible::Name), QStringLiteral("Messages"));
    QCOMPARE(QAccessible::queryAccessibleInterface(m->newRowField())->text(QAccessible::Name),
             QStringLiteral("New Row"));

    // Two columns: the check boxes, checkable and saying only whether they are ticked, and the texts,
    // which name the rows. No header cells, and the state codes are not there.
    QAccessibleTableInterface* cells = table->tableInterface();
    QVERIFY(cells);
    QCOMPARE(cells->columnCount(), 2);
    QCOMPARE(cells->rowCount(), 3);
    // Three rows times two columns gives six cells and nothing else, and indexOfChild must give
    // back each cell's own index, or a reader cannot find its way from a cell to its place.
    QCOMPARE(table->childCount(), 6);
    for (int i = 0; i < table->childCount(); ++i) {
        QCOMPARE(table->child(i)->role(), QAccessible::Cell);
        QCOMPARE(table->indexOfChild(table->child(i)), i);
    }
    // The box cell's name stays empty; its ticked state alone tells the user.
    QCOMPARE(cells->cellAt(1, 0)->text(QAccessible::Name), QString());
    QVERIFY(cells->cellAt(1, 0)->state().checkable && cells->cellAt(1, 0)->state().checked);
    QVERIFY(cells->cellAt(2, 0)->state().checkable && !cells->cellAt(2, 0)->state().checked);
    QVERIFY(!cells->cellAt(0, 0)->state().checkable); // a category has no box
    QCOMPARE(cells->cellAt(1, 1)->text(QAccessible::Name), QStringLiteral("You feel strong"));
    QCOMPARE(cells->cellAt(0, 1)->text(QAccessible::Name), QStringLiteral("*Strength"));
    // No cell's name may be a bare code, whatever row or column it is in.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 2; ++column)
            for (const char* code : {"0", "1", "2"})
                QVERIFY(cells->cellAt(row, column)->text(QAccessible::Name) != QLatin1String(code));
    // The codes themselves are still kept and saved.
    m->close();
    // After close the file holds the same bytes, codes included, so hiding the codes from the
    // reader did not drop them.
    QCOMPARE(readFile(MessageStore::filePath()),
             QByteArray("*Strength\t2\nYou feel strong\t1\nYou rest well\t0\n"));
}

void TestDesktop::startUpOpensOnlyTheControlPanel()
{
    // No window nobody sees, which a screen reader would still list: the table loads without one.
    ControlPanel* panel = start();
    // Posted deletions are run first, so a window already on its way out is not counted. Only
    // AppWindow and AppDialog count, which leaves Qt's own helper widgets out.
    auto programWindows = [] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QList<QWidget*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<AppWindow*>(w) || qobject_cast<AppDialog*>(w))
                found << w;
        return found;
    };
    // The second comparison below, after the keeper's getters, shows that asking for a window does
    // not create one.
    QCOMPARE(programWindows(), QList<QWidget*>{panel});
    // Asking for the others creates none.
    QVERIFY(!windows().messageEditor() && !windows().help() && !windows().about() && !windows().selfTest());
    QCOMPARE(programWindows(), QList<QWidget*>{panel});
}

void TestDesktop::windowsGoWithTheProgram()
{
    // Open windows refer to the messages the App owns: none may outlive it, closed or not.
    ControlPanel* panel = start();
    MainMenu::instance().route(MenuCommand::MessagesShow, panel);
    MainMenu::instance().route(MenuCommand::HelpShow, panel);
    QPointer<QWidget> editor = windows().messageEditor();
    QPointer<QWidget> help = windows().help();
    QPointer<QWidget> panelLeft = panel;
    QVERIFY(editor && help);
    help->close(); // destroyed later, by the event loop
    // Resetting the App must delete the panel, the open editor, and the help window that was
    // closed but not yet deleted; each QPointer turns null once its object is deleted.
    m_program.app.reset();
    QVERIFY(!panelLeft && !editor && !help);
}

void TestDesktop::firstFocusIsOnAVisibleControl()
{
    ControlPanel* panel = start();
    activate(panel);
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus);
    QVERIFY(focus->isVisible());
    // The focused control's rectangle, mapped into panel coordinates, must lie inside the panel. A
    // 80x20 control at (10,300) in a panel 250 high would fail.
    QVERIFY(panel->rect().contains(QRect(focus->mapTo(panel, QPoint(0, 0)), focus->size())));
}

void TestDesktop::quitRunsTheShutdown_data()
{
    QTest::addColumn<bool>("byKeys");
    QTest::addColumn<bool>("fromMaintenance");
    // Three ways to quit: the menu item, and Ctrl+Q with either window in front.
    QTest::newRow("File > Quit") << false << false;
    QTest::newRow("Ctrl+Q in the control panel") << true << false;
    QTest::newRow("Ctrl+Q in the maintenance window") << true << true;
}

void TestDesktop::quitRunsTheShutdown()
{
    QFETCH(bool, byKeys);
    QFETCH(bool, fromMaintenance);
    ControlPanel* panel = start();
    // The File menu is found by object name in the panel's menu bar.
    QMenu* file = MainMenu::instance().menuBarOf(panel)->findChild<QMenu*>(QStringLiteral("FileMenu"));
    QStringList entries;
    for (QAction* a : file->actions())
        entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // A separator shows as "-", so its position in the menu is checked too.
    QCOMPARE(entries, QStringList({"Print Help", "-", "Start at Login", "Quit"}));
    QCOMPARE(MainMenu::instance().item(MenuCommand::FileQuit)->shortcut(),
             QKeySequence(Qt::CTRL | Qt::Key_Q));

    // The maintenance window open with an unchecked table: the close rules run before the save.
    MainMenu::instance().route(MenuCommand::MessagesShow, panel);
    MessageEditor* m = windows().messageEditor();
    // Every row that has a box is unticked, leaving the table with no ticked message when the quit
    // comes.
    for (int i = 0; i < m->model()->rowCount(); ++i)
        if (m->model()->row(i).hasCheckBox())
            m->model()->setState(i, RowState::Unchecked);
    QWidget* front = fromMaintenance ? static_cast<QWidget*>(m) : panel;
    if (byKeys) {
        activate(front);
        QTest::keyClick(front, Qt::Key_Q, Qt::ControlModifier);
    } else {
        MainMenu::instance().item(MenuCommand::FileQuit)->trigger();
    }
    // The quit ran once and the panel is gone. The saved file has exactly one line ending in code
    // 1, so one row was ticked again before the save.
    QCOMPARE(m_program.quits, 1);
    QVERIFY(!windows().controlPanel());
    QCOMPARE(m_desktop->messages.size(), 1); // "You must have at least one checked message!..."
    QCOMPARE(readFile(MessageStore::filePath()).count("\t1\n"), 1);
    // Shutdown also wrote the preferences file; its first line is checked.
    QVERIFY(readFile(Settings::filePath()).startsWith("#Window1Position 70,10\n"));
}

void TestDesktop::menuTitlesHaveMnemonics()
{
    ControlPanel* panel = start();
    activate(panel);
    // Alt+M must open the menu whose title carries M as its mnemonic; QTRY waits because the popup
    // opens through the event loop.
    QTest::keyClick(panel, Qt::Key_M, Qt::AltModifier);
    QTRY_VERIFY(QApplication::activePopupWidget());
    QCOMPARE(QApplication::activePopupWidget()->objectName(), QStringLiteral("MessagesMenu"));
    // Closed so no popup is left open for the teardown.
    QApplication::activePopupWidget()->close();
}

void TestDesktop::f1ShowsHelp()
{
    ControlPanel* panel = start();
    activate(panel);
    QTest::keyClick(panel, Qt::Key_F1);
    QVERIFY(windows().help() && windows().help()->isVisible());
    // While help is shown the next-flash timer is stopped; keysCloseTheSmallWindows checks that it
    // runs again once the window is closed.
    QVERIFY(!m_program.scheduler().nextFlashTimer().isActive());
}

void TestDesktop::keysCloseTheSmallWindows_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // Four commands times two keys give eight rows, each named after its command and key.
    for (const char* command : {"HelpAbout", "CheckForUpdates", "HelpShow", "MessagesShow"}) {
        QTest::addRow("%s, Escape", command) << command << int(Qt::Key_Escape) << int(Qt::NoModifier);
        QTest::addRow("%s, Ctrl+W", command) << command << int(Qt::Key_W) << int(Qt::ControlModifier);
    }
}

void TestDesktop::keysCloseTheSmallWindows()
{
    QFETCH(QString, command);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    ControlPanel* panel = start();
    // Each row opens only one small window, so below the first getter that is not null picks it;
    // selfTest is the one left for CheckForUpdates.
    MainMenu::instance().route(commandNamed(command), panel);
    QWidget* window = windows().help()            ? static_cast<QWidget*>(windows().help())
                      : windows().about()         ? static_cast<QWidget*>(windows().about())
                      : windows().messageEditor() ? static_cast<QWidget*>(windows().messageEditor())
                                                  : static_cast<QWidget*>(windows().selfTest());
    QVERIFY(window);
    QPointer<QWidget> watched = window;
    activate(window);
    QTest::keyClick(window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(!watched); // closed and destroyed, its closing handler run
    // Closing the window set the flash timer running again.
    QVERIFY(m_program.scheduler().nextFlashTimer().isActive());
}

void TestDesktop::enterPressesTheFocusedButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    // Three buttons, one in each of three windows, times Return and Enter give six rows.
    for (const char* button : {"Set Text Color", "Email Author", "Delete Row"}) {
        QTest::addRow("%s, Return", button) << button << int(Qt::Key_Return);
        QTest::addRow("%s, Enter", button) << button << int(Qt::Key_Enter);
    }
}

// Return and Enter press the focused push button as Space does, in every window; in the maintenance
// window the focused button wins over the default one (Add Row, once a new row is typed).
void TestDesktop::enterPressesTheFocusedButton()
{
    QFETCH(QString, button);
    QFETCH(int, key);
    ControlPanel* panel = start();
    QWidget* window = panel;
    QPushButton* focused = panel->colorButton;
    // The colour button counts as pressed once exactly one colour prompt was asked for.
    std::function<bool()> pressed = [this] { return m_desktop->colorPrompts.size() == 1; };
    if (button == QLatin1String("Email Author")) {
        MainMenu::instance().route(MenuCommand::HelpAbout, panel);
        window = windows().about();
        focused = windows().about()->emailButton;
        pressed = [this] { return m_desktop->openedUrls.size() == 1; };
    } else if (button == QLatin1String("Delete Row")) {
        MainMenu::instance().route(MenuCommand::MessagesShow, panel);
        MessageEditor* m = windows().messageEditor();
        window = m;
        // Typing a new row makes Add Row the default button, as checked next, so the row shows the
        // focused button winning over the default.
        QTest::keyClicks(m->newRowField(), "not added");
        QVERIFY(m->addRowButton()->isDefault());
        m->messageList()->selectRow(1);
        focused = m->deleteRowButton();
        // The confirmation is answered No, so pressing Delete Row asks once and the row count
        // stays the same.
        m_desktop->confirmAnswers.enqueue(false);
        const int rows = m->model()->rowCount();
        pressed = [this, m, rows] {
            return m_desktop->confirmations.size() == 1 &&
                   m_desktop->confirmations.first().startsWith(QStringLiteral("Press OK to delete row - ")) &&
                   m->model()->rowCount() == rows;
        };
    }
    activate(window);
    focused->setFocus();
    QTRY_VERIFY(focused->hasFocus());
    // Checked before the key, so that setting the focus alone cannot count as a press.
    QVERIFY(!pressed());
    // The keypad Enter key carries KeypadModifier, as it does when typed on a real keyboard.
    QTest::keyClick(focused, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QVERIFY(pressed());
}

void TestDesktop::startAtLogin()
{
    const QString entry =
        m_home.configDir() + QStringLiteral("/autostart/app.glimmerline.Glimmerline.desktop");
    // The entry is named after the desktop file name set in initTestCase.
    QCOMPARE(Autostart::entryPath(), entry);
    ControlPanel* panel = start();
    QAction* item = MainMenu::instance().item(MenuCommand::FileStartAtLogin);
    QVERIFY(item && item->isCheckable());
    QMenu* file = MainMenu::instance().menuBarOf(panel)->findChild<QMenu*>(QStringLiteral("FileMenu"));
    const QByteArray prefsBefore = readFile(Settings::filePath());

    // A screen reader meets a check box that says whether it is on.
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(item);
    QVERIFY(spoken);
    QCOMPARE(spoken->role(), QAccessible::CheckBox);
    QCOMPARE(spoken->text(QAccessible::Name), QStringLiteral("Start at Login"));
    QVERIFY(spoken->state().checkable);
    // Its place in the menu: a screen reader takes an item without one for a stale object and is silent.
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(file);
    QVERIFY(menu);
    // The item's accessible index in the menu must match its action index.
    QCOMPARE(menu->indexOfChild(spoken), file->actions().indexOf(item));

    // Ticking writes the entry; the check mark is read back from it.
    emit file->aboutToShow();
    QVERIFY(!item->isChecked());
    QVERIFY(!spoken->state().checked);
    item->trigger();
    QVERIFY(item->isChecked());
    QVERIFY(spoken->state().checked);
    const QByteArray written = readFile(entry);
    QVERIFY(written.startsWith("[Desktop Entry]\nType=Application\nName=Glimmerline\nExec="));
    // applicationFilePath is this test binary, so the Exec line must hold its path as it stands.
    QVERIFY(written.contains("\nExec=" + QCoreApplication::applicationFilePath().toUtf8() + "\n"));

    // The desktop's own ways of switching it off, or removing it, show when the menu opens.
    writeFile(entry, written + "Hidden=true\n");
    emit file->aboutToShow();
    QVERIFY(!item->isChecked());
    QFile::remove(entry);
    emit file->aboutToShow();
    QVERIFY(!item->isChecked());
    item->trigger();
    QVERIFY(QFile::exists(entry));
    emit file->aboutToShow();
    QVERIFY(item->isChecked());

    // Unticking removes it. Nothing goes into the preferences.
    item->trigger();
    QVERIFY(!QFile::exists(entry));
    QVERIFY(!item->isChecked());
    // Every toggle above left the preferences byte for byte as they were.
    QCOMPARE(readFile(Settings::filePath()), prefsBefore);

    // A folder that cannot be written is reported, and the mark stays off.
    QVERIFY(QDir(m_home.configDir() + QStringLiteral("/autostart")).removeRecursively());
    // A file put where the folder goes makes writing the entry fail.
    writeFile(m_home.configDir() + QStringLiteral("/autostart"), "a file where the folder goes");
    item->trigger();
    QCOMPARE(m_desktop->messages.size(), 1);
    QVERIFY(m_desktop->messages.first().startsWith(
        QStringLiteral("Glimmerline could not be set to start at login")));
    QVERIFY(!item->isChecked());
    // Removed so that later tests can make the autostart folder again; init removes only the
    // entry.
    QFile::remove(m_home.configDir() + QStringLiteral("/autostart"));
}

void TestDesktop::startAtLoginEntryQuotesItsProgram_data()
{
    // The Exec key's rules: quotes around a path with reserved characters, a backslash before ", `,
    // $ and \ inside them, % doubled; then the file's string escapes double every backslash.
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("exec");
    QTest::newRow("plain") << "/usr/bin/glimmerline"
                           << "/usr/bin/glimmerline";
    // A space needs only the quotes; with no reserved character inside there is nothing to escape.
    QTest::newRow("space") << "/opt/My Apps/glimmerline"
                           << "\"/opt/My Apps/glimmerline\"";
    // A percent sign is doubled, and that alone does not bring quotes.
    QTest::newRow("percent") << "/opt/100%/glimmerline"
                             << "/opt/100%%/glimmerline";
    // a"b becomes a\"b under the Exec rule, then the file's escaping doubles the backslash to
    // a\\"b. $ and ` go the same way.
    QTest::newRow("quote, dollar, backtick") << "/opt/a\"b$c`d/g"
                                             << "\"/opt/a\\\\\"b\\\\$c\\\\`d/g\"";
    // One backslash becomes two under the Exec rule, and each of those is doubled by the file's
    // escaping, so the value holds four.
    QTest::newRow("backslash") << "/opt/a\\b/g"
                               << "\"/opt/a\\\\\\\\b/g\"";
}

void TestDesktop::startAtLoginEntryQuotesItsProgram()
{
    QFETCH(QString, program);
    QFETCH(QString, exec);
    // execValue is checked alone, without writing an entry.
    QCOMPARE(Autostart::execValue(program), exec);
}

void TestDesktop::updateErrorIsAWarningKeptWhole()
{
    // Through the scripted dialogs: the words as given, with the warning icon.
    {
        // Scoped so the dialog is destroyed before the real dialogs are installed.
        UpdateCheckDialog window;
        window.checkFailed(3);
        QCOMPARE(m_desktop->messages, QStringList{UpdateCheckDialog::errorMessage(3)});
        QCOMPARE(m_desktop->messageIcons, QList<Dialogs::Icon>{Dialogs::Icon::Warning});
    }
    // Through the real box: a warning icon, and "(Code: 3)" never split over two lines.
    QtDialogs real;
    // install returns the dialogs in use; the guard puts them back when the test ends, even if a
    // check fails on the way.
    const auto restore = qScopeGuard([previous = Dialogs::install(&real)] { Dialogs::install(previous); });
    bool seen = false;
    // alertBox blocks in the box's modal loop, so this zero-delay timer runs while the box is up.
    // It must close the box, or alertBox never returns.
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        seen = true;
        QCOMPARE(box->icon(), QMessageBox::Warning);
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        // Whatever width the box gets on a screen, the last line holds "(Code: 3)" whole.
        for (int width = 120; width <= 700; ++width) {
            QTextLayout layout(label->text(), label->font());
            QTextOption option;
            option.setWrapMode(QTextOption::WordWrap);
            layout.setTextOption(option);
            layout.beginLayout();
            QString last;
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                // textStart and textLength cut each line out of the label text, so last ends as
                // the final line's text.
                last = label->text().mid(line.textStart(), line.textLength());
            }
            layout.endLayout();
            QVERIFY2(last.contains(QStringLiteral("(Code:")),
                     qPrintable(QStringLiteral("%1: %2").arg(width).arg(last)));
        }
        box->accept();
    });
    Dialogs::instance().alertBox(UpdateCheckDialog::errorMessage(3), Dialogs::Icon::Warning, nullptr);
    // seen stays false when the timer found no box, so the test fails here as well.
    QVERIFY(seen);
}

void TestDesktop::boxesShowTextAsItIs_data()
{
    QTest::addColumn<bool>("confirmation");
    QTest::newRow("message box") << false;
    QTest::newRow("confirmation") << true;
}

void TestDesktop::boxesShowTextAsItIs()
{
    // A message's text or a file name that looks like HTML must not render as a heading or an image.
    QFETCH(bool, confirmation);
    // HTML tags that a rich-text label would draw as a heading and an image.
    const QString text = QStringLiteral("Press OK to delete row - <h1>HUGE</h1><img src=\"/x.png\">");
    QtDialogs real;
    QString shown;
    int format = -1;
    // Only a label whose text equals the input exactly is recorded; with none, format stays -1 and
    // the comparison fails.
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        for (QLabel* l : box->findChildren<QLabel*>()) {
            if (l->text() == text) {
                shown = l->text();
                format = int(l->textFormat());
            }
        }
        // Rejecting answers the confirmation No, as checked below, and closes the plain message
        // box.
        box->reject();
    });
    if (confirmation)
        QVERIFY(!real.confirm(text, nullptr));
    else
        real.messageBox(text, nullptr);
    QCOMPARE(shown, text);
    // The label must be set to plain text; with automatic detection it would render the tags.
    QCOMPARE(format, int(Qt::PlainText));
}

// QTEST_MAIN makes a QApplication, which the widgets need.
QTEST_MAIN(TestDesktop)
#include "test_desktop.moc"
