#include "settings/Settings.h"

#include "app/App.h"
#include "base/Numbers.h"
#include "base/Paths.h"
#include "base/TextFile.h"
#include "settings/SettingsFile.h"
#include "ui/ControlPanel.h"
#include "ui/Windows.h"

#include <QCheckBox>
#include <QLineEdit>

namespace Settings {

QString filePath()
{
    return Paths::preferencesFile(kFileName);
}

QColor colorFromSetting(const QString& setting)
{
    const QStringList parts = setting.split(QLatin1Char('\t'));
    auto component = [&parts](int i) { return qBound(0, i < parts.size() ? IntVal(parts[i]) : 0, 255); };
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

void setDefaults()
{
    Window1Top = 70;
    Window1Left = 10;
    PeriodBetweenFlashes = 10000;
    Darkness = 255;
    MyMode = QStringLiteral("Random");
    RGBcolor = QStringLiteral("0,0,0");
    MyAutoMin = QStringLiteral("False");
    ReverseMode = QStringLiteral("False");
    ThisFontSize = 20;
    MainDisplayFlag = true;
    TimeOnScreen = QStringLiteral("Normal");
    MyTime2Min = 14000;
    MyTime2Max = 20000;
}

void reset()
{
    Window1Top = Window1Left = PeriodBetweenFlashes = Darkness = ThisFontSize = MyTime2Min = MyTime2Max = 0;
    MyMode.clear();
    RGBcolor.clear();
    MyAutoMin.clear();
    ReverseMode.clear();
    TimeOnScreen.clear();
    MainDisplayFlag = false;
    gSettingLines = {SettingLine{}};
}

void applyDirectives()
{
    auto field = [](const QString& value, int index) {
        return value.section(QLatin1Char(','), index, index);
    };
    for (qsizetype i = 1; i < gSettingLines.size(); ++i) {
        const QString& key = gSettingLines[i].name;
        const QString& value = gSettingLines[i].text;
        auto is = [&key](const char* name) {
            return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
        };
        if (is("Window1Position")) {
            Window1Top = IntVal(field(value, 0));
            Window1Left = IntVal(field(value, 1));
        } else if (is("PeriodBetweenFlashes")) {
            PeriodBetweenFlashes = IntVal(field(value, 0));
        } else if (is("Darkness")) {
            Darkness = IntVal(field(value, 0));
        } else if (is("MyMode")) {
            MyMode = field(value, 0);
        } else if (is("RGBcolor")) {
            RGBcolor = value;
        } else if (is("MyAutoMin")) {
            MyAutoMin = value;
        } else if (is("ReverseMode")) {
            ReverseMode = value;
        } else if (is("ThisFontSize")) {
            ThisFontSize = IntVal(value);
        } else if (is("MainDisplayFlag")) {
            MainDisplayFlag = isTrue(value);
        } else if (is("TimeOnScreen")) {
            TimeOnScreen = value;
        } else if (is("MyTime2Min")) {
            MyTime2Min = IntVal(value);
        } else if (is("MyTime2Max")) {
            MyTime2Max = IntVal(value);
        }
    }
}

void loadPrefs()
{
    if (!readSettingLines(filePath())) {
        setDefaults();
        return;
    }
    applyDirectives();
}

QStringList prefsLines(int top, int left, const QString& fontSizeText)
{
    auto b = [](bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); };
    const std::pair<const char*, QString> values[] = {
        {"Window1Position", QStringLiteral("%1,%2").arg(top).arg(left)},
        {"PeriodBetweenFlashes", QString::number(PeriodBetweenFlashes)},
        {"Darkness", QString::number(Darkness)},
        {"MyMode", MyMode},
        {"RGBcolor", RGBcolor},
        {"ThisFontSize", fontSizeText},
        {"MyTime2Min", QString::number(MyTime2Min)},
        {"MyTime2Max", QString::number(MyTime2Max)},
        {"MyAutoMin", MyAutoMin},
        {"ReverseMode", b(isTrue(ReverseMode))},
        {"MainDisplayFlag", b(MainDisplayFlag)},
        {"TimeOnScreen", TimeOnScreen},
    };
    QStringList lines;
    for (const auto& [key, value] : values)
        // A line break inside a value would end the file early for the reader.
        lines << QLatin1Char('#') + QLatin1String(key) + QLatin1Char(' ') + TextFile::oneLine(value);
    return lines;
}

void savePrefs()
{
    const QString path = filePath();
    if (path.isEmpty())
        return;
    ControlPanel* panel = App::instance()->windows().controlPanel();
    MyAutoMin = panel->AutoMin->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
    // Counted from the main display's top-left, as the opening places it.
    const QPoint place = panel->userPosition();
    // A file that cannot be written is left as it was; nothing is reported.
    TextFile::writeLines(path, prefsLines(place.y(), place.x(), panel->MaxFontSize->text()));
}

} // namespace Settings
