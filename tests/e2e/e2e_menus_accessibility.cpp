// e2e: plain
#include "support/BuiltProgram.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

// What a screen reader hears of the menus and the small windows: the program is started on a
// session bus of its own with accessibility on, and menus_about_atspi.py reads it over AT-SPI.
class E2eMenusAccessibility : public QObject {
    Q_OBJECT
private slots:
    void startAtLoginAndAboutBox();

private:
    TestHome m_home;
};

void E2eMenusAccessibility::startAtLoginAndAboutBox()
{
    const QString binary = BuiltProgram::path();
    QVERIFY2(QFile::exists(binary), "GLIMMERLINE_BINARY is not set");
    const QString script = QFINDTESTDATA("menus_about_atspi.py");
    QVERIFY(!script.isEmpty());
    // Started at login already: the menu item must say so before any menu was opened.
    QVERIFY(QDir().mkpath(m_home.configDir() + QStringLiteral("/autostart")));
    writeFile(m_home.configDir() + QStringLiteral("/autostart/app.glimmerline.Glimmerline.desktop"),
              "[Desktop Entry]\nType=Application\nName=Glimmerline\nExec=" + binary.toUtf8() + "\n");

    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("dbus-run-session"),
            {"--", "sh", "-c",
             "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \"$0\" & app=$!; /usr/bin/python3 \"$1\"; rc=$?; "
             "kill -TERM $app; wait $app || rc=$?; exit $rc",
             binary, script});
    QVERIFY(p.waitForStarted(10000));
    QVERIFY(p.waitForFinished(120000));
    const QByteArray output = p.readAll();
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, output.constData());
    QVERIFY2(!output.contains("FAIL"), output.constData());
}

QTEST_GUILESS_MAIN(E2eMenusAccessibility)
#include "e2e_menus_accessibility.moc"
