// e2e: wm
#include "ProgramUnderTest.h"

#include "messages/DefaultList.h"
#include "support/SettingsText.h"

#include <QtTest>

// The program's files and its control panel's place, from the first run to the next.
class E2eFirstRun : public QObject {
    Q_OBJECT
private slots:
    // Each slot starts its own ProgramUnderTest, so every test begins from whatever files it
    // writes before start().
    void firstRunWritesBothFiles();
    void restartRestoresEverySetting();
    void closeBoxQuitsAndSaves();
};

static const QString kMessages = QStringLiteral("glimmerlinem1.txt");
static const QString kPrefs = QStringLiteral("glimmerline27.txt");

void E2eFirstRun::firstRunWritesBothFiles()
{
    ProgramUnderTest program;
    program.start();
    const QString panel = findWindow(QStringLiteral("Glimmerline"));
    QVERIFY(!panel.isEmpty());

    // Expected message file: each default row plus a tab and weight, 2 for a category row starting
    // with '*' and 1 otherwise, so "*Mine" becomes "*Mine\t2\n".
    QByteArray defaults;
    for (const QString& text : defaultMessageList())
        defaults += (text + (text.startsWith(QLatin1Char('*')) ? "\t2\n" : "\t1\n")).toUtf8();
    QCOMPARE(program.read(kMessages), defaults);
    // The settings file must not exist yet: only the message file is written at start-up, and
    // settings are written at shutdown.
    QCOMPARE(program.read(kPrefs), QByteArray("<missing>"));
    QCOMPARE(windowPosition(panel), QPoint(10, 70));

    QVERIFY(program.terminate());
    // With nothing changed, shutdown writes settingsText() with no overrides, the text of every
    // default.
    QCOMPARE(program.read(kPrefs), settingsText());
    QCOMPARE(program.read(kMessages), defaults);
}

void E2eFirstRun::restartRestoresEverySetting()
{
    // Files as an earlier run (or another program) left them: every setting away from its default.
    const QByteArray prefs = settingsText({.position = "240,300",
                                           .periodBetweenFlashes = "777",
                                           .darkness = "128",
                                           .order = "ListOrder",
                                           .color = "255\t0\t12",
                                           .fontSize = "7",
                                           .intervalMin = "3000",
                                           .intervalMax = "25000",
                                           .reverseMode = "True",
                                           .timeOnScreen = "Shortest"});
    // A weight-0 row must survive start-up and shutdown unchanged, as must the "Edited outside"
    // text.
    const QByteArray messages = "*Mine\t2\nEdited outside\t1\nNot this one\t0\n";
    ProgramUnderTest program;
    program.write(kPrefs, prefs);
    program.write(kMessages, messages);
    program.start();
    const QString panel = findWindow(QStringLiteral("Glimmerline"));
    QVERIFY(!panel.isEmpty());
    // The saved position reads as y,x: "240,300" gives QPoint(300, 240), and the first run's
    // QPoint(10, 70) is saved as "70,10".
    QCOMPARE(windowPosition(panel), QPoint(300, 240));

    QVERIFY(program.terminate());
    // Byte-for-byte equality shows every non-default setting is read and written back unchanged.
    QCOMPARE(program.read(kPrefs), prefs);
    QCOMPARE(program.read(kMessages), messages);
}

void E2eFirstRun::closeBoxQuitsAndSaves()
{
    ProgramUnderTest program;
    program.start();
    const QString panel = findWindow(QStringLiteral("Glimmerline"));
    QVERIFY(!panel.isEmpty());
    // The window manager's close command, as the title bar's close box sends it.
    x11(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), panel});
    // Alt+F4 sends the same close command as the title bar's close box.
    x11(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+F4")});
    QVERIFY(program.waitForExit());
    // Only the first line is checked; the close must go through the shutdown that writes settings.
    QVERIFY(program.read(kPrefs).startsWith("#Window1Position 70,10\n"));
}

QTEST_GUILESS_MAIN(E2eFirstRun)
#include "e2e_firstrun.moc"
