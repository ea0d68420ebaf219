#include "app/App.h"
#include "base/Numbers.h"
#include "settings/Settings.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsSaver.h"
#include "support/ProgramFixture.h"
#include "support/ScriptedServices.h"
#include "support/SettingsText.h"
#include "support/TestEnv.h"
#include "ui/ControlPanel.h"
#include "ui/MainMenu.h"
#include "ui/WindowKeeper.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QtTest>
#include <sys/fsuid.h>

// The settings as one comparable row.
struct Values {
    int top, left, period, darkness;
    QString mode, rgb, autoMin, reverse;
    int fontSize;
    bool mainDisplay;
    QString tos;
    int min, max;
    bool operator==(const Values&) const = default;
};
Q_DECLARE_METATYPE(Values)

namespace QTest {
template <> char* toString(const Values& s)
{
    return qstrdup(QStringLiteral("%1,%2 p%3 d%4 %5 [%6] %7 %8 f%9 m%10 %11 %12-%13")
                       .arg(s.top)
                       .arg(s.left)
                       .arg(s.period)
                       .arg(s.darkness)
                       .arg(s.mode, s.rgb, s.autoMin, s.reverse)
                       .arg(s.fontSize)
                       .arg(s.mainDisplay)
                       .arg(s.tos)
                       .arg(s.min)
                       .arg(s.max)
                       .toUtf8()
                       .constData());
}
} // namespace QTest

static Values values(const Settings& s)
{
    return {
        s.panelTop,     s.panelLeft,   s.periodBetweenFlashes, s.darkness,    s.order,        s.color,
        s.autoMinimize, s.reverseMode, leadingInt(s.fontSize), s.mainDisplay, s.timeOnScreen, s.intervalMin,
        s.intervalMax};
}

static const Values kDefaults{70,      10, 10000, 255,      "Random", "0,0,0", "False",
                              "False", 20, true,  "Normal", 14000,    20000};

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void load_data();
    void load();
    void settingLinesKeepFileOrder();
    void saveWritesTwelveExactLines();
    void roundTrip();
    void hostileValuesAreTakenIntoRange_data();
    void hostileValuesAreTakenIntoRange();
    void refusedFileIsNeverReplaced_data();
    void refusedFileIsNeverReplaced();
    void unwritableFileKeepsOldOne();
    void fullDiskKeepsOldFile();
    void lineBreaksNeverSplitAValue_data();
    void lineBreaksNeverSplitAValue();
    void pastedLineBreakStaysOutOfFontSize();
    void colorSetting_data();
    void colorSetting();
    void changesAreSavedOnceSettled_data();
    void changesAreSavedOnceSettled();
    void unsavableSettingsAreToldOnce_data();
    void unsavableSettingsAreToldOnce();

private:
    void writeFile(const QByteArray& bytes);
    // The control panel of a program with the default settings.
    ControlPanel* openPanel();
    // What the program's quit saves.
    void saveAsQuitDoes();
    TestHome m_home;
    ProgramFixture m_program;
};

void TestSettings::colorSetting_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QString>("written");
    QTest::newRow("tabs") << "10\t200\t30" << QColor(10, 200, 30) << "10\t200\t30";
    QTest::newRow("commas: one number, the rest 0") << "0,0,0" << QColor(0, 0, 0) << "0\t0\t0";
    QTest::newRow("missing parts") << "255" << QColor(255, 0, 0) << "255\t0\t0";
    QTest::newRow("out of range") << "300\t-5\t 40" << QColor(255, 0, 40) << "255\t0\t40";
    QTest::newRow("empty") << "" << QColor(0, 0, 0) << "0\t0\t0";
}

// The colour setting alone, without the control panel.
void TestSettings::colorSetting()
{
    QFETCH(QString, setting);
    QFETCH(QColor, color);
    QFETCH(QString, written);
    QCOMPARE(::colorFromSetting(setting), color);
    QCOMPARE(::colorSetting(color), written);
}

void TestSettings::init()
{
    m_program.setup();
}

ControlPanel* TestSettings::openPanel()
{
    m_program.application().settings() = Settings::defaults();
    return m_program.openPanel();
}

void TestSettings::saveAsQuitDoes()
{
    m_program.windows().controlPanel()->storeSettings();
    QVERIFY(m_program.settings().save(Settings::filePath()));
}

