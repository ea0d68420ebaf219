// e2e: weston
// The built program on a Wayland desktop (weston with Xwayland), started as a Wayland session
// starts it, watched on the screen weston composes: it runs through XWayland, its panel opens, a
// flash appears above a Wayland-native window, transparent around the text, and a click on that
// window between two flashes reaches it.
#include "e2e/ProgramUnderTest.h"
#include "e2e/ScreenProbe.h"
#include "support/SettingsText.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

class E2eWayland : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void panelFlashAndClickThrough();

private:
    bool waitForFlashEnd(int seen, int timeoutMs);

    QProcess m_target;
    std::unique_ptr<ProgramUnderTest> m_program;
    std::unique_ptr<ScreenProbe> m_probe;
};

static const QRgb kMagenta = qRgb(255, 0, 255);

void E2eWayland::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("GLIMMERLINE_XWAYLAND_DISPLAY"), "run under run-under-weston");
    m_target.setProcessChannelMode(QProcess::ForwardedChannels);
    m_target.start(qEnvironmentVariable("GLIMMERLINE_WAYLAND_TARGET"), {});
    QVERIFY(m_target.waitForStarted(10000));
}

void E2eWayland::cleanupTestCase()
{
    if (m_probe)
        m_probe->stop();
    if (m_program)
        QVERIFY(m_program->terminate());
    m_target.terminate();
    m_target.waitForFinished(5000);
}

bool E2eWayland::waitForFlashEnd(int seen, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        const auto samples = m_probe->samples();
        const auto spans = ScreenProbe::visibleSpans(samples, 50);
        // A flash that has come and gone: text seen, then a sample without it.
        if (int(spans.size()) > seen && !samples.empty() && samples.back().text < 50)
            return true;
        QTest::qWait(20);
    }
    return false;
}

void E2eWayland::panelFlashAndClickThrough()
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Right of the panel, below the target's title bar, away from where the text is read.
    const QRect clickArea(screen.right() - 300, screen.bottom() - 150, 200, 100);
    // The pointer (drawn by weston, black-edged) away from every area read.
    x11(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0")});
    QTRY_COMPARE_WITH_TIMEOUT(pixelsOfColour(clickArea, Qt::blue), clickArea.width() * clickArea.height(),
                              15000);

    m_program = std::make_unique<ProgramUnderTest>();
    m_program->write(QStringLiteral("glimmerline27.txt"),
                     settingsText({.color = "255\t0\t255", .intervalMin = "2000", .intervalMax = "2000"}));
    // As a Wayland session starts it, even with Qt told to use Wayland: it must take XWayland.
    const QString xwayland = qEnvironmentVariable("GLIMMERLINE_XWAYLAND_DISPLAY");
    m_program->setEnvironment(QStringLiteral("DISPLAY"), xwayland);
    m_program->setEnvironment(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));

    // The text's middle, right of the panel (whose colour swatch is magenta too).
    m_probe = std::make_unique<ScreenProbe>(
        QRect(screen.center().x() - 200, screen.center().y() - 60, 600, 120), kMagenta);
    m_probe->startAndWait();
    m_program->start();

    // The panel is an X window on Xwayland, shown on weston's screen.
    QProcess search;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), xwayland);
    search.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    QString panel;
    while (panel.isEmpty() && clock.elapsed() < 20000) {
        search.start(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", "^Glimmerline$"});
        search.waitForFinished(5000);
        panel = QString::fromUtf8(search.readAllStandardOutput()).trimmed();
        if (panel.isEmpty())
            QTest::qWait(200);
    }
    QVERIFY2(!panel.isEmpty(), "no control panel on Xwayland");
    QTRY_VERIFY_WITH_TIMEOUT(pixelsOfColour(QRect(150, 420, 40, 40), kMagenta) > 100,
                             5000); // its colour swatch

    // A flash above the Wayland window: the text, and around it the window still shows.
    QVERIFY2(waitForFlashEnd(0, 8000), "no flash seen above the Wayland window");
    for (const ScreenProbe::Sample& s : m_probe->samples())
        QCOMPARE(s.black, 0);

    // Between two flashes, a click on the Wayland window reaches it.
    const int seen = int(ScreenProbe::visibleSpans(m_probe->samples(), 50).size());
    QVERIFY(waitForFlashEnd(seen, 5000));
    QTest::qWait(300);
    const QPoint click = clickArea.center();
    x11(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(click.x()), QString::number(click.y()),
         QStringLiteral("click"), QStringLiteral("1")});
    x11(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0")});
    const auto reached = [&] {
        return pixelsOfColour(clickArea, Qt::green) > clickArea.width() * clickArea.height() / 2;
    };
    clock.restart();
    while (!reached() && clock.elapsed() < 3000)
        QTest::qWait(100);
    // weston hands every click to an X window under the pointer, however empty its input region: between
    // flashes the overlay is out of the way.
    QVERIFY2(reached(), "the click between flashes did not reach the Wayland window");
}

QTEST_MAIN(E2eWayland)
#include "e2e_wayland.moc"
