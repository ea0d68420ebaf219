/*
 * Shows overlay frames on Wayland as wlr layer-shell surfaces on the overlay layer, one new
 * surface per frame, and takes timed ones down on its own thread. show() copies the pixels into
 * shared memory on the caller's thread, then builds the surface under m_mutex and waits for its
 * first configure. run() dispatches events on the reading thread: onConfigure attaches the buffer,
 * onFrameDone sets the due time, and the loop drops frames whose time has come. drop() destroys a
 * frame's Wayland objects but parks the Frame in m_dropped, and run() frees it between dispatches;
 * frameEnded is emitted by whichever thread ends a timed frame.
 */
#include "overlay/wayland/LayerShellPresenter.h"

#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

#include <QLoggingCategory>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <wayland-client.h>

Q_DECLARE_LOGGING_CATEGORY(lcOverlay)

namespace {

using P = LayerShellPresenter;

// Registry events go to onGlobal and onGlobalRemove, with the presenter as user data.
const wl_registry_listener kRegistry = {
    [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
        static_cast<P*>(data)->onGlobal(registry, name, interface, version);
    },
    [](void* data, wl_registry*, uint32_t name) { static_cast<P*>(data)->onGlobalRemove(name); },
};

// wl_output's position and size set the logical rectangle only while the output has no xdg_output,
// whose logical values take their place.
const wl_output_listener kOutput = {
    [](void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*, const char*,
       int32_t) {
        auto* o = static_cast<P::Output*>(data);
        std::lock_guard<std::mutex> lock(o->owner->outputsLock());
        if (!o->xdg)
            o->logical.moveTo(x, y);
    },
    [](void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t refresh) {
        auto* o = static_cast<P::Output*>(data);
        if (!(flags & WL_OUTPUT_MODE_CURRENT))
            return;
        std::lock_guard<std::mutex> lock(o->owner->outputsLock());
        o->refreshMilliHz = refresh;
        if (!o->xdg)
            o->logical.setSize(QSize(width, height));
    },
    [](void*, wl_output*) {},
    [](void*, wl_output*, int32_t) {},
    [](void*, wl_output*, const char*) {},
    [](void*, wl_output*, const char*) {},
};

const zxdg_output_v1_listener kXdgOutput = {
    [](void* data, zxdg_output_v1*, int32_t x, int32_t y) {
        auto* o = static_cast<P::Output*>(data);
        std::lock_guard<std::mutex> lock(o->owner->outputsLock());
        o->logical.moveTo(x, y);
    },
    [](void* data, zxdg_output_v1*, int32_t width, int32_t height) {
        auto* o = static_cast<P::Output*>(data);
        std::lock_guard<std::mutex> lock(o->owner->outputsLock());
        o->logical.setSize(QSize(width, height));
    },
    [](void*, zxdg_output_v1*) {},
    [](void*, zxdg_output_v1*, const char*) {},
    [](void*, zxdg_output_v1*, const char*) {},
};

// The Frame is the user data: configure goes to onConfigure, closed to onClosed.
const zwlr_layer_surface_v1_listener kLayer = {
    [](void* data, zwlr_layer_surface_v1*, uint32_t serial, uint32_t, uint32_t) {
        auto* f = static_cast<P::Frame*>(data);
        f->owner->onConfigure(f, serial);
    },
    [](void* data, zwlr_layer_surface_v1*) {
        auto* f = static_cast<P::Frame*>(data);
        f->owner->onClosed(f);
    },
};

// Done marks the first time the compositor drew the frame's surface; onFrameDone times the hide
// from it.
const wl_callback_listener kFrameDone = {
    [](void* data, wl_callback*, uint32_t) {
        auto* f = static_cast<P::Frame*>(data);
        f->owner->onFrameDone(f);
    },
};

// The frame's premultiplied pixels at `k`/256 of their strength into `to`; false when nothing shows.
bool copyScaled(uchar* to, const QImage& frame, int k)
{
    const QImage source = frame.format() == QImage::Format_ARGB32_Premultiplied
                              ? frame
                              : frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = source.width();
    quint32 alpha = 0;
    for (int y = 0; y < source.height(); ++y) {
        const quint32* from = reinterpret_cast<const quint32*>(source.constScanLine(y));
        // Destination rows are packed at width * 4 bytes, the buffer's stride, while source rows
        // may be padded.
        quint32* row = reinterpret_cast<quint32*>(to) + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            quint32 p = from[x];
            // k runs from 0 to 256; at 256 the pixel is copied as is. Example k = 128: alpha 0xff
            // becomes 0xff * 128 >> 8 = 0x7f, and red 0x80 becomes 0x40. All four channels scale
            // alike, so the pixel stays premultiplied.
            if (k < 256)
                p = ((((p >> 24) & 0xff) * k >> 8) << 24) | ((((p >> 16) & 0xff) * k >> 8) << 16) |
                    ((((p >> 8) & 0xff) * k >> 8) << 8) | ((p & 0xff) * k >> 8);
            row[x] = p;
            // The OR of all alphas is nonzero as soon as any pixel is not fully transparent.
            alpha |= p >> 24;
        }
    }
    return alpha != 0;
}

} // namespace