void TestSettings::cleanup()
{
    m_program.stop();
}

void TestSettings::writeFile(const QByteArray& bytes)
{
    QFile f(Settings::filePath());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

void TestSettings::load_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Values>("expected");

    auto with = [](Values s, auto change) {
        change(s);
        return s;
    };
    // A key the file lacks, or whose number cannot be read, keeps its default.
    QTest::newRow("no file: defaults") << false << QByteArray() << kDefaults;
    QTest::newRow("empty file: defaults") << true << QByteArray() << kDefaults;
    QTest::newRow("NUL-filled file: defaults") << true << QByteArray(4096, '\0') << kDefaults;
    // An editor's blank lines are skipped, as in the message file.
    QTest::newRow("blank lines skipped")
        << true << QByteArray("\n#Darkness 9\r\n\r\n#ThisFontSize 7\n") << with(kDefaults, [](Values& s) {
               s.darkness = 9;
               s.fontSize = 7;
           });
    QTest::newRow("lower-case key") << true << QByteArray("#window1position 120,40\n")
                                    << with(kDefaults, [](Values& s) {
                                           s.top = 120;
                                           s.left = 40;
                                       });
    QTest::newRow("position with blanks and a third field")
        << true << QByteArray("#Window1Position 120, 40,7\n") << with(kDefaults, [](Values& s) {
               s.top = 120;
               s.left = 40;
           });
    QTest::newRow("auto min with trailing blank stays text")
        << true << QByteArray("#MyAutoMin True \n")
        << with(kDefaults, [](Values& s) { s.autoMin = "True "; });
    QTest::newRow("mode before comma") << true << QByteArray("#MyMode ListOrder,more\n")
                                       << with(kDefaults, [](Values& s) { s.mode = "ListOrder"; });
    QTest::newRow("a letter line ends parsing")
        << true << QByteArray("#Darkness 5\nDarkness 6\n#MyTime2Min 3000\n")
        << with(kDefaults, [](Values& s) { s.darkness = 5; });
    QTest::newRow("no space: skipped") << true << QByteArray("#Darkness\n#MyTime2Max 25000\n")
                                       << with(kDefaults, [](Values& s) { s.max = 25000; });
    QTest::newRow("empty number keeps default") << true << QByteArray("#Darkness \n") << kDefaults;
    QTest::newRow("later key wins") << true << QByteArray("#Darkness 10\n#DARKNESS 200,3\n")
                                    << with(kDefaults, [](Values& s) { s.darkness = 200; });
    QTest::newRow("comments and unknown keys")
        << true << QByteArray("'comment\n#Unknown 5\n#ThisFontSize 12.9\n")
        << with(kDefaults, [](Values& s) { s.fontSize = 12; });
    QTest::newRow("non-numeric font size keeps default")
        << true << QByteArray("#ThisFontSize big\n") << kDefaults;
    QTest::newRow("main display any case") << true << QByteArray("#MainDisplayFlag tRUE\n") << kDefaults;
    QTest::newRow("main display off") << true << QByteArray("#MainDisplayFlag False\n")
                                      << with(kDefaults, [](Values& s) { s.mainDisplay = false; });
    QTest::newRow("value keeps tabs and spaces")
        << true << QByteArray("#RGBcolor 255\t0\t12\n#TimeOnScreen Very short\n")
        << with(kDefaults, [](Values& s) {
               s.rgb = "255\t0\t12";
               s.tos = "Very short";
           });
    QTest::newRow("CR line ends and BOM")
        << true << QByteArray("\xEF\xBB\xBF#MyTime2Min 2000\r#MyTime2Max 30000\r\n")
        << with(kDefaults, [](Values& s) {
               s.min = 2000;
               s.max = 30000;
           });
}

void TestSettings::load()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, file);
    QFETCH(Values, expected);
    if (exists)
        writeFile(file);
    QCOMPARE(values(Settings::load(Settings::filePath())), expected);
}

void TestSettings::settingLinesKeepFileOrder()
{
    writeFile("#A 1\n'x\n#b two words\n#c\n");
    const std::optional<QList<SettingLine>> lines = readSettingLines(Settings::filePath());
    QVERIFY(lines);
    QCOMPARE(lines->size(), 2);
    QCOMPARE(lines->at(0).key, QStringLiteral("a"));
    QCOMPARE(lines->at(1).value, QStringLiteral("two words"));
    QVERIFY(!readSettingLines(QString()));
}

