// e2e: wm-compositor
// A user's session with the built program, driven and watched only from outside: the pause
// shortcut, and "Show Messages" suspending the flashes until its window closes.
#include "e2e/WatchedFlashes.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

class E2eSession : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pauseShortcutStopsAndResumes();
    void showMessagesSuspendsFlashing();
    void screenshots();

private:
    int flashesSoFar() { return flashesSeen(*m_probe); }
    bool waitForFlash(int seen, int timeoutMs) { return ::waitForFlash(*m_probe, seen, timeoutMs); }
    int pausedPixels() { return ::pausedPixels(m_panel); }
    static void xdotool(const QStringList& arguments) { x11(QStringLiteral("xdotool"), arguments); }
    static void pressPauseShortcut();
    QString showMessages();

    std::unique_ptr<ProgramUnderTest> m_program;
    std::unique_ptr<ScreenProbe> m_probe;
    QString m_panel;
};

void E2eSession::init()
{
    m_program = std::make_unique<ProgramUnderTest>();
    flashMagentaEveryTwoSeconds(*m_program);
    m_probe = startMagentaProbe();
    m_program->start();
    m_panel = findWindow(QStringLiteral("Glimmerline"));
    QVERIFY(!m_panel.isEmpty());
    // The first flash comes a second after the panel opens.
    QVERIFY(waitForFlash(0, 5000));
}

void E2eSession::cleanup()
{
    m_probe->stop();
    m_program->kill();
}

void E2eSession::pressPauseShortcut()
{
    // Held for a few of the program's 50 ms polls, released well within its 500 ms latch.
    xdotool({QStringLiteral("keydown"), QStringLiteral("super+alt+ctrl+shift"), QStringLiteral("sleep"),
             QStringLiteral("0.2"), QStringLiteral("keyup"), QStringLiteral("super+alt+ctrl+shift")});
}

// Messages > Show Messages, clicked where the menu shows them; the maintenance window's id.
QString E2eSession::showMessages()
{
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), m_panel, QStringLiteral("95"),
             QStringLiteral("10"), QStringLiteral("click"), QStringLiteral("1")});
    QTest::qWait(500);
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), m_panel, QStringLiteral("135"),
             QStringLiteral("36"), QStringLiteral("click"), QStringLiteral("1")});
    const QString table = findWindow(QStringLiteral("Message Maintenance"), 5000);
    return table;
}

void E2eSession::pauseShortcutStopsAndResumes()
{
    QCOMPARE(pausedPixels(), 0);
    pressPauseShortcut();
    QTRY_VERIFY_WITH_TIMEOUT(pausedPixels() > 20, 2000);

    // A flash already up when the keys went down may still end; none starts afterwards.
    QTest::qWait(100);
    const int seen = flashesSoFar();
    QVERIFY2(!waitForFlash(seen, 5000), "a flash came while paused");
    QVERIFY(pausedPixels() > 20);

    QTest::qWait(600); // past the latch
    pressPauseShortcut();
    QTRY_COMPARE_WITH_TIMEOUT(pausedPixels(), 0, 2000);
    QVERIFY2(waitForFlash(seen, 4000), "no flash after resuming");
}

void E2eSession::showMessagesSuspendsFlashing()
{
    const QString table = showMessages();
    QVERIFY(!table.isEmpty());
    QCOMPARE(windowPosition(table), QPoint(370, 47));

    QTest::qWait(100);
    const int seen = flashesSoFar();
    QVERIFY2(!waitForFlash(seen, 5000), "a flash came while the messages were shown");

    // Its close box (the window manager's close command) resumes the flashes.
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), table});
    xdotool({QStringLiteral("key"), QStringLiteral("alt+F4")});
    QTRY_VERIFY_WITH_TIMEOUT(findWindow(QStringLiteral("Message Maintenance"), 100).isEmpty(), 3000);
    QVERIFY2(waitForFlash(seen, 4000), "no flash after the maintenance window closed");
}

// The pictures of the README: `make screenshots` keeps them in docs/ (GLIMMERLINE_SCREENSHOT_DIR).
void E2eSession::screenshots()
{
    QTemporaryDir scratch;
    const QString folder = qEnvironmentVariable("GLIMMERLINE_SCREENSHOT_DIR", scratch.path());
    auto shoot = [&](const QString& window, const QString& name) {
        const QString file = folder + QLatin1Char('/') + name;
        QFile::remove(file);
        x11(QStringLiteral("import"), {QStringLiteral("-frame"), QStringLiteral("-window"), window, file});
        const QImage image(file);
        QVERIFY2(image.width() > 300 && image.height() > 380, qPrintable(file));
    };
    m_probe->stop(); // it would keep the machine busy while the pictures are taken
    shoot(m_panel, QStringLiteral("control-panel.png"));
    const QString table = showMessages();
    QVERIFY(!table.isEmpty());
    xdotool({QStringLiteral("mousemove"), QStringLiteral("1000"), QStringLiteral("800")});
    QTest::qWait(500);
    shoot(table, QStringLiteral("maintenance.png"));
}

QTEST_MAIN(E2eSession)
#include "e2e_session.moc"
