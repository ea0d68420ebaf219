#include "desktop/Accessibility.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QFocusFrame>
#include <QHash>
#include <QMenu>
#include <QPointer>
#include <QWidget>

namespace {
const char* const kHiddenProperty = "accessibilityHidden";
const char* const kDialogProperty = "accessibilityDialog";
const char* const kCheckItemProperty = "accessibilityCheckItem";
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

// A checkable item of a menu that says whether it is on. It stays a menu item: the menu finds its
// items' places by that role, and a screen reader drops an item without a place. An action shared by
// several menus (one per window) belongs to the one that is showing, else to the first.
class CheckItem : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    explicit CheckItem(QAction* action) : m_action(action) {}

    bool isValid() const override { return !m_action.isNull() && menu(); }
    QObject* object() const override { return m_action; }
    QWindow* window() const override { return menu() ? menu()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(menu()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return QString(m_action->text()).remove(QLatin1Char('&'));
        if (t == QAccessible::Accelerator)
            return m_action->shortcut().toString(QKeySequence::NativeText);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        QMenu* m = menu();
        return m ? m->actionGeometry(m_action).translated(m->mapToGlobal(QPoint(0, 0))) : QRect();
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        QMenu* m = menu();
        s.invisible = !m || !m->isVisible() || !m_action->isVisible();
        s.focused = m && m->activeAction() == m_action;
        s.disabled = !m_action->isEnabled();
        s.checkable = true;
        s.checked = m_action->isChecked();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {toggleAction()}; }
    void doAction(const QString& name) override
    {
        if (name == toggleAction() || name == pressAction())
            m_action->trigger();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QMenu* menu() const
    {
        if (!m_action)
            return nullptr;
        QMenu* first = nullptr;
        for (QObject* o : m_action->associatedObjects()) {
            auto* m = qobject_cast<QMenu*>(o);
            if (m && m->isVisible())
                return m;
            if (m && !first)
                first = m;
        }
        return first;
    }

    QPointer<QAction> m_action;
};

QAccessibleInterface* factory(const QString& className, QObject* object)
{
    if (auto* action = qobject_cast<QAction*>(object))
        return action->property(kCheckItemProperty).toBool() && className == QLatin1String("QAction")
                   ? new CheckItem(action)
                   : nullptr;
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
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

void exposeAsCheckItem(QAction* action)
{
    install();
    action->setProperty(kCheckItemProperty, true);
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