void TestSettings::saveWritesTwelveExactLines()
{
    ControlPanel* panel = openPanel();
    m_program.settings().periodBetweenFlashes = 12345;
    panel->moveClientTo(33, 44);
    panel->fontSizeField->setText(QStringLiteral("big"));
    panel->autoMinimize->setChecked(true);
    m_program.settings().reverseMode = QStringLiteral("true");
    saveAsQuitDoes();

    QFile f(Settings::filePath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), settingsText({.position = "44,33",
                                        .periodBetweenFlashes = "12345",
                                        .fontSize = "big",
                                        .autoMinimize = "True",
                                        .reverseMode = "True"}));
}

void TestSettings::roundTrip()
{
    const Values chosen{120,    40, 777,   128,        "ListOrder", "255\t0\t12", "True",
                        "True", 7,  false, "Shortest", 2000,        30000};
    Settings settings;
    settings.panelTop = chosen.top;
    settings.panelLeft = chosen.left;
    settings.periodBetweenFlashes = chosen.period;
    settings.darkness = chosen.darkness;
    settings.order = chosen.mode;
    settings.color = chosen.rgb;
    settings.autoMinimize = chosen.autoMin;
    settings.reverseMode = chosen.reverse;
    settings.fontSize = QString::number(chosen.fontSize);
    settings.mainDisplay = chosen.mainDisplay;
    settings.timeOnScreen = chosen.tos;
    settings.intervalMin = chosen.min;
    settings.intervalMax = chosen.max;
    writeFile(settings.fileLines().join(QLatin1Char('\n')).toUtf8());
    QCOMPARE(values(Settings::load(Settings::filePath())), chosen);
}

void TestSettings::hostileValuesAreTakenIntoRange_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("read");
    // Each number as its control allows it: darkness 0 to 255, font size 0 to 20, the interval 2000
    // to 30000 ms; a value that is no number keeps the default.
    const struct {
        const char* key;
        int defaultValue;
    } keys[] = {{"Darkness", 255}, {"ThisFontSize", 20}, {"MyTime2Min", 14000}, {"MyTime2Max", 20000}};
    const QMap<QString, QPair<int, int>> ranges{{"Darkness", {0, 255}},
                                                {"ThisFontSize", {0, 20}},
                                                {"MyTime2Min", {2000, 30000}},
                                                {"MyTime2Max", {2000, 30000}}};
    for (const auto& k : keys) {
        const QString key = QLatin1String(k.key);
        const auto [low, high] = ranges[key];
        auto row = [&](const char* value, int read) {
            QTest::addRow("%s %s", k.key, value) << key << QString::fromUtf8(value) << read;
        };
        row("-5", low);
        row("1000", std::min(1000, high) < low ? low : std::min(1000, high));
        row("99999999999999999999", high);
        row("-99999999999999999999", low);
        row("1e308", high);
        row("NaN", k.defaultValue);
        row("inf", k.defaultValue);
        row("", k.defaultValue);
        row("\x01\x02", k.defaultValue);
        row("7.9", std::clamp(7, low, high));
    }
    QTest::newRow("PeriodBetweenFlashes NaN") << "PeriodBetweenFlashes"
                                              << "NaN" << 10000;
    QTest::newRow("PeriodBetweenFlashes -5 kept") << "PeriodBetweenFlashes"
                                                  << "-5" << -5;
}

void TestSettings::hostileValuesAreTakenIntoRange()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(int, read);
    writeFile(("#" + key + " " + value + "\n").toUtf8());
    const Settings s = Settings::load(Settings::filePath());
    const QMap<QString, int> got{{"Darkness", s.darkness},
                                 {"ThisFontSize", leadingInt(s.fontSize)},
                                 {"MyTime2Min", s.intervalMin},
                                 {"MyTime2Max", s.intervalMax},
                                 {"PeriodBetweenFlashes", s.periodBetweenFlashes}};
    QCOMPARE(got[key], read);
    // Written back as read, so the file heals.
    QVERIFY(s.fileLines().contains("#" + key + " " + QString::number(read)));
}

