/*
 * Translates between Settings::Values and the file's "#Name value" lines through keys(), one table
 * giving each name with a reader and a writer. fromLines applies the matching readers over a
 * default Values, and lines() runs every writer in table order. Where the file spells a value
 * differently from the program but still means it, the reader keeps that text in m_fileTexts and
 * the writer puts it back.
 */
#include "settings/SettingsFile.h"

#include "base/Numbers.h"
#include "base/TextFile.h"

#include <QDir>
#include <QFileInfo>
#include <limits>

namespace {

// Fallbacks for numbers that cannot be read; a default Values holds a first run's settings.
const Settings::Values kDefaults;

QString field(const QString& value, int index)
{
    return value.section(QLatin1Char(','), index, index);
}

// The number a value starts with, taken into [low, high]; `fallback` when none starts there.
int number(const QString& text, int fallback, int low = std::numeric_limits<int>::min(),
           int high = std::numeric_limits<int>::max())
{
    // The fallback is bounded too; a Darkness read as 300 is stored as 255, one read as -5 as 0.
    return qBound(low, findLeadingInt(text).value_or(fallback), high);
}

// "True" in any case, and nothing else, is on.
bool isTrue(const QString& text)
{
    // Exact match only: "True " with a trailing space or "yes" reads as off.
    return text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

QString trueOrFalse(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString orderText(Settings::Order order)
{
    return order == Settings::Order::Random ? QStringLiteral("Random") : QStringLiteral("ListOrder");
}

const struct {
    Settings::TimeOnScreen time;
    const char* text;
} kTimeOnScreenTexts[] = {
    {Settings::TimeOnScreen::Normal, "Normal"},
    {Settings::TimeOnScreen::Shorter, "Shorter"},
    {Settings::TimeOnScreen::Shortest, "Shortest"},
};

QString timeOnScreenText(Settings::TimeOnScreen time)
{
    for (const auto& choice : kTimeOnScreenTexts)
        if (choice.time == time)
            return QLatin1String(choice.text);
    return QLatin1String(kTimeOnScreenTexts[0].text);
}

// Any case; Normal for anything unknown.
Settings::TimeOnScreen timeOnScreenFromText(const QString& text)
{
    for (const auto& choice : kTimeOnScreenTexts)
        if (text.compare(QLatin1String(choice.text), Qt::CaseInsensitive) == 0)
            return choice.time;
    return Settings::TimeOnScreen::Normal;
}

// The text read, kept only where it is not what the writer would write for its value anyway.
std::optional<QString> keptUnless(const QString& read, const QString& written)
{
    // For example, "random" for the Random order is kept, while "Random" is not, since the writer
    // produces that anyway.
    return read == written ? std::nullopt : std::optional<QString>(read);
}

// The kept text while it still stands for `value`, else the program's own.
template <typename T, typename Read>
QString keptOr(const std::optional<QString>& kept, const T& value, Read read, const QString& own)
{
    // The kept text is read again before use: a kept "True " reads as off, so it goes back while
    // autoMinimize is false, and "False" is written once the value is true.
    return kept && read(*kept) == value ? *kept : own;
}

Settings::Order orderFromText(const QString& text)
{
    // Anything other than "Random" in any case, including an empty value, is ListOrder.
    return text.compare(QLatin1String("Random"), Qt::CaseInsensitive) == 0 ? Settings::Order::Random
                                                                           : Settings::Order::ListOrder;
}

} // namespace

const QList<SettingsFile::Key>& SettingsFile::keys()
{
    using V = Settings::Values;
    // Each key of the file once: its name there, how its value is read and how it is written. The
    // file's order is this order.
    static const QList<Key> keys{
        {"Window1Position",
         [](V& s, const QString& v) {
             // The file holds the position as y then x: panelPlace (10, 70) is written "70,10",
             // and reading "70,10" takes x from part 1 and y from part 0.
             s.panelPlace = QPoint(number(field(v, 1), kDefaults.panelPlace.x()),
                                   number(field(v, 0), kDefaults.panelPlace.y()));
         },
         [](const V& s) { return QStringLiteral("%1,%2").arg(s.panelPlace.y()).arg(s.panelPlace.x()); }},
        {"PeriodBetweenFlashes",
         [](V& s, const QString& v) {
             s.periodBetweenFlashes = number(field(v, 0), kDefaults.periodBetweenFlashes);
         },
         [](const V& s) { return QString::number(s.periodBetweenFlashes); }},
        {"Darkness",
         [](V& s, const QString& v) {
             s.darkness =
                 number(field(v, 0), kDefaults.darkness, Settings::kDarknessMin, Settings::kDarknessMax);
         },
         [](const V& s) { return QString::number(s.darkness); }},
        {"MyMode",
         [](V& s, const QString& v) {
             // Only the text before the first comma counts, so anything after it is lost at the
             // next write.
             const QString text = field(v, 0);
             s.order = orderFromText(text);
             s.m_fileTexts.order = keptUnless(text, orderText(s.order));
         },
         [](const V& s) { return keptOr(s.m_fileTexts.order, s.order, orderFromText, orderText(s.order)); }},
        {"RGBcolor",
         [](V& s, const QString& v) {
             // The whole value is parsed, with tabs separating the parts. A first run's FileTexts
             // already holds "0,0,0", which the writer uses only while colorFromText of it equals
             // the colour.
             s.color = colorFromText(v);
             s.m_fileTexts.color = keptUnless(v, colorText(s.color));
         },
         [](const V& s) { return keptOr(s.m_fileTexts.color, s.color, colorFromText, colorText(s.color)); }},
        {"ThisFontSize",
         [](V& s, const QString& v) {
             s.fontSize = number(v, kDefaults.fontSize, Settings::kFontSizeMin, Settings::kFontSizeMax);
             // The file's own text is never kept on reading; only setFontSize's typed text is, so
             // a hand-written size goes back as the bare number.
             s.m_fileTexts.fontSize = std::nullopt;
         },
         [](const V& s) {
             return keptOr(s.m_fileTexts.fontSize, s.fontSize, leadingInt, QString::number(s.fontSize));
         }},
        {"MyTime2Min",
         [](V& s, const QString& v) {
             // Each interval end is taken into 2000 to 30000 ms on its own; nothing here keeps the
             // minimum at or below the maximum.
             s.intervalMin = number(v, kDefaults.intervalMin, Settings::kIntervalMin, Settings::kIntervalMax);
         },
         [](const V& s) { return QString::number(s.intervalMin); }},
        {"MyTime2Max",
         [](V& s, const QString& v) {
             s.intervalMax = number(v, kDefaults.intervalMax, Settings::kIntervalMin, Settings::kIntervalMax);
         },
         [](const V& s) { return QString::number(s.intervalMax); }},
        {"MyAutoMin",
         [](V& s, const QString& v) {
             s.autoMinimize = isTrue(v);
             s.m_fileTexts.autoMinimize = keptUnless(v, trueOrFalse(s.autoMinimize));
         },
         [](const V& s) {
             return keptOr(s.m_fileTexts.autoMinimize, s.autoMinimize, isTrue, trueOrFalse(s.autoMinimize));
         }},
        {"ReverseMode", [](V& s, const QString& v) { s.reverseMode = isTrue(v); },
         [](const V& s) { return trueOrFalse(s.reverseMode); }},
        {"MainDisplayFlag", [](V& s, const QString& v) { s.mainDisplay = isTrue(v); },
         [](const V& s) { return trueOrFalse(s.mainDisplay); }},
        {"TimeOnScreen",
         [](V& s, const QString& v) {
             // Unknown text reads as Normal and is then kept, so a hand-written "Very short" goes
             // back unchanged while the setting stays Normal.
             s.timeOnScreen = timeOnScreenFromText(v);
             s.m_fileTexts.timeOnScreen = keptUnless(v, timeOnScreenText(s.timeOnScreen));
         },
         [](const V& s) {
             return keptOr(s.m_fileTexts.timeOnScreen, s.timeOnScreen, timeOnScreenFromText,
                           timeOnScreenText(s.timeOnScreen));
         }},
    };
    return keys;
}

QList<SettingLine> parseSettingLines(const QStringList& lines)
{
    QList<SettingLine> settings;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1Char('\'')))
            continue;
        if (!line.startsWith(QLatin1Char('#')))
            break;
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        if (space < 0)
            continue;
        // The key is what lies between '#' and the first space, and the value is all after it,
        // later spaces included: "#Darkness 200" gives key "darkness" and value "200".
        settings.append(SettingLine{line.mid(1, space - 1).toLower(), line.mid(space + 1)});
    }
    return settings;
}