LayerShellPresenter* LayerShellPresenter::open()
{
    // Without it libwayland would try the default socket, which may be another session's.
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return nullptr;
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return nullptr;
    // The thread starts only after the globals are bound; until then every dispatch happens on
    // this thread.
    auto* presenter = new LayerShellPresenter(display);
    if (!presenter->bindGlobals()) {
        delete presenter;
        return nullptr;
    }
    // From here on, only the reading thread dispatches events.
    presenter->m_thread = std::thread([presenter] { presenter->run(); });
    return presenter;
}

// The eventfd wakes run()'s ppoll; bindGlobals fails when it could not be made.
LayerShellPresenter::LayerShellPresenter(wl_display* display)
    : m_display(display), m_wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

LayerShellPresenter::~LayerShellPresenter()
{
    // The thread is stopped before any object is destroyed: m_quit is set under the mutex, then
    // wake() makes ppoll return so the loop sees it.
    if (m_thread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        wake();
        m_thread.join();
    }
    for (auto& [id, f] : m_windows)
        drop(f);
    for (auto& o : m_outputs) {
        if (o->xdg)
            zxdg_output_v1_destroy(o->xdg);
        wl_output_destroy(o->output);
    }
    if (m_xdgOutputs)
        zxdg_output_manager_v1_destroy(m_xdgOutputs);
    if (m_layerShell)
        zwlr_layer_shell_v1_destroy(m_layerShell);
    if (m_shm)
        wl_shm_destroy(m_shm);
    if (m_compositor)
        wl_compositor_destroy(m_compositor);
    if (m_registry)
        wl_registry_destroy(m_registry);
    // The destroy requests reach the compositor before the connection closes.
    wl_display_flush(m_display);
    wl_display_disconnect(m_display);
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

bool LayerShellPresenter::bindGlobals()
{
    if (m_wakeFd < 0)
        return false;
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &kRegistry, this);
    // The globals, then what the outputs say of themselves.
    if (wl_display_roundtrip(m_display) < 0 || wl_display_roundtrip(m_display) < 0)
        return false;
    // Outputs and xdg_output are optional: with no output, outputFor gives null and the layer
    // surface is made without one.
    return m_compositor && m_shm && m_layerShell;
}

void LayerShellPresenter::onGlobal(wl_registry* registry, uint32_t name, const char* interface,
                                   uint32_t version)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::string_view which(interface);
    if (which == wl_compositor_interface.name) {
        m_compositor = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, std::min<uint32_t>(version, 4)));
    } else if (which == wl_shm_interface.name) {
        m_shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (which == zwlr_layer_shell_v1_interface.name) {
        m_layerShell = static_cast<zwlr_layer_shell_v1*>(
            wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, 1));
    } else if (which == zxdg_output_manager_v1_interface.name) {
        m_xdgOutputs = static_cast<zxdg_output_manager_v1*>(
            wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, 1));
        // A manager announced after some outputs gets an xdg_output for each output bound so far.
        for (auto& o : m_outputs)
            if (!o->xdg) {
                o->xdg = zxdg_output_manager_v1_get_xdg_output(m_xdgOutputs, o->output);
                zxdg_output_v1_add_listener(o->xdg, &kXdgOutput, o.get());
            }
    } else if (which == wl_output_interface.name) {
        auto o = std::make_unique<Output>();
        o->owner = this;
        o->name = name;
        // Capped at version 2, so the name and description events never arrive.
        o->output = static_cast<wl_output*>(
            wl_registry_bind(registry, name, &wl_output_interface, std::min<uint32_t>(version, 2)));
        wl_output_add_listener(o->output, &kOutput, o.get());
        // An output announced after the manager gets its xdg_output at once.
        if (m_xdgOutputs) {
            o->xdg = zxdg_output_manager_v1_get_xdg_output(m_xdgOutputs, o->output);
            zxdg_output_v1_add_listener(o->xdg, &kXdgOutput, o.get());
        }
        m_outputs.push_back(std::move(o));
    }
}

