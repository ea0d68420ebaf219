/*
 * OverlayWindowMBS keeps a premultiplied image as the window's pixels and an OverlayWidget that
 * paints it. CGContextMBS draws into that image in y-up coordinates, and Flush() repaints the
 * widget at once. Create() must come first: until then the widget is null, Width() and Height()
 * are 0 and Show() does nothing.
 */
#include "platform/OverlayWindowMBS.h"

#include <QPainter>
#include <QWidget>

class OverlayWidget : public QWidget {
public:
    explicit OverlayWidget(OverlayWindowMBS* owner)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus |
                               Qt::X11BypassWindowManagerHint),
          m_owner(owner)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Source copies each pixel's alpha as it is, so cleared areas turn transparent instead of
        // leaving what was painted before.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(rect(), m_owner->m_image);
    }
    // Only a real change of the frame counts, not the events of the first show.
    void resizeEvent(QResizeEvent*) override { boundsMaybeChanged(); }
    void moveEvent(QMoveEvent*) override { boundsMaybeChanged(); }

public:
    QRect frame;

private:
    void boundsMaybeChanged()
    {
        // Create() stores the geometry in frame, so the resize and move events of the first show
        // match it and raise nothing.
        if (geometry() == frame)
            return;
        frame = geometry();
        m_owner->WindowBoundsChanged();
    }
    OverlayWindowMBS* m_owner;
};

void CGContextMBS::ClearRect(const QRectF& rect)
{
    QImage& img = image();
    QPainter p(&img);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    const qreal h = height();
    // Flips y: in a window 100 high, a rect at y 10 and 20 high covers rows 70 to 90. A painter on
    // an image with a device pixel ratio works in logical units, so the window's logical height
    // fits.
    p.fillRect(QRectF(rect.x(), h - rect.y() - rect.height(), rect.width(), rect.height()), Qt::transparent);
}

void CGContextMBS::Flush()
{
    // repaint() paints before it returns, unlike update().
    if (m_window->m_widget)
        m_window->m_widget->repaint();
}

QImage& CGContextMBS::image()
{
    return m_window->m_image;
}

int CGContextMBS::height() const
{
    return m_window->Height();
}

qreal CGContextMBS::devicePixelRatio() const
{
    return m_window->m_image.devicePixelRatio();
}

OverlayWindowMBS::OverlayWindowMBS() : m_context(this) {}

OverlayWindowMBS::~OverlayWindowMBS()
{
    // The QPointer is null once the widget has gone elsewhere, so the delete then does nothing.
    delete m_widget.data();
}

int OverlayWindowMBS::Create(int left, int top, int width, int height)
{
    // A failed create keeps the earlier widget and image.
    if (width <= 0 || height <= 0)
        return -1;
    delete m_widget.data();
    m_widget = new OverlayWidget(this);
    m_widget->setGeometry(left, top, width, height);
    m_widget->frame = m_widget->geometry();
    const qreal dpr = m_widget->devicePixelRatioF();
    // Device pixels: 200 by 100 at a ratio of 1.5 gives a 300 by 150 image.
    m_image = QImage(QSize(width, height) * dpr, QImage::Format_ARGB32_Premultiplied);
    m_image.setDevicePixelRatio(dpr);
    // A new QImage's pixels are not set, so they are cleared here.
    m_image.fill(Qt::transparent);
    return 0;
}

void OverlayWindowMBS::Show()
{
    if (m_widget)
        m_widget->show();
}

void OverlayWindowMBS::Hide()
{
    if (m_widget)
        m_widget->hide();
}

void OverlayWindowMBS::setTransparency(double opacity)
{
    m_opacity = opacity;
    if (m_widget)
        m_widget->setWindowOpacity(opacity);
}

int OverlayWindowMBS::Width() const
{
    return m_widget ? m_widget->width() : 0;
}

int OverlayWindowMBS::Height() const
{
    return m_widget ? m_widget->height() : 0;
}

bool OverlayWindowMBS::isShown() const
{
    return m_widget && m_widget->isVisible();
}

QWidget* OverlayWindowMBS::widget() const
{
    return m_widget;
}

bool OverlayWindowMBS::isCreated() const
{
    return !m_widget.isNull();
}
