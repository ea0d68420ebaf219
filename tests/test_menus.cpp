/*
 * Tests the main menu bar, which the MainMenu singleton attaches to the control panel and to other
 * windows. Commands are named either by MenuCommand or by a string through commandNamed. The tests
 * cover each item's caption, shortcut and submenu path, the Time On Screen radio choices and the
 * settings line they write, and how route sends a command to the window it came from. They also
 * cover how the help and maintenance windows hold the flash scheduler's timer, how items are
 * enabled as menus open, the accessibility tree, and edit commands on the focused field.
 * ProgramFixture is set up in init and torn down in cleanup. start() creates the control panel.
 */
#include "app/App.h"
#include "flash/FlashChoices.h"
#include "flash/FlashScheduler.h"
#include "settings/Settings.h"
#include "settings/SettingsFile.h"
#include "support/ProgramFixture.h"
#include "support/ScriptedServices.h"
#include "support/TestEnv.h"
#include "ui/AboutBox.h"
#include "ui/ControlPanel.h"
#include "ui/HelpWindow.h"
#include "ui/MainMenu.h"
#include "ui/MessageEditor.h"
#include "ui/SelfTestDialog.h"
#include "ui/WindowKeeper.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QtTest>

class TestMenus : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void items_data();
    void items();
    void editMenuHasItsSeparator();
    void timeOnScreen_data();
    void timeOnScreen();
    void commandsFromThePanel();
    void flashingResumesAsTheLastWindowCloses_data();
    void flashingResumesAsTheLastWindowCloses();
    void maintenanceInFrontHandlesNothing_data();
    void maintenanceInFrontHandlesNothing();
    void chosenInAWindowGoesToThatWindow();
    void menusEnableTheirItems();
    void screenReaderMeetsEveryItemInItsPlace();
    void editingActsOnTheFocusedField();

private:
    ControlPanel* start();
    WindowKeeper& windows() { return m_program.windows(); }
    // Declared before m_program, so it is constructed before the program and destroyed after it.
    TestHome m_home;
    ScriptedServices* m_desktop = nullptr;
    ProgramFixture m_program;
};

void TestMenus::init()
{
    // setup returns the scripted desktop services. Tests read what they recorded, such as
    // printDialogs.
    m_desktop = &m_program.setup();
}

void TestMenus::cleanup()
{
    m_program.teardown();
}

ControlPanel* TestMenus::start()
{
    return m_program.start();
}

// The menu title and the submenu path an action sits in, e.g. "Glimmerline Help/Check for Update".
static QString placeOf(QMenuBar* bar, QAction* action)
{
    // Depth-first search that carries the path of menu titles with '&' stripped. An empty result
    // means "not in this menu", so the search goes on to the next entry. std::function is needed
    // because the lambda calls itself.
    std::function<QString(QMenu*, const QString&)> find = [&](QMenu* menu, const QString& path) -> QString {
        for (QAction* a : menu->actions()) {
            if (a == action)
                return path;
            if (a->menu()) {
                const QString inner = find(a->menu(), path + '/' + QString(a->menu()->title()).remove('&'));
                if (!inner.isEmpty())
                    return inner;
            }
        }
        return QString();
    };
    // Top-level actions without a menu are skipped. The first top menu containing the action wins,
    // so CheckForUpdates yields "Glimmerline Help/Check for Update".
    for (QAction* top : bar->actions())
        if (top->menu())
            if (QString p = find(top->menu(), QString(top->menu()->title()).remove('&')); !p.isEmpty())
                return p;
    return QString();
}