void TestSettings::refusedFileIsNeverReplaced_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("pipe") << int(HostileFile::Pipe) << "It is not a regular file";
    QTest::newRow("link to /dev/zero") << int(HostileFile::LinkToZero) << "It is not a regular file";
    QTest::newRow("link to /dev/urandom") << int(HostileFile::LinkToRandom) << "It is not a regular file";
    QTest::newRow("too large") << int(HostileFile::TooLarge) << "It is larger than 1 MB";
}

void TestSettings::refusedFileIsNeverReplaced()
{
    QFETCH(int, kind);
    QFETCH(QString, reason);
    makeHostileFile(Settings::filePath(), HostileFile(kind), Settings::kMaxFileBytes + 1);
    const QString before = fileFingerprint(Settings::filePath());
    QString refused;
    QCOMPARE(values(Settings::load(Settings::filePath(), &refused)), kDefaults);
    QCOMPARE(refused, reason);
    QVERIFY(!Settings::defaults().save(Settings::filePath()));
    QCOMPARE(fileFingerprint(Settings::filePath()), before);
    QVERIFY(QFile::remove(Settings::filePath()));

    // The program at start: the defaults, and the user is told once why.
    makeHostileFile(Settings::filePath(), HostileFile(kind), Settings::kMaxFileBytes + 1);
    m_program.start();
    auto& desktop = static_cast<ScriptedServices&>(Dialogs::instance());
    QCOMPARE(desktop.messages.size(), 1);
    QCOMPARE(desktop.messages.first(),
             QStringLiteral("The settings could not be read from \"%1\": %2. The default settings are used "
                            "for now, and that file will not be changed.")
                 .arg(QDir::toNativeSeparators(Settings::filePath()), reason));
    QCOMPARE(values(m_program.settings()), kDefaults);
    m_program.application().shutdown(); // the quit, which saves the settings
    QCOMPARE(m_program.quits, 1);
    m_program.stop();
    QCOMPARE(fileFingerprint(Settings::filePath()), before);
    QVERIFY(QFile::remove(Settings::filePath()));
}

void TestSettings::unwritableFileKeepsOldOne()
{
    writeFile("#Darkness 9\n");
    // A file where the save's temporary file must go makes the save fail, even as root.
    const QString folder = m_home.configDir();
    QVERIFY(QDir().rename(folder, folder + QStringLiteral(".moved")));
    QFile blocker(folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QVERIFY(!Settings::defaults().save(Settings::filePath()));

    QVERIFY(QFile::remove(folder));
    QVERIFY(QDir().rename(folder + QStringLiteral(".moved"), folder));
    QFile f(Settings::filePath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("#Darkness 9\n"));
}

void TestSettings::fullDiskKeepsOldFile()
{
    writeFile("#Darkness 9\n");
    {
        FileSizeLimit full(100); // the twelve lines need more
        QVERIFY(!Settings::defaults().save(Settings::filePath()));
    }
    QFile f(Settings::filePath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("#Darkness 9\n"));
}

void TestSettings::lineBreaksNeverSplitAValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("LF at the end") << "7\n";
    QTest::newRow("LF alone") << "\n";
    QTest::newRow("CR LF inside") << "1\r\n2";
    QTest::newRow("CR") << "\r#Darkness 0";
    QTest::newRow("Unicode separators") << QString::fromUtf8("1\u20282\u2029");
}

void TestSettings::lineBreaksNeverSplitAValue()
{
    // Whatever the controls and settings hold, the file keeps twelve lines and every one is read back.
    QFETCH(QString, value);
    ControlPanel* panel = openPanel();
    panel->fontSizeField->setValidator(nullptr); // as if the field had taken the text anyway
    panel->fontSizeField->setText(value);
    Settings& settings = m_program.settings();
    settings.order = value;
    settings.color = value;
    settings.autoMinimize = value;
    settings.reverseMode = value;
    settings.timeOnScreen = QStringLiteral("Shortest") + value;
    saveAsQuitDoes();

    const QByteArray bytes = ::readFile(Settings::filePath());
    QCOMPARE(bytes.count('\n'), 12);
    QVERIFY(!bytes.contains('\r') && !bytes.contains("\n\n"));
    QVERIFY(bytes.endsWith('\n'));
    const std::optional<QList<SettingLine>> lines = readSettingLines(Settings::filePath());
    QVERIFY(lines);
    QCOMPARE(lines->size(), 12);
    QVERIFY(lines->last().value.startsWith(QStringLiteral("Shortest")));
}

