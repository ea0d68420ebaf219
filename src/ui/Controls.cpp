/*
 * Implements the shared control helpers and small widgets that windows are built from.
 * Controls::apply turns a Control description into a widget's name, caption, geometry and
 * accessibility. keepOnOneLine and tabToCheckedOnly add behaviour to existing fields and radio
 * groups. NumberField and ReadoutSlider each register an accessible wrapper on their first
 * construction, so a screen reader sees a spin button and a slider in readout units; the wrappers
 * read and write through the widgets' own methods. Callbacks on HoverArea, UpDownArrows and
 * NumberField are std::function members that are checked before each call, so a caller may leave
 * any of them unset.
 */
#include "ui/Controls.h"

#include "base/Numbers.h"
#include "base/TextFile.h"
#include "desktop/Accessibility.h"

#include <QAccessibleWidget>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QValidator>
#include <algorithm>

namespace {
// QLineEdit keeps pasted line breaks and tabs; a validator may rewrite the text before it is taken.
class OneLineValidator : public QValidator {
public:
    OneLineValidator(bool noTabs, QObject* parent) : QValidator(parent), m_noTabs(noTabs) {}
    // Nothing is ever rejected: the input is replaced in place by TextFile::oneField (when
    // m_noTabs) or TextFile::oneLine, and the result is always Acceptable.
    State validate(QString& input, int&) const override
    {
        input = m_noTabs ? TextFile::oneField(input) : TextFile::oneLine(input);
        return Acceptable;
    }

private:
    bool m_noTabs;
};

// The number field as a spin button: its value, and its text to read and edit.
class NumberFieldAccessible : public QAccessibleWidget,
                              public QAccessibleValueInterface,
                              public QAccessibleTextInterface,
                              public QAccessibleEditableTextInterface {
public:
    explicit NumberFieldAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::SpinBox) {}
    NumberField* field() const { return static_cast<NumberField*>(widget()); }

