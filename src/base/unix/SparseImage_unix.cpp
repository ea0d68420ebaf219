/*
 * Gives a zero-filled premultiplied ARGB image backed by an anonymous memory mapping, which is
 * unmapped when the image's buffer is released; a failed mapping yields a null image.
 */
#include "base/SparseImage.h"

#include <sys/mman.h>
#include <utility>

namespace SparseImage {

QImage create(const QSize& pixels)
{
    // Fresh anonymous pages read as zero, fully transparent, and take memory only once written.
    const qsizetype stride = qsizetype(pixels.width()) * 4;
    const size_t bytes = size_t(stride) * size_t(pixels.height());
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return QImage();
    // Address and length travel together to the cleanup, since munmap needs both.
    auto* region = new std::pair<void*, size_t>(memory, bytes);
    return QImage(
        static_cast<uchar*>(memory), pixels.width(), pixels.height(), stride,
        QImage::Format_ARGB32_Premultiplied,
        [](void* info) {
            auto* r = static_cast<std::pair<void*, size_t>*>(info);
            munmap(r->first, r->second);
            delete r;
        },
        region);
}

} // namespace SparseImage
