#include "support/BuiltProgram.h"
#include "support/SettingsText.h"
#include "support/TestEnv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

// The real program killed outright at random moments while it saves: each file is always either
// the old one or the new one, complete, never missing, empty or cut short.
class TestKillSave : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void messageFileDuringStartup();
    void preferencesFileDuringQuit();

private:
    struct Run {
        QTemporaryDir home;
        QProcess process;
        QString file(const QString& name) const { return home.path() + QStringLiteral("/.config/") + name; }
    };
    void start(Run& run);

    QByteArray m_oldMessages, m_newMessages, m_oldPrefs, m_newPrefs;
    static constexpr int kRuns = 40;
};

void TestKillSave::initTestCase()
{
    QVERIFY(QFile::exists(BuiltProgram::path()));
    // Big enough that a save takes a while; written back with LF and a tab after "NoTab", so the
    // new file differs from the old one in every line.
    for (int i = 0; i < 40000; ++i) {
        m_oldMessages += "Message number " + QByteArray::number(i) + (i % 100 ? "\t1\r\n" : "\r\n");
        m_newMessages += "Message number " + QByteArray::number(i) + (i % 100 ? "\t1\n" : "\t\n");
    }
    m_oldPrefs =
        "#window1position 70,10\r\n#darkness 200\r\n#mymode Random\r\n#mytime2min 14000\r\n"
        "#mytime2max 20000\r\n#maindisplayflag True\r\n#timeonscreen Normal\r\n#rgbcolor 0,0,0\r\n"
        "#thisfontsize 20\r\n#periodbetweenflashes 10000\r\n#myautomin False\r\n#reversemode False\r\n";
    m_newPrefs = settingsText({.darkness = "200"});
}

void TestKillSave::start(Run& run)
{
    QDir().mkpath(run.home.path() + QStringLiteral("/.config"));
    writeFile(run.file(QStringLiteral("glimmerlinem1.txt")), m_oldMessages);
    writeFile(run.file(QStringLiteral("glimmerline27.txt")), m_oldPrefs);
    // Its own runtime folder and no session bus: each run is the only Glimmerline it sees.
    QProcessEnvironment env = BuiltProgram::privateEnvironment(run.home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QVERIFY(BuiltProgram::start(run.process, {}, env));
}

void TestKillSave::messageFileDuringStartup()
{
    // How long the start-up's load and save take here, to spread the kills over it.
    QElapsedTimer clock;
    qint64 saved = 0;
    {
        Run run;
        start(run);
        clock.start();
        while (readFile(run.file(QStringLiteral("glimmerlinem1.txt"))) != m_newMessages &&
               clock.elapsed() < 20000)
            QThread::msleep(1);
        saved = clock.elapsed();
        run.process.kill();
        run.process.waitForFinished();
        QVERIFY(saved < 20000);
    }
    int oldSeen = 0, newSeen = 0;
    for (int i = 0; i < kRuns; ++i) {
        Run run;
        start(run);
        QThread::usleep(QRandomGenerator::global()->bounded(quint64(saved) * 1500));
        ::kill(pid_t(run.process.processId()), SIGKILL);
        run.process.waitForFinished();
        const QByteArray now = readFile(run.file(QStringLiteral("glimmerlinem1.txt")));
        QVERIFY2(now == m_oldMessages || now == m_newMessages,
                 qPrintable(QStringLiteral("run %1: %2 bytes").arg(i).arg(now.size())));
        (now == m_oldMessages ? oldSeen : newSeen)++;
    }
    qInfo("message file: %d kills before the save ended, %d after", oldSeen, newSeen);
}

void TestKillSave::preferencesFileDuringQuit()
{
    int oldSeen = 0, newSeen = 0;
    for (int i = 0; i < kRuns; ++i) {
        Run run;
        start(run);
        // Wait until the program runs, then ask it to quit and kill it a moment later.
        QElapsedTimer clock;
        clock.start();
        while (readFile(run.file(QStringLiteral("glimmerlinem1.txt"))) != m_newMessages &&
               clock.elapsed() < 20000)
            QThread::msleep(2);
        QThread::msleep(50);
        ::kill(pid_t(run.process.processId()), SIGTERM);
        QThread::usleep(QRandomGenerator::global()->bounded(200000));
        ::kill(pid_t(run.process.processId()), SIGKILL);
        run.process.waitForFinished();
        const QByteArray prefs = readFile(run.file(QStringLiteral("glimmerline27.txt")));
        QVERIFY2(prefs == m_oldPrefs || prefs == m_newPrefs, prefs.constData());
        const QByteArray messages = readFile(run.file(QStringLiteral("glimmerlinem1.txt")));
        QVERIFY2(messages == m_newMessages, qPrintable(QStringLiteral("%1 bytes").arg(messages.size())));
        (prefs == m_oldPrefs ? oldSeen : newSeen)++;
    }
    qInfo("preferences file: %d kills before the save ended, %d after", oldSeen, newSeen);
}

QTEST_GUILESS_MAIN(TestKillSave)
#include "test_killsave.moc"
