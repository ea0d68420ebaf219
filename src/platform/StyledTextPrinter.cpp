#include "platform/StyledTextPrinter.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

StyledTextPrinter::StyledTextPrinter(const QTextDocument& text, QPainter& surface, qreal width)
    : m_doc(text.clone()), m_surface(surface), m_scale(surface.device()->logicalDpiY() / 72.0)
{
    // Laid out with the surface's own metrics, so that a 10-point font is 10 points on paper at any
    // printer resolution.
    m_doc->documentLayout()->setPaintDevice(surface.device());
    m_doc->setDefaultFont(surface.font());
    m_doc->setDocumentMargin(0);
    m_doc->setTextWidth(width * surface.device()->logicalDpiX() / 72.0);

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
    const qreal limit = m_lines[m_next].top + height * m_scale;
    qsizetype end = m_next + 1;
    while (end < m_lines.size() && m_lines[end].bottom <= limit)
        ++end;

    // Drawn line by line rather than through a clip, so that the lines of other pages are not even
    // in the page's content.
    m_surface.save();
    m_surface.translate(left * m_surface.device()->logicalDpiX() / 72.0, top * m_scale - m_lines[m_next].top);
    for (qsizetype i = m_next; i < end; ++i) {
        const Line& l = m_lines[i];
        l.layout->lineAt(l.index).draw(&m_surface, l.layout->position());
    }
    m_surface.restore();
    m_next = end;
}
