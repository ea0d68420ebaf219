/*
 * Reads the program's own arguments and decides whether this start opens windows or only answers
 * on the console. parse() must run first: opensWindows(), action() and answer() all read the
 * parser's state together with m_parsed and m_error. answer() prints a parse error, the help or
 * the version. Otherwise it sends the single pause action to the instance that is already running
 * and turns the outcome into an exit status.
 */
#include "app/CommandLine.h"

#include "desktop/SingleInstance.h"
#include "update/Version.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

// Converts to the local 8-bit encoding and adds no newline, so each caller ends its text with one.
void print(FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

} // namespace

CommandLine::CommandLine()
    : m_help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Shows this help.")),
      m_version({QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Shows the version.")),
      m_togglePause(QStringLiteral("toggle-pause"),
                    QStringLiteral("Pauses the running Glimmerline's flashes, or lets them run again, as "
                                   "the keys Super+Alt+Ctrl+Shift do.")),
      m_pause(QStringLiteral("pause"), QStringLiteral("Pauses the running Glimmerline's flashes.")),
      m_resume(QStringLiteral("resume"), QStringLiteral("Lets the running Glimmerline's flashes run again.")),
      // What a session manager adds when it restarts the program; the application object reads it.
      m_session(QStringLiteral("session"), QString(), QStringLiteral("id"))
{
    // Hidden so that helpText() does not list it, though the parser still accepts it.
    m_session.setFlags(QCommandLineOption::HiddenFromHelp);
    m_parser.setApplicationDescription(QStringLiteral(
        "Flashes short messages over the screen. Started again while it runs, it brings its control\n"
        "panel to the front.\n"
        "\n"
        "On a Wayland desktop (GNOME, KDE Plasma and most others today) the pause keys reach\n"
        "Glimmerline only while one of its own windows has the keyboard focus: the desktop keeps the\n"
        "keys of other windows to itself. Bind the command \"glimmerline --toggle-pause\" to a keyboard\n"
        "shortcut in the desktop's keyboard settings to pause from anywhere. KDE Plasma 5.27 and later\n"
        "also get the global shortcut \"Pause or Resume Flashing\" from Glimmerline itself; the first\n"
        "time, Plasma may ask you to confirm it or to choose its keys."));
    // "-session" as a session manager writes it.
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    m_parser.addOptions({m_help, m_version, m_togglePause, m_pause, m_resume, m_session});
}

void CommandLine::parse(const QStringList& arguments)
{
    // A failed parse (an unknown option, or "-session" without its id) keeps the parser's own
    // error text for answer() to print.
    m_parsed = m_parser.parse(arguments);
    if (!m_parsed) {
        m_error = m_parser.errorText();
        return;
    }
    // Arguments without an option are refused: "glimmerline foo bar" fails with "Unexpected
    // argument 'foo'.", and only the first one is named.
    if (!m_parser.positionalArguments().isEmpty()) {
        m_parsed = false;
        m_error = QStringLiteral("Unexpected argument '%1'.").arg(m_parser.positionalArguments().first());
        return;
    }
    // Counts the action options that were given, so "--pause --resume" makes 2 and is rejected.
    const int actions =
        int(m_parser.isSet(m_togglePause)) + int(m_parser.isSet(m_pause)) + int(m_parser.isSet(m_resume));
    if (actions > 1) {
        m_parsed = false;
        m_error = QStringLiteral("Give only one of --toggle-pause, --pause and --resume.");
    }
}

bool CommandLine::opensWindows() const
{
    // True only for a plain start: "--version", "--pause" or a failed parse all give false.
    return m_parsed && !m_parser.isSet(m_help) && !m_parser.isSet(m_version) && action().isEmpty();
}

QString CommandLine::action() const
{
    if (!m_parsed)
        return {};
    // Because parse() refuses more than one action, at most one of these checks can match.
    if (m_parser.isSet(m_togglePause))
        return QStringLiteral("toggle-pause");
    if (m_parser.isSet(m_pause))
        return QStringLiteral("pause");
    if (m_parser.isSet(m_resume))
        return QStringLiteral("resume");
    return {};
}

int CommandLine::answer()
{
    // Usage errors exit with 2, unlike the 1 of the failures below, so a caller can tell a bad
    // argument from an absent or silent instance.
    if (!m_parsed) {
        print(stderr, QStringLiteral("glimmerline: %1 See glimmerline --help.\n").arg(m_error));
        return 2;
    }
    if (m_parser.isSet(m_help)) {
        print(stdout, m_parser.helpText());
        return 0;
    }
    if (m_parser.isSet(m_version)) {
        print(stdout,
              QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(), Version::shortText()));
        return 0;
    }
    // The chosen action goes to the running instance, and what send() reports chooses the message
    // and the exit status.
    SingleInstance running(kApplicationId);
    QString error;
    switch (running.send(action(), &error)) {
    case SingleInstance::Sent::Delivered:
        return 0;
    case SingleInstance::Sent::NoInstance:
        print(stderr, QStringLiteral("glimmerline: Glimmerline is not running.\n"));
        return 1;
    case SingleInstance::Sent::Refused:
        print(stderr, QStringLiteral("glimmerline: the running Glimmerline does not know the command %1.\n")
                          .arg(action()));
        return 1;
    // Leaves the switch to reach the message below, with the error text that send() filled in.
    case SingleInstance::Sent::Failed:
        break;
    }
    print(stderr, QStringLiteral("glimmerline: the running Glimmerline did not answer (%1).\n").arg(error));
    return 1;
}
