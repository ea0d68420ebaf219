#include "base/SparseImage.h"

namespace SparseImage {

// The whole image is taken at once here.
QImage create(const QSize& pixels)
{
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace SparseImage
