// e2e: wm
#include "ProgramUnderTest.h"

#include <QtTest>

// The program's end from outside: a request to end (what a logout sends) ends whatever dialog or box is
// open as Cancel would, saves, and ends cleanly at once; a display that goes away takes nothing the user
// set with it.
class E2eSignals : public QObject {
    Q_OBJECT
private slots:
    void requestEndsWhateverIsOpen_data();
    void requestEndsWhateverIsOpen();
    void displayGoneKeepsTheSettings();
};

static const QString kMessages = QStringLiteral("glimmerlinem1.txt");
static const QString kSettings = QStringLiteral("glimmerline27.txt");

// A visible window with exactly this title other than `other`, waiting for it to appear.
static QString findWindowBesides(const QString& title, const QString& other)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 15000) {
        const QString ids = x11(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name",
                                                            QLatin1Char('^') + title + QLatin1Char('$')});
        for (const QString& id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (id != other)
                return id;
        QThread::msleep(100);
    }
    return {};
}

// Clicks the point `fromBottom` above the window's bottom edge, `x` from its left: the controls under a
// menu bar of unknown height.
static void clickFromBottom(const QString& window, int x, int fromBottom)
{
    int height = 0;
    for (const QString& line : x11(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window}).split('\n'))
        if (line.trimmed().startsWith(QLatin1String("Height:")))
            height = line.section(QLatin1Char(':'), 1).trimmed().toInt();
    x11(QStringLiteral("xdotool"), {"windowactivate", "--sync", window});
    x11(QStringLiteral("xdotool"), {"mousemove", "--window", window, QString::number(x),
                                    QString::number(height - fromBottom), "click", "1"});
}

// Opens `what` from the control panel `panel` and returns its window (the panel when nothing opens).
static QString openFromPanel(const QString& what, const QString& panel)
{
    if (what == QLatin1String("nothing, save failure"))
        return panel;
    if (what == QLatin1String("save failure at quit")) {
        x11(QStringLiteral("xdotool"), {"windowactivate", "--sync", panel});
        x11(QStringLiteral("xdotool"), {"key", "ctrl+q"});
        return findWindowBesides(QStringLiteral("Glimmerline"), panel);
    }
    if (what == QLatin1String("Set Text Color")) {
        clickFromBottom(panel, 21 + 57, 382 - 307 - 10);
        const QString dialog = findWindow(QStringLiteral("Select a Color"));
        QTest::qWait(300);
        // A basic colour chosen, but not yet accepted.
        x11(QStringLiteral("xdotool"), {"mousemove", "--window", dialog, "30", "45", "click", "1"});
        return dialog;
    }
    x11(QStringLiteral("xdotool"), {"windowactivate", "--sync", panel});
    x11(QStringLiteral("xdotool"), {"key", "--delay", "300", "alt+m", "Return"});
    const QString editor = findWindow(QStringLiteral("Message Maintenance"));
    if (editor.isEmpty())
        return {};
    QTest::qWait(500);
    // The buttons keep their distance from the window's bottom edge.
    if (what == QLatin1String("Load File")) {
        clickFromBottom(editor, 38 + 40, 494 - 418 - 10);
        const QString dialog = findWindow(QStringLiteral("Select a Text file"));
        QTest::qWait(300);
        // Chosen, but not yet accepted: the request must not accept it.
        x11(QStringLiteral("xdotool"), {"type", "other.txt"});
        return dialog;
    }
    if (what == QLatin1String("Save File")) {
        clickFromBottom(editor, 200 + 40, 494 - 418 - 10);
        return findWindow(QStringLiteral("Save As"));
    }
    clickFromBottom(editor, what == QLatin1String("Clear Table") ? 18 + 62 : 175 + 62, 494 - 458 - 10);
    return findWindowBesides(QStringLiteral("Glimmerline"), panel);
}

void E2eSignals::requestEndsWhateverIsOpen_data()
{
    QTest::addColumn<QString>("open");
    QTest::addColumn<int>("number");
    const std::pair<const char*, int> requests[] = {
        {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}};
    for (const char* open :
         {"Load File", "Save File", "Set Text Color", "Clear Table", "Use Default List",
          "refused settings box", "repair box", "save failure at quit", "nothing, save failure"})
        for (const auto& [name, number] : requests)
            QTest::addRow("%s, %s", open, name) << QString::fromLatin1(open) << number;
}