    // The three interfaces implemented by this object are handed out as itself; any other
    // interface type gets the base widget's answer.
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        switch (t) {
        case QAccessible::ValueInterface:
            return static_cast<QAccessibleValueInterface*>(this);
        case QAccessible::TextInterface:
            return static_cast<QAccessibleTextInterface*>(this);
        case QAccessible::EditableTextInterface:
            return static_cast<QAccessibleEditableTextInterface*>(this);
        default:
            return QAccessibleWidget::interface_cast(t);
        }
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // Editability follows the field's read-only flag, while the text is always reported as
        // selectable.
        s.editable = !field()->isReadOnly();
        s.selectableText = true;
        return s;
    }
    QString text(QAccessible::Text t) const override
    {
        // The Value text is the field's raw text, not value(), so anything typed after the number
        // is heard as well.
        return t == QAccessible::Value ? field()->text() : QAccessibleWidget::text(t);
    }

    // Value
    QVariant currentValue() const override { return field()->value(); }
    void setCurrentValue(const QVariant& value) override
    {
        // A value set by a screen reader is clamped to the field's range before it becomes the
        // text; with a range of 0 to 99, a request of 150 writes "99".
        field()->setText(QString::number(qBound(field()->minimum(), value.toInt(), field()->maximum())));
    }
    QVariant maximumValue() const override { return field()->maximum(); }
    QVariant minimumValue() const override { return field()->minimum(); }
    QVariant minimumStepSize() const override { return 1; }

    // Text
    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        // A line edit has at most one selection, so only index 0 is answered; in every other case
        // start and end stay 0.
        if (index == 0 && field()->hasSelectedText()) {
            *start = field()->selectionStart();
            *end = *start + field()->selectedText().size();
        }
    }
    int selectionCount() const override { return field()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override { field()->deselect(); }
    // Converts the interface's start/end pair into QLineEdit's start/length form.
    void setSelection(int, int start, int end) override { field()->setSelection(start, end - start); }
    int cursorPosition() const override { return field()->cursorPosition(); }
    void setCursorPosition(int position) override { field()->setCursorPosition(position); }
    QString text(int start, int end) const override
    {
        const QString all = field()->text();
        // An end below zero or past the text means the end of the text, and an empty or inverted
        // range yields an empty string; with text "14", text(1, -1) gives "4".
        if (end < 0 || end > all.size())
            end = int(all.size());
        return start < 0 || start >= end ? QString() : all.mid(start, end - start);
    }
    int characterCount() const override { return int(field()->text().size()); }
    QRect characterRect(int offset) const override
    {
        // Measured from the cursor, the one place a line edit tells.
        const QString all = field()->text();
        if (offset < 0 || offset >= all.size())
            return {};
        const QFontMetrics metrics = field()->fontMetrics();
        const QRect cursor = field()->caretRect();
        // The caret is the only measured position, so x is the caret's centre shifted by the width
        // difference between the text before offset and the text before the cursor; with the
        // cursor at 2 and offset 0, x lies left of the caret by the advance of the first two
        // characters.
        const int x = cursor.center().x() + metrics.horizontalAdvance(all.left(offset)) -
                      metrics.horizontalAdvance(all.left(field()->cursorPosition()));
        // The box is as wide as that one character's advance, takes the caret's top and height,
        // and is returned in global coordinates.
        const QRect local(x, cursor.top(), metrics.horizontalAdvance(all.at(offset)), cursor.height());
        return QRect(field()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return field()->cursorPositionAt(field()->mapFromGlobal(point));
    }
    void scrollToSubstring(int, int) override {}
    // The whole text is reported as a single run with no attributes.
    QString attributes(int offset, int* start, int* end) const override
    {
        *start = 0;
        *end = characterCount();
        Q_UNUSED(offset);
        return {};
    }

    // Editable text
    void deleteText(int start, int end) override { replaceText(start, end, {}); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString& text) override
    {
        QString all = field()->text();
        // Both ends are clamped so that any request succeeds; with text "12", replaceText(5, 9,
        // "3") becomes start 2 and end 2, giving "123". deleteText and insertText both end up
        // here.
        start = qBound(0, start, int(all.size()));
        end = qBound(start, end, int(all.size()));
        field()->setText(all.replace(start, end - start, text));
    }
};

// A readout slider's value in the readout's numbers.
class ReadoutSliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ReadoutSliderAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Slider) {}
    ReadoutSlider* slider() const { return static_cast<ReadoutSlider*>(widget()); }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface*>(this)
                                                : QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override
    {
        // The Value text, current value and range all go through the slider's shown function, and
        // setCurrentValue maps back through fromShown, so a screen reader works only in the
        // readout's numbers.
        return t == QAccessible::Value ? QString::number(slider()->shownValue()) : QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return slider()->shownValue(); }
    void setCurrentValue(const QVariant& value) override { slider()->setShownValue(value.toInt()); }
    QVariant maximumValue() const override { return slider()->shownMaximum(); }
    QVariant minimumValue() const override { return slider()->shownMinimum(); }
    QVariant minimumStepSize() const override { return 1; }
};
} // namespace

namespace Controls {

void apply(QWidget* widget, const Control& control)
{
    // The layout name becomes the objectName.
    widget->setObjectName(QLatin1String(control.name));
    // An empty caption leaves the text untouched, and a caption is applied only to buttons, labels
    // and group boxes.
    if (!control.caption.isEmpty()) {
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            button->setText(control.caption);
        else if (auto* label = qobject_cast<QLabel*>(widget))
            label->setText(control.caption);
        else if (auto* group = qobject_cast<QGroupBox*>(widget))
            group->setTitle(control.caption);
    }
    QRect place = control.place;
    // A negative width is replaced by the size hint's width plus 2; this is measured after the
    // caption is set, so the hint includes it.
    if (place.width() < 0)
        place.setWidth(widget->sizeHint().width() + 2);
    widget->setGeometry(place);
    if (!control.accessibleName.isEmpty())
        widget->setAccessibleName(control.accessibleName);
    if (!control.description.isEmpty())
        widget->setAccessibleDescription(control.description);
    // Helper controls are hidden from the accessibility tree.
    if (control.helper)
        Accessibility::hide(widget);
}

void keepOnOneLine(QLineEdit* field, bool noTabs)
{
    // The validator is parented to the field, so it is destroyed along with the field.
    field->setValidator(new OneLineValidator(noTabs, field));
}

void tabToCheckedOnly(const QList<QAbstractButton*>& buttons)
{
    // When any button is checked, only the checked ones get StrongFocus and the others get
    // ClickFocus. When none is checked, all of them keep StrongFocus, so Tab can still reach the
    // group. The lambda captures its own copy of the list.
    auto update = [buttons] {
        const bool anyChecked =
            std::any_of(buttons.begin(), buttons.end(), [](QAbstractButton* b) { return b->isChecked(); });
        for (QAbstractButton* b : buttons)
            b->setFocusPolicy(b->isChecked() || !anyChecked ? Qt::StrongFocus : Qt::ClickFocus);
    };
    for (QAbstractButton* b : buttons)
        QObject::connect(b, &QAbstractButton::toggled, b, update);
    update();
}

} // namespace Controls

