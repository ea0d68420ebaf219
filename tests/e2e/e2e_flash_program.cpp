// e2e: plain compositor
// The built program on a fresh home: its first flashes land in the middle of the screen, over the
// user's window, and are gone again; no black rectangle ever shows.
#include "e2e/ScreenProbe.h"
#include "support/BuiltProgram.h"

#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QRasterWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

namespace {

class WhiteWindow : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(QRect(QPoint(0, 0), size()), Qt::white);
    }
};

} // namespace

class E2EFlashProgram : public QObject {
    Q_OBJECT
private slots:
    void firstFlashesAppearAndGo();
};

void E2EFlashProgram::firstFlashesAppearAndGo()
{
    QVERIFY2(QFileInfo::exists(BuiltProgram::path()), "GLIMMERLINE_BINARY names the built program");
    QTemporaryDir home;
    QDir().mkpath(home.filePath(QStringLiteral(".config")));

    WhiteWindow below;
    below.setGeometry(QGuiApplication::primaryScreen()->geometry());
    below.show();
    QVERIFY(QTest::qWaitForWindowExposed(&below));

    // The messages are black on the default settings; a wide band across the middle catches them.
    const QRect middle = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect band(middle.center().x() - 400, middle.center().y() - 60, 800, 120);
    ScreenProbe probe(band, qRgb(0, 0, 0));
    probe.startAndWait();

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QVERIFY(BuiltProgram::start(program, {}, env));
    // The first two ticks come one and two seconds after the control panel opens.
    QTest::qWait(6500);
    probe.stop();
    program.kill();
    program.waitForFinished();

    const auto samples = probe.samples();
    const auto spans = ScreenProbe::visibleSpans(samples, 50);
    QVERIFY2(spans.size() >= 2, qPrintable(QStringLiteral("%1 flashes seen").arg(spans.size())));
    const int area = band.width() * band.height();
    for (const auto& [start, end] : spans) {
        const double ms = (end - start) / 1e6;
        qInfo("flash at %.0f ms, visible %.1f ms", start / 1e6, ms);
        // Gone within the Time On Screen (Normal, 36 ms) plus one frame at 60 Hz.
        QVERIFY2(ms <= 36 + 16.7, qPrintable(QStringLiteral("a flash stayed %1 ms").arg(ms)));
    }
    for (const ScreenProbe::Sample& s : samples)
        QVERIFY2(s.text < area * 6 / 10, "no black rectangle");
    QCOMPARE(samples.back().text, 0);
}

QTEST_MAIN(E2EFlashProgram)
#include "e2e_flash_program.moc"