void TestMenus::items_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<QString>("place");
    // An empty key sequence stands for "no shortcut", and QCOMPARE against it fails if the item
    // has any shortcut.
    const QKeySequence none;
    QTest::newRow("FilePrintHelp") << "FilePrintHelp"
                                   << "Print Help" << QKeySequence(Qt::CTRL | Qt::Key_P) << "File";
    QTest::newRow("EditCut") << "EditCut"
                             << "Cut" << QKeySequence(Qt::CTRL | Qt::Key_X) << "Edit";
    QTest::newRow("EditCopy") << "EditCopy"
                              << "Copy" << QKeySequence(Qt::CTRL | Qt::Key_C) << "Edit";
    QTest::newRow("EditPaste") << "EditPaste"
                               << "Paste" << QKeySequence(Qt::CTRL | Qt::Key_V) << "Edit";
    QTest::newRow("EditSelectAll") << "EditSelectAll"
                                   << "Select All" << QKeySequence(Qt::CTRL | Qt::Key_A) << "Edit";
    QTest::newRow("MessagesShow") << "MessagesShow"
                                  << "Show Messages" << none << "Messages";
    QTest::newRow("TimeOnScreenNormal") << "TimeOnScreenNormal"
                                        << "Normal" << none << "Time On Screen";
    QTest::newRow("TimeOnScreenShorter") << "TimeOnScreenShorter"
                                         << "Shorter" << none << "Time On Screen";
    QTest::newRow("TimeOnScreenShortest") << "TimeOnScreenShortest"
                                          << "Shortest" << none << "Time On Screen";
    QTest::newRow("HelpShow") << "HelpShow"
                              << "Show Help" << QKeySequence(Qt::Key_F1) << "Glimmerline Help";
    QTest::newRow("FileQuit") << "FileQuit"
                              << "Quit" << QKeySequence(Qt::CTRL | Qt::Key_Q) << "File";
    QTest::newRow("CheckForUpdates") << "CheckForUpdates"
                                     << "Check Now" << none << "Glimmerline Help/Check for Update";
    QTest::newRow("HelpAbout") << "HelpAbout"
                               << "About..." << none << "Glimmerline Help";
}

void TestMenus::items()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, shortcut);
    QFETCH(QString, place);
    ControlPanel* panel = start();
    // commandNamed turns the row's name into its MenuCommand, so a row name that maps to no item
    // fails at the QVERIFY below.
    QAction* action = MainMenu::instance().item(commandNamed(name));
    QVERIFY(action);
    QCOMPARE(action->text(), caption);
    QCOMPARE(action->shortcut(), shortcut);
    QCOMPARE(placeOf(MainMenu::instance().menuBarOf(panel), action), place);
    // Every listed item must be enabled right after start, with no window but the panel open.
    QVERIFY(action->isEnabled());

    // Top-level menus in order, and the whole bar fits the window without an overflow button.
    QMenuBar* bar = MainMenu::instance().menuBarOf(panel);
    QStringList titles;
    for (QAction* a : bar->actions())
        titles << a->text();
    QCOMPARE(titles, QStringList({"&File", "&Edit", "&Messages", "&Time On Screen", "Glimmerline &Help"}));
    // An empty rectangle, or a right edge at or past the panel's width, counts as the last menu
    // not fitting.
    const QRect last = bar->actionGeometry(bar->actions().last());
    QVERIFY2(!last.isEmpty() && last.right() < panel->width(), "the last menu does not fit");
}

void TestMenus::editMenuHasItsSeparator()
{
    ControlPanel* panel = start();
    // Found by its object name "EditMenu". Unlike the help window's Edit menu, this one has no
    // Undo or Delete.
    QMenu* edit = MainMenu::instance().menuBarOf(panel)->findChild<QMenu*>(QStringLiteral("EditMenu"));
    QVERIFY(edit);
    QStringList entries;
    for (QAction* a : edit->actions())
        entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(entries, QStringList({"Cut", "Copy", "Paste", "-", "Select All"}));
}

void TestMenus::timeOnScreen_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("setting");
    // Period the scheduler must use after the choice: Normal 36, Shorter 26, Shortest 16. The file
    // starts on Shorter, so the Shorter row re-chooses the current setting.
    QTest::addColumn<int>("period");
    QTest::newRow("Shorter") << "TimeOnScreenShorter"
                             << "Shorter" << 26;
    QTest::newRow("Shortest") << "TimeOnScreenShortest"
                              << "Shortest" << 16;
    QTest::newRow("Normal") << "TimeOnScreenNormal"
                            << "Normal" << 36;
}