void LayerShellPresenter::onGlobalRemove(uint32_t name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = std::find_if(m_outputs.begin(), m_outputs.end(), [&](auto& o) { return o->name == name; });
    // Only outputs are tracked; the removal of any other global is ignored.
    if (it == m_outputs.end())
        return;
    // The compositor closes the frames it showed there.
    if ((*it)->xdg)
        zxdg_output_v1_destroy((*it)->xdg);
    wl_output_destroy((*it)->output);
    m_outputs.erase(it);
}

// Called under m_mutex. It gives the output whose logical rectangle holds the area's centre, else
// the first output, or null with none. Example: with outputs at (0,0 1920x1080) and (1920,0
// 1920x1080), a 200x100 frame at (1850,40) has its centre at (1949,89) and goes to the second.
LayerShellPresenter::Output* LayerShellPresenter::outputFor(const QRect& area)
{
    for (auto& o : m_outputs)
        if (o->logical.contains(area.center()))
            return o.get();
    return m_outputs.empty() ? nullptr : m_outputs.front().get();
}

// Only reserves an id whose entry holds no frame; show() makes the surfaces, and mapped() is false
// until one is up.
quint32 LayerShellPresenter::createWindow()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const quint32 id = m_nextId++;
    m_windows[id] = nullptr;
    return id;
}

void LayerShellPresenter::destroyWindow(quint32 window)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_windows.find(window);
    if (it == m_windows.end())
        return;
    if (it->second)
        it->second->timedFrame = 0; // a window that goes says nothing of its frame
    drop(it->second);
    m_windows.erase(it);
    // The destruction reaches the compositor now, not at the reading thread's next flush.
    wl_display_flush(m_display);
}

quint64 LayerShellPresenter::show(quint32 window, const QImage& frame, QPoint at, double opacity,
                                  int hideAfterMs)
{
    // Opacity becomes a factor out of 256: 0.5 gives 128, 1 gives 256, and values outside 0 to 1
    // are clamped.
    const int k = qBound(0, qRound(opacity * 256), 256);
    // The pixels go to the compositor in shared memory, which it reads when the frame is committed;
    // they are made before the lock, so that a large frame never holds up the other display's hide.
    int fd = -1;
    const int width = frame.width();
    const int height = frame.height();
    const size_t size = size_t(width) * size_t(height) * 4;
    // No shared memory for a null frame, a fully faded one, or one whose size does not fit the
    // pool's int32 size; such a show only takes the window's frame down.
    if (!frame.isNull() && k > 0 && size <= size_t(INT_MAX))
        fd = memfd_create("glimmerline-frame", MFD_CLOEXEC);
    if (fd >= 0) {
        void* pixels = MAP_FAILED;
        if (ftruncate(fd, off_t(size)) == 0)
            pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        // A frame whose pixels all have zero alpha after scaling counts as nothing to show.
        const bool visible = pixels != MAP_FAILED && copyScaled(static_cast<uchar*>(pixels), frame, k);
        if (pixels != MAP_FAILED)
            munmap(pixels, size);
        if (!visible) {
            ::close(fd);
            fd = -1;
        }
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    auto it = m_windows.find(window);
    if (it == m_windows.end()) {
        if (fd >= 0)
            ::close(fd);
        return 0;
    }
    // A number is taken even for a frame that is not shown, so each call that finds its window
    // returns a new one.
    const quint64 number = m_nextFrame++;
    // On a connection in error no requests are made, and the frame counts as empty.
    if (wl_display_get_error(m_display)) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    } else {
        drop(it->second); // a new frame replaces the one up
        wl_display_flush(m_display);
    }
    if (fd < 0) {
        // Nothing to show: a timed frame ends at once.
        if (hideAfterMs >= 0)
            emit frameEnded(window, number);
        return number;
    }
    auto f = std::make_unique<Frame>();
    f->owner = this;
    f->window = window;
    // The pool is needed only to make the buffer, so the pool and the fd go right after.
    wl_shm_pool* pool = wl_shm_create_pool(m_shm, fd, int32_t(size));
    f->buffer = wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_ARGB8888);
    wl_shm_pool_destroy(pool);
    ::close(fd);

    const QRect area(at, frame.size());
    Output* output = outputFor(area);
    // Margins are measured from the chosen output's corner; with no output, `at` is used as it is.
    const QPoint origin = output ? output->logical.topLeft() : QPoint();
    f->surface = wl_compositor_create_surface(m_compositor);
    // Clicks and the pointer go through to whatever is below.
    wl_region* nowhere = wl_compositor_create_region(m_compositor);
    wl_surface_set_input_region(f->surface, nowhere);
    wl_region_destroy(nowhere);
    f->layer =
        zwlr_layer_shell_v1_get_layer_surface(m_layerShell, f->surface, output ? output->output : nullptr,
                                              ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "glimmerline");
    zwlr_layer_surface_v1_add_listener(f->layer, &kLayer, f.get());
    // No buffer scale is set, so one buffer pixel is one surface unit.
    zwlr_layer_surface_v1_set_size(f->layer, uint32_t(width), uint32_t(height));
    zwlr_layer_surface_v1_set_anchor(f->layer,
                                     ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
    // Placed from the output's corner, whatever panels reserve.
    zwlr_layer_surface_v1_set_exclusive_zone(f->layer, -1);
    zwlr_layer_surface_v1_set_margin(f->layer, at.y() - origin.y(), 0, 0, at.x() - origin.x());
    zwlr_layer_surface_v1_set_keyboard_interactivity(f->layer, 0);
    // This first commit has no buffer; the configure it asks for is where onConfigure attaches the
    // pixels.
    wl_surface_commit(f->surface);
    const int refresh = output && output->refreshMilliHz > 0 ? output->refreshMilliHz : 60000;
    // The period in nanoseconds from the refresh in mHz: 60000 mHz gives 1e12 / 60000 = 16,666,666
    // ns.
    f->period = std::chrono::nanoseconds(1'000'000'000'000LL / refresh);
    f->sent = Clock::now();
    if (hideAfterMs >= 0) {
        f->timedFrame = number;
        f->hideAfter = std::chrono::milliseconds(hideAfterMs);
        // On the screen no longer than asked plus two of the compositor's frames, even unanswered.
        f->latest = f->sent + *f->hideAfter + 3 * f->period;
    }
    // Kept for comparison alone, since a later show or a close may replace or drop the frame while
    // this call waits.
    const Frame* sent = f.get();
    it->second = std::move(f);
    wl_display_flush(m_display);
    // Returns once the compositor has the frame: its answer puts the pixels up.
    m_configured.wait_for(lock, std::chrono::milliseconds(250), [&] {
        auto i = m_windows.find(window);
        return i == m_windows.end() || i->second.get() != sent || sent->configured;
    });
    return number;
}

