// e2e: plain
// A relative XDG_CONFIG_HOME is no settings folder: the program started with one keeps its files in
// the home's .config, and never in the folder it was started from.
#include "e2e/ProgramUnderTest.h"

#include <QtTest>

class E2eRelativeConfig : public QObject {
    Q_OBJECT
private slots:
    void relativeConfigHomeIsIgnored();
};

void E2eRelativeConfig::relativeConfigHomeIsIgnored()
{
    ProgramUnderTest program;
    QTemporaryDir launchFolder;
    QProcess process;
    QProcessEnvironment env = program.environment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("relative/config"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(launchFolder.path());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QString::fromLocal8Bit(qgetenv("GLIMMERLINE_BINARY")), {});
    QVERIFY(process.waitForStarted(10000));
    QVERIFY(!findWindow(QStringLiteral("Glimmerline")).isEmpty());
    QTest::qWait(300);
    // Quit as a session does: the settings are written on the way out.
    ::kill(pid_t(process.processId()), SIGTERM);
    QVERIFY(process.waitForFinished(15000));
    QCOMPARE(process.exitCode(), 0);

    const QStringList left =
        QDir(launchFolder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    QCOMPARE(left.join(QStringLiteral(", ")), QString());
    QVERIFY(QFileInfo::exists(program.file(QStringLiteral("glimmerline27.txt"))));
    QVERIFY(QFileInfo::exists(program.file(QStringLiteral("glimmerlinem1.txt"))));
}

QTEST_GUILESS_MAIN(E2eRelativeConfig)
#include "e2e_relative_config.moc"
