// How long the built program's flashes really stay on the screen, next to a plain X11 reference
// flasher (a 600x120 box; once also a box of two thirds of the screen) read by the same probe in the
// same run; idle and under `stress-ng --cpu 2`. Also the program's resident size after its flashes
// and its CPU time (and the X server's) with no flash due.
// Run under Xvfb (bench/run picks the screen sizes and the compositor), also inside one of the nested
// Wayland desktops of tests/e2e (run-under-weston and its kin): then the program and the reference
// (mapped, and parked) are on the desktop's Xwayland, and the probe reads what the compositor draws.
// BENCH_FLASHES (default 12) flashes per condition; BENCH_QUICK=1 keeps only the Shortest rows;
// BENCH_LONG=1 only the 600-character message.
#include "BenchSupport.h"
#include "e2e/ProgramUnderTest.h"
#include "support/SettingsText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/damage.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

namespace {

constexpr uint32_t kBackdrop = 0xD0D8E0;
constexpr uint32_t kText = 0xFF00FF; // magenta: nothing else on the screen has it

qint64 nowNs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void sync(xcb_connection_t* c)
{
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

xcb_screen_t* screenOf(xcb_connection_t* c, int number)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < number && it.rem; ++i)
        xcb_screen_next(&it);
    return it.data;
}

// Reads an upright strip in the middle of the screen every 0.15 ms with MIT-SHM, on its own connection and
// thread: one request a sample, so the samples are close together. Every message is centred, so the strip
// crosses its middle lines whatever their length; it is wider than any space between two words.
class Probe {
public:
    struct Sample {
        qint64 ns;
        int text;
        int black;
    };
    explicit Probe(int x, int y, int w, int h) : m_x(x), m_y(y), m_w(w), m_h(h) {}
    ~Probe() { stop(); }
    bool start()
    {
        int number = 0;
        m_c = xcb_connect(nullptr, &number);
        if (xcb_connection_has_error(m_c))
            return false;
        m_root = screenOf(m_c, number)->root;
        m_shmid = shmget(IPC_PRIVATE, size_t(m_w) * m_h * 4, IPC_CREAT | 0600);
        if (m_shmid < 0)
            return false;
        m_data = static_cast<uint32_t*>(shmat(m_shmid, nullptr, 0));
        shmctl(m_shmid, IPC_RMID, nullptr);
        m_seg = xcb_generate_id(m_c);
        xcb_shm_attach(m_c, m_seg, uint32_t(m_shmid), 0);
        sync(m_c);
        m_thread = std::thread([this] { run(); });
        watchDamage(number);
        return true;
    }
    void stop()
    {
        if (!m_thread.joinable())
            return;
        m_stop = true;
        m_thread.join();
        xcb_shm_detach(m_c, m_seg);
        xcb_disconnect(m_c);
        shmdt(m_data);
        if (m_damageThread.joinable()) {
            // Something painted on the screen ends the wait for the next report.
            xcb_damage_destroy(m_d, m_damage);
            xcb_flush(m_d);
            const xcb_window_t poke = xcb_generate_id(m_d);
            xcb_create_window(m_d, XCB_COPY_FROM_PARENT, poke, m_root, 0, 0, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
            xcb_client_message_event_t wake = {};
            wake.response_type = XCB_CLIENT_MESSAGE;
            wake.format = 32;
            wake.window = poke;
            xcb_send_event(m_d, 0, poke, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&wake));
            xcb_flush(m_d);
            m_damageThread.join();
            xcb_disconnect(m_d);
        }
    }
    // Takes the moments the server reported drawing over the strip since the last call (empty without
    // the Damage extension).
    std::vector<qint64> takePaints()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<qint64> p;
        p.swap(m_paints);
        return p;
    }
    // Takes the samples so far.
    std::vector<Sample> take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Sample> s;
        s.swap(m_samples);
        return s;
    }

