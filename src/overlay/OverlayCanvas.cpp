#include "overlay/OverlayCanvas.h"

#include <QPainter>
#ifdef Q_OS_UNIX
#include <sys/mman.h>
#endif

OverlayCanvas::OverlayCanvas() = default;
OverlayCanvas::~OverlayCanvas() = default;

void OverlayCanvas::resize(const QSize& points, qreal devicePixelRatio)
{
    m_size = points;
    m_dpr = devicePixelRatio;
    m_image = QImage();
    m_dirty = QRect(QPoint(0, 0), points);
    m_content = QRect();
}

QImage& OverlayCanvas::image()
{
    if (!m_image.isNull() || m_size.isEmpty())
        return m_image;
    // Fresh anonymous pages read as zero, fully transparent, and take memory only once written: a
    // full-screen image costs what the text covers, and goes back to the system at release().
    const QSize pixels = m_size * m_dpr;
#ifdef Q_OS_UNIX
    const qsizetype stride = qsizetype(pixels.width()) * 4;
    const size_t bytes = size_t(stride) * size_t(pixels.height());
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return m_image;
    auto* region = new std::pair<void*, size_t>(memory, bytes);
    m_image = QImage(
        static_cast<uchar*>(memory), pixels.width(), pixels.height(), stride,
        QImage::Format_ARGB32_Premultiplied,
        [](void* info) {
            auto* r = static_cast<std::pair<void*, size_t>*>(info);
            munmap(r->first, r->second);
            delete r;
        },
        region);
#else
    m_image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_image.fill(Qt::transparent);
#endif
    m_image.setDevicePixelRatio(m_dpr);
    return m_image;
}

void OverlayCanvas::release()
{
    if (!m_content.isEmpty())
        m_dirty |= m_content;
    m_content = QRect();
    m_image = QImage();
}

void OverlayCanvas::clear(const QRectF& rect)
{
    // Only pixels inside the drawn area can change; the rest is transparent already.
    const QRectF down(rect.x(), m_size.height() - rect.y() - rect.height(), rect.width(), rect.height());
    const QRect area = down.toAlignedRect() & m_content;
    if (area.isEmpty() || m_image.isNull())
        return;
    {
        QPainter p(&m_image);
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.fillRect(area, Qt::transparent);
    }
    m_dirty |= area;
    if (down.toAlignedRect().contains(m_content))
        m_content = QRect();
}

void OverlayCanvas::discard()
{
    clear(QRectF(0, 0, m_size.width(), m_size.height()));
}

void OverlayCanvas::touched(const QRectF& area)
{
    const QRect bounds = area.toAlignedRect() & QRect(QPoint(0, 0), m_size);
    m_dirty |= bounds;
    m_content |= bounds;
}

QRect OverlayCanvas::takeDirty()
{
    const QRect d = m_dirty;
    m_dirty = QRect();
    return d;
}

void OverlayCanvas::flush()
{
    if (onFlush)
        onFlush();
}