void LayerShellPresenter::onConfigure(Frame* f, uint32_t serial)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The objects of a dropped frame are destroyed, so its late events are ignored.
    if (f->dropped)
        return;
    zwlr_layer_surface_v1_ack_configure(f->layer, serial);
    // The buffer is attached at the first configure only; later ones are acknowledged and
    // committed with the same content.
    if (!f->configured) {
        f->configured = true;
        f->configuredAt = Clock::now();
        wl_surface_attach(f->surface, f->buffer, 0, 0);
        wl_surface_damage(f->surface, 0, 0, INT32_MAX, INT32_MAX);
        // The frame callback is asked for before this commit, so its done comes once the
        // compositor draws the surface with its pixels.
        f->done = wl_surface_frame(f->surface);
        wl_callback_add_listener(f->done, &kFrameDone, f);
    }
    wl_surface_commit(f->surface);
    wl_display_flush(m_display);
    // Releases show()'s wait.
    m_configured.notify_all();
}

void LayerShellPresenter::onFrameDone(Frame* f)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (f->dropped)
        return;
    wl_callback_destroy(f->done);
    f->done = nullptr;
    if (!f->hideAfter)
        return;
    // The compositor has drawn the frame that shows it and draws again a frame later: the surface goes
    // half a frame before the draw that is to leave it out, never later than its latest moment.
    const Clock::duration period = f->period;
    // A whole number of periods, at least one. Example: 100 ms at 16.67 ms gives (100 + 8.33) /
    // 16.67 = 6 frames, so due = now + 100 - 8.33 = now + 91.67 ms, unless latest comes sooner.
    const auto frames = std::max<Clock::rep>(1, (*f->hideAfter + period / 2) / period);
    const Clock::time_point now = Clock::now();
    f->due = std::min(f->latest, now + frames * period - period / 2);
    f->drawn = now;
}

void LayerShellPresenter::onClosed(Frame* f)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (f->dropped)
        return;
    // The compositor closed the surface: each window that holds this frame loses it, and a show()
    // waiting on it is released.
    for (auto& [id, held] : m_windows)
        if (held.get() == f)
            drop(held);
    wl_display_flush(m_display);
    m_configured.notify_all();
}

