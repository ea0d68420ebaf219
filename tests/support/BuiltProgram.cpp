/*
 * Starts the program at the path named by GLIMMERLINE_BINARY, in an environment the caller gives,
 * commonly the private one built here from a home folder. run() waits for it to end and captures
 * its output. start() leaves it running under the caller's QProcess.
 */
#include "support/BuiltProgram.h"

namespace BuiltProgram {

QString path()
{
    // If the variable is unset the path is empty and the start fails. run() then returns the
    // default Result: crashed, status -1.
    return qEnvironmentVariable("GLIMMERLINE_BINARY");
}

QProcessEnvironment privateEnvironment(const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=") + home + QStringLiteral("/no-bus"));
    return env;
}

Result run(const QStringList& arguments, const QProcessEnvironment& env, int timeoutMs)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(path(), arguments);
    Result r;
    // If the program times out or never starts, it is killed and waited for. The default Result
    // comes back, with crashed true, status -1 and no output.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.crashed = p.exitStatus() != QProcess::NormalExit;
    r.status = p.exitCode();
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

bool start(QProcess& program, const QStringList& arguments, const QProcessEnvironment& env)
{
    program.setProcessEnvironment(env);
    program.start(path(), arguments);
    // Waits at most ten seconds for the process to start.
    return program.waitForStarted(10000);
}

} // namespace BuiltProgram
