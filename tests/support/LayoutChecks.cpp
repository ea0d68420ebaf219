/*
 * Looks at a window through its widget tree: visibleChildren picks what a user sees, allControls
 * walks plain widgets and group boxes depth first, and inReadingOrder sorts rows top to bottom,
 * each left to right. Each check turns what it finds into one line per fault; run() finds a check
 * by name in all(), and verify() turns the lines into test results. tabOrder alone changes the
 * window, showing, activating and focusing it.
 */
#include "support/LayoutChecks.h"

#include "desktop/Accessibility.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <algorithm>

namespace LayoutChecks {

namespace {

// Walks up from the widget until it reaches its window, which is itself never tested; any hidden
// widget on the way makes it a helper.
bool isHelper(const QWidget* w)
{
    for (; w && !w->isWindow(); w = w->parentWidget())
        if (Accessibility::isHidden(w))
            return true;
    return false;
}

// A plain widget only holds controls; a group box is a control that holds others.
bool isContainer(const QWidget* w)
{
    // Only an exact QWidget matches, so a subclass such as a frame is itself a control and is not
    // looked into.
    return w->metaObject() == &QWidget::staticMetaObject || qobject_cast<const QGroupBox*>(w);
}

// The controls directly in `parent` (a window or a container) that a user can see.
QList<QWidget*> visibleChildren(QWidget* parent)
{
    QList<QWidget*> children;
    // isVisibleTo the window counts a child of a window not yet shown as visible when it would be;
    // nested windows, helpers and empty-sized widgets are left out.
    for (QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!w->isWindow() && w->isVisibleTo(parent->window()) && !isHelper(w) && !w->size().isEmpty())
            children << w;
    return children;
}

// Every control and container, depth first.
QList<QWidget*> allControls(QWidget* parent)
{
    QList<QWidget*> found;
    for (QWidget* w : visibleChildren(parent)) {
        found << w;
        if (isContainer(w))
            found << allControls(w);
    }
    return found;
}

QRect inWindow(const QWidget* w)
{
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

QStyleOptionGroupBox groupBoxOption(const QGroupBox* box)
{
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    // QGroupBox's own initStyleOption is protected, so the option is rebuilt from public state;
    // the checkable and flat flags can move the title.
    option.lineWidth = 1;
    option.midLineWidth = 0;
    option.textAlignment = box->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (box->isCheckable())
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
    if (box->isFlat())
        option.features |= QStyleOptionFrame::Flat;
    return option;
}

// Where reading meets a control: a group box at its title, anything else where it is.
QRect readingPlace(const QWidget* w)
{
    if (auto* box = qobject_cast<const QGroupBox*>(w)) {
        const QStyleOptionGroupBox option = groupBoxOption(box);
        const QRect title =
            box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
        // The title comes in the box's own coordinates and is shifted by the box's place in the
        // window.
        return title.translated(inWindow(w).topLeft());
    }
    return inWindow(w);
}

// Two places are on one line when they share at least half the height of the lower one.
bool sameLine(const QRect& a, const QRect& b)
{
    // Example: a covers 10..29, b 20..49; shared is 29-20+1 = 10, the smaller height 20, and 10*2
    // >= 20 puts them on one line. Apart, shared goes negative and fails.
    const int shared = qMin(a.bottom(), b.bottom()) - qMax(a.top(), b.top()) + 1;
    return shared * 2 >= qMin(a.height(), b.height());
}

QList<QWidget*> inReadingOrder(QList<QWidget*> widgets)
{
    std::stable_sort(widgets.begin(), widgets.end(), [](const QWidget* a, const QWidget* b) {
        return readingPlace(a).top() < readingPlace(b).top();
    });
    QList<QWidget*> ordered;
    for (qsizetype lineStart = 0; lineStart < widgets.size();) {
        const QRect first = readingPlace(widgets[lineStart]);
        qsizetype lineEnd = lineStart + 1;
        // Each candidate is measured against the line's first control, so a run of controls, each
        // slightly lower than the last, cannot drift into one line.
        while (lineEnd < widgets.size() && sameLine(first, readingPlace(widgets[lineEnd])))
            ++lineEnd;
        QList<QWidget*> line = widgets.mid(lineStart, lineEnd - lineStart);
        std::stable_sort(line.begin(), line.end(), [](const QWidget* a, const QWidget* b) {
            return readingPlace(a).left() < readingPlace(b).left();
        });
        ordered << line;
        lineStart = lineEnd;
    }
    return ordered;
}

QString size(const QSize& s)
{
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

// The room a label leaves its text: inside its frame and margin, less the indent on the side it is
// aligned to (Qt's own rule for a negative indent).
QRect labelTextRoom(const QLabel* label)
{
    const int margin = label->margin();
    QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    int indent = label->indent();
    // A negative indent means automatic: half the width of 'x' for a framed label, none otherwise.
    if (indent < 0)
        indent = label->frameWidth() > 0 ? label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 : 0;
    // visualAlignment maps the alignment for the layout direction, so the indent is taken from the
    // side the text is actually drawn against.
    const Qt::Alignment align = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
    if (align & Qt::AlignLeft)
        room.setLeft(room.left() + indent);
    if (align & Qt::AlignRight)
        room.setRight(room.right() - indent);
    if (align & Qt::AlignTop)
        room.setTop(room.top() + indent);
    if (align & Qt::AlignBottom)
        room.setBottom(room.bottom() - indent);
    return room;
}

// The room a button's style leaves its caption, or an empty rectangle for a button without one.
QRect buttonTextRoom(const QAbstractButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    QStyle::SubElement element;
    // Default and flat states go into the option so the contents rectangle is the one the style
    // uses for this button.
    if (auto* push = qobject_cast<const QPushButton*>(button)) {
        element = QStyle::SE_PushButtonContents;
        if (push->autoDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        if (push->isDefault())
            option.features |= QStyleOptionButton::DefaultButton;
        if (push->isFlat())
            option.features |= QStyleOptionButton::Flat;
    } else if (qobject_cast<const QCheckBox*>(button)) {
        element = QStyle::SE_CheckBoxContents;
    } else if (qobject_cast<const QRadioButton*>(button)) {
        element = QStyle::SE_RadioButtonContents;
    } else {
        return {};
    }
    return button->style()->subElementRect(element, &option, button);
}

// Why the caption does not show whole, or nothing.
QString clipping(const QWidget* w)
{
    const QString text = caption(w);
    if (text.isEmpty())
        return {};
    const QFontMetrics metrics = w->fontMetrics();
    QRect room;
    QSize needed;
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        room = labelTextRoom(label);
        // Measured with the label's alignment and wrap mode inside the room, so a wrapping label
        // grows in height rather than width.
        const int flags =
            int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : Qt::TextSingleLine);
        needed = metrics.boundingRect(room, flags, text).size();
    } else if (auto* button = qobject_cast<const QAbstractButton*>(w)) {
        room = buttonTextRoom(button);
        if (room.isNull())
            return {};
        // TextShowMnemonic measures the caption as drawn, without the '&' marker.
        needed = metrics.size(Qt::TextShowMnemonic, text);
    } else if (auto* box = qobject_cast<const QGroupBox*>(w)) {
        const QStyleOptionGroupBox option = groupBoxOption(box);
        const QRect title =
            box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
        // A group box only needs its title rectangle inside the box; the fault gives the title's
        // size and place.
        if (box->rect().contains(title))
            return {};
        return QStringLiteral("its title needs %1 at %2,%3, the box is %4")
            .arg(size(title.size()))
            .arg(title.x())
            .arg(title.y())
            .arg(size(box->size()));
    } else {
        return {};
    }
    // Both sides must fit: needing 130x16 in a room of 120x20 is too wide and reported.
    if (needed.width() <= room.width() && needed.height() <= room.height())
        return {};
    return QStringLiteral("needs %1 in %2 (font %3 %4px)")
        .arg(size(needed), size(room.size()), w->font().family())
        .arg(QFontInfo(w->font()).pixelSize());
}

} // namespace

QString caption(const QWidget* control)
{
    if (auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (auto* box = qobject_cast<const QGroupBox*>(control))
        return box->title();
    return {};
}

QString describe(const QWidget* control)
{
    QString words = caption(control);
    if (words.isEmpty())
        words = control->accessibleName();
    const QRect r = inWindow(control);
    return QStringLiteral("%1 \"%2\" at %3,%4 %5")
        .arg(QLatin1String(control->metaObject()->className()), words)
        .arg(r.x())
        .arg(r.y())
        .arg(size(r.size()));
}

QList<QWidget*> controls(QWidget* window)
{
    QList<QWidget*> found;
    for (QWidget* w : allControls(window))
        if (w->metaObject() != &QWidget::staticMetaObject)
            found << w;
    return inReadingOrder(found);
}

QStringList outsideTheWindow(QWidget* window)
{
    QStringList faults;
    for (QWidget* w : allControls(window)) {
        // A control outside the window is reported once, for the window; only a control inside it
        // is held against its parent, whose rect() is in the same coordinates as the child's
        // geometry().
        if (!window->rect().contains(inWindow(w)))
            faults << describe(w) + QStringLiteral(" lies outside the window's client area, ") +
                          size(window->size());
        else if (w->parentWidget() != window && !w->parentWidget()->rect().contains(w->geometry()))
            faults << describe(w) + QStringLiteral(" sticks out of ") + describe(w->parentWidget());
    }
    return faults;
}

QStringList overlaps(QWidget* window)
{
    QStringList faults;
    // The window and every container each compare their own direct children; controls in different
    // containers are never compared.
    QList<QWidget*> parents{window};
    for (QWidget* w : allControls(window))
        if (isContainer(w))
            parents << w;
    for (QWidget* parent : parents) {
        const QList<QWidget*> siblings = inReadingOrder(visibleChildren(parent));
        // Each pair once; siblings share a coordinate space, so the geometries intersect directly.
        // Reading order decides which is named first.
        for (qsizetype i = 0; i < siblings.size(); ++i)
            for (qsizetype j = i + 1; j < siblings.size(); ++j)
                if (const QRect both = siblings[i]->geometry() & siblings[j]->geometry(); !both.isEmpty())
                    faults << describe(siblings[i]) + QStringLiteral(" and ") + describe(siblings[j]) +
                                  QStringLiteral(" overlap by ") + size(both.size());
    }
    return faults;
}

QStringList clippedCaptions(QWidget* window)
{
    QStringList faults;
    for (QWidget* w : allControls(window))
        if (const QString why = clipping(w); !why.isEmpty())
            faults << describe(w) + QStringLiteral(" is clipped: ") + why;
    return faults;
}

QStringList tabOrder(QWidget* window)
{
    // Auto-exclusive buttons that share a box are one Tab stop, as on every desktop: the arrow keys
    // move between them. Such a group stands here for its first button in reading order.
    QHash<QWidget*, QWidget*> stopOf;
    QHash<QWidget*, QList<QWidget*>> groups;
    // All descendants count here, not only those allControls reaches; widgets of nested windows,
    // hidden, disabled, focus-proxied and helper widgets are skipped.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !w->isVisibleTo(window) || !w->isEnabled() || w->focusProxy() ||
            isHelper(w))
            continue;
        auto* button = qobject_cast<QAbstractButton*>(w);
        // Checkable auto-exclusive buttons are grouped by parent whatever their focus policy;
        // anything else is a stop only with Tab focus.
        if (button && button->autoExclusive() && button->isCheckable())
            groups[w->parentWidget()] << w;
        else if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
            stopOf[w] = w;
    }
    for (const QList<QWidget*>& group : std::as_const(groups)) {
        // A group with no button taking Tab focus gives no stop at all.
        if (std::none_of(group.cbegin(), group.cend(),
                         [](const QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus; }))
            continue;
        // The group's first button in reading order maps to itself and the rest to it, so only it
        // passes the key == value test below.
        QWidget* first = inReadingOrder(group).first();
        for (QWidget* w : group)
            stopOf[w] = first;
    }
    QList<QWidget*> stops;
    for (auto it = stopOf.cbegin(); it != stopOf.cend(); ++it)
        if (it.key() == it.value())
            stops << it.key();
    const QList<QWidget*> expected = inReadingOrder(stops);
    if (expected.isEmpty())
        return {};

