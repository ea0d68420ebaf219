/*
 * Lays out and draws one text through a TextEngine. It keeps a slice of the caller's text, one
 * style and a drawing-context handle, and hands breaking and measuring to the engine. At draw time
 * the handle becomes an OverlayCanvas. BreakLine and MeasureText create an owned engine when none
 * is set; DrawText does not.
 */
#include "text/LineLayout.h"

#include "overlay/OverlayCanvas.h"

LineLayout::LineLayout() = default;
LineLayout::~LineLayout() = default;

void LineLayout::Create()
{
    m_ownEngine = TextEngine::create();
    Create(*m_ownEngine);
}

void LineLayout::Create(TextEngine& engine)
{
    // An owned engine is dropped only when a different one is given, so Create() can pass its own
    // without losing it.
    if (&engine != m_ownEngine.get())
        m_ownEngine.reset();
    m_engine = &engine;
    m_text.clear();
    m_style = std::make_shared<TextStyle>();
    m_context = 0;
    m_fallback = false;
}

void LineLayout::SetTextPointerLocation(const QString& text, int iTextOffset, int iTextLength,
                                        int iTextTotalLength)
{
    const QString whole = text.left(qMax(0, iTextTotalLength));
    // With text "hello world", total 11, offset 6 and length -1, the result is "world"; a length
    // of 20 is cut to the 5 characters left.
    const int from = qBound(0, iTextOffset < 0 ? 0 : iTextOffset, int(whole.size()));
    const int length =
        iTextLength < 0 ? int(whole.size()) - from : qMin(iTextLength, int(whole.size()) - from);
    m_text = whole.mid(from, length);
}

void LineLayout::SetRunStyle(const SharedTextStyle& style, int, int)
{
    // The program styles its whole text alike; one run is all there is.
    m_style = style.data();
}

void LineLayout::SetCGContext(qintptr CGContextHandle)
{
    m_context = CGContextHandle;
}

TextStyle LineLayout::currentStyle() const
{
    TextStyle style = m_style ? *m_style : TextStyle();
    style.fallback = m_fallback;
    return style;
}

int LineLayout::BreakLine(int iLineStart, double iLineWidth, bool)
{
    if (!m_engine)
        Create();
    // A start outside the text is returned unchanged, and the engine's answer is kept between the
    // start and the text's end.
    if (iLineStart < 0 || iLineStart >= m_text.size())
        return iLineStart;
    const int next = m_engine->breakLine(m_text, currentStyle(), iLineStart, iLineWidth);
    return qBound(iLineStart, next, int(m_text.size()));
}

void LineLayout::MeasureText(int iTextOffset, int iTextLength, double& oTextBefore, double& oTextAfter,
                             double& oAscent, double& oDescent)
{
    if (!m_engine)
        Create();
    const TextMetrics m = m_engine->measure(m_text, currentStyle(), iTextOffset, iTextLength);
    oTextBefore = m.before;
    oTextAfter = m.after;
    oAscent = m.ascent;
    oDescent = m.descent;
}

void LineLayout::DrawText(int iLineOffset, int iLineLength, double iLocationX, double iLocationY)
{
    OverlayCanvas* context = OverlayCanvas::fromHandle(m_context);
    if (!context || !m_engine)
        return;
    m_engine->draw(*context, m_text, currentStyle(), iLineOffset, iLineLength, iLocationX, iLocationY);
}
