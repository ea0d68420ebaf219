#pragma once

#include <QImage>
#include <QSize>

namespace SparseImage {

// A fully transparent ARGB32 premultiplied image of `pixels`, whose memory is taken only where it is
// written and goes back to the system with the image's last copy. Null when no memory is to be had.
QImage create(const QSize& pixels);

} // namespace SparseImage
