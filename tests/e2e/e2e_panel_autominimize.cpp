// e2e: wm
#include "ProgramUnderTest.h"

#include <QElapsedTimer>
#include <QtTest>

// Auto Minimize under a real window manager (openbox), read from outside: with the setting on, the
// control panel opens and is minimised (WM_STATE Iconic) and stays so; with it off it stays open.
class E2ePanelAutoMinimize : public QObject {
    Q_OBJECT
private slots:
    void panelState_data();
    void panelState();
};

namespace {

// The control panel's top-level window, the one the window manager manages (it has a WM_STATE),
// whether mapped or not.
QString panelWindow(int timeoutMs = 15000)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        const QString ids =
            x11(QStringLiteral("xdotool"),
                {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Glimmerline$")});
        for (const QString& id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (x11(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("WM_STATE")})
                    .contains(QLatin1String("window state:")))
                return id;
        QThread::msleep(50);
    }
    return {};
}

// "Normal", "Iconic" or "Withdrawn" as the window manager has set it; empty when there is none.
QString wmState(const QString& id)
{
    const QString out = x11(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("WM_STATE")});
    return out.section(QLatin1String("window state:"), 1).section(QLatin1Char('\n'), 0, 0).trimmed();
}

} // namespace

void E2ePanelAutoMinimize::panelState_data()
{
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<QString>("expected");
    // The minimise raced with the start-up's activation and was undone in some starts, not all:
    // several starts each.
    for (int start = 1; start <= 5; ++start)
        QTest::addRow("Auto Minimize on, start %d", start) << QByteArray("True") << QStringLiteral("Iconic");
    QTest::newRow("Auto Minimize off") << QByteArray("False") << QStringLiteral("Normal");
}

void E2ePanelAutoMinimize::panelState()
{
    QFETCH(QByteArray, setting);
    QFETCH(QString, expected);
    ProgramUnderTest program;
    program.write(QStringLiteral("glimmerline27.txt"),
                  "#Window1Position 100,100\n#MyAutoMin " + setting + "\n");
    program.start();
    const QString id = panelWindow();
    QVERIFY2(!id.isEmpty(), "the control panel's window");

    // Watched for three seconds: a minimise undone a moment later (the window manager restoring an
    // activated window) shows as a return to Normal.
    QStringList seen;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 3000) {
        const QString state = wmState(id);
        if (seen.isEmpty() || seen.last() != state)
            seen << state;
        QThread::msleep(20);
    }
    QCOMPARE(seen.last(), expected);
    if (expected == QLatin1String("Iconic"))
        QCOMPARE(seen.count(QStringLiteral("Iconic")), 1); // never restored in between
    else
        QCOMPARE(seen, QStringList{expected});

    // The setting is kept as it was.
    QVERIFY(program.terminate());
    QVERIFY2(program.read(QStringLiteral("glimmerline27.txt")).contains("#MyAutoMin " + setting),
             program.read(QStringLiteral("glimmerline27.txt")).constData());
}

QTEST_GUILESS_MAIN(E2ePanelAutoMinimize)
#include "e2e_panel_autominimize.moc"
