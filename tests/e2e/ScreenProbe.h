/*
 * Samples a rectangle of the X screen on a thread of its own with its own xcb connection, and for
 * each read counts the pixels that exactly match the text colour and the pixels that are pure
 * black, stamped with a clock started on that thread. startAndWait starts the thread and returns
 * once reading has begun or failed; callers then poll latest() or copy samples(), both under the
 * mutex the thread appends under, and turn a copied list into on/off spans with visibleSpans.
 * Reads use GetImage, or an MIT-SHM segment with a pause between reads when useSharedMemory was
 * called before starting. stop, also run by the destructor, sets a flag the loop checks and joins
 * the thread. pixelsOfColour is a separate one-shot count through Qt's screen grab.
 */
#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QRgb>
#include <QScreen>
#include <QThread>
#include <atomic>
#include <ctime>
#include <mutex>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <vector>
#include <xcb/shm.h>
#include <xcb/xcb.h>

// Reads a part of the screen back from the X server, as fast as it can, on its own connection and
// thread, so that the program's event loop runs undisturbed while a flash comes and goes.
class ScreenProbe : public QThread {
public:
    struct Sample {
        qint64 ns; // since the probe started
        int text;  // pixels of the text colour
        int black; // black pixels (a window that failed to be transparent)
    };

    // Alpha is masked off so the colour compares with the low 24 bits of each 32-bit pixel word;
    // matches are exact, so anti-aliased edges of the text are not counted.
    ScreenProbe(const QRect& area, QRgb textColor) : m_area(area), m_text(textColor & 0xFFFFFF) {}
    ~ScreenProbe() override { stop(); }

    // Reads through MIT-SHM, one sample every `intervalUs`: a plain GetImage of the area takes the
    // server milliseconds and blurs a flash's edges. Before start().
    void useSharedMemory(int intervalUs) { m_shmIntervalUs = intervalUs; }

    void stop()
    {
        // The loop checks the flag only between reads, so wait() returns after the read in
        // progress; calling stop again, as the destructor does, just waits on a finished thread.
        m_stop = true;
        wait();
    }
    std::vector<Sample> samples()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A copy, so the caller can scan it while the thread keeps appending.
        return m_samples;
    }
    // The newest sample, cheap enough to poll; ns -1 before the first.
    Sample latest()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_samples.empty() ? Sample{-1, 0, 0} : m_samples.back();
    }
    // The same clock as Sample::ns, so a caller's own times compare directly with sample times.
    qint64 now() const { return m_clock.nsecsElapsed(); }
    bool failed() const { return m_failed; }

    // Spans (start, end in ns) during which text pixels were on the screen.
    static std::vector<std::pair<qint64, qint64>> visibleSpans(const std::vector<Sample>& samples,
                                                               int minimum = 20)
    {
        std::vector<std::pair<qint64, qint64>> spans;
        bool on = false;
        for (const Sample& s : samples) {
            const bool seen = s.text >= minimum;
            // Example with minimum 20: text counts 0, 30, 40, 0 at 0, 10, 20, 30 ns give one span
            // {10, 30}; the end is the first sample without text, and a list that ends with text
            // seen ends its span at the last sample.
            if (seen && !on)
                spans.push_back({s.ns, s.ns});
            if (seen)
                spans.back().second = s.ns;
            else if (on)
                spans.back().second = s.ns; // gone by this sample
            on = seen;
        }
        return spans;
    }

