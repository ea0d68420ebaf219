/*
 * Tests the settings file: how SettingsFile reads a file into Settings::Values (keys in any case,
 * line ends, a byte-order mark, a line without '#' ending the read, numbers taken into their
 * control's range), how it writes the twelve lines back, and how the running program, driven
 * through ProgramFixture and the ScriptedServices dialogs, keeps, heals or refuses that file. init
 * sets up the program fixture and cleanup stops it. values() flattens Settings::Values into one
 * comparable row, with the numbers as read and the texts as SettingsFile::lines writes them, so
 * rows can be compared with kDefaults. Guards near the end switch the file system user and the
 * environment so that saves fail, to check that the user is told once.
 */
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
    // The defaulted comparison compares every field in declaration order, which QCOMPARE uses.
    bool operator==(const Values&) const = default;
};
// Lets Values be the type of a data column, as load_data's "expected" is.
Q_DECLARE_METATYPE(Values)

namespace QTest {
// QCOMPARE prints both rows with this when they differ; qstrdup hands QTest a copy it frees
// itself.
template <> char* toString(const Values& s)
{
    // The four-string arg fills %5 to %8 in one call, so a text that holds "%" cannot be taken for
    // a later placeholder.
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

// The numbers as read, the texts as the file will have them.
static Values values(const Settings::Values& s)
{
    // Each line is "#Key value": the first field without its '#' is the key, and everything after
    // the first space is the text. For example, "#TimeOnScreen Very short" gives "TimeOnScreen" →
    // "Very short".
    QHash<QString, QString> text;
    for (const QString& line : SettingsFile::lines(s))
        text.insert(line.section(QLatin1Char(' '), 0, 0).mid(1), line.section(QLatin1Char(' '), 1));
    // Top is the place's y and left its x, matching the file's "top,left" position order.
    return {s.panelPlace.y(),     s.panelPlace.x(),  s.periodBetweenFlashes, s.darkness, text["MyMode"],
            text["RGBcolor"],     text["MyAutoMin"], text["ReverseMode"],    s.fontSize, s.mainDisplay,
            text["TimeOnScreen"], s.intervalMin,     s.intervalMax};
}

// What reading no file gives, in the order of the fields of Values: top 70, left 10, period 10000,
// darkness 255, and so on to the interval 14000 to 20000.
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
    void programKeepsTheFile_data();
    void programKeepsTheFile();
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
    // The name of the row states the rule: with commas the first number is read, and missing parts
    // are 0.
    QTest::newRow("commas: one number, the rest 0") << "0,0,0" << QColor(0, 0, 0) << "0\t0\t0";
    QTest::newRow("missing parts") << "255" << QColor(255, 0, 0) << "255\t0\t0";
    // Each part is kept within 0 to 255: 300 gives 255 and -5 gives 0, while " 40" with its
    // leading blank still reads 40.
    QTest::newRow("out of range") << "300\t-5\t 40" << QColor(255, 0, 40) << "255\t0\t40";
    QTest::newRow("empty") << "" << QColor(0, 0, 0) << "0\t0\t0";
}

// The colour setting alone, without the control panel.
void TestSettings::colorSetting()
{
    QFETCH(QString, setting);
    QFETCH(QColor, color);
    QFETCH(QString, written);
    // The text is read into a colour, and the colour is written as three tab-separated numbers, so
    // the written text may differ from the one read.
    QCOMPARE(SettingsFile::colorFromText(setting), color);
    QCOMPARE(SettingsFile::colorText(color), written);
}

void TestSettings::init()
{
    m_program.setup();
}

ControlPanel* TestSettings::openPanel()
{
    // Puts default-constructed values in place first, so the panel opens on the defaults whatever
    // an earlier step loaded.
    m_program.application().settings().setValues({});
    return m_program.openPanel();
}

void TestSettings::saveAsQuitDoes()
{
    // Writes the program's current values to the settings path, as the quit does, and fails the
    // case if the write reports failure.
    QVERIFY(SettingsFile::write(Settings::filePath(), m_program.settings().values()));
}

void TestSettings::cleanup()
{
    m_program.stop();
}

void TestSettings::writeFile(const QByteArray& bytes)
{
    // Truncate, so a shorter file replaces a longer one completely.
    QFile f(Settings::filePath());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

void TestSettings::load_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Values>("expected");

    // A copy of the given row with one change applied, so each row states only what differs from
    // the defaults.
    auto with = [](Values s, auto change) {
        change(s);
        return s;
    };
    // A key the file lacks, or whose number cannot be read, keeps its default.
    QTest::newRow("no file: defaults") << false << QByteArray() << kDefaults;
    QTest::newRow("empty file: defaults") << true << QByteArray() << kDefaults;
    // 4096 NUL bytes hold no line starting with '#', so every key keeps its default.
    QTest::newRow("NUL-filled file: defaults") << true << QByteArray(4096, '\0') << kDefaults;
    // An editor's blank lines are skipped, as in the message file.
    QTest::newRow("blank lines skipped")
        << true << QByteArray("\n#Darkness 9\r\n\r\n#ThisFontSize 7\n") << with(kDefaults, [](Values& s) {
               s.darkness = 9;
               s.fontSize = 7;
           });
    // Keys match in any case; the position is "top,left", so 120 is the top.
    QTest::newRow("lower-case key") << true << QByteArray("#window1position 120,40\n")
                                    << with(kDefaults, [](Values& s) {
                                           s.top = 120;
                                           s.left = 40;
                                       });
    // Blanks around the numbers are skipped, and a third field after the second is ignored.
    QTest::newRow("position with blanks and a third field")
        << true << QByteArray("#Window1Position 120, 40,7\n") << with(kDefaults, [](Values& s) {
               s.top = 120;
               s.left = 40;
           });
    // A text value is kept as written, with its trailing blank.
    QTest::newRow("auto min with trailing blank stays text")
        << true << QByteArray("#MyAutoMin True \n")
        << with(kDefaults, [](Values& s) { s.autoMin = "True "; });
    // The mode's text stops at the first comma.
    QTest::newRow("mode before comma") << true << QByteArray("#MyMode ListOrder,more\n")
                                       << with(kDefaults, [](Values& s) { s.mode = "ListOrder"; });
    // The line without '#' stops the reading, so "#MyTime2Min 3000" after it is never read.
    QTest::newRow("a letter line ends parsing")
        << true << QByteArray("#Darkness 5\nDarkness 6\n#MyTime2Min 3000\n")
        << with(kDefaults, [](Values& s) { s.darkness = 5; });
    // A key with no space after it is skipped, and the reading goes on to the next line.
    QTest::newRow("no space: skipped") << true << QByteArray("#Darkness\n#MyTime2Max 25000\n")
                                       << with(kDefaults, [](Values& s) { s.max = 25000; });
    QTest::newRow("empty number keeps default") << true << QByteArray("#Darkness \n") << kDefaults;
    // Both lines set the same key whatever its case; the last one read counts, and its number
    // stops at the comma.
    QTest::newRow("later key wins") << true << QByteArray("#Darkness 10\n#DARKNESS 200,3\n")
                                    << with(kDefaults, [](Values& s) { s.darkness = 200; });
    // Lines starting with "'" and unknown keys are skipped; 12.9 reads as 12.
    QTest::newRow("comments and unknown keys")
        << true << QByteArray("'comment\n#Unknown 5\n#ThisFontSize 12.9\n")
        << with(kDefaults, [](Values& s) { s.fontSize = 12; });
    QTest::newRow("non-numeric font size keeps default")
        << true << QByteArray("#ThisFontSize big\n") << kDefaults;
    // "tRUE" reads as true, which is already the default, so the row expects the defaults.
    QTest::newRow("main display any case") << true << QByteArray("#MainDisplayFlag tRUE\n") << kDefaults;
    QTest::newRow("main display off") << true << QByteArray("#MainDisplayFlag False\n")
                                      << with(kDefaults, [](Values& s) { s.mainDisplay = false; });
    QTest::newRow("value keeps tabs and spaces")
        << true << QByteArray("#RGBcolor 255\t0\t12\n#TimeOnScreen Very short\n")
        << with(kDefaults, [](Values& s) {
               s.rgb = "255\t0\t12";
               s.tos = "Very short";
           });
    // The byte-order mark is skipped, and a CR alone ends a line just as CR LF does.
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
    QCOMPARE(values(SettingsFile::read(Settings::filePath())), expected);
}

void TestSettings::settingLinesKeepFileOrder()
{
    // "'x" is not a setting and "#c" has no space, so two lines are left; keys come back in lower
    // case, "A" as "a", in the file's order.
    writeFile("#A 1\n'x\n#b two words\n#c\n");
    const std::optional<QList<SettingLine>> lines = readSettingLines(Settings::filePath());
    QVERIFY(lines);
    QCOMPARE(lines->size(), 2);
    QCOMPARE(lines->at(0).key, QStringLiteral("a"));
    QCOMPARE(lines->at(1).value, QStringLiteral("two words"));
    // An empty path gives no list at all rather than an empty one.
    QVERIFY(!readSettingLines(QString()));
}

void TestSettings::saveWritesTwelveExactLines()
{
    ControlPanel* panel = openPanel();
    Settings::Values values = m_program.settings().values();
    values.periodBetweenFlashes = 12345;
    m_program.settings().setValues(values);
    // Moving the panel to x 33, y 44 is written as "44,33", the top first.
    panel->moveClientTo(33, 44);
    // Text that is not a number is written as typed.
    panel->fontSizeField->setText(QStringLiteral("big"));
    panel->autoMinimize->setChecked(true);
    m_program.settings().setReverseMode(true);
    saveAsQuitDoes();

    QFile f(Settings::filePath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    // settingsText fills the fields left out with the default texts, so the comparison covers all
    // twelve lines byte for byte.
    QCOMPARE(f.readAll(), settingsText({.position = "44,33",
                                        .periodBetweenFlashes = "12345",
                                        .fontSize = "big",
                                        .autoMinimize = "True",
                                        .reverseMode = "True"}));
}

void TestSettings::roundTrip()
{
    // One value for every field, different from the defaults wherever the field allows it.
    const Values chosen{120,    40, 777,   128,        "ListOrder", "255\t0\t12", "True",
                        "True", 7,  false, "Shortest", 2000,        30000};
    Settings::Values settings;
    // QPoint takes x, then y, so left goes first.
    settings.panelPlace = QPoint(chosen.left, chosen.top);
    settings.periodBetweenFlashes = chosen.period;
    settings.darkness = chosen.darkness;
    settings.order = Settings::Order::ListOrder;
    settings.color = QColor(255, 0, 12);
    settings.autoMinimize = true;
    settings.reverseMode = true;
    settings.fontSize = chosen.fontSize;
    settings.mainDisplay = chosen.mainDisplay;
    settings.timeOnScreen = Settings::TimeOnScreen::Shortest;
    settings.intervalMin = chosen.min;
    settings.intervalMax = chosen.max;
    // The row must match before the write, so the later comparison tests only the write and the
    // read.
    QCOMPARE(values(settings), chosen);
    // Lines joined with '\n' and no line end after the last, so the reader has to take a last line
    // that has none.
    writeFile(SettingsFile::lines(settings).join(QLatin1Char('\n')).toUtf8());
    QCOMPARE(values(SettingsFile::read(Settings::filePath())), chosen);
}

void TestSettings::programKeepsTheFile_data()
{
    QTest::addColumn<int>("displays");
    QTest::addColumn<QByteArray>("file"); // null: none
    QTest::addColumn<QByteArray>("written");
    // What a start and a quit of the program write over a file, byte for byte: the reader's rules,
    // the writer's, and what the opening control panel sets (the order, Auto Minimize, and the main
    // display with one display). A text the program does not read stays as it was until it is set.
    using T = SettingsTextValues;
    // All defaults; this is what a first run writes.
    const QByteArray usual = settingsText();
    // The name, the number of displays and the file before and after a start and a quit.
    auto row = [](const char* name, int displays, const QByteArray& file, const QByteArray& written) {
        QTest::newRow(name) << displays << file << written;
    };
    row("no file: a first run", 1, QByteArray(), usual);
    row("empty file", 1, "", usual);
    row("NUL-filled", 1, QByteArray(64, '\0'), usual);
    row("the usual file", 1, usual, usual);
    const QByteArray chosen = settingsText(T{.position = "120,40",
                                             .periodBetweenFlashes = "777",
                                             .darkness = "128",
                                             .order = "ListOrder",
                                             .color = "255\t0\t12",
                                             .fontSize = "7",
                                             .intervalMin = "2000",
                                             .intervalMax = "30000",
                                             .autoMinimize = "True",
                                             .reverseMode = "True",
                                             .mainDisplay = "False",
                                             .timeOnScreen = "Shortest"});
    // Two displays, so that the main display can stay off; with one display it is turned on, as
    // the row "main display off with one display: on" shows.
    row("every value chosen", 2, chosen, chosen);

    // Yes and no: "True" in any case, nothing else.
    row("booleans TRUE", 2,
        settingsText({.autoMinimize = "TRUE", .reverseMode = "TRUE", .mainDisplay = "TRUE"}),
        settingsText({.autoMinimize = "True", .reverseMode = "True"}));
    row("booleans true", 2,
        settingsText({.autoMinimize = "true", .reverseMode = "true", .mainDisplay = "tRUE"}),
        settingsText({.autoMinimize = "True", .reverseMode = "True"}));
    const QByteArray allOff = settingsText({.mainDisplay = "False"});
    // A blank after the word is not "True", so all three booleans are off, and the written file is
    // allOff.
    row("booleans with a blank after", 2,
        settingsText({.autoMinimize = "True ", .reverseMode = "true ", .mainDisplay = "True "}), allOff);
    row("booleans with a blank before", 2,
        settingsText({.autoMinimize = " True", .reverseMode = " True", .mainDisplay = " True"}), allOff);
    row("booleans empty", 2, settingsText({.autoMinimize = "", .reverseMode = "", .mainDisplay = ""}),
        allOff);
    row("booleans other words", 2,
        settingsText({.autoMinimize = "yes", .reverseMode = "1", .mainDisplay = "false"}), allOff);
    row("main display off with one display: on", 1, allOff, usual);

    // The order: "Random" in any case, anything else list order.
    row("order random", 1, settingsText({.order = "random"}), usual);
    const QByteArray listOrder = settingsText({.order = "ListOrder"});
    // "RANDOM " with its trailing blank is not "Random", so list order is written.
    row("order RANDOM with a blank", 1, settingsText({.order = "RANDOM "}), listOrder);
    row("order List", 1, settingsText({.order = "List"}), listOrder);
    row("order empty", 1, settingsText({.order = ""}), listOrder);
    // Only the text before the comma counts, and "listorder" is not "Random".
    row("order before a comma", 1, settingsText({.order = "listorder,Random"}), listOrder);
    row("order with a tab", 1, settingsText({.order = "Random\tx"}), listOrder);

    // The colour is kept as it was read until one is picked.
    for (const char* color : {"255", "300\t-5\t 40", "10,20,30", "", "1\t2\t3\t4", "red"})
        QTest::addRow("colour \"%s\"", color)
            << 1 << settingsText({.color = color}) << settingsText({.color = color});

    // The font size: the number it starts with, 0 to 20; the default when none.
    const struct {
        const char* read;
        const char* written;
    } fontSizes[] = {{"12abc", "12"}, {"-3", "0"}, {"99", "20"}, {"", "20"}, {"12.9", "12"}, {"big", "20"}};
    for (const auto& [read, written] : fontSizes)
        QTest::addRow("font size \"%s\"", read)
            << 1 << settingsText({.fontSize = read}) << settingsText({.fontSize = written});

    // Time On Screen is kept as it was read until one is chosen.
    for (const char* time : {"shorter", "SHORTEST", "Very short", "", "Normal\tx"})
        QTest::addRow("time on screen \"%s\"", time)
            << 1 << settingsText({.timeOnScreen = time}) << settingsText({.timeOnScreen = time});

    // Numbers: the control's range, the default when unreadable.
    row("numbers above range", 1,
        settingsText({.periodBetweenFlashes = "-5",
                      .darkness = "1000",
                      .intervalMin = "1000",
                      .intervalMax = "99999"}),
        settingsText({.periodBetweenFlashes = "-5", .intervalMin = "2000", .intervalMax = "30000"}));
    // -7 gives 0, and both interval numbers rise to 2000.
    row("numbers below range", 1, settingsText({.darkness = "-7", .intervalMin = "-1", .intervalMax = "0"}),
        settingsText({.darkness = "0", .intervalMin = "2000", .intervalMax = "2000"}));
    // Nothing here reads as a number, so every value keeps its default and the usual file is
    // written.
    row("numbers unreadable", 1,
        settingsText({.position = "abc,def",
                      .periodBetweenFlashes = "NaN",
                      .darkness = "inf",
                      .intervalMin = "x",
                      .intervalMax = ""}),
        usual);
    // A period too large for an int is limited to 2147483647; darkness 1e308 is limited to 255,
    // the default; the very negative minimum rises to 2000.
    row("numbers huge", 1,
        settingsText({.periodBetweenFlashes = "99999999999999999999",
                      .darkness = "1e308",
                      .intervalMin = "-99999999999999999999"}),
        settingsText({.periodBetweenFlashes = "2147483647", .intervalMin = "2000"}));
    // Blanks are skipped and numbers stop at a fraction or a unit: " 120.7 , 40,7" is written as
    // "120,40" and " 3000ms" as "3000".
    row("numbers with fractions and blanks", 1,
        settingsText({.position = " 120.7 , 40,7", .darkness = "12.9", .intervalMin = " 3000ms"}),
        settingsText({.position = "120,40", .darkness = "12", .intervalMin = "3000"}));
    // The panel opens at the first run's place where the saved one is off every display.
    row("position off every display", 1, settingsText({.position = "5000,5000"}), usual);
    row("position above the top", 1, settingsText({.position = "-300,10"}), usual);
    // The top is read from the one field, and the left keeps its default, 10.
    row("position one field", 1, settingsText({.position = "120"}), settingsText({.position = "120,10"}));

    // The lines.
    row("missing keys", 1, "#Darkness 9\n#MyMode ListOrder\n",
        settingsText({.darkness = "9", .order = "ListOrder"}));
    row("extra keys and comments", 1, "'a comment\n#Unknown 5\n#Darkness 9\n#Window1Position 100,20\n",
        settingsText({.position = "100,20", .darkness = "9"}));
    row("keys in any case", 1,
        "#window1position 120,40\n#DARKNESS 9\n#rgbCOLOR 1\t2\t3\n#timeonscreen Shorter\n",
        settingsText({.position = "120,40", .darkness = "9", .color = "1\t2\t3", .timeOnScreen = "Shorter"}));
    row("a later key wins", 1, "#Darkness 10\n#DARKNESS 200,3\n", settingsText({.darkness = "200"}));
    row("a line without # ends them", 1, "#Darkness 5\nDarkness 6\n#MyTime2Min 3000\n",
        settingsText({.darkness = "5"}));
    row("a key without a value", 1, "#Darkness\n#MyTime2Max 25000\n", settingsText({.intervalMax = "25000"}));
    const QByteArray dark = settingsText({.darkness = "9"});
    // CR LF and CR alone are both written back as LF.
    row("CR LF", 1, QByteArray(dark).replace("\n", "\r\n"), dark);
    row("CR", 1, QByteArray(dark).replace("\n", "\r"), dark);
    row("byte-order mark", 1, "\xEF\xBB\xBF" + dark, dark);
    row("blank lines", 1, "\n#Darkness 9\r\n\r\n#ThisFontSize 7\n",
        settingsText({.darkness = "9", .fontSize = "7"}));
    // As the row names say, a file that is not UTF-8 is read as Windows-1252 and written back as
    // UTF-8; a UTF-8 file is kept as it is.
    row("Windows-1252", 1, settingsText({.timeOnScreen = "Norm\xe9l"}),
        settingsText({.timeOnScreen = "Norm\xc3\xa9l"}));
    row("UTF-8", 1, settingsText({.timeOnScreen = "Norm\xc3\xa9l"}),
        settingsText({.timeOnScreen = "Norm\xc3\xa9l"}));
}

void TestSettings::programKeepsTheFile()
{
    QFETCH(int, displays);
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, written);
    // A null file means no file at all, unlike the empty one in "empty file", which is written
    // with no bytes.
    if (!file.isNull())
        writeFile(file);
    // In these tests the dialog services are the scripted ones, so displays can be added to them.
    auto& desktop = static_cast<ScriptedServices&>(Dialogs::instance());
    if (displays == 2) {
        // A second display of 1280 by 1024 to the right of the first, added to both the frames and
        // the available areas.
        desktop.frames.append(QRect(1440, 0, 1280, 1024));
        desktop.available.append(QRect(1440, 0, 1280, 1024));
    }
    m_program.start();
    // After the start the file is either still missing or byte for byte as written.
    QVERIFY(!QFile::exists(Settings::filePath()) ||
            readFile(Settings::filePath()) == file); // a start writes nothing
    // The shutdown saves; its file must be exactly the row's expected bytes.
    m_program.application().shutdown();
    QCOMPARE(readFile(Settings::filePath()), written);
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
    // The same ranges the comment above names, looked up per key.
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
        // 1000 is limited to the top of the range and then raised to the bottom: darkness gives
        // 255, font size 20, and both intervals 2000, as 1000 is below 2000.
        row("1000", std::min(1000, high) < low ? low : std::min(1000, high));
        // Numbers too large or too small for an int, and 1e308, go to the end of the range on
        // their side.
        row("99999999999999999999", high);
        row("-99999999999999999999", low);
        row("1e308", high);
        // NaN, inf, an empty text and control characters are no number, so the default is kept.
        row("NaN", k.defaultValue);
        row("inf", k.defaultValue);
        row("", k.defaultValue);
        row("\x01\x02", k.defaultValue);
        // 7.9 reads as 7, then is limited: 7 for darkness and the font size, 2000 for the
        // intervals.
        row("7.9", std::clamp(7, low, high));
    }
    QTest::newRow("PeriodBetweenFlashes NaN") << "PeriodBetweenFlashes"
                                              << "NaN" << 10000;
    // The period has no range, so -5 is read as it is.
    QTest::newRow("PeriodBetweenFlashes -5 kept") << "PeriodBetweenFlashes"
                                                  << "-5" << -5;
}

