#pragma once

// The built program run as a user runs it, in a fresh home, observed only from outside.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>

class ProgramUnderTest {
public:
    ProgramUnderTest()
    {
        QDir().mkpath(configDir());
        QDir().mkpath(m_home.path() + QStringLiteral("/Documents"));
    }
    ~ProgramUnderTest() { kill(); }

    QString home() const { return m_home.path(); }
    QString configDir() const { return m_home.path() + QStringLiteral("/.config"); }
    QString file(const QString& name) const { return configDir() + QLatin1Char('/') + name; }

    QByteArray read(const QString& name) const
    {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile f(file(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }

    // Its own runtime folder and no session bus unless a test gives one: the program under test never
    // meets another Glimmerline, the user's included.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configDir());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home());
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   m_bus.isEmpty() ? QStringLiteral("unix:path=") + home() + QStringLiteral("/no-bus")
                                   : m_bus);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        for (auto it = m_extra.begin(); it != m_extra.end(); ++it)
            env.insert(it.key(), it.value());
        return env;
    }
    void setSessionBus(const QString& address) { m_bus = address; }
    void setEnvironment(const QString& name, const QString& value) { m_extra.insert(name, value); }

    // Keeps what the program writes on standard error for standardError() instead of passing it on.
    void keepStandardError() { m_keepErrors = true; }
    QByteArray standardError() { return m_process.readAllStandardError(); }

    void start()
    {
        m_process.setProcessEnvironment(environment());
        m_process.setProcessChannelMode(m_keepErrors ? QProcess::SeparateChannels
                                                     : QProcess::ForwardedErrorChannel);
        m_process.start(QString::fromLocal8Bit(qgetenv("GLIMMERLINE_BINARY")), {});
        m_process.waitForStarted(10000);
    }
    // Runs the program again in the same session, with these arguments, to its end; its exit status
    // (-1 when it did not end in time or crashed).
    int runAgain(const QStringList& arguments, int timeoutMs = 20000) const
    {
        QProcess again;
        again.setProcessEnvironment(environment());
        again.setProcessChannelMode(QProcess::ForwardedChannels);
        again.start(QString::fromLocal8Bit(qgetenv("GLIMMERLINE_BINARY")), arguments);
        if (!again.waitForFinished(timeoutMs)) {
            again.kill();
            again.waitForFinished();
            return -1;
        }
        return again.exitStatus() == QProcess::NormalExit ? again.exitCode() : -1;
    }
    bool running() const { return m_process.state() == QProcess::Running; }
    qint64 pid() const { return m_process.processId(); }

    // Asks the program to quit as a desktop session would, and waits for it to end.
    bool terminate(int timeoutMs = 15000)
    {
        if (!running())
            return false;
        signal(SIGTERM);
        return waitForExit(timeoutMs);
    }
    void signal(int number) { ::kill(pid_t(m_process.processId()), number); }
    bool waitForExit(int timeoutMs = 15000)
    {
        return m_process.waitForFinished(timeoutMs) && m_process.exitStatus() == QProcess::NormalExit &&
               m_process.exitCode() == 0;
    }
    void kill()
    {
        if (running()) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

private:
    QTemporaryDir m_home;
    QProcess m_process;
    QString m_bus;
    QMap<QString, QString> m_extra;
    bool m_keepErrors = false;
};

// Runs an X11 tool and returns what it printed (trimmed); empty on failure.
inline QString x11(const QString& program, const QStringList& arguments, int timeoutMs = 10000)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(timeoutMs) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The visible windows titled "Glimmerline": the message boxes and the control panel.
inline QStringList programWindows()
{
    const QString ids =
        x11(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--name"), QStringLiteral("^Glimmerline$")});
    return ids.isEmpty() ? QStringList() : ids.split(QLatin1Char('\n'));
}

inline bool isDialog(const QString& id)
{
    return x11(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_WINDOW_TYPE")})
        .contains(QLatin1String("_NET_WM_WINDOW_TYPE_DIALOG"));
}

// The first visible top-level window with exactly this title, waiting for it to appear.
inline QString findWindow(const QString& title, int timeoutMs = 15000)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        const QString ids =
            x11(QStringLiteral("xdotool"),
                {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                 QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$')});
        if (!ids.isEmpty())
            return ids.split(QLatin1Char('\n')).first();
        QThread::msleep(100);
    }
    return {};
}

// The window's client area top-left on the screen. (xdotool's getwindowgeometry adds the frame's
// offset a second time under a reparenting window manager; xwininfo reports the true place.)
inline QPoint windowPosition(const QString& id)
{
    const QString info = x11(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    QPoint p(-1, -1);
    for (QString line : info.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.startsWith(QLatin1String("Absolute upper-left X:")))
            p.setX(line.section(QLatin1Char(':'), 1).trimmed().toInt());
        else if (line.startsWith(QLatin1String("Absolute upper-left Y:")))
            p.setY(line.section(QLatin1Char(':'), 1).trimmed().toInt());
    }
    return p;
}
