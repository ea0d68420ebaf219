// e2e: plain
#include "ProgramUnderTest.h"

#include <QtTest>

// Seen from outside, without a window manager that would lend its own icon: the program's windows
// carry its icon and the class its launcher names, and Ctrl+Q quits through the normal shutdown.
class E2eDesktop : public QObject {
    Q_OBJECT
private slots:
    void iconClassAndQuit();
};

void E2eDesktop::iconClassAndQuit()
{
    ProgramUnderTest program;
    program.start();
    const QString panel = findWindow(QStringLiteral("Glimmerline"));
    QVERIFY(!panel.isEmpty());

    const QString icon = x11(QStringLiteral("xprop"), {"-id", panel, "_NET_WM_ICON"});
    for (int size : {16, 32, 48, 64, 128}) // Qt leaves out sizes above 128 on X11
        QVERIFY2(icon.contains(QStringLiteral("Icon (%1 x %1)").arg(size)), qPrintable(icon.left(200)));
    // The launcher's StartupWMClass names this class.
    const QString wmClass = x11(QStringLiteral("xprop"), {"-id", panel, "WM_CLASS"});
    QFile desktopFile(
        QStringLiteral(GLIMMERLINE_SOURCE_DIR "/resources/linux/app.glimmerline.Glimmerline.desktop"));
    QVERIFY(desktopFile.open(QIODevice::ReadOnly));
    const QByteArray entry = desktopFile.readAll();
    const auto startupClass =
        QRegularExpression(QStringLiteral("\\nStartupWMClass=(\\S+)\\n")).match(QString::fromUtf8(entry));
    QVERIFY(startupClass.hasMatch());
    QVERIFY2(wmClass.endsWith(QStringLiteral(", \"%1\"").arg(startupClass.captured(1))), qPrintable(wmClass));

    // Ctrl+Q in the control panel: the same shutdown as its close box (the settings are written).
    QTest::qWait(500);
    x11(QStringLiteral("xdotool"), {"windowactivate", "--sync", panel});
    x11(QStringLiteral("xdotool"), {"windowfocus", "--sync", panel});
    x11(QStringLiteral("xdotool"), {"key", "ctrl+q"});
    QVERIFY(program.waitForExit());
    QVERIFY(program.read(QStringLiteral("glimmerline27.txt")).startsWith("#Window1Position 70,10\n"));
}

QTEST_GUILESS_MAIN(E2eDesktop)
#include "e2e_desktop.moc"