protected:
    void run() override
    {
        int screen = 0;
        xcb_connection_t* c = xcb_connect(nullptr, &screen);
        // xcb_connect returns a connection object even when it fails, so it is disconnected here
        // as well.
        if (xcb_connection_has_error(c)) {
            m_failed = true;
            xcb_disconnect(c);
            return;
        }
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        // Steps the roots iterator to the screen number that xcb_connect chose from DISPLAY.
        for (int i = 0; i < screen; ++i)
            xcb_screen_next(&it);
        const xcb_window_t root = it.data->root;
        if (m_shmIntervalUs > 0) {
            readShared(c, root);
            xcb_disconnect(c);
            return;
        }
        // The clock starts only after setup, and m_ready is set after it, so now() is meaningful
        // once startAndWait returns.
        m_clock.start();
        m_ready = true;
        while (!m_stop) {
            xcb_get_image_reply_t* reply = xcb_get_image_reply(
                c,
                xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, int16_t(m_area.x()), int16_t(m_area.y()),
                              uint16_t(m_area.width()), uint16_t(m_area.height()), ~0u),
                nullptr);
            // Stamped when the reply arrives, that is, once the server has read the pixels; no
            // pause is taken between reads on this path.
            const qint64 t = m_clock.nsecsElapsed();
            if (!reply) {
                m_failed = true;
                break;
            }
            const auto* pixels = reinterpret_cast<const uint32_t*>(xcb_get_image_data(reply));
            // The data is read as 32-bit pixels, 4 bytes each, with all planes requested through
            // the ~0u mask.
            const int count = xcb_get_image_data_length(reply) / 4;
            Sample s{t, 0, 0};
            for (int i = 0; i < count; ++i) {
                const uint32_t p = pixels[i] & 0xFFFFFF;
                s.text += p == m_text;
                s.black += p == 0;
            }
            free(reply);
            // Only the append is locked, so the count above never holds up a caller.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_samples.push_back(s);
        }
        xcb_disconnect(c);
    }

    void readShared(xcb_connection_t* c, xcb_window_t root)
    {
        const int n = m_area.width() * m_area.height();
        // Sized at 4 bytes per pixel of the area, private to this process and readable only by its
        // owner.
        const int id = shmget(IPC_PRIVATE, size_t(n) * 4, IPC_CREAT | 0600);
        if (id < 0) {
            m_failed = true;
            return;
        }
        void* memory = shmat(id, nullptr, 0);
        // Marked for removal at once, so the segment disappears when both this process and the
        // server detach, however the test ends.
        shmctl(id, IPC_RMID, nullptr); // gone once both sides detach
        const xcb_shm_seg_t segment = xcb_generate_id(c);
        // A checked attach with a round trip, so a server without MIT-SHM shows up here rather
        // than inside the loop.
        xcb_generic_error_t* error =
            memory == reinterpret_cast<void*>(-1)
                ? nullptr
                : xcb_request_check(c, xcb_shm_attach_checked(c, segment, uint32_t(id), 0));
        if (memory == reinterpret_cast<void*>(-1) || error) {
            // When shmat failed there is no mapping to detach.
            if (error)
                shmdt(memory);
            free(error);
            m_failed = true;
            return;
        }
        const auto* pixels = static_cast<const uint32_t*>(memory);
        m_clock.start();
        m_ready = true;
        // The whole interval goes into the nanosecond field, which holds intervals under one
        // second: 2000 us becomes 2,000,000 ns.
        const timespec pause{0, long(m_shmIntervalUs) * 1000};
        while (!m_stop) {
            xcb_shm_get_image_reply_t* reply = xcb_shm_get_image_reply(
                c,
                xcb_shm_get_image(c, root, int16_t(m_area.x()), int16_t(m_area.y()), uint16_t(m_area.width()),
                                  uint16_t(m_area.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment, 0),
                nullptr);
            // The reply only confirms the copy; the pixels are already in the segment by then.
            const qint64 t = m_clock.nsecsElapsed();
            if (!reply) {
                m_failed = true;
                break;
            }
            free(reply);
            Sample s{t, 0, 0};
            for (int i = 0; i < n; ++i) {
                const uint32_t p = pixels[i] & 0xFFFFFF;
                s.text += p == m_text;
                s.black += p == 0;
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_samples.push_back(s);
            }
            // The sleep comes after the lock is released, so callers are never held up by the
            // pause.
            nanosleep(&pause, nullptr);
        }
        xcb_shm_detach(c, segment);
        shmdt(memory);
    }

public:
    void startAndWait()
    {
        // Polls every millisecond; every failure path in run sets m_failed, so this returns either
        // way.
        start();
        while (!m_ready && !m_failed)
            QThread::msleep(1);
    }

private:
    QRect m_area;
    uint32_t m_text;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_ready{false};
    std::atomic<bool> m_failed{false};
    // Zero selects the GetImage path; the thread reads it only after start.
    int m_shmIntervalUs = 0;
    QElapsedTimer m_clock;
    // Guards m_samples only; the flags are atomics.
    std::mutex m_mutex;
    std::vector<Sample> m_samples;
};

// Pixels of `colour` in an area of the screen now.
inline int pixelsOfColour(const QRect& area, QColor colour)
{
    // Window 0 grabs the screen itself on the primary screen; the comparison is with the whole
    // QColor, alpha included.
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                            .toImage();
    int n = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            n += shot.pixelColor(x, y) == colour;
    return n;
}