ShapeWidget::ShapeWidget(Kind kind, const QColor& fill, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_fill(fill)
{
}

void ShapeWidget::setFillColor(const QColor& color)
{
    m_fill = color;
    update();
}

void ShapeWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Antialiasing is used only for the oval, so rectangle edges stay crisp.
    p.setRenderHint(QPainter::Antialiasing, m_kind == Oval);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(m_fill);
    // The rectangle is inset by half a pixel, so the 1-pixel pen is drawn inside the widget rather
    // than clipped at its edges.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_kind == Oval)
        p.drawEllipse(r);
    else
        p.drawRect(r);
}

HoverArea::HoverArea(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
}

void HoverArea::enterEvent(QEnterEvent*)
{
    if (onEnter)
        onEnter();
}

void HoverArea::leaveEvent(QEvent*)
{
    if (onLeave)
        onLeave();
}

UpDownArrows::UpDownArrows(QWidget* parent) : QWidget(parent)
{
    // The arrow buttons never take focus, so clicking them leaves the keyboard focus on the field.
    auto make = [this](Qt::ArrowType arrow) {
        auto* b = new QToolButton(this);
        b->setArrowType(arrow);
        b->setAutoRaise(false);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    m_up = make(Qt::UpArrow);
    m_down = make(Qt::DownArrow);
    connect(m_up, &QAbstractButton::clicked, this, [this] {
        if (onUp)
            onUp();
    });
    connect(m_down, &QAbstractButton::clicked, this, [this] {
        if (onDown)
            onDown();
    });
}

void UpDownArrows::resizeEvent(QResizeEvent*)
{
    // The down button gets the remainder; a height of 21 gives up 10 and down 11.
    const int half = height() / 2;
    m_up->setGeometry(0, 0, width(), half);
    m_down->setGeometry(0, half, width(), height() - half);
}

NumberField::NumberField(QWidget* parent) : QLineEdit(parent)
{
    // A function-local static runs the registration exactly once per process, at the first
    // NumberField constructed.
    static const bool registered = [] {
        Accessibility::registerClass("NumberField", [](QWidget* w) { return new NumberFieldAccessible(w); });
        return true;
    }();
    Q_UNUSED(registered);
    // What a screen reader hears as the value follows every change of the text.
    connect(this, &QLineEdit::textChanged, this, [this] {
        // Every text change, setText included, sends a value-change event carrying value().
        QAccessibleValueChangeEvent event(this, value());
        QAccessible::updateAccessibility(&event);
    });
}

void NumberField::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

int NumberField::value() const
{
    return leadingInt(text());
}

void NumberField::keyPressEvent(QKeyEvent* event)
{
    // Only Up and Down select a callback; every other key falls through to the line edit.
    const std::function<void()>* step = event->key() == Qt::Key_Up     ? &onUp
                                        : event->key() == Qt::Key_Down ? &onDown
                                                                       : nullptr;
    // A step runs only when its callback is set and no modifier other than the keypad one is held,
    // so keypad arrows step too while Shift+Up still reaches QLineEdit.
    if (step && *step && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        (*step)();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void NumberField::focusOutEvent(QFocusEvent* event)
{
    // A field left empty gets back the number that value() reads from it, so the text shows what
    // the field holds.
    if (text().isEmpty())
        setText(QString::number(value()));
    QLineEdit::focusOutEvent(event);
}

ReadoutSlider::ReadoutSlider(std::function<int(int)> shown, std::function<int(int)> fromShown,
                             QWidget* parent)
    : QSlider(Qt::Horizontal, parent), m_shown(std::move(shown)), m_fromShown(std::move(fromShown))
{
    // Registered once per process, in the same way as NumberField.
    static const bool registered = [] {
        Accessibility::registerClass("ReadoutSlider",
                                     [](QWidget* w) { return new ReadoutSliderAccessible(w); });
        return true;
    }();
    Q_UNUSED(registered);
}