void TestSettings::hostileValuesAreTakenIntoRange()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(int, read);
    // A file of one line, "#Key value".
    writeFile(("#" + key + " " + value + "\n").toUtf8());
    const Settings::Values s = SettingsFile::read(Settings::filePath());
    // Reaches the field the key reads into, so one comparison serves every row.
    const QMap<QString, int> got{{"Darkness", s.darkness},
                                 {"ThisFontSize", s.fontSize},
                                 {"MyTime2Min", s.intervalMin},
                                 {"MyTime2Max", s.intervalMax},
                                 {"PeriodBetweenFlashes", s.periodBetweenFlashes}};
    QCOMPARE(got[key], read);
    // Written back as read, so the file heals.
    QVERIFY(SettingsFile::lines(s).contains("#" + key + " " + QString::number(read)));
}

void TestSettings::refusedFileIsNeverReplaced_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("reason");
    // Each hostile kind with the reason the reader is expected to give for refusing it.
    QTest::newRow("pipe") << int(HostileFile::Pipe) << "It is not a regular file";
    QTest::newRow("link to /dev/zero") << int(HostileFile::LinkToZero) << "It is not a regular file";
    QTest::newRow("link to /dev/urandom") << int(HostileFile::LinkToRandom) << "It is not a regular file";
    QTest::newRow("too large") << int(HostileFile::TooLarge) << "It is larger than 1 MB";
}

