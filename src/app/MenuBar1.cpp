#include "app/MenuBar1.h"

#include "app/App.h"
#include "flash/Window1.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>

MenuBar1& MenuBar1::instance()
{
    static MenuBar1* bar = new MenuBar1(); // kept for the run, like the menus it stands for
    return *bar;
}

MenuBar1::MenuBar1()
{
    add(QStringLiteral("FilePrintHelp"), QStringLiteral("Print Help"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    add(QStringLiteral("MessagesShow"), QStringLiteral("Show Messages"));
    for (const char* name : {"TimeOnScreenNormal", "TimeOnScreenShorter", "TimeOnScreenShortest"})
        add(QLatin1String(name), QLatin1String(name).mid(12))->setCheckable(true);
    add(QStringLiteral("CheckforUpdateCheckNow"), QStringLiteral("Check Now"));
    add(QStringLiteral("HelpShow"), QStringLiteral("Show Help"));
    add(QStringLiteral("HelpAbout"), QStringLiteral("About..."));
}

QAction* MenuBar1::add(const QString& name, const QString& caption)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    m_items.insert(name, action);
    connect(action, &QAction::triggered, this, [this, name] {
        QWidget* front = QApplication::activeWindow();
        route(name, front);
    });
    return action;
}

QMenuBar* MenuBar1::attach(QWidget* window)
{
    auto* bar = new QMenuBar(window);
    QMenu* file = bar->addMenu(QStringLiteral("File"));
    file->addAction(item(QStringLiteral("FilePrintHelp")));
    QMenu* messages = bar->addMenu(QStringLiteral("Messages"));
    messages->addAction(item(QStringLiteral("MessagesShow")));
    QMenu* tos = bar->addMenu(QStringLiteral("Time On Screen"));
    tos->addAction(item(QStringLiteral("TimeOnScreenNormal")));
    tos->addAction(item(QStringLiteral("TimeOnScreenShorter")));
    tos->addAction(item(QStringLiteral("TimeOnScreenShortest")));
    QMenu* update = bar->addMenu(QStringLiteral("Check for Update"));
    update->addAction(item(QStringLiteral("CheckforUpdateCheckNow")));
    QMenu* help = bar->addMenu(QStringLiteral("Glimmerline Help"));
    help->addAction(item(QStringLiteral("HelpShow")));
    help->addAction(item(QStringLiteral("HelpAbout")));
    return bar;
}

void MenuBar1::checkTimeOnScreen(int period)
{
    item(QStringLiteral("TimeOnScreenNormal"))->setChecked(period == 36);
    item(QStringLiteral("TimeOnScreenShorter"))->setChecked(period == 26);
    item(QStringLiteral("TimeOnScreenShortest"))->setChecked(period == 16);
}

bool MenuBar1::route(const QString& name, QWidget* front)
{
    if (auto* panel = qobject_cast<Window1*>(front)) {
        if (name == QLatin1String("HelpShow"))
            panel->_HelpShow_Action();
        else if (name == QLatin1String("MessagesShow"))
            panel->_MessagesShow_Action();
        else if (name == QLatin1String("HelpAbout"))
            panel->_HelpAbout_Action();
        else if (name == QLatin1String("FilePrintHelp"))
            return panel->_FilePrintHelp_Action();
        else if (name == QLatin1String("CheckforUpdateCheckNow"))
            panel->_CheckforUpdateCheckNow_Action();
    }
    return App::instance()->handleMenuCommand(name);
}
