#pragma once

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QLineEdit>
#include <QRect>
#include <QSlider>
#include <QWidget>
#include <functional>

namespace Controls {
// One control of a window: its layout name (which becomes its objectName), place and size, caption,
// and what a screen reader hears of it. A width of -1 fits the caption. A helper that no user sees
// (outside the visible area, or drawing nothing) is left out of the accessibility tree.
struct Control {
    const char* name;
    QRect place;
    QString caption = {};
    QString accessibleName = {};
    QString description = {};
    bool helper = false;
};

// The field's text becomes part of one line of a file: pasted or set line breaks (and, with
// `noTabs`, tabs) turn into spaces as they arrive.
void keepOnOneLine(QLineEdit* field, bool noTabs = false);

// Among auto-exclusive buttons (a radio group), Tab stops only at the checked one, as a keyboard
// user expects; arrows still move within the group.
void tabToCheckedOnly(const QList<QAbstractButton*>& buttons);

// Gives `widget` (a button, label, group box or any other control) everything `control` says.
void apply(QWidget* widget, const Control& control);
template <class W> W* place(W* widget, const Control& control)
{
    apply(widget, control);
    return widget;
}
template <class W> W* create(QWidget* parent, const Control& control)
{
    return place(new W(parent), control);
}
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
    std::function<void()> onEnter;
    std::function<void()> onLeave;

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
    std::function<void()> onUp;
    std::function<void()> onDown;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    QAbstractButton* m_up;
    QAbstractButton* m_down;
};

// A text field holding a whole number, the font size field: the text is taken as typed, a screen
// reader meets a spin button with the number at the start of the text as its value, Up and Down step
// it as the arrows beside it do, and a field left empty holds the 0 it is read as.
class NumberField : public QLineEdit {
    Q_OBJECT
public:
    explicit NumberField(QWidget* parent = nullptr);
    void setRange(int minimum, int maximum);
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    // The number the text stands for: the one at its start, fraction dropped, 0 if none.
    int value() const;
    QRect caretRect() const { return cursorRect(); }
    std::function<void()> onUp;
    std::function<void()> onDown;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int m_minimum = 0;
    int m_maximum = 99;
};

// A slider whose value a screen reader hears as the readout beside it shows it (per cent, seconds)
// rather than in the slider's own unit.
class ReadoutSlider : public QSlider {
    Q_OBJECT
public:
    // `shown` turns a slider value into the readout's number; `fromShown` gives the slider value for
    // a number read out, the smallest that shows it.
    ReadoutSlider(std::function<int(int)> shown, std::function<int(int)> fromShown,
                  QWidget* parent = nullptr);
    int shownValue() const { return m_shown(value()); }
    int shownMinimum() const { return m_shown(minimum()); }
    int shownMaximum() const { return m_shown(maximum()); }
    void setShownValue(int shown) { setValue(m_fromShown(shown)); }

private:
    std::function<int(int)> m_shown;
    std::function<int(int)> m_fromShown;
};