void TestSettings::refusedFileIsNeverReplaced()
{
    QFETCH(int, kind);
    QFETCH(QString, reason);
    // The size is one byte over the limit, which the too-large row needs.
    makeHostileFile(Settings::filePath(), HostileFile(kind), Settings::kMaxFileBytes + 1);
    // Taken before anything reads the file, so the later checks show that nothing changed it.
    const QString before = fileFingerprint(Settings::filePath());
    QString refused;
    // The read reports why it refused through the out parameter and still returns the defaults.
    QCOMPARE(values(SettingsFile::read(Settings::filePath(), &refused)), kDefaults);
    QCOMPARE(refused, reason);
    // A write to a refused file fails and leaves it as it was.
    QVERIFY(!SettingsFile::write(Settings::filePath(), {}));
    QCOMPARE(fileFingerprint(Settings::filePath()), before);
    // Removed, so that the second half starts from a new hostile file.
    QVERIFY(QFile::remove(Settings::filePath()));

    // The program at start: the defaults, and the user is told once why.
    makeHostileFile(Settings::filePath(), HostileFile(kind), Settings::kMaxFileBytes + 1);
    m_program.start();
    auto& desktop = static_cast<ScriptedServices&>(Dialogs::instance());
    // One box at start, with the native path and the same reason as the read.
    QCOMPARE(desktop.messages.size(), 1);
    QCOMPARE(desktop.messages.first(),
             QStringLiteral("The settings could not be read from \"%1\": %2. The default settings are used "
                            "for now, and that file will not be changed.")
                 .arg(QDir::toNativeSeparators(Settings::filePath()), reason));
    QCOMPARE(values(m_program.settings().values()), kDefaults);
    m_program.application().shutdown(); // the quit, which saves the settings
    // The quit ran exactly once, and its save must not have touched the file.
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

    // Writing defaults must fail here; the check below shows that the old file is still whole.
    QVERIFY(!SettingsFile::write(Settings::filePath(), {}));

    // The blocker is removed and the folder moved back before the old file is read.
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
        // Lasts for this block only; 100 bytes are less than the twelve lines of the defaults.
        FileSizeLimit full(100); // the twelve lines need more
        QVERIFY(!SettingsFile::write(Settings::filePath(), {}));
    }
    QFile f(Settings::filePath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("#Darkness 9\n"));
}

