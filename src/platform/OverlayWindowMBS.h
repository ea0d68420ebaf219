#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRectF>

class OverlayWidget;
class OverlayWindowMBS;

// Drawing into an overlay window: points, origin at the bottom-left corner, y up.
class CGContextMBS {
public:
    explicit CGContextMBS(OverlayWindowMBS* window) : m_window(window) {}

    void ClearRect(const QRectF& rect);
    // Makes everything drawn since the last flush visible on screen.
    void Flush();
    // Identifies this context to the text layout.
    qintptr Handle() const { return reinterpret_cast<qintptr>(this); }

    // The backing image the text is drawn into (device pixels, y down).
    QImage& image();
    int height() const;
    qreal devicePixelRatio() const;

private:
    OverlayWindowMBS* m_window;
};

inline QRectF CGMakeRectMBS(qreal x, qreal y, qreal width, qreal height)
{
    return QRectF(x, y, width, height);
}

// A borderless, transparent, always-on-top window that never takes a click or the focus.
class OverlayWindowMBS : public QObject {
    Q_OBJECT
public:
    OverlayWindowMBS();
    ~OverlayWindowMBS() override;

    // 0 when the window now exists with that frame, not yet shown; anything else is a failure.
    int Create(int left, int top, int width, int height);
    void Show();
    void Hide();
    void setTransparency(double opacity);
    double Transparency() const { return m_opacity; }
    int Width() const;
    int Height() const;
    CGContextMBS* Context() { return &m_context; }
    bool isCreated() const;
    bool isShown() const;

    // Raised whenever the window's frame changes.
    virtual void WindowBoundsChanged() {}

    // The widget on screen (tests and platform code).
    QWidget* widget() const;

private:
    friend class CGContextMBS;
    friend class OverlayWidget;
    QPointer<OverlayWidget> m_widget;
    CGContextMBS m_context;
    QImage m_image;
    double m_opacity = 1.0;
};
