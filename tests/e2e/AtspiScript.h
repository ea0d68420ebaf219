#pragma once

// What a screen reader meets, read by one of the AT-SPI scripts beside this file (*_atspi.py).

#include "support/BuiltProgram.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

// Runs `script` against the program started on a session bus of its own with accessibility on
// (the bus and the services it starts end with dbus-run-session); `afterScript` is the shell that
// ends the program ($app) and sets rc. Fails the test on a bad exit or any FAIL line.
// The accessibility bus's address is first looked up on the root window (AT_SPI_BUS), which the X
// server keeps from one run to the next: a run's launcher still going away would leave the next run
// on its dead bus, so each run starts without it and asks its own session bus.
inline void runAtspiScript(const char* script,
                           const QString& afterScript = QStringLiteral("kill -TERM $app; wait $app || rc=$?"))
{
    const QString binary = BuiltProgram::path();
    QVERIFY2(QFile::exists(binary), "GLIMMERLINE_BINARY is not set");
    const QString path = QFINDTESTDATA(script);
    QVERIFY(!path.isEmpty());
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("dbus-run-session"),
            {"--", "sh", "-c",
             "xprop -root -remove AT_SPI_BUS; QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \"$0\" & app=$!; "
             "/usr/bin/python3 \"$1\"; rc=$?; " +
                 afterScript + "; exit $rc",
             binary, path});
    QVERIFY(p.waitForStarted(10000));
    QVERIFY(p.waitForFinished(120000));
    const QByteArray output = p.readAll();
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, output.constData());
    QVERIFY2(!output.contains("FAIL"), output.constData());
}
