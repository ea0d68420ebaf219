// e2e: plain
#include "AtspiScript.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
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
    // Started at login already: the menu item must say so before any menu was opened.
    QVERIFY(QDir().mkpath(m_home.configDir() + QStringLiteral("/autostart")));
    writeFile(m_home.configDir() + QStringLiteral("/autostart/app.glimmerline.Glimmerline.desktop"),
              "[Desktop Entry]\nType=Application\nName=Glimmerline\nExec=" + binary.toUtf8() + "\n");

    runAtspiScript("menus_about_atspi.py");
}

QTEST_GUILESS_MAIN(E2eMenusAccessibility)
#include "e2e_menus_accessibility.moc"
