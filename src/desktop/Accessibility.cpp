#include "desktop/Accessibility.h"

#include <QAccessibleWidget>
#include <QFocusFrame>
#include <QHash>
#include <QMenu>
#include <QWidget>

namespace {
const char* const kHiddenProperty = "accessibilityHidden";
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

QAccessibleInterface* factory(const QString& className, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (const QVariant role = widget->property(kRoleProperty); role.isValid())
        return new QAccessibleWidget(widget, QAccessible::Role(role.toInt()));
    if (const auto make = makers().constFind(className); make != makers().constEnd())
        return (*make)(widget);
    if (className == QLatin1String("AppWindow"))
        return new FilteringWidget(widget, widget->isWindow() ? QAccessible::Window : QAccessible::Client);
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