private:
    // The X server's own record of what changed on the screen, and when: with it a flash's time on the
    // screen is read without the probe's own delays (a sample waits behind a large copy or frame).
    void watchDamage(int number)
    {
        m_d = xcb_connect(nullptr, &number);
        const xcb_query_extension_reply_t* ext =
            xcb_connection_has_error(m_d) ? nullptr : xcb_get_extension_data(m_d, &xcb_damage_id);
        if (!ext || !ext->present) {
            xcb_disconnect(m_d);
            return;
        }
        free(xcb_damage_query_version_reply(m_d, xcb_damage_query_version(m_d, 1, 1), nullptr));
        m_damage = xcb_generate_id(m_d);
        xcb_damage_create(m_d, m_damage, m_root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        sync(m_d);
        const uint8_t notify = ext->first_event + XCB_DAMAGE_NOTIFY;
        m_damageThread = std::thread([this, notify] {
            while (xcb_generic_event_t* event = xcb_wait_for_event(m_d)) {
                const qint64 t = nowNs();
                const uint8_t type = event->response_type & 0x7F;
                if (type == notify) {
                    const auto* d = reinterpret_cast<const xcb_damage_notify_event_t*>(event);
                    if (d->area.x < m_x + m_w && d->area.x + d->area.width > m_x && d->area.y < m_y + m_h &&
                        d->area.y + d->area.height > m_y) {
                        std::lock_guard<std::mutex> lock(m_mutex);
                        m_paints.push_back(t);
                    }
                }
                free(event);
                if (type == XCB_CLIENT_MESSAGE)
                    return;
            }
        });
    }

    void run()
    {
        while (!m_stop) {
            xcb_shm_get_image_reply_t* reply = xcb_shm_get_image_reply(
                m_c,
                xcb_shm_get_image(m_c, m_root, int16_t(m_x), int16_t(m_y), uint16_t(m_w), uint16_t(m_h), ~0u,
                                  XCB_IMAGE_FORMAT_Z_PIXMAP, m_seg, 0),
                nullptr);
            const qint64 t = nowNs();
            if (!reply)
                break;
            free(reply);
            Sample s{t, 0, 0};
            const int n = m_w * m_h;
            for (int i = 0; i < n; ++i) {
                const uint32_t p = m_data[i] & 0xFFFFFF;
                s.text += p == kText;
                s.black += p == 0;
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_samples.push_back(s);
            }
            nanosleep(&m_pause, nullptr);
        }
    }
    int m_x, m_y, m_w, m_h;
    // A nested compositor draws on the same two cores as the probe: it is left the time to.
    const timespec m_pause{0, qEnvironmentVariableIsSet("GLIMMERLINE_XWAYLAND_DISPLAY") ? 2000000L : 150000L};
    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_root = 0;
    int m_shmid = -1;
    uint32_t* m_data = nullptr;
    xcb_shm_seg_t m_seg = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<Sample> m_samples;
    xcb_connection_t* m_d = nullptr;
    xcb_damage_damage_t m_damage = 0;
    std::thread m_damageThread;
    std::vector<qint64> m_paints;
};

// Spans of samples with the text on the screen: visible time in ms, and the largest black count.
struct Spans {
    std::vector<double> ms;
    std::vector<qint64> starts, ends;
    int black = 0;
};

// The same spans as the server recorded them: from its last drawing over the strip before the probe saw
// the text to its last before the probe saw it gone (a span without both is left out).
std::vector<double> serverSpans(const Spans& spans, const std::vector<qint64>& paints)
{
    auto lastBefore = [&](qint64 t) -> qint64 {
        qint64 found = -1;
        for (qint64 p : paints)
            if (p <= t && p > t - 10000000)
                found = p;
        return found;
    };
    std::vector<double> ms;
    for (size_t i = 0; i < spans.starts.size(); ++i) {
        const qint64 on = lastBefore(spans.starts[i]), off = lastBefore(spans.ends[i]);
        if (on >= 0 && off > on)
            ms.push_back((off - on) / 1e6);
    }
    return ms;
}

// Waits until the probe has seen no text for a second: a compositor may still be showing what an earlier
// row left (weston keeps a destroyed window on the screen for most of a second), which is no flash of
// the next.
void settle(Probe& probe)
{
    const qint64 begin = nowNs();
    qint64 quietSince = begin;
    while (nowNs() - quietSince < 1000000000LL && nowNs() - begin < 10000000000LL) {
        QThread::msleep(100);
        for (const Probe::Sample& s : probe.take())
            if (s.text >= 20)
                quietSince = s.ns;
    }
    probe.take();
    probe.takePaints();
}

Spans spansOf(const std::vector<Probe::Sample>& samples)
{
    Spans spans;
    qint64 start = -1;
    for (const Probe::Sample& s : samples) {
        spans.black = std::max(spans.black, s.black);
        const bool seen = s.text >= 20;
        if (seen && start < 0)
            start = s.ns;
        if (!seen && start >= 0) {
            spans.ms.push_back((s.ns - start) / 1e6);
            spans.starts.push_back(start);
            spans.ends.push_back(s.ns);
            start = -1;
        }
    }
    return spans;
}

