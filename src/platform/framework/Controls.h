#pragma once

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QLineEdit>
#include <QWidget>
#include <functional>

// Qt emits no change signal when a control is set to the value it already has; the program's
// handlers must run on every programmatic change all the same.
namespace Controls {
void setValue(QAbstractSlider* slider, int value);
void setChecked(QAbstractButton* button, bool checked);
void setText(QLineEdit* field, const QString& text);
// The field's text becomes part of one line of a file: pasted or set line breaks (and, with
// `noTabs`, tabs) turn into spaces as they arrive.
void keepOnOneLine(QLineEdit* field, bool noTabs = false);
} // namespace Controls

// An oval or rectangle with a fill and a 1-point black border.
class ShapeWidget : public QWidget {
    Q_OBJECT
public:
    enum Kind { Oval, Rectangle };
    ShapeWidget(Kind kind, const QColor& fill, QWidget* parent = nullptr);
    void setFillColor(const QColor& color);
    QColor fillColor() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Kind m_kind;
    QColor m_fill;
};

// A canvas that draws nothing and reports the mouse entering and leaving it.
class HoverArea : public QWidget {
    Q_OBJECT
public:
    explicit HoverArea(QWidget* parent = nullptr);
    std::function<void()> MouseEnter;
    std::function<void()> MouseExit;

protected:
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
};

// Up-down arrows: two small stacked buttons.
class UpDownArrows : public QWidget {
    Q_OBJECT
public:
    explicit UpDownArrows(QWidget* parent = nullptr);
    QAbstractButton* upButton() const { return m_up; }
    QAbstractButton* downButton() const { return m_down; }
    std::function<void()> Up;
    std::function<void()> Down;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    QAbstractButton* m_up;
    QAbstractButton* m_down;
};