void TestMenus::timeOnScreen()
{
    QFETCH(QString, name);
    QFETCH(QString, setting);
    QFETCH(int, period);
    // Written before start so the program loads Shorter. The keys are in mixed case.
    QFile f(Settings::filePath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#TimeOnScreen Shorter\n#MyTime2Min 14000\n#MyTime2Max 20000\n#Darkness 255\n");
    f.close();
    ControlPanel* panel = start();
    QVERIFY(MainMenu::instance().item(MenuCommand::TimeOnScreenShorter)->isChecked());
    panel->longFlashCorner->onEnter(); // a command chosen afterwards sets the short period directly

    MainMenu::instance().item(commandNamed(name))->trigger();
    // The chosen setting's line must come last in the written settings, for example "#TimeOnScreen
    // Shortest".
    QCOMPARE(SettingsFile::lines(m_program.settings().values()).last(), "#TimeOnScreen " + setting);
    QCOMPARE(m_program.scheduler().timeOnScreen(), period);
    // Exactly one of the three radio items is checked: the one just triggered.
    for (const char* n : {"TimeOnScreenNormal", "TimeOnScreenShorter", "TimeOnScreenShortest"})
        QCOMPARE(MainMenu::instance().item(commandNamed(QLatin1String(n)))->isChecked(),
                 name == QLatin1String(n));
}

void TestMenus::commandsFromThePanel()
{
    ControlPanel* panel = start();
    MainMenu& menus = MainMenu::instance();

    // route gives false for CheckForUpdates and HelpAbout even though both act from the panel. Its
    // result is therefore not whether anything happened.
    QVERIFY(!menus.route(MenuCommand::CheckForUpdates, panel));
    // Check for Update opens the self-test dialog rather than a separate update window.
    QVERIFY(windows().selfTest() && windows().selfTest()->isVisible());
    QVERIFY(m_program.scheduler().nextFlashTimer().isActive()); // flashing goes on
    QVERIFY(!menus.route(MenuCommand::HelpAbout, panel));
    QVERIFY(windows().about() && windows().about()->isVisible());
    QVERIFY(m_program.scheduler().nextFlashTimer().isActive());

    // Show Messages suspends flashing and opens the maintenance window at 370,47.
    menus.route(MenuCommand::MessagesShow, panel);
    QVERIFY(!m_program.scheduler().nextFlashTimer().isActive());
    MessageEditor* m = windows().messageEditor();
    QVERIFY(m && m->isVisible());
    QCOMPARE(m->geometry().topLeft(), QPoint(370, 47));
    // Again while open: back to its place, flashing still suspended.
    m->move(500, 300);
    menus.route(MenuCommand::MessagesShow, panel);
    QCOMPARE(m->geometry().topLeft(), QPoint(370, 47));
    QVERIFY(!m_program.scheduler().nextFlashTimer().isActive());
}

void TestMenus::flashingResumesAsTheLastWindowCloses_data()
{
    QTest::addColumn<bool>("helpFirst");
    QTest::newRow("help closed first") << true;
    QTest::newRow("maintenance window closed first") << false;
}

// Help and the maintenance window both open: nothing flashes until the second of them closes.
void TestMenus::flashingResumesAsTheLastWindowCloses()
{
    QFETCH(bool, helpFirst);
    ControlPanel* panel = start();
    MainMenu& menus = MainMenu::instance();
    // A reference to the scheduler's own timer, read after every close below.
    const QTimer& flashTimer = m_program.scheduler().nextFlashTimer();
    menus.route(MenuCommand::MessagesShow, panel);
    menus.route(MenuCommand::HelpShow, panel);
    QVERIFY(windows().help() && windows().messageEditor());
    QVERIFY(!flashTimer.isActive());

    // static_cast is needed because the two branches of the conditional have different pointer
    // types.
    QWidget* first = helpFirst ? static_cast<QWidget*>(windows().help()) : windows().messageEditor();
    QWidget* second = helpFirst ? static_cast<QWidget*>(windows().messageEditor()) : windows().help();
    first->close();
    QVERIFY(!flashTimer.isActive());
    // Printing from the panel then opens and closes a help window of its own; flashing stays held.
    if (helpFirst) {
        // Print Help from the panel while the maintenance window still holds flashing. No help
        // window is left afterwards.
        menus.route(MenuCommand::FilePrintHelp, panel);
        QVERIFY(!windows().help());
        QVERIFY(!flashTimer.isActive());
    }
    second->close();
    QVERIFY(flashTimer.isActive());
}

void TestMenus::maintenanceInFrontHandlesNothing_data()
{
    QTest::addColumn<QString>("name");
    // Five commands that act when chosen from the panel. Routed from the maintenance window, each
    // must do nothing.
    for (const char* n : {"HelpShow", "HelpAbout", "CheckForUpdates", "MessagesShow", "FilePrintHelp"})
        QTest::newRow(n) << QString(n);
}

void TestMenus::maintenanceInFrontHandlesNothing()
{
    QFETCH(QString, name);
    start();
    MessageEditor* m = windows().openMessageEditor();
    const QPoint before = m->geometry().topLeft();
    // Nothing may follow: no window opens, the editor does not move back to 370,47 as Show
    // Messages would move it, flashing is not suspended, and no print dialog appears.
    QVERIFY(!MainMenu::instance().route(commandNamed(name), m));
    QVERIFY(!windows().help());
    QVERIFY(!windows().about());
    QVERIFY(!windows().selfTest());
    QCOMPARE(m->geometry().topLeft(), before);
    QVERIFY(m_program.scheduler().nextFlashTimer().isActive());
    QCOMPARE(m_desktop->printDialogs, 0);

    // The application's commands still work there.
    QVERIFY(MainMenu::instance().route(MenuCommand::TimeOnScreenShortest, m));
    QCOMPARE(m_program.scheduler().timeOnScreen(), 16);
}

void TestMenus::chosenInAWindowGoesToThatWindow()
{
    ControlPanel* panel = start();
    // A window with the same menu bar and no handlers of its own, like the maintenance window.
    QMainWindow other;
    // 345 wide, like the maintenance window, so the whole bar fits as it does there.
    other.resize(345, 100);
    other.setCentralWidget(new QWidget(&other));
    other.setMenuBar(MainMenu::instance().attach(&other));
    other.show();

    // Emitting aboutToShow and aboutToHide stands in for opening that window's menu. Triggering
    // the shared action then acts for the window whose menu opened.
    auto choose = [](QWidget* window, const char* menuName, const char* item) {
        QMenu* menu = MainMenu::instance().menuBarOf(window)->findChild<QMenu*>(QLatin1String(menuName));
        emit menu->aboutToShow();
        emit menu->aboutToHide();
        MainMenu::instance().item(commandNamed(QLatin1String(item)))->trigger();
    };
    // Chosen in a window without handlers: no editor opens and flashing continues.
    choose(&other, "MessagesMenu", "MessagesShow");
    QVERIFY(m_program.scheduler().nextFlashTimer().isActive());
    QVERIFY(!windows().messageEditor());
    QTest::qWait(1); // the menu's window is forgotten once its command has run

    // The same item from the panel's menu opens the editor and suspends flashing.
    choose(panel, "MessagesMenu", "MessagesShow");
    QVERIFY(!m_program.scheduler().nextFlashTimer().isActive());
    QVERIFY(windows().messageEditor() && windows().messageEditor()->isVisible());
}

// The help window's Edit menu is the one whose items depend on a state: as it opens, they follow what
// its text allows now. The main menu's items depend on none: each can be chosen from every menu of
// every window that shows the bar.
void TestMenus::menusEnableTheirItems()
{
    ControlPanel* panel = start();
    MainMenu::instance().route(MenuCommand::HelpShow, panel);
    HelpWindow* help = windows().help();
    QVERIFY(help);
    QApplication::setActiveWindow(help);
    QVERIFY(QTest::qWaitForWindowActive(help));
    help->textArea->setFocus();
    QMenu* edit = help->menuBar()->findChild<QMenu*>(QStringLiteral("EditMenu"));
    QVERIFY(edit);
    // aboutToShow makes the menu set its items. The lambda then lists the object names of enabled
    // non-separator items.
    auto enabledAsItOpens = [edit] {
        emit edit->aboutToShow();
        QStringList names;
        for (QAction* a : edit->actions())
            if (!a->isSeparator() && a->isEnabled())
                names << a->objectName();
        return names;
    };
    QApplication::clipboard()->clear();
    // With an empty clipboard and no selection, only Select All is on.
    QCOMPARE(enabledAsItOpens(), QStringList{"EditSelectAll"});
    QTextCursor cursor = help->textArea->textCursor();
    cursor.setPosition(13, QTextCursor::KeepAnchor);
    help->textArea->setTextCursor(cursor);
    QCOMPARE(enabledAsItOpens(), (QStringList{"EditCut", "EditCopy", "EditClear", "EditSelectAll"}));
    help->textArea->copy();
    help->textArea->moveCursor(QTextCursor::End);
    QCOMPARE(enabledAsItOpens(), (QStringList{"EditPaste", "EditSelectAll"}));
    help->textArea->insertPlainText(QStringLiteral("typed"));
    // Typing is an edit, so Undo turns on. The earlier copy and cursor move did not enable it.
    QCOMPARE(enabledAsItOpens(), (QStringList{"EditUndo", "EditPaste", "EditSelectAll"}));

    for (QWidget* window :
         {static_cast<QWidget*>(panel), static_cast<QWidget*>(windows().openMessageEditor())}) {
        QMenuBar* bar = MainMenu::instance().menuBarOf(window);
        QVERIFY(bar);
        // findChildren reaches nested submenus too, so every item of every menu, at any depth,
        // must be enabled.
        for (QMenu* menu : bar->findChildren<QMenu*>()) {
            emit menu->aboutToShow();
            for (QAction* a : menu->actions())
                QVERIFY2(a->isSeparator() || a->isEnabled(), qPrintable(a->objectName()));
            emit menu->aboutToHide();
        }
    }
}

void TestMenus::screenReaderMeetsEveryItemInItsPlace()
{
    // Walked as a screen reader walks it: every item has its place in its menu and leads back up to
    // it, and each choice says whether it is on, off too. (Start at Login's box: test_desktop.)
    ControlPanel* panel = start();
    // Picks the second Time On Screen choice, so below only index 1 may read as checked.
    MainMenu::instance().checkTimeOnScreen(FlashChoices::kTimeOnScreen[1].setting);
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(MainMenu::instance().menuBarOf(panel));
    QVERIFY(bar);
    QHash<QString, QAccessibleInterface*> byName;
    // Builds paths from accessible names joined by '/', starting from an empty string, so every
    // path begins with '/'. An item with exactly one child is a submenu item, and that child is
    // its popup. The walk also checks that each parent and index link leads back to where the item
    // was found.
    std::function<void(QAccessibleInterface*, const QString&)> walk = [&](QAccessibleInterface* menu,
                                                                          const QString& path) {
        for (int i = 0; i < menu->childCount(); ++i) {
            QAccessibleInterface* item = menu->child(i);
            QVERIFY2(item && item->isValid(), qPrintable(path));
            const QString name = path + '/' + item->text(QAccessible::Name);
            QCOMPARE(menu->indexOfChild(item), i);
            QCOMPARE(item->parent()->object(), menu->object());
            byName.insert(name, item);
            if (item->childCount() == 1) {
                QAccessibleInterface* sub = item->child(0);
                QCOMPARE(sub->role(), QAccessible::PopupMenu);
                QCOMPARE(sub->parent()->object(), item->object());
                QCOMPARE(item->indexOfChild(sub), 0);
                walk(sub, name);
            }
        }
    };
    walk(bar, QString());

    // Plain commands are reported as menu items and are not checkable.
    for (const char* path :
         {"/File/Print Help", "/Glimmerline Help/Check for Update/Check Now", "/Glimmerline Help/About..."}) {
        QAccessibleInterface* item = byName.value(QLatin1String(path));
        QVERIFY2(item, path);
        QCOMPARE(item->role(), QAccessible::MenuItem);
        QVERIFY(!item->state().checkable);
    }
    const QString tos = QStringLiteral("/Time On Screen/");
    // Each Time On Screen choice is reported as a checkable radio button, and only index 1 is
    // checked.
    for (size_t i = 0; i < FlashChoices::kTimeOnScreen.size(); ++i) {
        QAccessibleInterface* item = byName.value(tos + QLatin1String(FlashChoices::kTimeOnScreen[i].name));
        QVERIFY(item);
        QCOMPARE(item->role(), QAccessible::RadioButton);
        QVERIFY(item->state().checkable);
        QCOMPARE(item->state().checked, i == 1);
    }
    // A separator has an empty name, so its path is the menu's path plus '/'. The Edit menu has
    // one separator.
    QCOMPARE(byName.value(QStringLiteral("/Edit/"))->role(), QAccessible::Separator);
    // The accelerator a screen reader announces for Copy is the platform's native text for the
    // standard Copy sequence.
    QCOMPARE(byName.value(QStringLiteral("/Edit/Copy"))->text(QAccessible::Accelerator),
             QKeySequence(QKeySequence::Copy).toString(QKeySequence::NativeText));
}

void TestMenus::editingActsOnTheFocusedField()
{
    // A bare window with a line edit and no menu bar of its own. The edit commands act on
    // whichever widget has the focus.
    QWidget window;
    auto* field = new QLineEdit(QStringLiteral("hello"), &window);
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    // Focus arrives through an event, so the comparison is polled until it holds.
    QTRY_COMPARE(QApplication::focusWidget(), field);
    QVERIFY(MainMenu::instance().route(MenuCommand::EditSelectAll, &window));
    QCOMPARE(field->selectedText(), QStringLiteral("hello"));
    // Cut empties the field and puts "hello" on the clipboard. Each of the two pastes then inserts
    // it at the cursor, giving "hellohello".
    MainMenu::instance().route(MenuCommand::EditCut, &window);
    QCOMPARE(field->text(), QString());
    MainMenu::instance().route(MenuCommand::EditPaste, &window);
    MainMenu::instance().route(MenuCommand::EditPaste, &window);
    QCOMPARE(field->text(), QStringLiteral("hellohello"));
}

QTEST_MAIN(TestMenus)
#include "test_menus.moc"
