#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>

class QImage;
class TextEngine;

// One line of a laid-out message: the text range, and where its baseline starts (points, y down).
struct FlashLine {
    int start = 0;
    int end = 0;
    double x = 0;
    double baseline = 0;
};

// The fit-to-screen layout of a message: the largest font step (from 30 points, capped by the
// relative size + 3, times Scale) whose lines fill at most 95 % of the window's height, shrunk one
// step at a time down to 10; at the floor, only the lines that fit are kept. Lines are centred.
struct FlashLayout {
    double size = 0; // points, Scale included
    QList<FlashLine> lines;

    static FlashLayout fit(const QString& text, int relativeSize, int scale, QSize window,
                           TextEngine& engine);
    // Draws the lines of `text` into `image` in `color`, at this layout's size, moved by `offset`;
    // returns the area painted, in points.
    QRectF draw(QImage& image, TextEngine& engine, const QString& text, const QColor& color,
                QPointF offset = QPointF()) const;
};
