#pragma once

#include "overlay/NativeOverlay.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

struct wl_buffer;
struct wl_callback;
struct wl_compositor;
struct wl_display;
struct wl_output;
struct wl_registry;
struct wl_shm;
struct wl_surface;
struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;

// The overlay presenter of a Wayland session whose compositor offers the layer shell (KWin, sway):
// each frame is a surface of the compositor's overlay layer, above full-screen windows, with an empty
// input region and no keyboard, so that clicks and keys go on to the window below. Xwayland's windows
// cannot do that: before Xwayland 24.1 a window's input shape never reaches the compositor. A
// connection of its own to the compositor, and a thread that reads it and takes each frame off the
// screen at its due time.
class LayerShellPresenter : public NativeOverlay::Presenter {
public:
    // Null when there is no Wayland display or it has no layer shell.
    static LayerShellPresenter* open();
    ~LayerShellPresenter() override;

    quint32 createWindow() override;
    void destroyWindow(quint32 window) override;
    bool compositorActive() override { return true; }
    quint64 show(quint32 window, const QImage& frame, QPoint at, double opacity, int hideAfterMs) override;
    void hide(quint32 window) override;
    bool mapped(quint32 window) override;

    // Callbacks of the protocol's listeners; on the reading thread.
    struct Frame;
    struct Output;
    void onGlobal(wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
    void onGlobalRemove(uint32_t name);
    void onConfigure(Frame* f, uint32_t serial);
    void onClosed(Frame* f);
    void onFrameDone(Frame* f);
    // Held while an output's place and refresh change, and while a frame is placed.
    std::mutex& outputsLock() { return m_mutex; }

    using Clock = std::chrono::steady_clock;
    struct Output {
        LayerShellPresenter* owner = nullptr;
        uint32_t name = 0;
        wl_output* output = nullptr;
        zxdg_output_v1* xdg = nullptr;
        // Where the output lies in the compositor's layout, which is Xwayland's screen; the mode's
        // refresh in millihertz.
        QRect logical;
        int refreshMilliHz = 0;
    };
    // A frame on the screen, or on its way there: a layer surface made for it alone.
    struct Frame {
        LayerShellPresenter* owner = nullptr;
        quint32 window = 0;
        quint64 timedFrame = 0; // its number when timed: its drop says frameEnded()
        wl_surface* surface = nullptr;
        zwlr_layer_surface_v1* layer = nullptr;
        wl_buffer* buffer = nullptr;
        wl_callback* done = nullptr;
        bool configured = false;
        bool dropped = false; // taken off the screen; its protocol objects are gone
        Clock::duration period{};
        std::optional<Clock::duration> hideAfter;
        Clock::time_point sent, latest, configuredAt;
        std::optional<Clock::time_point> drawn, due;
    };

private:
    explicit LayerShellPresenter(wl_display* display);
    bool bindGlobals();
    // The output that holds `area`, by its middle; the first one when none does.
    Output* outputFor(const QRect& area);
    // Takes the window's frame off the screen (under m_mutex), and says so for a timed one.
    void drop(std::unique_ptr<Frame>& f);
    // Reads the compositor's events and takes each frame off the screen at its due time.
    void run();
    void wake();

    wl_display* m_display;
    wl_registry* m_registry = nullptr;
    wl_compositor* m_compositor = nullptr;
    wl_shm* m_shm = nullptr;
    zwlr_layer_shell_v1* m_layerShell = nullptr;
    zxdg_output_manager_v1* m_xdgOutputs = nullptr;
    std::vector<std::unique_ptr<Output>> m_outputs;
    std::map<quint32, std::unique_ptr<Frame>> m_windows; // a window without a frame up holds null
    std::vector<std::unique_ptr<Frame>> m_dropped;       // freed by the reading thread
    quint32 m_nextId = 1;
    quint64 m_nextFrame = 1; // under m_mutex
    std::mutex m_mutex;
    std::condition_variable m_configured;
    bool m_quit = false;
    int m_wakeFd = -1;
    std::thread m_thread;
};
