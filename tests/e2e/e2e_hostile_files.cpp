// e2e: wm
#include "ProgramUnderTest.h"

#include "support/TestEnv.h"

#include <QtTest>

// The program's files replaced by what a hostile world may leave there: a pipe, a link to a device, a
// file far too large. The program must start all the same, say why, and leave the file alone.
class E2eHostileFiles : public QObject {
    Q_OBJECT
private slots:
    void startsOnDefaultsAndKeepsTheFile_data();
    void startsOnDefaultsAndKeepsTheFile();
};

static const QString kMessages = QStringLiteral("glimmerlinem1.txt");
static const QString kPrefs = QStringLiteral("glimmerline27.txt");

// The largest resident size the process has had, in kB.
static qint64 peakResidentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

void E2eHostileFiles::startsOnDefaultsAndKeepsTheFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("size");
    QTest::newRow("messages: pipe") << kMessages << int(HostileFile::Pipe) << qint64(0);
    QTest::newRow("messages: link to /dev/zero") << kMessages << int(HostileFile::LinkToZero) << qint64(0);
    QTest::newRow("messages: 200 MB") << kMessages << int(HostileFile::TooLarge) << qint64(200'000'000);
    QTest::newRow("settings: pipe") << kPrefs << int(HostileFile::Pipe) << qint64(0);
    QTest::newRow("settings: link to /dev/urandom") << kPrefs << int(HostileFile::LinkToRandom) << qint64(0);
    QTest::newRow("settings: 2 MB") << kPrefs << int(HostileFile::TooLarge) << qint64(2'000'000);
}

void E2eHostileFiles::startsOnDefaultsAndKeepsTheFile()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(qint64, size);
    ProgramUnderTest program;
    makeHostileFile(program.file(name), HostileFile(kind), size);
    const QString before = fileFingerprint(program.file(name));
    program.start();

    // One box that says why, then the control panel.
    int boxes = 0;
    QString panel;
    QElapsedTimer clock;
    clock.start();
    while (panel.isEmpty() && clock.elapsed() < 20000) {
        for (const QString& id : programWindows()) {
            if (!isDialog(id)) {
                panel = id;
            } else {
                ++boxes;
                x11(QStringLiteral("xdotool"),
                    {QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
                x11(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
                QTRY_VERIFY_WITH_TIMEOUT(!programWindows().contains(id), 5000);
            }
        }
        QThread::msleep(100);
    }
    QVERIFY2(!panel.isEmpty(), "no control panel");
    QCOMPARE(boxes, 1);
    // The defaults need about 40 MB; nothing of the file is held.
    const qint64 peak = peakResidentKb(program.pid());
    QVERIFY2(peak > 0 && peak < 150 * 1024, qPrintable(QStringLiteral("peak resident %1 kB").arg(peak)));

    QVERIFY(program.terminate());
    QCOMPARE(fileFingerprint(program.file(name)), before);
}

QTEST_GUILESS_MAIN(E2eHostileFiles)
#include "e2e_hostile_files.moc"
