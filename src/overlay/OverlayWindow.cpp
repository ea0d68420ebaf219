#include "overlay/OverlayWindow.h"

#include "overlay/NativeOverlay.h"
#include "overlay/OverlaySurface.h"

#include <QDeadlineTimer>
#include <QGuiApplication>

OverlayWindow::OverlayWindow(NativeOverlay::Presenter* presenter) : m_presenter(presenter)
{
    m_canvas.onFlush = [this] { present(); };
    // The coarse default may fire 5 % late, which a 16 ms flash cannot afford.
    m_end.setTimerType(Qt::PreciseTimer);
    m_end.setSingleShot(true);
    connect(&m_end, &QTimer::timeout, this, &OverlayWindow::endFlash);
    // Queued: the presenter's thread takes frames down, and a show that puts nothing up ends it at once,
    // before show() has returned its number.
    if (m_presenter)
        connect(m_presenter, &NativeOverlay::Presenter::frameEnded, this, &OverlayWindow::onFrameEnded,
                Qt::QueuedConnection);
}

OverlayWindow::~OverlayWindow()
{
    if (m_native)
        m_presenter->destroyWindow(m_native);
    delete m_surface.data();
}

int OverlayWindow::create(int left, int top, int width, int height)
{
    if (width <= 0 || height <= 0 || !qGuiApp)
        return -1;
    if (m_native)
        m_presenter->destroyWindow(m_native);
    m_native = 0;
    delete m_surface.data();
    m_shown = m_mapped = m_flashing = false;
    m_frame = 0;
    m_end.stop();
    // The Qt window holds the frame; with a presenter it is never made on the screen.
    m_surface = new OverlaySurface(this);
    m_surface->setGeometry(left, top, width, height);
    m_surface->setOpacity(m_opacity);
    if (m_presenter) {
        m_native = m_presenter->createWindow();
        if (!m_native) {
            delete m_surface.data();
            return -2;
        }
        // The first frame of a new native window is slow to show: put up one invisible pixel now, as
        // start-up's warm-up, so that the first flash is as exact as every other.
        QImage dot(1, 1, QImage::Format_ARGB32_Premultiplied);
        dot.fill(qRgba(0, 0, 0, 1));
        m_presenter->show(m_native, dot, QPoint(left, top), 1.0, -1);
        m_presenter->hide(m_native);
    } else {
        m_surface->create();
        if (!m_surface->handle()) {
            delete m_surface.data();
            return -2;
        }
    }
    m_surface->frame = m_surface->geometry();
    m_canvas.resize(m_surface->size(), m_surface->devicePixelRatio());
    return 0;
}

void OverlayWindow::setFrame(const QRect& frame)
{
    if (!m_surface || frame.isEmpty() || frame == m_surface->frame)
        return;
    const bool resized = frame.size() != m_surface->frame.size();
    // Set first: the window system's own reports of this change are then no change.
    m_surface->frame = frame;
    m_surface->setGeometry(frame);
    if (resized)
        surfaceResized();
    frameChanged();
}

void OverlayWindow::show()
{
    if (!m_surface)
        return;
    const bool wasShown = m_shown;
    m_shown = true;
    if (m_native) {
        if (!m_canvas.content().isEmpty())
            present();
        return;
    }
    if (!wasShown)
        m_surface->raise();
    if (!m_mapped) {
        // The first mapping takes the window system tens of milliseconds; wait for it here, once,
        // so that no later flash loses part of its time to it.
        m_mapped = true;
        m_surface->show();
        QDeadlineTimer deadline(1000);
        while (!m_surface->isExposed() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    }
    // Content drawn while hidden shows now; what was cleared goes out with the next flush.
    if (!m_canvas.content().isEmpty())
        present();
}

void OverlayWindow::hide()
{
    // This flash is over: a later word of the presenter on its frame is not heard.
    m_end.stop();
    m_flashing = false;
    m_frame = 0;
    if (!m_surface)
        return;
    m_shown = false;
    if (m_native) {
        m_presenter->hide(m_native);
        m_canvas.release();
        return;
    }
    m_canvas.discard();
    if (m_mapped)
        m_surface->present(m_canvas.image(), m_canvas.takeDirty());
    m_canvas.release();
}

void OverlayWindow::present()
{
    if (!m_surface || !m_shown)
        return;
    if (!m_native) {
        m_surface->present(m_canvas.image(), m_canvas.takeDirty());
        return;
    }
    m_canvas.takeDirty();
    // Only what was drawn goes to the window system, in a window of its size.
    const QImage& image = m_canvas.image();
    const qreal dpr = image.devicePixelRatio();
    const QRect content = m_canvas.content();
    const QRect device = QRect(QPoint(qFloor(content.x() * dpr), qFloor(content.y() * dpr)),
                               QSize(qCeil(content.width() * dpr), qCeil(content.height() * dpr))) &
                         image.rect();
    QImage frame;
    if (!device.isEmpty())
        frame = QImage(image.constScanLine(device.y()) + device.x() * 4, device.width(), device.height(),
                       image.bytesPerLine(), image.format());
    const QPoint origin(qRound(m_surface->x() * dpr), qRound(m_surface->y() * dpr));
    const quint64 number = m_presenter->show(m_native, frame, origin + device.topLeft(), m_opacity,
                                             m_flashing ? int(m_duration.count()) : -1);
    if (m_flashing)
        m_frame = number;
}

void OverlayWindow::showFor(std::chrono::milliseconds duration)
{
    m_duration = duration;
    m_flashing = true;
    m_frame = 0;
    if (!m_native)
        m_end.start(duration); // before the flush, which makes it exact
    m_canvas.flush();
    // A presenter that was handed no frame (the window not shown) has nothing to end.
    if (m_native && !m_frame)
        m_flashing = false;
}

void OverlayWindow::onFrameEnded(quint32 window, quint64 frame)
{
    // Another window's frame, or one that a later frame or a hide replaced.
    if (window != m_native || frame != m_frame || !m_flashing)
        return;
    endFlash();
}

void OverlayWindow::endFlash()
{
    hide();
    emit flashEnded();
}

bool OverlayWindow::isMapped() const
{
    if (m_native)
        return m_presenter->mapped(m_native);
    return m_surface && m_surface->isVisible();
}

void OverlayWindow::surfaceResized()
{
    m_canvas.resize(m_surface->size(), m_surface->devicePixelRatio());
}

void OverlayWindow::setOpacity(double opacity)
{
    m_opacity = opacity;
    if (m_surface)
        m_surface->setOpacity(opacity);
}

int OverlayWindow::width() const
{
    return m_surface ? m_surface->width() : 0;
}

int OverlayWindow::height() const
{
    return m_surface ? m_surface->height() : 0;
}

bool OverlayWindow::composited() const
{
    // The presenter decides at each frame; elsewhere the window system always composites.
    return m_native ? m_presenter->compositorActive() : true;
}

bool OverlayWindow::isCreated() const
{
    return !m_surface.isNull();
}

QWindow* OverlayWindow::window() const
{
    return m_surface;
}
