// e2e: wm
#include "support/BuiltProgram.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

// The control panel reopens exactly where it was closed, under a real window manager: the position
// is saved and restored with the same reference, so it never creeps by the title bar's height.
class E2ePanelPosition : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void reopensWhereItWasClosed();
    void titleBarStaysOnTheScreen_data();
    void titleBarStaysOnTheScreen();

private:
    void startProgram();
    void quitProgram();
    QString windowId();
    QPoint clientPosition(const QString& id);
    QString savedPosition();
    static QString run(const QString& program, const QStringList& args);

    TestHome m_home;
    QProcess m_program;
};

QString E2ePanelPosition::run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

void E2ePanelPosition::init()
{
    QFile::remove(m_home.configDir() + QStringLiteral("/glimmerline27.txt"));
    QFile::remove(m_home.configDir() + QStringLiteral("/glimmerlinem1.txt"));
}

void E2ePanelPosition::cleanup()
{
    if (m_program.state() != QProcess::NotRunning) {
        m_program.kill();
        m_program.waitForFinished(5000);
    }
}

void E2ePanelPosition::startProgram()
{
    QVERIFY2(QFile::exists(BuiltProgram::path()), "GLIMMERLINE_BINARY is not set");
    m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QVERIFY(BuiltProgram::start(m_program, {}, QProcessEnvironment::systemEnvironment()));
}

void E2ePanelPosition::quitProgram()
{
    m_program.terminate(); // the program turns SIGTERM into its normal quit, which saves
    QVERIFY(m_program.waitForFinished(15000));
    QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
}

QString E2ePanelPosition::windowId()
{
    QString id;
    for (int i = 0; i < 100 && id.isEmpty(); ++i) {
        id = run(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", "^Glimmerline$"})
                 .section(QLatin1Char('\n'), 0, 0)
                 .trimmed();
        if (id.isEmpty())
            QTest::qWait(100);
    }
    return id;
}

QPoint E2ePanelPosition::clientPosition(const QString& id)
{
    const QString info = run(QStringLiteral("xwininfo"), {"-id", id});
    const auto x = QRegularExpression(QStringLiteral("Absolute upper-left X:\\s+(-?\\d+)")).match(info);
    const auto y = QRegularExpression(QStringLiteral("Absolute upper-left Y:\\s+(-?\\d+)")).match(info);
    return QPoint(x.captured(1).toInt(), y.captured(1).toInt());
}

QString E2ePanelPosition::savedPosition()
{
    QFile f(m_home.configDir() + QStringLiteral("/glimmerline27.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readLine()).trimmed();
}

void E2ePanelPosition::reopensWhereItWasClosed()
{
    QFile f(m_home.configDir() + QStringLiteral("/glimmerline27.txt"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#Window1Position 200,300\n#MyTime2Min 14000\n#MyTime2Max 20000\n#Darkness 255\n"
            "#MyMode Random\n#ThisFontSize 20\n#MainDisplayFlag True\n");
    f.close();

    // Two plain runs: opens at left 300, top 200 and saves the same, run after run.
    for (int run = 0; run < 2; ++run) {
        startProgram();
        const QString id = windowId();
        QVERIFY(!id.isEmpty());
        QTRY_COMPARE(clientPosition(id), QPoint(300, 200));
        QTest::qWait(300);
        quitProgram();
        QCOMPARE(savedPosition(), QStringLiteral("#Window1Position 200,300"));
    }

    // Moved by the user (through the window manager): reopens where it was moved to.
    startProgram();
    QString id = windowId();
    QVERIFY(!id.isEmpty());
    QTRY_COMPARE(clientPosition(id), QPoint(300, 200));
    run(QStringLiteral("xdotool"), {"windowmove", id, "420", "160"});
    QTest::qWait(500);
    const QPoint moved = clientPosition(id);
    QVERIFY(moved != QPoint(300, 200));
    quitProgram();
    QCOMPARE(savedPosition(), QStringLiteral("#Window1Position %1,%2").arg(moved.y()).arg(moved.x()));

    startProgram();
    id = windowId();
    QVERIFY(!id.isEmpty());
    QTRY_COMPARE(clientPosition(id), moved);
    quitProgram();
    QCOMPARE(savedPosition(), QStringLiteral("#Window1Position %1,%2").arg(moved.y()).arg(moved.x()));
}

void E2ePanelPosition::titleBarStaysOnTheScreen_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("0,0") << QByteArray("0,0");
    QTest::newRow("above and left") << QByteArray("-10,-300");
    QTest::newRow("numbers beyond any screen") << QByteArray("99999999999999999999,1e308");
}

// A saved place that would put the title bar above the screen opens where a first run does, so the
// panel can still be moved by it, and that place is what is saved.
void E2ePanelPosition::titleBarStaysOnTheScreen()
{
    QFETCH(QByteArray, stored);
    QFile f(m_home.configDir() + QStringLiteral("/glimmerline27.txt"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#Window1Position " + stored + "\n#MyTime2Min 14000\n#MyTime2Max 20000\n#Darkness 255\n");
    f.close();
    startProgram();
    const QString id = windowId();
    QVERIFY(!id.isEmpty());
    QTRY_COMPARE(clientPosition(id), QPoint(10, 70));
    quitProgram();
    QCOMPARE(savedPosition(), QStringLiteral("#Window1Position 70,10"));
}

QTEST_GUILESS_MAIN(E2ePanelPosition)
#include "e2e_panel_position.moc"