void TestSettings::lineBreaksNeverSplitAValue_data()
{
    QTest::addColumn<QString>("value");
    // Line ends at the end, alone, inside a value, as a CR before a setting line, and the two
    // Unicode separators.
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
    // Without the validator the field takes any text, line breaks included.
    panel->fontSizeField->setValidator(nullptr); // as if the field had taken the text anyway
    panel->fontSizeField->setText(value);
    // The texts a file may hold (line separators, as the lines of a file never hold a line end).
    Settings::Values read = SettingsFile::fromLines({{"mymode", value},
                                                     {"rgbcolor", value},
                                                     {"myautomin", value},
                                                     {"reversemode", value},
                                                     {"timeonscreen", QStringLiteral("Shortest") + value}});
    // The font size number is kept from the program; only its text is given the line breaks.
    read.fontSize = m_program.settings().fontSize();
    // The field's text as typed, which the file keeps.
    m_program.settings().setValues(read);
    // The same number with the field's raw text, which the file writes as typed.
    m_program.settings().setFontSize(m_program.settings().fontSize(), panel->fontSizeField->text());
    saveAsQuitDoes();

    const QByteArray bytes = ::readFile(Settings::filePath());
    // Twelve line ends and no CR, no blank line and a line end at the end: no value added a line.
    QCOMPARE(bytes.count('\n'), 12);
    QVERIFY(!bytes.contains('\r') && !bytes.contains("\n\n"));
    QVERIFY(bytes.endsWith('\n'));
    const std::optional<QList<SettingLine>> lines = readSettingLines(Settings::filePath());
    QVERIFY(lines);
    QCOMPARE(lines->size(), 12);
    // The last line is still Time On Screen, so the break in its value did not start a new line.
    QVERIFY(lines->last().value.startsWith(QStringLiteral("Shortest")));
}

