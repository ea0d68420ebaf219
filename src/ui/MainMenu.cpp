#include "ui/MainMenu.h"

#include "desktop/Accessibility.h"
#include "desktop/Autostart.h"
#include "flash/FlashChoices.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

MainMenu& MainMenu::instance()
{
    static MainMenu* bar = new MainMenu(); // kept for the run, like the menus it stands for
    return *bar;
}

MainMenu::MainMenu()
{
    add(MenuCommand::FilePrintHelp, QStringLiteral("Print Help"), QKeySequence(Qt::CTRL | Qt::Key_P));
    // What the platform's application menu holds elsewhere: starting at login and quitting.
    if (Autostart::supported()) {
        QAction* login = add(MenuCommand::FileStartAtLogin, QStringLiteral("Start at Login"));
        login->setCheckable(true);
        login->setChecked(Autostart::isEnabled()); // right from the start, not only once a menu opened
    }
    QAction* quit = add(MenuCommand::FileQuit, QStringLiteral("Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setMenuRole(QAction::QuitRole);
    quit->setShortcutContext(Qt::ApplicationShortcut); // from the help window and the small ones too
    add(MenuCommand::EditCut, QStringLiteral("Cut"), QKeySequence(Qt::CTRL | Qt::Key_X));
    add(MenuCommand::EditCopy, QStringLiteral("Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
    add(MenuCommand::EditPaste, QStringLiteral("Paste"), QKeySequence(Qt::CTRL | Qt::Key_V));
    add(MenuCommand::EditSelectAll, QStringLiteral("Select All"), QKeySequence(Qt::CTRL | Qt::Key_A));
    add(MenuCommand::MessagesShow, QStringLiteral("Show Messages"));
    for (size_t i = 0; i < kTimeOnScreenCommands.size(); ++i) {
        QAction* choice = add(kTimeOnScreenCommands[i], QLatin1String(FlashChoices::kTimeOnScreen[i].name));
        choice->setCheckable(true);
        Accessibility::markAsChoice(choice);
    }
    add(MenuCommand::CheckForUpdates, QStringLiteral("Check Now"))
        ->setMenuRole(QAction::ApplicationSpecificRole);
    add(MenuCommand::HelpShow, QStringLiteral("Show Help"), QKeySequence(Qt::Key_F1));
    add(MenuCommand::HelpAbout, QStringLiteral("About..."))->setMenuRole(QAction::AboutRole);
}

QAction* MainMenu::add(MenuCommand command, const QString& caption, const QKeySequence& shortcut)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(menuCommandName(command));
    action->setShortcut(shortcut);
    action->setMenuRole(QAction::NoRole); // only the two application-menu items move on macOS
    m_items.insert(command, action);
    m_order.append(command);
    connect(action, &QAction::triggered, this, [this, command] {
        // Chosen from a window's menu: that window; by its shortcut: the active window.
        QWidget* front = m_menuWindow ? m_menuWindow.data() : QApplication::activeWindow();
        route(command, front);
    });
    return action;
}

QMenuBar* MainMenu::attach(QWidget* window)
{
    auto* bar = new QMenuBar(window);
    bar->setObjectName(QStringLiteral("mainMenuBar"));
    Accessibility::exposeMenu(bar);
    // Slightly narrower items than the style's, so all five menus fit the control panel's width.
    bar->setStyleSheet(QStringLiteral("QMenuBar { spacing: 0px; } QMenuBar::item { padding: 3px 5px; }"));
    auto menu = [this, bar, window](const QString& title, const QString& name) {
        QMenu* m = bar->addMenu(title);
        m->setObjectName(name);
        Accessibility::exposeMenu(m);
        connect(m, &QMenu::aboutToShow, this, [this, window] {
            m_menuWindow = window;
            enableMenuItems();
        });
        connect(m, &QMenu::aboutToHide, this, [this] {
            // The chosen command runs right after its menu hides; forget the window after that.
            QTimer::singleShot(0, this, [this] {
                if (!QApplication::activePopupWidget())
                    m_menuWindow = nullptr;
            });
        });
        return m;
    };
    QMenu* file = menu(QStringLiteral("&File"), QStringLiteral("FileMenu"));
    file->addAction(item(MenuCommand::FilePrintHelp));
    file->addSeparator();
    if (QAction* login = item(MenuCommand::FileStartAtLogin))
        file->addAction(login);
    file->addAction(item(MenuCommand::FileQuit));
    QMenu* edit = menu(QStringLiteral("&Edit"), QStringLiteral("EditMenu"));
    edit->addAction(item(MenuCommand::EditCut));
    edit->addAction(item(MenuCommand::EditCopy));
    edit->addAction(item(MenuCommand::EditPaste));
    edit->addSeparator()->setObjectName(QStringLiteral("editSeparator"));
    edit->addAction(item(MenuCommand::EditSelectAll));
    QMenu* messages = menu(QStringLiteral("&Messages"), QStringLiteral("MessagesMenu"));
    messages->addAction(item(MenuCommand::MessagesShow));
    QMenu* tos = menu(QStringLiteral("&Time On Screen"), QStringLiteral("TimeOnScreenMenu"));
    for (MenuCommand command : kTimeOnScreenCommands)
        tos->addAction(item(command));
    QMenu* help = menu(QStringLiteral("Glimmerline &Help"), QStringLiteral("HelpMenu"));
    help->addAction(item(MenuCommand::HelpShow));
    // The two application-menu items: macOS moves them into its application menu by their roles;
    // elsewhere there is no application menu, so they stay at the end of the help menu, where such
    // commands are usually found, and the bar fits the control panel's width.
    help->addSeparator();
    QMenu* update = help->addMenu(QStringLiteral("Check for Update"));
    update->setObjectName(QStringLiteral("CheckforUpdateMenu"));
    Accessibility::exposeMenu(update);
    connect(update, &QMenu::aboutToShow, this, [this, window] {
        m_menuWindow = window;
        enableMenuItems();
    });
    update->addAction(item(MenuCommand::CheckForUpdates));
    help->addAction(item(MenuCommand::HelpAbout));
    return bar;
}

QMenuBar* MainMenu::menuBarOf(QWidget* window) const
{
    return window ? window->findChild<QMenuBar*>(QStringLiteral("mainMenuBar"), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

void MainMenu::checkTimeOnScreen(Settings::TimeOnScreen setting)
{
    for (size_t i = 0; i < kTimeOnScreenCommands.size(); ++i)
        item(kTimeOnScreenCommands[i])->setChecked(setting == FlashChoices::kTimeOnScreen[i].setting);
}

void MainMenu::enableMenuItems()
{
    // Every item is created with automatic enabling on.
    for (QAction* action : std::as_const(m_items))
        action->setEnabled(true);
    // Whatever changed the autostart entry meanwhile (another program, the desktop's settings).
    if (QAction* login = item(MenuCommand::FileStartAtLogin))
        login->setChecked(Autostart::isEnabled());
    if (enableApplicationItems)
        enableApplicationItems();
}

void MainMenu::registerHandler(QWidget* window, MenuCommand command, std::function<bool()> handler)
{
    if (!m_handlers.contains(window))
        connect(window, &QObject::destroyed, this, [this, window] { m_handlers.remove(window); });
    m_handlers[window].insert(command, std::move(handler));
}

bool MainMenu::editCommand(MenuCommand command)
{
    // Standard editing acts on the focused text control (QLineEdit, QTextEdit, QPlainTextEdit and
    // item views all have these editSlots); anything else ignores it.
    static const QHash<MenuCommand, const char*> editSlots{{MenuCommand::EditCut, "cut"},
                                                           {MenuCommand::EditCopy, "copy"},
                                                           {MenuCommand::EditPaste, "paste"},
                                                           {MenuCommand::EditSelectAll, "selectAll"}};
    const auto slot = editSlots.constFind(command);
    if (slot == editSlots.constEnd())
        return false;
    if (QWidget* focus = QApplication::focusWidget()) {
        const QMetaObject* meta = focus->metaObject();
        if (meta->indexOfMethod(QByteArray(*slot) + "()") >= 0)
            QMetaObject::invokeMethod(focus, *slot, Qt::DirectConnection);
    }
    return true;
}

bool MainMenu::route(MenuCommand command, QWidget* front)
{
    if (editCommand(command))
        return true;
    if (front) {
        const auto handlers = m_handlers.constFind(front->window());
        if (handlers != m_handlers.constEnd()) {
            const auto handler = handlers->constFind(command);
            if (handler != handlers->constEnd() && (*handler)())
                return true;
        }
    }
    return applicationHandler && applicationHandler(command);
}
