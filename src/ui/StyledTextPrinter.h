#pragma once

#include <QList>
#include <QPointF>
#include <memory>

class QPainter;
class QTextDocument;
class QTextLayout;

// Lays out a styled text at a given width on a drawing surface and draws it block by block, each
// block ending at a line boundary. Positions and sizes are in points whatever the surface's
// resolution. The text keeps its own fonts, sizes, styles and colours; runs that name no font take
// the text's default font, and runs that name no colour the surface's pen.
class StyledTextPrinter {
public:
    StyledTextPrinter(const QTextDocument& text, QPainter& surface, qreal width);
    ~StyledTextPrinter();

    // Draws the next lines whose total height fits `height`, with the top-left at (left, top).
    // A single line taller than `height` is drawn alone rather than never.
    void drawBlock(qreal left, qreal top, qreal height);
    // True when every line has been drawn (at once for an empty text).
    bool atEnd() const { return m_next >= m_lines.size(); }

private:
    struct Line {
        QTextLayout* layout;
        int index;
        qreal top, bottom; // in layout units, from the top of the text
    };
    std::unique_ptr<QTextDocument> m_doc;
    QPainter& m_surface;
    QList<Line> m_lines;
    qsizetype m_next = 0;
};
