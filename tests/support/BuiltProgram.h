#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The built program, started as a terminal or the desktop starts it, with the environment a test
// gives it. Each test starts it in a private home of its own.
namespace BuiltProgram {

QString path();

// `home` as the program's home, settings and runtime folder, and no session bus: nothing started
// this way reaches a Glimmerline of the user's.
QProcessEnvironment privateEnvironment(const QString& home);

struct Result {
    int status = -1;
    bool crashed = true; // or still running when the time was up (then killed)
    QString out;
    QString err;
};
// Runs the program to its end.
Result run(const QStringList& arguments, const QProcessEnvironment& env, int timeoutMs = 30000);
// Starts the program and returns once it runs (false when it could not be started).
bool start(QProcess& program, const QStringList& arguments, const QProcessEnvironment& env);

} // namespace BuiltProgram