void TestSettings::pastedLineBreakStaysOutOfFontSize()
{
    // A clipboard text that ends with a line break.
    QApplication::clipboard()->setText(QStringLiteral("7\n"));
    ControlPanel* panel = openPanel();
    panel->fontSizeField->clear();
    panel->fontSizeField->paste();
    QVERIFY(!panel->fontSizeField->text().contains(QLatin1Char('\n')));
    // The field keeps the number that was pasted.
    QCOMPARE(leadingInt(panel->fontSizeField->text()), 7);
}

void TestSettings::changesAreSavedOnceSettled_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QByteArray>("line");
    // The key picks the change made below; the line is what the file must then hold.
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
    // A first run: no settings file, so no value came from one.
    ControlPanel* panel = m_program.start();
    SettingsSaver& saver = m_program.app->settingsSaver();
    // Opening the program must not write the file.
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
        // The scripted colour dialog answers with this colour when the button opens it; it has to
        // be queued before the click.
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

    // The change starts the saver's timer instead of writing at once.
    QVERIFY(saver.timer().isActive());
    QVERIFY(!QFile::exists(Settings::filePath())); // not before the changes settle
    // Saves at once instead of waiting for the timer.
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
    // Members are initialized in declaration order, so the group is switched before the user;
    // setfsgid and setfsuid return the previous ids, which are kept.
    FilesAsNobody() : m_oldGroup(setfsgid(65534)), m_oldUser(setfsuid(65534)) {}
    ~FilesAsNobody()
    {
        // Restores in the opposite order: the user first, then the group.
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
        // A null value unsets the variable; an empty but not null value sets it to empty.
        value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }
    // Puts back the old value, or unsets the variable again if it was not set before.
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
    // XDG_CONFIG_HOME names a file, so both saves fail with "Not a directory".
    QTest::newRow("XDG_CONFIG_HOME a file")
        << "file"
        << "The settings could not be saved to \"%1/glimmerline27.txt\": Not a directory."
        << "The messages could not be saved to \"%1/glimmerlinem1.txt\": Not a directory.";
    // With HOME and XDG_CONFIG_HOME both unset, the settings folder becomes "/.config", as the
    // messages show.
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
    // Others may pass through the home folder, so the switched file system user can reach the
    // settings folder.
    QVERIFY(QFile::setPermissions(m_home.path(), QFile::permissions(m_home.path()) | QFile::ExeOther));
    std::optional<EnvironmentChange> home, configHome;
    if (world == QLatin1String("read-only")) {
        // An earlier file, so the message says the previous file was kept and the file can be
        // checked afterwards.
        writeFile("#Darkness 200\n");
        // Readable and searchable by the owner and by others, but writable by no one.
        QVERIFY(QFile::setPermissions(config, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                                  QFile::ExeOther));
    } else if (world == QLatin1String("file")) {
        configHome.emplace("XDG_CONFIG_HOME", (m_home.path() + QStringLiteral("/config-file")).toUtf8());
        ::writeFile(m_home.path() + QStringLiteral("/config-file"), "not a folder");
    } else {
        home.emplace("HOME", QByteArray());
        configHome.emplace("XDG_CONFIG_HOME", QByteArray());
    }
    // The folder the expected messages name where they hold %1.
    const QString folder =
        world == QLatin1String("file") ? m_home.path() + QStringLiteral("/config-file") : config;
    {
        FilesAsNobody nobody;
        // Only where the settings folder really refuses a file (never the real root's folder).
        const QString probe = QFileInfo(Settings::filePath()).absolutePath() + QStringLiteral("/probe");
        // If the switched user can still create a file in the settings folder, nothing would fail,
        // so the case is skipped after the folder's rights are put back.
        if (QFile(probe).open(QIODevice::WriteOnly)) {
            QFile::remove(probe);
            QFile::setPermissions(config, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QSKIP("this system lets the test write into the settings folder");
        }
        // Two changes, each saved at once, and then a quit: three attempts to save.
        ControlPanel* panel = m_program.start();
        MainMenu::instance().route(MenuCommand::TimeOnScreenShortest, panel);
        m_program.app->settingsSaver().saveNow();
        panel->darknessSlider->setValue(100);
        m_program.app->settingsSaver().saveNow();
        m_program.app->requestQuit();
    }
    // The folder is made writable again so that the file can be read and the home cleaned up.
    QFile::setPermissions(config, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QStringList boxes = static_cast<ScriptedServices&>(Dialogs::instance()).messages;
    auto in = [&folder](const QString& text) { return QString(text).replace(QLatin1String("%1"), folder); };
    // One box for the messages, then one for the settings, for all three attempts to save.
    QCOMPARE(boxes, (QStringList{in(messagesBox), in(settingsBox)}));
    // The refused save left the previous file byte for byte.
    if (world == QLatin1String("read-only"))
        QCOMPARE(readFile(Settings::filePath()), QByteArray("#Darkness 200\n"));
}

QTEST_MAIN(TestSettings)
#include "test_settings.moc"