void TestSettings::pastedLineBreakStaysOutOfFontSize()
{
    QApplication::clipboard()->setText(QStringLiteral("7\n"));
    ControlPanel* panel = openPanel();
    panel->fontSizeField->clear();
    panel->fontSizeField->paste();
    QVERIFY(!panel->fontSizeField->text().contains(QLatin1Char('\n')));
    QCOMPARE(leadingInt(panel->fontSizeField->text()), 7);
}

void TestSettings::changesAreSavedOnceSettled_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("Time On Screen menu") << "tos" << QByteArray("#TimeOnScreen Shortest\n");
    QTest::newRow("panel moved") << "move" << QByteArray("#Window1Position 150,200\n");
    QTest::newRow("darkness slider") << "darkness" << QByteArray("#Darkness 100\n");
    QTest::newRow("minimum interval") << "min" << QByteArray("#MyTime2Min 3000\n");
    QTest::newRow("text colour") << "color" << QByteArray("#RGBcolor 1\t2\t3\n");
    QTest::newRow("font size arrow") << "font" << QByteArray("#ThisFontSize 19\n");
    QTest::newRow("list order") << "order" << QByteArray("#MyMode ListOrder\n");
    QTest::newRow("Random Reverse") << "reverse" << QByteArray("#ReverseMode True\n");
    QTest::newRow("Auto Minimize") << "automin" << QByteArray("#MyAutoMin True\n");
}

// A session may end without the program's quit (the display connection breaks): each change is
// written once it settles, and a start-up or an unchanged state writes nothing.
void TestSettings::changesAreSavedOnceSettled()
{
    QFETCH(QString, change);
    QFETCH(QByteArray, line);
    ControlPanel* panel = m_program.start();
    SettingsSaver& saver = m_program.app->settingsSaver();
    QVERIFY(!QFile::exists(Settings::filePath())); // a first run has changed nothing yet

    if (change == QLatin1String("tos"))
        MainMenu::instance().route(MenuCommand::TimeOnScreenShortest, panel);
    else if (change == QLatin1String("move"))
        panel->moveClientTo(200, 150);
    else if (change == QLatin1String("darkness"))
        panel->darknessSlider->setValue(100);
    else if (change == QLatin1String("min"))
        panel->minSlider->setValue(3000);
    else if (change == QLatin1String("color")) {
        static_cast<ScriptedServices&>(Dialogs::instance()).colorAnswers.enqueue(QColor(1, 2, 3));
        QTest::mouseClick(panel->colorButton, Qt::LeftButton);
    } else if (change == QLatin1String("font"))
        panel->decreaseFontSize();
    else if (change == QLatin1String("order"))
        QTest::mouseClick(panel->listOrderButton, Qt::LeftButton);
    else if (change == QLatin1String("reverse"))
        QTest::mouseClick(panel->randomReverse, Qt::LeftButton);
    else if (change == QLatin1String("automin"))
        QTest::mouseClick(panel->autoMinimize, Qt::LeftButton);

    QVERIFY(saver.timer().isActive());
    QVERIFY(!QFile::exists(Settings::filePath())); // not before the changes settle
    saver.saveNow();
    const QByteArray saved = readFile(Settings::filePath());
    QVERIFY2(saved.contains(line), saved.constData());
    QCOMPARE(saved.count('\n'), 12);

    // Nothing new: nothing written again.
    QVERIFY(QFile::remove(Settings::filePath()));
    saver.saveNow();
    QVERIFY(!QFile::exists(Settings::filePath()));
    // The quit still writes them.
    m_program.app->requestQuit();
    QCOMPARE(readFile(Settings::filePath()), saved);
}

