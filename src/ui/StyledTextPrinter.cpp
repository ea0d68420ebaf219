#include "ui/StyledTextPrinter.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <climits>

namespace {

// The text is laid out for this fine, fixed resolution and drawn scaled to the surface's own, so a
// printer at 72 dpi breaks lines and pages exactly like one at 1200 dpi (at 72 dpi, hinted metrics
// would round every line height to a whole point).
constexpr int kLayoutDpi = 1200;
constexpr qreal kUnitsPerPoint = kLayoutDpi / 72.0;

class LayoutDevice : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
        case PdmHeight:
            return 100000;
        case PdmWidthMM:
        case PdmHeightMM:
            return 100000 * 254 / (10 * kLayoutDpi);
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return kLayoutDpi;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }
};

LayoutDevice* layoutDevice()
{
    static LayoutDevice device;
    return &device;
}

} // namespace

StyledTextPrinter::StyledTextPrinter(const QTextDocument& text, QPainter& surface, qreal width)
    : m_doc(text.clone()), m_surface(surface)
{
    // The clone keeps the text's own default font (a text area's font): the text prints as it shows.
    m_doc->documentLayout()->setPaintDevice(layoutDevice());
    m_doc->setDocumentMargin(0);
    m_doc->setTextWidth(width * kUnitsPerPoint);

    if (m_doc->isEmpty())
        return;
    m_doc->documentLayout()->documentSize(); // lays out the whole text now
    for (QTextBlock block = m_doc->begin(); block.isValid(); block = block.next()) {
        QTextLayout* layout = block.layout();
        const qreal y = layout->position().y();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            m_lines.append({layout, i, y + line.y(), y + line.y() + line.height()});
        }
    }
}

StyledTextPrinter::~StyledTextPrinter() = default;

void StyledTextPrinter::drawBlock(qreal left, qreal top, qreal height)
{
    if (atEnd())
        return;
    const qreal limit = m_lines[m_next].top + height * kUnitsPerPoint;
    qsizetype end = m_next + 1;
    while (end < m_lines.size() && m_lines[end].bottom <= limit)
        ++end;

    // Drawn line by line rather than through a clip, so that the lines of other pages are not even
    // in the page's content.
    m_surface.save();
    m_surface.scale(m_surface.device()->logicalDpiX() / qreal(kLayoutDpi),
                    m_surface.device()->logicalDpiY() / qreal(kLayoutDpi));
    m_surface.translate(left * kUnitsPerPoint, top * kUnitsPerPoint - m_lines[m_next].top);
    for (qsizetype i = m_next; i < end; ++i) {
        const Line& l = m_lines[i];
        l.layout->lineAt(l.index).draw(&m_surface, l.layout->position());
    }
    m_surface.restore();
    m_next = end;
}
