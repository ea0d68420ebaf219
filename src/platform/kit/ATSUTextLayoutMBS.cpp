/*
 * Gives a TextEngine a handle-style layout interface. Text is stored once and a style is attached;
 * BreakLine, MeasureText and DrawText then pass that text, the current style and offsets into it
 * to the engine. Create() makes an engine the layout owns, while Create(engine) borrows the
 * caller's. BreakLine and MeasureText create an engine on first use; DrawText does not, and it
 * draws only through a live context handle.
 */
#include "platform/kit/ATSUTextLayoutMBS.h"

#include "platform/kit/CGContextMBS.h"

ATSUTextLayoutMBS::ATSUTextLayoutMBS() = default;
ATSUTextLayoutMBS::~ATSUTextLayoutMBS() = default;

void ATSUTextLayoutMBS::Create()
{
    m_ownEngine = TextEngine::create();
    Create(*m_ownEngine);
}

void ATSUTextLayoutMBS::Create(TextEngine& engine)
{
    // Borrowing another engine frees any owned one; Create() passes its own engine here, so that
    // engine survives.
    if (&engine != m_ownEngine.get())
        m_ownEngine.reset();
    m_engine = &engine;
    m_text.clear();
    m_style = std::make_shared<TextStyle>();
    m_context = 0;
    m_fallback = false;
}

void ATSUTextLayoutMBS::SetTextPointerLocation(const QString& text, int iTextOffset, int iTextLength,
                                               int iTextTotalLength)
{
    // Text beyond the total is cut and a negative offset counts as 0. For example, "abcdef" with
    // total 4, offset 1 and length -1 gives "bcd".
    const QString whole = text.left(qMax(0, iTextTotalLength));
    const int from = qBound(0, iTextOffset < 0 ? 0 : iTextOffset, int(whole.size()));
    const int length =
        iTextLength < 0 ? int(whole.size()) - from : qMin(iTextLength, int(whole.size()) - from);
    m_text = whole.mid(from, length);
}

void ATSUTextLayoutMBS::SetRunStyle(const ATSUStyleMBS& style, int, int)
{
    // The program styles its whole text alike; one run is all there is.
    m_style = style.data();
}

void ATSUTextLayoutMBS::SetCGContext(qintptr CGContextHandle)
{
    m_context = CGContextHandle;
}

TextStyle ATSUTextLayoutMBS::currentStyle() const
{
    // Fallback comes from the layout's flag, whatever the attached style holds.
    TextStyle style = m_style ? *m_style : TextStyle();
    style.fallback = m_fallback;
    return style;
}

int ATSUTextLayoutMBS::BreakLine(int iLineStart, double iLineWidth, bool)
{
    if (!m_engine)
        Create();
    if (iLineStart < 0 || iLineStart >= m_text.size())
        return iLineStart;
    const int next = m_engine->breakLine(m_text, currentStyle(), iLineStart, iLineWidth);
    // Keeps the result between the line's start and the end of the text.
    return qBound(iLineStart, next, int(m_text.size()));
}

void ATSUTextLayoutMBS::MeasureText(int iTextOffset, int iTextLength, double& oTextBefore, double& oTextAfter,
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

void ATSUTextLayoutMBS::DrawText(int iLineOffset, int iLineLength, double iLocationX, double iLocationY)
{
    // A handle that is not a live context yields null, and nothing is drawn.
    CGContextMBS* context = CGContextMBS::fromHandle(m_context);
    if (!context || !m_engine)
        return;
    m_engine->draw(*context, m_text, currentStyle(), iLineOffset, iLineLength, iLocationX, iLocationY);
}