// The X server of the session's programs: $DISPLAY, or on a Wayland desktop (run-under-weston and its
// kin) its Xwayland, whose frames the compositor draws into $DISPLAY, where the probe reads them.
const char* sessionDisplay()
{
    static const QByteArray xwayland = qgetenv("GLIMMERLINE_XWAYLAND_DISPLAY");
    return xwayland.isEmpty() ? nullptr : xwayland.constData();
}

// The bar: map an override-redirect box, XSync, sleep, unmap, XSync. Parked (as a program may do where
// mapping is slow to reach the screen): the box stays mapped at 1x1 in the bottom-right corner and is
// moved into place and cleared for each flash. On `display`, the session's X server.
void referenceFlashes(const char* display, int x, int y, int w, int h, int period, int count, bool parked)
{
    int number = 0;
    xcb_connection_t* c = xcb_connect(display, &number);
    xcb_screen_t* screen = screenOf(c, number);
    const int W = screen->width_in_pixels, H = screen->height_in_pixels;
    const xcb_window_t box = xcb_generate_id(c);
    const uint32_t values[] = {kText, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, box, screen->root, int16_t(x), int16_t(y), uint16_t(w),
                      uint16_t(h), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    auto place = [&](int px, int py, int pw, int ph) {
        const uint32_t geometry[] = {uint32_t(px), uint32_t(py), uint32_t(pw), uint32_t(ph)};
        xcb_configure_window(c, box,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT,
                             geometry);
    };
    if (parked) {
        place(W - 1, H - 1, 1, 1);
        xcb_map_window(c, box);
    }
    sync(c);
    for (int i = 0; i < count; ++i) {
        if (parked) {
            place(x, y, w, h);
            xcb_clear_area(c, 0, box, 0, 0, 0, 0);
        } else {
            xcb_map_window(c, box);
        }
        sync(c);
        const timespec t{0, long(period) * 1000000};
        nanosleep(&t, nullptr);
        if (parked)
            place(W - 1, H - 1, 1, 1);
        else
            xcb_unmap_window(c, box);
        sync(c);
        const timespec gap{0, (150 + (i % 7) * 11) * 1000000L};
        nanosleep(&gap, nullptr);
    }
    xcb_destroy_window(c, box);
    xcb_disconnect(c);
}

struct Row {
    QString name;
    std::vector<double> ms;
    std::vector<double> server; // the same flashes as the server recorded them
    int missed = 0;
    int black = 0;
};

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = size_t(std::ceil(p * double(v.size()))) - 1;
    return v[std::min(i, v.size() - 1)];
}

void print(const Row& r)
{
    if (r.ms.empty()) {
        std::printf("%-52s %5d   (nothing seen)\n", qPrintable(r.name), 0);
        return;
    }
    std::printf("%-52s %5zu %7.2f %7.2f %7.2f %7.2f %6d %6s", qPrintable(r.name), r.ms.size(),
                *std::min_element(r.ms.begin(), r.ms.end()), median(r.ms), percentile(r.ms, 0.95),
                *std::max_element(r.ms.begin(), r.ms.end()), r.missed,
                sessionDisplay() ? "-" : QByteArray::number(r.black).constData());
    if (!r.server.empty())
        std::printf("   %7.2f %7.2f %7.2f", *std::min_element(r.server.begin(), r.server.end()),
                    median(r.server), *std::max_element(r.server.begin(), r.server.end()));
    std::printf("\n");
    std::fflush(stdout);
}

QByteArray prefs(const char* timeOnScreen, int interval)
{
    return settingsText({.color = "255\t0\t255",
                         .intervalMin = QByteArray::number(interval),
                         .intervalMax = QByteArray::number(interval),
                         .timeOnScreen = timeOnScreen});
}

QByteArray longMessage()
{
    const QByteArray words = "You are doing well and every day you feel a little stronger than before. ";
    QByteArray text;
    while (text.size() < 600)
        text += words;
    return "*Bench\t1\n" + text.left(600).trimmed() + "\t1\n";
}

// CPU time of every thread of the process so far, in ns (the scheduler's own count, not clock ticks).
qint64 cpuNs(qint64 pid)
{
    qint64 total = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(tasks.filePath(task) + QStringLiteral("/schedstat"));
        if (f.open(QIODevice::ReadOnly))
            total += f.readAll().split(' ').value(0).toLongLong();
    }
    return total;
}

QByteArray statusField(qint64 pid, const char* name)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(qstrlen(name)).trimmed();
    return {};
}

