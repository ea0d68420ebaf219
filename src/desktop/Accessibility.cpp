#include "desktop/Accessibility.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QFocusFrame>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>

namespace {
const char* const kHiddenProperty = "accessibilityHidden";
const char* const kDialogProperty = "accessibilityDialog";
const char* const kOwnMenuProperty = "accessibilityOwnMenu";
const char* const kChoiceProperty = "accessibilityChoice";
const char* const kRoleProperty = "accessibilityRole";

QHash<QString, Accessibility::Maker>& makers()
{
    static QHash<QString, Accessibility::Maker> registered;
    return registered;
}

// A container whose children are those Qt would list, less the hidden helpers.
class FilteringWidget : public QAccessibleWidget {
public:
    FilteringWidget(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    int childCount() const override { return int(children().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> list = children();
        return index >= 0 && index < list.size() ? QAccessible::queryAccessibleInterface(list.at(index))
                                                 : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child ? int(children().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
    }

private:
    QList<QWidget*> children() const
    {
        QList<QWidget*> list;
        for (QObject* o : widget()->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            // The same exclusions as Qt's own list of a widget's accessible children.
            if (!w || w->isWindow() || qobject_cast<QFocusFrame*>(w) || qobject_cast<QMenu*>(w) ||
                w->objectName() == QLatin1String("qt_rubberband") || Accessibility::isHidden(w))
                continue;
            list.append(w);
        }
        return list;
    }
};

bool isOwnMenu(const QObject* o)
{
    return (qobject_cast<const QMenu*>(o) || qobject_cast<const QMenuBar*>(o)) &&
           o->property(kOwnMenuProperty).toBool();
}

// The menu or menu bar an item is chosen from. An action shared by several menus (one per window)
// belongs to the one that is showing, else to the first.
QWidget* ownerOf(const QAction* action)
{
    if (!action)
        return nullptr;
    QWidget* first = nullptr;
    for (QObject* o : action->associatedObjects()) {
        if (!isOwnMenu(o))
            continue;
        auto* w = static_cast<QWidget*>(o);
        if (w->isVisible())
            return w;
        if (!first)
            first = w;
    }
    return first;
}

// An item of one of the program's menus. Qt gives every menu item the menu-item role and reports
// nothing of a check mark but the mark itself, so a screen reader says "checked" when an item is on
// and nothing when it is off. Qt has no role that reaches AT-SPI as a check menu item: a checkable
// item is a check box here (a radio button for one of a set of choices), which is read with its
// state either way. The menu lists it in its place (see Menu), or a screen reader drops it.
class MenuItem : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    explicit MenuItem(QAction* action) : m_action(action) {}

    bool isValid() const override { return !m_action.isNull() && owner(); }
    QObject* object() const override { return m_action; }
    QWindow* window() const override { return owner() ? owner()->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(owner()); }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 && m_action->menu() ? QAccessible::queryAccessibleInterface(m_action->menu())
                                              : nullptr;
    }
    int childCount() const override { return m_action->menu() ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && m_action->menu() && child->object() == m_action->menu() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        QAccessibleInterface* sub = child(0);
        return sub && sub->rect().contains(x, y) ? sub : nullptr;
    }
    QAccessible::Role role() const override
    {
        if (m_action->isSeparator())
            return QAccessible::Separator;
        if (!m_action->isCheckable())
            return QAccessible::MenuItem;
        return m_action->property(kChoiceProperty).toBool() ? QAccessible::RadioButton
                                                            : QAccessible::CheckBox;
    }
    QString text(QAccessible::Text t) const override
    {
        const QString caption = m_action->text();
        if (t == QAccessible::Name)
            return QString(caption).remove(QLatin1Char('&'));
        if (t != QAccessible::Accelerator)
            return {};
        if (!m_action->shortcut().isEmpty())
            return m_action->shortcut().toString(QKeySequence::NativeText);
        // The underlined letter, which Alt plus the letter chooses from the bar.
        return QKeySequence::mnemonic(caption).toString(QKeySequence::NativeText);
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        QWidget* o = owner();
        QRect place;
        if (auto* menu = qobject_cast<QMenu*>(o))
            place = menu->actionGeometry(m_action);
        else if (auto* bar = qobject_cast<QMenuBar*>(o))
            place = bar->actionGeometry(m_action);
        return o ? place.translated(o->mapToGlobal(QPoint(0, 0))) : QRect();
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        QWidget* o = owner();
        s.invisible = !o || !o->isVisible() || !m_action->isVisible();
        if (auto* menu = qobject_cast<QMenu*>(o))
            s.focused = menu->activeAction() == m_action;
        else if (auto* bar = qobject_cast<QMenuBar*>(o))
            s.focused = bar->activeAction() == m_action;
        s.disabled = m_action->isSeparator() || !m_action->isEnabled();
        s.checkable = m_action->isCheckable();
        s.checked = m_action->isChecked();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override
    {
        if (m_action->isSeparator())
            return {};
        if (m_action->menu())
            return {showMenuAction()};
        return {m_action->isCheckable() ? toggleAction() : pressAction()};
    }
    void doAction(const QString& name) override
    {
        if (!m_action->isEnabled())
            return;
        if (name == toggleAction() || name == pressAction()) {
            m_action->trigger();
        } else if (name == showMenuAction() && m_action->menu()) {
            if (m_action->menu()->isVisible())
                m_action->menu()->hide();
            else if (auto* menu = qobject_cast<QMenu*>(owner()))
                menu->setActiveAction(m_action);
            else if (auto* bar = qobject_cast<QMenuBar*>(owner()))
                bar->setActiveAction(m_action);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QWidget* owner() const { return ownerOf(m_action); }

    QPointer<QAction> m_action;
};

// One of the program's menus: its items in their places, whatever role each reports (Qt's own menu
// finds the place only of a plain menu item).
class Menu : public QAccessibleWidget {
public:
    explicit Menu(QMenu* menu) : QAccessibleWidget(menu, QAccessible::PopupMenu) {}

    int childCount() const override { return int(menu()->actions().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QAction*> items = menu()->actions();
        return index >= 0 && index < items.size() ? QAccessible::queryAccessibleInterface(items.at(index))
                                                  : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child ? int(menu()->actions().indexOf(qobject_cast<QAction*>(child->object()))) : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        QAction* item = menu()->actionAt(menu()->mapFromGlobal(QPoint(x, y)));
        return item && !item->isSeparator() ? QAccessible::queryAccessibleInterface(item) : nullptr;
    }
    QAccessibleInterface* parent() const override
    {
        // The item that opens it, in the bar or in the menu above.
        if (ownerOf(menu()->menuAction()))
            return QAccessible::queryAccessibleInterface(menu()->menuAction());
        return QAccessibleWidget::parent();
    }
    QString text(QAccessible::Text t) const override
    {
        const QString own = QAccessibleWidget::text(t);
        return own.isEmpty() && t == QAccessible::Name ? QString(menu()->title()).remove(QLatin1Char('&'))
                                                       : own;
    }

private:
    QMenu* menu() const { return static_cast<QMenu*>(widget()); }
};

QAccessibleInterface* factory(const QString& className, QObject* object)
{
    if (auto* action = qobject_cast<QAction*>(object))
        return className == QLatin1String("QAction") && ownerOf(action) ? new MenuItem(action) : nullptr;
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (auto* menu = qobject_cast<QMenu*>(widget); menu && isOwnMenu(menu))
        return new Menu(menu);
    if (const QVariant role = widget->property(kRoleProperty); role.isValid())
        return new QAccessibleWidget(widget, QAccessible::Role(role.toInt()));
    if (const auto make = makers().constFind(className); make != makers().constEnd())
        return (*make)(widget);
    if (className == QLatin1String("AppWindow")) {
        const QAccessible::Role window =
            widget->property(kDialogProperty).toBool() ? QAccessible::Dialog : QAccessible::Window;
        return new FilteringWidget(widget, widget->isWindow() ? window : QAccessible::Client);
    }
    // Plain containers (a window's body) list their children through the filter too.
    if (className == QLatin1String("QWidget"))
        return new FilteringWidget(widget, QAccessible::Client);
    return nullptr;
}
} // namespace

namespace Accessibility {

void install()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

void markAsDialog(QWidget* window)
{
    install();
    window->setProperty(kDialogProperty, true);
}

void exposeMenu(QWidget* menu)
{
    install();
    menu->setProperty(kOwnMenuProperty, true);
    // A menu's interface made before (Qt's own) would still list the checkable items out of place.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(menu);
        made && qobject_cast<QMenu*>(menu) && !dynamic_cast<Menu*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void markAsChoice(QAction* action)
{
    action->setProperty(kChoiceProperty, true);
}

void hide(QWidget* widget)
{
    install();
    widget->setProperty(kHiddenProperty, true);
}

bool isHidden(const QWidget* widget)
{
    return widget->property(kHiddenProperty).toBool();
}

void registerClass(const char* className, Maker make)
{
    install();
    makers().insert(QLatin1String(className), std::move(make));
}

void setRole(QWidget* widget, QAccessible::Role role)
{
    install();
    widget->setProperty(kRoleProperty, int(role));
    // An interface made before (setting a name makes one) still has the old role: the next query
    // makes a new one.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
        made && made->role() != role)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace Accessibility