void E2eSignals::requestEndsWhateverIsOpen()
{
    QFETCH(QString, open);
    QFETCH(int, number);
    ProgramUnderTest program;
    QByteArray messages = "*Mine\t2\nkeep me\t1\n";
    QByteArray savedMessages = messages;
    if (open == QLatin1String("repair box")) {
        // No checked message: the start-up stops at its repair box; OK checks the first message.
        messages = "*A\t2\na\t0\n";
        savedMessages = "*A\t2\na\t1\n";
    }
    program.write(kMessages, messages);
    program.write(kSettings, "#Darkness 200\n#RGBcolor 10\t20\t30\n");
    const QString documents = program.home() + QStringLiteral("/Documents");
    QFile other(documents + QStringLiteral("/other.txt"));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("loaded\n");
    other.close();
    // A folder in place of the settings file: a box at start-up, or one at the quit's save.
    const bool settingsRefused =
        open == QLatin1String("refused settings box") || open.contains("save failure");
    auto settingsFolder = [&] {
        return QFile::remove(program.file(kSettings)) && QDir().mkdir(program.file(kSettings));
    };
    if (open == QLatin1String("refused settings box"))
        QVERIFY(settingsFolder());
    program.keepStandardError();
    program.start();

    QString dialog;
    if (open.endsWith(QLatin1String(" box"))) {
        dialog = findWindow(QStringLiteral("Glimmerline")); // the start-up's box, before the control panel
    } else {
        const QString panel = findWindow(QStringLiteral("Glimmerline"));
        QVERIFY(!panel.isEmpty());
        QTest::qWait(500);
        if (settingsRefused)
            QVERIFY(settingsFolder());
        dialog = openFromPanel(open, panel);
    }
    QVERIFY2(!dialog.isEmpty(), qPrintable(open + QStringLiteral(" did not open")));
    QTest::qWait(300);

    program.signal(number);
    const bool ended = program.waitForExit(5000);
    const QByteArray errors = program.standardError();
    QVERIFY2(ended, "no clean exit within 5 s: " + errors);
    // Saved as they stood; what the dialog offered was not taken.
    QCOMPARE(program.read(kMessages), savedMessages);
    if (settingsRefused) {
        QVERIFY(QFileInfo(program.file(kSettings)).isDir());
    } else {
        const QByteArray settings = program.read(kSettings);
        QVERIFY2(settings.contains("\n#Darkness 200\n") && settings.contains("\n#RGBcolor 10\t20\t30\n"),
                 settings.constData());
    }
    QCOMPARE(QDir(documents).entryList(QDir::Files), QStringList{QStringLiteral("other.txt")});
    // A box the shutdown itself would show waits for nobody: it is one line on standard error.
    if (open == QLatin1String("nothing, save failure"))
        QVERIFY2(errors.count("glimmerline: The settings could not be saved to ") == 1, errors.constData());
    else
        QVERIFY2(!errors.contains("could not"), errors.constData());
}

// The X server taken away, as a logout does: the program ends at once, without its quit, and what
// was changed in the session is in the settings file already.
void E2eSignals::displayGoneKeepsTheSettings()
{
    // A display of its own (with its own window manager), to take away.
    QProcess xvfb;
    xvfb.start(QStringLiteral("Xvfb"),
               {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1440x900x24"});
    QVERIFY(xvfb.waitForStarted(10000));
    QByteArray number;
    while (!number.endsWith('\n') && xvfb.waitForReadyRead(20000))
        number += xvfb.readAllStandardOutput();
    QVERIFY(!number.trimmed().isEmpty());
    const QByteArray outerDisplay = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":" + number.trimmed());
    auto restore = qScopeGuard([&] {
        qputenv("DISPLAY", outerDisplay);
        xvfb.kill();
        xvfb.waitForFinished(5000);
    });
    QProcess wm;
    wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    QVERIFY(wm.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(!x11(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"}).isEmpty(),
                             10000);

    ProgramUnderTest program;
    program.start();
    const QString panel = findWindow(QStringLiteral("Glimmerline"));
    QVERIFY(!panel.isEmpty());
    QTest::qWait(500);
    // Time On Screen > Shortest, from the keyboard; then the panel moved through the window manager.
    x11(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), panel});
    x11(QStringLiteral("xdotool"), {"key", "--delay", "300", "alt+t", "Up", "Return"});
    x11(QStringLiteral("xdotool"),
        {QStringLiteral("windowmove"), panel, QStringLiteral("420"), QStringLiteral("160")});
    QTest::qWait(500);
    const QPoint moved = windowPosition(panel);
    QVERIFY(moved != QPoint(10, 70));
    QTest::qWait(2000); // the changes settle

    xvfb.kill();
    QVERIFY(xvfb.waitForFinished(5000));
    QTRY_VERIFY_WITH_TIMEOUT(!program.running(), 10000);
    wm.waitForFinished(5000);
    const QByteArray saved = program.read(QStringLiteral("glimmerline27.txt"));
    QVERIFY2(saved.contains("\n#TimeOnScreen Shortest\n"), saved.constData());
    QVERIFY2(
        saved.startsWith(QStringLiteral("#Window1Position %1,%2\n").arg(moved.y()).arg(moved.x()).toUtf8()),
        saved.constData());
}

QTEST_GUILESS_MAIN(E2eSignals)
#include "e2e_signals.moc"