// The X server started by run-under-xvfb, our parent.
qint64 xServerPid()
{
    const qint64 parent = getppid();
    QFile f(QStringLiteral("/proc/%1/task/%1/children").arg(parent));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& pid : f.readAll().trimmed().split(' ')) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(QString::fromLatin1(pid)));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "Xvfb")
            return pid.toLongLong();
    }
    return 0;
}

struct ProgramRun {
    Row row;
    QByteArray rss, peak;
};

ProgramRun runProgram(Probe& probe, const QString& name, const char* timeOnScreen, bool longText, int flashes)
{
    ProgramRun run;
    run.row.name = name;
    ProgramUnderTest program;
    if (sessionDisplay())
        program.setEnvironment(QStringLiteral("DISPLAY"), QLatin1String(sessionDisplay()));
    program.write(QStringLiteral("glimmerline27.txt"), prefs(timeOnScreen, 2000));
    if (longText)
        program.write(QStringLiteral("glimmerlinem1.txt"), longMessage());
    settle(probe);
    program.start();
    // First tick a second after the panel opens, the second a second later, then every two seconds.
    const qint64 begin = nowNs();
    Spans spans;
    std::vector<Probe::Sample> all;
    while ((nowNs() - begin) / 1e9 < 4.0 + 2.0 * flashes) {
        QThread::msleep(250);
        const auto more = probe.take();
        all.insert(all.end(), more.begin(), more.end());
        spans = spansOf(all);
        if (int(spans.ms.size()) >= flashes)
            break;
    }
    QThread::msleep(300); // between flashes
    run.rss = statusField(program.pid(), "VmRSS:");
    run.peak = statusField(program.pid(), "VmHWM:");
    program.kill();
    run.row.ms = spans.ms;
    run.row.server = serverSpans(spans, probe.takePaints());
    run.row.black = spans.black;
    // A gap of about four seconds or more between two flashes means a tick was not seen.
    for (size_t i = 2; i < spans.starts.size(); ++i)
        run.row.missed += std::max(0, int(std::lround((spans.starts[i] - spans.starts[i - 1]) / 2e9)) - 1);
    return run;
}

