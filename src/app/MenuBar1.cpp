#include "app/MenuBar1.h"

#include "app/App.h"
#include "platform/desktop/Autostart.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

MenuBar1& MenuBar1::instance()
{
    static MenuBar1* bar = new MenuBar1(); // kept for the run, like the menus it stands for
    return *bar;
}

MenuBar1::MenuBar1()
{
    add(QStringLiteral("FilePrintHelp"), QStringLiteral("Print Help"), QKeySequence(Qt::CTRL | Qt::Key_P));
    // What the platform's application menu holds elsewhere: starting at login and quitting.
    if (Autostart::supported())
        add(QStringLiteral("FileStartAtLogin"), QStringLiteral("Start at Login"))->setCheckable(true);
    QAction* quit =
        add(QStringLiteral("FileQuit"), QStringLiteral("Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setMenuRole(QAction::QuitRole);
    quit->setShortcutContext(Qt::ApplicationShortcut); // from the help window and the small ones too
    add(QStringLiteral("EditCut"), QStringLiteral("Cut"), QKeySequence(Qt::CTRL | Qt::Key_X));
    add(QStringLiteral("EditCopy"), QStringLiteral("Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
    add(QStringLiteral("EditPaste"), QStringLiteral("Paste"), QKeySequence(Qt::CTRL | Qt::Key_V));
    add(QStringLiteral("EditSelectAll"), QStringLiteral("Select All"), QKeySequence(Qt::CTRL | Qt::Key_A));
    add(QStringLiteral("MessagesShow"), QStringLiteral("Show Messages"));
    add(QStringLiteral("TimeOnScreenNormal"), QStringLiteral("Normal"))->setCheckable(true);
    add(QStringLiteral("TimeOnScreenShorter"), QStringLiteral("Shorter"))->setCheckable(true);
    add(QStringLiteral("TimeOnScreenShortest"), QStringLiteral("Shortest"))->setCheckable(true);
    add(QStringLiteral("CheckforUpdateCheckNow"), QStringLiteral("Check Now"))
        ->setMenuRole(QAction::ApplicationSpecificRole);
    add(QStringLiteral("HelpShow"), QStringLiteral("Show Help"), QKeySequence(Qt::Key_F1));
    add(QStringLiteral("HelpAbout"), QStringLiteral("About..."))->setMenuRole(QAction::AboutRole);
}

QAction* MenuBar1::add(const QString& name, const QString& caption, const QKeySequence& shortcut)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    action->setMenuRole(QAction::NoRole); // only the two application-menu items move on macOS
    m_items.insert(name, action);
    m_order.append(name);
    connect(action, &QAction::triggered, this, [this, name] {
        // Chosen from a window's menu: that window; by its shortcut: the active window.
        QWidget* front = m_menuWindow ? m_menuWindow.data() : QApplication::activeWindow();
        route(name, front);
    });
    return action;
}

QMenuBar* MenuBar1::attach(QWidget* window, QWidget* body)
{
    auto* bar = new QMenuBar(window);
    bar->setObjectName(QStringLiteral("MenuBar1"));
    // Slightly narrower items than the style's, so all five menus fit the control panel's width.
    bar->setStyleSheet(QStringLiteral("QMenuBar { spacing: 0px; } QMenuBar::item { padding: 3px 5px; }"));
    auto menu = [this, bar, window](const QString& title, const QString& name) {
        QMenu* m = bar->addMenu(title);
        m->setObjectName(name);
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
    file->addAction(item(QStringLiteral("FilePrintHelp")));
    file->addSeparator();
    if (QAction* login = item(QStringLiteral("FileStartAtLogin")))
        file->addAction(login);
    file->addAction(item(QStringLiteral("FileQuit")));
    QMenu* edit = menu(QStringLiteral("&Edit"), QStringLiteral("EditMenu"));
    edit->addAction(item(QStringLiteral("EditCut")));
    edit->addAction(item(QStringLiteral("EditCopy")));
    edit->addAction(item(QStringLiteral("EditPaste")));
    edit->addSeparator()->setObjectName(QStringLiteral("UntitledSeparator"));
    edit->addAction(item(QStringLiteral("EditSelectAll")));
    QMenu* messages = menu(QStringLiteral("&Messages"), QStringLiteral("MessagesMenu"));
    messages->addAction(item(QStringLiteral("MessagesShow")));
    QMenu* tos = menu(QStringLiteral("&Time On Screen"), QStringLiteral("TimeOnScreenMenu"));
    tos->addAction(item(QStringLiteral("TimeOnScreenNormal")));
    tos->addAction(item(QStringLiteral("TimeOnScreenShorter")));
    tos->addAction(item(QStringLiteral("TimeOnScreenShortest")));
    QMenu* help = menu(QStringLiteral("Glimmerline &Help"), QStringLiteral("HelpMenu"));
    help->addAction(item(QStringLiteral("HelpShow")));
    // The two application-menu items: macOS moves them into its application menu by their roles;
    // elsewhere there is no application menu, so they stay at the end of the help menu, where such
    // commands are usually found, and the bar fits the control panel's width.
    help->addSeparator();
    QMenu* update = help->addMenu(QStringLiteral("Check for Update"));
    update->setObjectName(QStringLiteral("CheckforUpdateMenu"));
    connect(update, &QMenu::aboutToShow, this, [this, window] {
        m_menuWindow = window;
        enableMenuItems();
    });
    update->addAction(item(QStringLiteral("CheckforUpdateCheckNow")));
    help->addAction(item(QStringLiteral("HelpAbout")));

    int height = 0;
    if (!bar->isNativeMenuBar()) {
        height = bar->sizeHint().height();
        bar->setGeometry(0, 0, window->width(), height);
    }
    if (body) {
        body->move(body->x(), height);
        window->setFixedSize(window->width(), body->height() + height);
        bar->setFixedWidth(window->width());
    }
    return bar;
}

QMenuBar* MenuBar1::menuBarOf(QWidget* window) const
{
    return window ? window->findChild<QMenuBar*>(QStringLiteral("MenuBar1"), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

void MenuBar1::checkTimeOnScreen(int period)
{
    item(QStringLiteral("TimeOnScreenNormal"))->setChecked(period == 36);
    item(QStringLiteral("TimeOnScreenShorter"))->setChecked(period == 26);
    item(QStringLiteral("TimeOnScreenShortest"))->setChecked(period == 16);
}

void MenuBar1::enableMenuItems()
{
    // Every item is created with automatic enabling on.
    for (QAction* action : std::as_const(m_items))
        action->setEnabled(true);
    // Whatever changed the autostart entry meanwhile (another program, the desktop's settings).
    if (QAction* login = item(QStringLiteral("FileStartAtLogin")))
        login->setChecked(Autostart::isEnabled());
    if (App* app = App::instance())
        app->Event_EnableMenuItems();
}

void MenuBar1::registerHandler(QWidget* window, const QString& name, std::function<bool()> handler)
{
    if (!m_handlers.contains(window))
        connect(window, &QObject::destroyed, this, [this, window] { m_handlers.remove(window); });
    m_handlers[window].insert(name, std::move(handler));
}

bool MenuBar1::editCommand(const QString& name)
{
    // Standard editing acts on the focused text control (QLineEdit, QTextEdit, QPlainTextEdit and
    // item views all have these editSlots); anything else ignores it.
    static const QHash<QString, const char*> editSlots{{QStringLiteral("EditCut"), "cut"},
                                                       {QStringLiteral("EditCopy"), "copy"},
                                                       {QStringLiteral("EditPaste"), "paste"},
                                                       {QStringLiteral("EditSelectAll"), "selectAll"}};
    const auto slot = editSlots.constFind(name);
    if (slot == editSlots.constEnd())
        return false;
    if (QWidget* focus = QApplication::focusWidget()) {
        const QMetaObject* meta = focus->metaObject();
        if (meta->indexOfMethod(QByteArray(*slot) + "()") >= 0)
            QMetaObject::invokeMethod(focus, *slot, Qt::DirectConnection);
    }
    return true;
}

bool MenuBar1::route(const QString& name, QWidget* front)
{
    if (editCommand(name))
        return true;
    if (front) {
        const auto handlers = m_handlers.constFind(front->window());
        if (handlers != m_handlers.constEnd()) {
            const auto handler = handlers->constFind(name);
            if (handler != handlers->constEnd() && (*handler)())
                return true;
        }
    }
    if (App* app = App::instance())
        return app->handleMenuCommand(name);
    return false;
}
