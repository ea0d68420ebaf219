#pragma once

#include "text/SharedTextStyle.h"
#include "text/TextEngine.h"

#include <QString>
#include <memory>

class OverlayCanvas;

// A text laid out line by line in one style. Positions and lengths count UTF-16 code units.
class LineLayout {
public:
    LineLayout();
    ~LineLayout();

    // A new, empty layout over a text engine of its own, or over `engine`, which must outlive it.
    void Create();
    void Create(TextEngine& engine);
    // The layout's text: -1 as offset means from the beginning, -1 as length to the end.
    void SetTextPointerLocation(const QString& text, int iTextOffset, int iTextLength, int iTextTotalLength);
    // The style of the whole text (-1 as start means from the beginning).
    void SetRunStyle(const SharedTextStyle& style, int iRunStart, int iRunLength);
    // Measuring and drawing are done for the context with this handle.
    void SetCGContext(qintptr CGContextHandle);
    // Characters the font lacks come from other installed fonts.
    void setTransientFontMatching(bool on) { m_fallback = on; }
    bool TransientFontMatching() const { return m_fallback; }

    // The start of the next line; equal to iLineStart when no progress is possible.
    int BreakLine(int iLineStart, double iLineWidth, bool iUseAsSoftLineBreak);
    void MeasureText(int iTextOffset, int iTextLength, double& oTextBefore, double& oTextAfter,
                     double& oAscent, double& oDescent);
    void DrawText(int iLineOffset, int iLineLength, double iLocationX, double iLocationY);

private:
    TextStyle currentStyle() const;
    std::unique_ptr<TextEngine> m_ownEngine;
    TextEngine* m_engine = nullptr;
    QString m_text;
    std::shared_ptr<TextStyle> m_style;
    qintptr m_context = 0;
    bool m_fallback = false;
};