namespace {
// While it lives, files are opened with the permissions of "nobody" (Linux's file system user and
// group ids): a read-only folder refuses the save even when the tests run as root.
class FilesAsNobody {
public:
    FilesAsNobody() : m_oldGroup(setfsgid(65534)), m_oldUser(setfsuid(65534)) {}
    ~FilesAsNobody()
    {
        setfsuid(m_oldUser);
        setfsgid(m_oldGroup);
    }
    FilesAsNobody(const FilesAsNobody&) = delete;
    FilesAsNobody& operator=(const FilesAsNobody&) = delete;

private:
    int m_oldGroup;
    int m_oldUser;
};

// Sets an environment variable (or unsets it, for a null value) for the guard's lifetime.
class EnvironmentChange {
public:
    EnvironmentChange(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }
    ~EnvironmentChange() { m_had ? qputenv(m_name, m_old) : qunsetenv(m_name); }
    EnvironmentChange(const EnvironmentChange&) = delete;
    EnvironmentChange& operator=(const EnvironmentChange&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};
} // namespace

void TestSettings::unsavableSettingsAreToldOnce_data()
{
    QTest::addColumn<QString>("world");
    QTest::addColumn<QString>("settingsBox");
    QTest::addColumn<QString>("messagesBox");
    // %1 is the settings folder of the test's home.
    QTest::newRow("config folder read-only, with a previous settings file")
        << "read-only"
        << "The settings could not be saved to \"%1/glimmerline27.txt\": Permission denied. The previous "
           "file was kept."
        << "The messages could not be saved to \"%1/glimmerlinem1.txt\": Permission denied.";
    QTest::newRow("XDG_CONFIG_HOME a file")
        << "file"
        << "The settings could not be saved to \"%1/glimmerline27.txt\": Not a directory."
        << "The messages could not be saved to \"%1/glimmerlinem1.txt\": Not a directory.";
    QTest::newRow("HOME unset")
        << "no home"
        << "The settings could not be saved to \"/.config/glimmerline27.txt\": its folder \"/.config\" "
           "could not be created."
        << "The messages could not be saved to \"/.config/glimmerlinem1.txt\": its folder \"/.config\" "
           "could not be created.";
}

// Settings that cannot be saved are said once, with the file, the reason, and the previous file
// only when there is one; the messages' box says the same of theirs.
void TestSettings::unsavableSettingsAreToldOnce()
{
    QFETCH(QString, world);
    QFETCH(QString, settingsBox);
    QFETCH(QString, messagesBox);
    const QString config = m_home.configDir();
    QVERIFY(QFile::setPermissions(m_home.path(), QFile::permissions(m_home.path()) | QFile::ExeOther));
    std::optional<EnvironmentChange> home, configHome;
    if (world == QLatin1String("read-only")) {
        writeFile("#Darkness 200\n");
        QVERIFY(QFile::setPermissions(config, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                                  QFile::ExeOther));
    } else if (world == QLatin1String("file")) {
        configHome.emplace("XDG_CONFIG_HOME", (m_home.path() + QStringLiteral("/config-file")).toUtf8());
        ::writeFile(m_home.path() + QStringLiteral("/config-file"), "not a folder");
    } else {
        home.emplace("HOME", QByteArray());
        configHome.emplace("XDG_CONFIG_HOME", QByteArray());
    }
    const QString folder =
        world == QLatin1String("file") ? m_home.path() + QStringLiteral("/config-file") : config;
    {
        FilesAsNobody nobody;
        // Only where the settings folder really refuses a file (never the real root's folder).
        const QString probe = QFileInfo(Settings::filePath()).absolutePath() + QStringLiteral("/probe");
        if (QFile(probe).open(QIODevice::WriteOnly)) {
            QFile::remove(probe);
            QFile::setPermissions(config, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QSKIP("this system lets the test write into the settings folder");
        }
        ControlPanel* panel = m_program.start();
        MainMenu::instance().route(MenuCommand::TimeOnScreenShortest, panel);
        m_program.app->settingsSaver().saveNow();
        panel->darknessSlider->setValue(100);
        m_program.app->settingsSaver().saveNow();
        m_program.app->requestQuit();
    }
    QFile::setPermissions(config, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QStringList boxes = static_cast<ScriptedServices&>(Dialogs::instance()).messages;
    auto in = [&folder](const QString& text) { return QString(text).replace(QLatin1String("%1"), folder); };
    QCOMPARE(boxes, (QStringList{in(messagesBox), in(settingsBox)}));
    if (world == QLatin1String("read-only"))
        QCOMPARE(readFile(Settings::filePath()), QByteArray("#Darkness 200\n"));
}

QTEST_MAIN(TestSettings)
#include "test_settings.moc"