    // Focus and Tab keys act only in an active window, so the check shows it and waits.
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return {QStringLiteral("the window never became active")};
    expected.first()->setFocus(Qt::TabFocusReason);
    // A focused group button counts as its group's stop; a widget outside the map, or none, stands
    // for itself.
    auto stop = [&stopOf](QWidget* w) { return stopOf.value(w, w); };
    QList<QWidget*> visited{stop(QApplication::focusWidget())};
    // Up to expected.size()+1 presses: one more than a correct cycle needs, so an extra stop still
    // shows, and bounded for a cycle that never returns to the start.
    for (qsizetype step = 0; step <= expected.size(); ++step) {
        QWidget* from = QApplication::focusWidget();
        if (!from)
            break;
        QTest::keyClick(from, Qt::Key_Tab);
        if (stop(QApplication::focusWidget()) == visited.first())
            break;
        visited << stop(QApplication::focusWidget());
    }
    // A missing, repeated or extra stop, or one out of order, makes the lists differ.
    if (visited == expected)
        return {};
    auto names = [](const QList<QWidget*>& widgets) {
        QStringList n;
        for (const QWidget* w : widgets)
            n << (w ? describe(w) : QStringLiteral("nothing"));
        return n.join(QStringLiteral(", "));
    };
    return {QStringLiteral("Tab visits %1; in reading order: %2").arg(names(visited), names(expected))};
}

const QList<Check>& all()
{
    static const QList<Check> checks{{"inside the window", &outsideTheWindow},
                                     {"no overlaps", &overlaps},
                                     {"captions fit", &clippedCaptions},
                                     {"tab order", &tabOrder}};
    return checks;
}

QStringList run(const QString& check, QWidget* window)
{
    for (const Check& c : all())
        if (check == QLatin1String(c.name))
            return c.run(window);
    // An unknown name is itself a fault, so a misspelt check fails instead of passing.
    return {QStringLiteral("no check named ") + check};
}

void verify(QStringList faults, const QList<KnownFault>& known)
{
    // A known fault applies only to data rows whose tag starts with its dataTag.
    const QString tag = QString::fromUtf8(QTest::currentDataTag());
    for (const KnownFault& k : known) {
        if (!tag.startsWith(k.dataTag))
            continue;
        // The first fault holding every part is taken out, so two known faults with the same parts
        // need two matching lines.
        const auto it = std::find_if(faults.cbegin(), faults.cend(), [&k](const QString& fault) {
            return std::all_of(k.parts.cbegin(), k.parts.cend(),
                               [&fault](const QString& part) { return fault.contains(part); });
        });
        const QString fault = it == faults.cend() ? QString() : *it;
        faults.removeOne(fault);
        // The expectation covers the next check only: a present fault is an expected failure, an
        // empty one an unexpected pass.
        QEXPECT_FAIL("", k.reason, Continue);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

} // namespace LayoutChecks
