#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

// The desktop file's application id: the single instance's name on the session bus and its socket.
inline const QString kApplicationId = QStringLiteral("app.glimmerline.Glimmerline");

// The program's command line. A plain start opens the program; every option is answered on the
// terminal, or handed to the running program, without opening a window.
class CommandLine {
public:
    CommandLine();

    // `arguments` starts with the program's name.
    void parse(const QStringList& arguments);
    bool opensWindows() const;
    // The action for the running program: "toggle-pause", "pause", "resume"; empty for none.
    QString action() const;

    // Help, version, a usage error or the action handed over; returns the exit status. Needs the
    // application object (QCoreApplication is enough).
    int answer();

private:
    QCommandLineParser m_parser;
    QCommandLineOption m_help;
    QCommandLineOption m_version;
    QCommandLineOption m_togglePause;
    QCommandLineOption m_pause;
    QCommandLineOption m_resume;
    QCommandLineOption m_session;
    bool m_parsed = false;
    QString m_error;
};
