#include "ui/Controls.h"

#include "base/TextFile.h"
#include "desktop/Accessibility.h"

#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QValidator>

namespace {
// QLineEdit keeps pasted line breaks and tabs; a validator may rewrite the text before it is taken.
class OneLineValidator : public QValidator {
public:
    OneLineValidator(bool noTabs, QObject* parent) : QValidator(parent), m_noTabs(noTabs) {}
    State validate(QString& input, int&) const override
    {
        input = m_noTabs ? TextFile::oneField(input) : TextFile::oneLine(input);
        return Acceptable;
    }

private:
    bool m_noTabs;
};
} // namespace

namespace Controls {

void apply(QWidget* widget, const Spec& control)
{
    widget->setObjectName(QLatin1String(control.name));
    if (!control.caption.isEmpty()) {
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            button->setText(control.caption);
        else if (auto* label = qobject_cast<QLabel*>(widget))
            label->setText(control.caption);
        else if (auto* group = qobject_cast<QGroupBox*>(widget))
            group->setTitle(control.caption);
    }
    QRect place = control.place;
    if (place.width() < 0)
        place.setWidth(widget->sizeHint().width() + 2);
    widget->setGeometry(place);
    if (!control.accessibleName.isEmpty())
        widget->setAccessibleName(control.accessibleName);
    if (!control.description.isEmpty())
        widget->setAccessibleDescription(control.description);
    if (control.helper)
        Accessibility::hide(widget);
}

void setValue(QAbstractSlider* slider, int value)
{
    const int before = slider->value();
    slider->setValue(value);
    if (slider->value() == before)
        emit slider->valueChanged(before);
}

void setChecked(QAbstractButton* button, bool checked)
{
    const bool before = button->isChecked();
    button->setChecked(checked);
    if (button->isChecked() == before)
        emit button->toggled(before);
}

void keepOnOneLine(QLineEdit* field, bool noTabs)
{
    field->setValidator(new OneLineValidator(noTabs, field));
}

void setText(QLineEdit* field, const QString& text)
{
    const QString before = field->text();
    field->setText(text);
    if (field->text() == before)
        emit field->textChanged(before);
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
    p.setRenderHint(QPainter::Antialiasing, m_kind == Oval);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(m_fill);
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
    const int half = height() / 2;
    m_up->setGeometry(0, 0, width(), half);
    m_down->setGeometry(0, half, width(), height() - half);
}
