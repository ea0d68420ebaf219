#include "settings/Settings.h"

#include "base/Numbers.h"
#include "base/Paths.h"
#include "base/TextFile.h"

#include <limits>

namespace {

const Settings kDefaults;

QString field(const QString& value, int index)
{
    return value.section(QLatin1Char(','), index, index);
}

// The number a value starts with, taken into [low, high]; `fallback` when none starts there.
int number(const QString& text, int fallback, int low = std::numeric_limits<int>::min(),
           int high = std::numeric_limits<int>::max())
{
    return qBound(low, findLeadingInt(text).value_or(fallback), high);
}

// Each key of the file once: its name there, how its value is read and how it is written. The
// file's order is this order.
struct Key {
    const char* name;
    void (*read)(Settings&, const QString&);
    QString (*write)(const Settings&);
};

const Key kKeys[] = {
    {"Window1Position",
     [](Settings& s, const QString& v) {
         s.panelTop = number(field(v, 0), kDefaults.panelTop);
         s.panelLeft = number(field(v, 1), kDefaults.panelLeft);
     },
     [](const Settings& s) { return QStringLiteral("%1,%2").arg(s.panelTop).arg(s.panelLeft); }},
    {"PeriodBetweenFlashes",
     [](Settings& s, const QString& v) {
         s.periodBetweenFlashes = number(field(v, 0), kDefaults.periodBetweenFlashes);
     },
     [](const Settings& s) { return QString::number(s.periodBetweenFlashes); }},
    {"Darkness",
     [](Settings& s, const QString& v) {
         s.darkness = number(field(v, 0), kDefaults.darkness, Settings::kDarknessMin, Settings::kDarknessMax);
     },
     [](const Settings& s) { return QString::number(s.darkness); }},
    {"MyMode", [](Settings& s, const QString& v) { s.order = field(v, 0); },
     [](const Settings& s) { return s.order; }},
    {"RGBcolor", [](Settings& s, const QString& v) { s.color = v; },
     [](const Settings& s) { return s.color; }},
    {"ThisFontSize",
     [](Settings& s, const QString& v) {
         s.fontSize = QString::number(
             number(v, leadingInt(kDefaults.fontSize), Settings::kFontSizeMin, Settings::kFontSizeMax));
     },
     [](const Settings& s) { return s.fontSize; }},
    {"MyTime2Min",
     [](Settings& s, const QString& v) {
         s.intervalMin = number(v, kDefaults.intervalMin, Settings::kIntervalMin, Settings::kIntervalMax);
     },
     [](const Settings& s) { return QString::number(s.intervalMin); }},
    {"MyTime2Max",
     [](Settings& s, const QString& v) {
         s.intervalMax = number(v, kDefaults.intervalMax, Settings::kIntervalMin, Settings::kIntervalMax);
     },
     [](const Settings& s) { return QString::number(s.intervalMax); }},
    {"MyAutoMin", [](Settings& s, const QString& v) { s.autoMinimize = v; },
     [](const Settings& s) { return s.autoMinimize; }},
    {"ReverseMode", [](Settings& s, const QString& v) { s.reverseMode = v; },
     [](const Settings& s) { return trueOrFalse(isTrue(s.reverseMode)); }},
    {"MainDisplayFlag", [](Settings& s, const QString& v) { s.mainDisplay = isTrue(v); },
     [](const Settings& s) { return trueOrFalse(s.mainDisplay); }},
    {"TimeOnScreen", [](Settings& s, const QString& v) { s.timeOnScreen = v; },
     [](const Settings& s) { return s.timeOnScreen; }},
};

} // namespace

QString Settings::filePath()
{
    return Paths::settingsFile(kFileName);
}

Settings Settings::load(const QString& path, QString* refused)
{
    // A key the file lacks keeps its default: an empty or damaged file must not leave every setting
    // at zero (nothing would flash) and have the zeros written back.
    const QString refusal = TextFile::refusal(path, kMaxFileBytes);
    if (!refusal.isEmpty()) {
        if (refused)
            *refused = refusal;
        return {};
    }
    Settings s;
    if (const std::optional<QList<SettingLine>> lines = readSettingLines(path))
        s.apply(*lines);
    return s;
}

void Settings::apply(const QList<SettingLine>& lines)
{
    for (const SettingLine& line : lines)
        for (const Key& key : kKeys)
            if (line.key.compare(QLatin1String(key.name), Qt::CaseInsensitive) == 0)
                key.read(*this, line.value);
}

QStringList Settings::fileLines() const
{
    QStringList lines;
    for (const Key& key : kKeys)
        // A line break inside a value would end the file early for the reader.
        lines << QLatin1Char('#') + QLatin1String(key.name) + QLatin1Char(' ') +
                     TextFile::oneLine(key.write(*this));
    return lines;
}

bool Settings::save(const QString& path, QString* error) const
{
    // A file that load refused is the user's to sort out: it stays as it is.
    QString refused =
        path.isEmpty() ? QStringLiteral("No file name") : TextFile::refusal(path, kMaxFileBytes);
    if (!refused.isEmpty()) {
        if (error)
            *error = std::move(refused);
        return false;
    }
    return TextFile::writeLines(path, fileLines(), error);
}

QColor colorFromSetting(const QString& setting)
{
    const QStringList parts = setting.split(QLatin1Char('\t'));
    auto component = [&parts](int i) { return qBound(0, i < parts.size() ? leadingInt(parts[i]) : 0, 255); };
    return QColor(component(0), component(1), component(2));
}

QString colorSetting(const QColor& color)
{
    return QStringLiteral("%1\t%2\t%3").arg(color.red()).arg(color.green()).arg(color.blue());
}

bool isTrue(const QString& text)
{
    return text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

QString trueOrFalse(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}