std::optional<QList<SettingLine>> readSettingLines(const QString& path)
{
    QStringList lines;
    if (!TextFile::readLines(path, lines))
        return std::nullopt;
    return parseSettingLines(lines);
}

Settings::Values SettingsFile::read(const QString& path, QString* refused)
{
    // A key the file lacks keeps its default: an empty or damaged file must not leave every setting
    // at zero (nothing would flash) and have the zeros written back.
    const QString refusal = TextFile::refusal(path, Settings::kMaxFileBytes);
    if (!refusal.isEmpty()) {
        if (refused)
            *refused = refusal;
        // Defaults, never a partly read file. `refused` is set only on this path, not when the
        // file merely cannot be opened below.
        return {};
    }
    if (const std::optional<QList<SettingLine>> lines = readSettingLines(path))
        return fromLines(*lines);
    return {};
}

Settings::Values SettingsFile::fromLines(const QList<SettingLine>& lines)
{
    Settings::Values values;
    // Each line is tried against every key regardless of case, so "#darkness 10" followed by
    // "#DARKNESS 20" leaves 20, and a line matching no key is ignored.
    for (const SettingLine& line : lines)
        for (const Key& key : keys())
            if (line.key.compare(QLatin1String(key.name), Qt::CaseInsensitive) == 0)
                key.read(values, line.value);
    return values;
}

QStringList SettingsFile::lines(const Settings::Values& values)
{
    QStringList lines;
    // One line per key in keys() order, so a write always produces all twelve, including keys the
    // read file lacked.
    for (const Key& key : keys())
        // A line break inside a value would end the file early for the reader.
        lines << QLatin1Char('#') + QLatin1String(key.name) + QLatin1Char(' ') +
                     TextFile::oneLine(key.write(values));
    return lines;
}

bool SettingsFile::write(const QString& path, const Settings::Values& values, QString* error)
{
    // A file that read() refused is the user's to sort out: it stays as it is.
    QString refused =
        path.isEmpty() ? QStringLiteral("No file name") : TextFile::refusal(path, Settings::kMaxFileBytes);
    if (!refused.isEmpty()) {
        if (error)
            *error = std::move(refused);
        return false;
    }
    // The folder is made first, so a first save where the config folder does not exist yet can
    // succeed.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return TextFile::writeLines(path, lines(values), error);
}

QColor SettingsFile::colorFromText(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('\t'));
    // Parts beyond the third are ignored and missing ones are 0: "300\t-1" reads as red 255, green
    // 0, blue 0.
    auto component = [&parts](int i) { return qBound(0, i < parts.size() ? leadingInt(parts[i]) : 0, 255); };
    return QColor(component(0), component(1), component(2));
}

QString SettingsFile::colorText(const QColor& color)
{
    return QStringLiteral("%1\t%2\t%3").arg(color.red()).arg(color.green()).arg(color.blue());
}