void LayerShellPresenter::hide(quint32 window)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_windows.find(window);
    if (it == m_windows.end() || !it->second)
        return;
    // The hide is already scheduled from the moment the frame reached the screen.
    const Frame& f = *it->second;
    // An untimed frame goes at once, and so does a timed one past its due time (or its latest,
    // when no done came). A timed one still running is left for run() to drop.
    if (f.hideAfter && Clock::now() < f.due.value_or(f.latest))
        return;
    drop(it->second);
    wl_display_flush(m_display);
}

bool LayerShellPresenter::mapped(quint32 window)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_windows.find(window);
    return it != m_windows.end() && it->second;
}

void LayerShellPresenter::drop(std::unique_ptr<Frame>& f)
{
    if (!f)
        return;
    if (lcOverlay().isDebugEnabled() && f->hideAfter) {
        auto ms = [&](Clock::time_point t) {
            return std::chrono::duration<double, std::milli>(t - f->sent).count();
        };
        qCDebug(lcOverlay) << "surface configured after" << (f->configured ? ms(f->configuredAt) : -1.0)
                           << "ms, drawn after" << (f->drawn ? ms(*f->drawn) : -1.0) << "ms, taken down after"
                           << ms(Clock::now()) << "ms";
    }
    // Emitted under m_mutex on whichever thread drops the frame; OverlayWindow takes it through a
    // queued connection.
    if (f->timedFrame)
        emit frameEnded(f->window, f->timedFrame);
    // The pending callback goes with the frame, so its done never arrives.
    if (f->done)
        wl_callback_destroy(f->done);
    zwlr_layer_surface_v1_destroy(f->layer);
    wl_surface_destroy(f->surface);
    wl_buffer_destroy(f->buffer);
    // An event of the frame's may be on its way to its listener on the reading thread right now: the
    // frame is freed only there, between two dispatches.
    f->dropped = true;
    m_dropped.push_back(std::move(f));
}

void LayerShellPresenter::wake()
{
    const uint64_t one = 1;
    // A failed write is ignored: the counter only has to be nonzero for ppoll to wake.
    [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
}

void LayerShellPresenter::run()
{
    // A timer slack of 1 ns makes ppoll return close to a frame's due time.
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    const int fd = wl_display_get_fd(m_display);
    for (;;) {
        // prepare_read fails while events are queued; those are dispatched first, as libwayland
        // requires before reading.
        while (wl_display_prepare_read(m_display) != 0)
            wl_display_dispatch_pending(m_display);
        // Sends the requests made by the handlers just dispatched.
        wl_display_flush(m_display);
        std::optional<Clock::time_point> next;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_quit) {
                wl_display_cancel_read(m_display);
                return;
            }
            // Frames dropped since the last pass are freed here, where none of their listeners can
            // be running.
            m_dropped.clear();
            const Clock::time_point now = Clock::now();
            bool dropped = false;
            for (auto& [id, f] : m_windows) {
                if (!f || !f->hideAfter)
                    continue;
                // Before its done arrives, a frame has no due time, and latest bounds it.
                const Clock::time_point due = f->due.value_or(f->latest);
                if (now >= due) {
                    drop(f);
                    dropped = true;
                } else if (!next || due < *next) {
                    next = due;
                }
            }
            if (dropped)
                wl_display_flush(m_display);
        }
        // Waits on the display and on the wake fd, until the nearest due time; with no timed frame
        // up, it waits with no limit.
        pollfd fds[2] = {{fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        timespec timeout{};
        if (next) {
            const auto left = std::max<Clock::duration>(Clock::duration::zero(), *next - Clock::now());
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            timeout.tv_sec = time_t(ns / 1'000'000'000);
            timeout.tv_nsec = long(ns % 1'000'000'000);
        }
        const int ready = ppoll(fds, 2, next ? &timeout : nullptr, nullptr);
        // Every prepare_read ends in either a read or a cancel, never in neither.
        if (ready > 0 && (fds[0].revents & POLLIN)) {
            if (wl_display_read_events(m_display) < 0) {
                qCWarning(lcOverlay) << "the Wayland compositor's connection ended:" << std::strerror(errno);
                return;
            }
        } else {
            wl_display_cancel_read(m_display);
        }
        // A hangup or error on the display ends the thread.
        if (ready > 0 && (fds[0].revents & (POLLERR | POLLHUP)))
            return;
        if (ready > 0 && (fds[1].revents & POLLIN)) {
            // Reading resets the eventfd's counter, so the next ppoll blocks again.
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t got = ::read(m_wakeFd, &count, sizeof count);
        }
        // Runs the listeners for the events just read.
        wl_display_dispatch_pending(m_display);
    }
}