Row runReference(Probe& probe, QRect box, int period, int flashes, bool parked = false)
{
    Row row;
    row.name =
        box.size() == QSize(600, 120)
            ? QStringLiteral("reference %1 ms").arg(period)
            : QStringLiteral("reference %1 ms, %2x%3 box").arg(period).arg(box.width()).arg(box.height());
    if (parked)
        row.name += QLatin1String(", parked");
    settle(probe);
    referenceFlashes(sessionDisplay(), box.x(), box.y(), box.width(), box.height(), period, flashes, parked);
    QThread::msleep(50);
    const Spans spans = spansOf(probe.take());
    row.ms = spans.ms;
    row.server = serverSpans(spans, probe.takePaints());
    row.missed = flashes - int(spans.ms.size());
    return row;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("GLIMMERLINE_BINARY"))
        qputenv("GLIMMERLINE_BINARY", QCoreApplication::applicationDirPath().toUtf8() + "/../glimmerline");
    const int flashes =
        qEnvironmentVariableIsSet("BENCH_FLASHES") ? qEnvironmentVariableIntValue("BENCH_FLASHES") : 12;
    const bool quick = qEnvironmentVariableIntValue("BENCH_QUICK") != 0;
    const bool onlyLong = qEnvironmentVariableIntValue("BENCH_LONG") != 0;

    int number = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &number);
    if (xcb_connection_has_error(c)) {
        std::printf("no X display\n");
        return 0;
    }
    xcb_screen_t* screen = screenOf(c, number);
    const int W = screen->width_in_pixels, H = screen->height_in_pixels;
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, 13, ("_NET_WM_CM_S" + QByteArray::number(number)).constData()), nullptr);
    xcb_get_selection_owner_reply_t* owner =
        atom ? xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr) : nullptr;
    const bool composited = owner && owner->owner != XCB_NONE;
    free(atom);
    free(owner);

    // The user's desktop: a flat colour under everything. A Wayland desktop has a background of its
    // own (an X window over all of it would be a fullscreen window there, which compositors treat
    // apart), so black around the text is not told there.
    if (!sessionDisplay()) {
        const xcb_window_t backdrop = xcb_generate_id(c);
        const uint32_t values[] = {kBackdrop, 1};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, backdrop, screen->root, 0, 0, uint16_t(W), uint16_t(H), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(c, backdrop);
        sync(c);
    }

    // The middle third of the screen's height, a twelfth of its width.
    Probe probe(W / 2 - W / 24, H / 3, W / 12, H / 3);
    if (!probe.start()) {
        std::printf("MIT-SHM probe failed\n");
        return 0;
    }
    const int refX = W / 2 - 300, refY = H / 2 - 60;

    const QByteArray desktop = qgetenv("BENCH_DESKTOP");
    std::printf(
        "Visible time of a flash at %dx%d, %s; MIT-SHM probe of the middle every %s ms; %d flashes a row\n",
        W, H,
        sessionDisplay() ? (desktop.isEmpty() ? "a Wayland desktop" : desktop.constData())
        : composited     ? "xcompmgr"
                         : "no compositor",
        sessionDisplay() ? "2" : "0.15", flashes);
    std::printf("%-52s %5s %7s %7s %7s %7s %6s %6s   %s\n", "condition", "seen", "min", "median", "p95",
                "max", "missed", "black", "server's record: min median max");
    struct Setting {
        const char* name;
        int ms;
    };
    const std::vector<Setting> settings =
        quick ? std::vector<Setting>{{"Shortest", 16}}
              : std::vector<Setting>{{"Shortest", 16}, {"Shorter", 26}, {"Normal", 36}};
    QByteArray rss, peak;
    for (bool loaded : {false, true}) {
        QProcess stress;
        if (loaded) {
            // Its own time limit too: a benchmark stopped half-way never leaves it running.
            stress.start(QStringLiteral("stress-ng"), {"--cpu", "2", "--quiet", "--timeout", "600"});
            if (!stress.waitForStarted(5000)) {
                std::printf("(stress-ng not found: no rows under load)\n");
                break;
            }
            QThread::msleep(1000);
        }
        const char* load = loaded ? ", stress-ng --cpu 2" : "";
        for (const Setting& s : settings) {
            if (loaded && s.ms != 16)
                continue;
            print(runReference(probe, QRect(refX, refY, 600, 120), s.ms, flashes));
            // Where mapping is slow to reach the screen (weston), a window kept mapped and moved is not.
            if (sessionDisplay())
                print(runReference(probe, QRect(refX, refY, 600, 120), s.ms, flashes, true));
            // A compositor's time to repaint grows with the area: the same bar for a box about as large
            // as the long message's frame.
            if (!loaded && s.ms == 16)
                print(runReference(probe, QRect(W / 6, H / 6, W * 2 / 3, H * 2 / 3), s.ms, flashes));
            for (bool longText : {false, true}) {
                if (onlyLong && !longText)
                    continue;
                const QString name =
                    QStringLiteral("program %1 (%2), %3%4")
                        .arg(QLatin1String(s.name))
                        .arg(s.ms)
                        .arg(longText ? QLatin1String("600 chars") : QLatin1String("default list"))
                        .arg(QLatin1String(load));
                const ProgramRun run = runProgram(probe, name, s.name, longText, flashes);
                print(run.row);
                if (!loaded && longText)
                    rss = run.rss, peak = run.peak;
            }
        }
        if (loaded) {
            stress.terminate(); // lets it end its workers
            if (!stress.waitForFinished(5000))
                stress.kill();
        }
    }
    probe.stop();
    std::printf("program resident size between flashes (600 chars): %s (peak %s)\n", rss.constData(),
                peak.constData());

    // No flash due: intervals of 30 s, measured after the first two ticks, with the probe stopped.
    {
        ProgramUnderTest program;
        if (sessionDisplay())
            program.setEnvironment(QStringLiteral("DISPLAY"), QLatin1String(sessionDisplay()));
        program.write(QStringLiteral("glimmerline27.txt"), prefs("Normal", 30000));
        program.start();
        QThread::msleep(4000);
        // (On a Wayland desktop the X server under the probe is not the session's: left out.)
        const qint64 x = sessionDisplay() ? 0 : xServerPid();
        const qint64 p0 = cpuNs(program.pid()), x0 = x ? cpuNs(x) : 0;
        const qint64 t0 = nowNs();
        QThread::msleep(20000);
        const double seconds = (nowNs() - t0) / 1e9;
        const double pc = 100.0 * double(cpuNs(program.pid()) - p0) / 1e9 / seconds;
        const double xc = x ? 100.0 * double(cpuNs(x) - x0) / 1e9 / seconds : -1;
        std::printf("no flash due, %.0f s: program %.3f %% of a core, X server %.3f %%; resident %s\n",
                    seconds, pc, xc, statusField(program.pid(), "VmRSS:").constData());
        program.kill();
    }
    xcb_disconnect(c);
    return 0;
}
