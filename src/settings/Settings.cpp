/*
 * Keeps every setting in one Values, and each setter works on a copy of it. All changes go through
 * setValues, which emits changed() only when the new Values differs, file texts included.
 */
#include "settings/Settings.h"

#include <QDir>
#include <QStandardPaths>

QString Settings::filePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath(kFileName);
}

Settings::Settings(QObject* parent) : QObject(parent) {}

void Settings::setValues(const Values& values)
{
    // The comparison covers m_fileTexts too: setOrder(Order::Random) while the order is already
    // Random but a kept file text "random" is held still clears that text, so the Values differ
    // and changed() is emitted.
    if (values == m_values)
        return;
    m_values = values;
    emit changed();
}

template <typename T>
void Settings::set(T Values::*field, const T& value, std::optional<QString> Values::FileTexts::*text)
{
    Values next = m_values;
    next.*field = value;
    // A value set is written in the program's own form from now on.
    if (text)
        next.m_fileTexts.*text = std::nullopt;
    setValues(next);
}

void Settings::setPanelPlace(QPoint place)
{
    set(&Values::panelPlace, place);
}

void Settings::setDarkness(int darkness)
{
    set(&Values::darkness, darkness);
}

void Settings::setOrder(Order order)
{
    set(&Values::order, order, &Values::FileTexts::order);
}

void Settings::setColor(const QColor& color)
{
    set(&Values::color, color, &Values::FileTexts::color);
}

void Settings::setFontSize(int size, const QString& typed)
{
    Values next = m_values;
    next.fontSize = size;
    // A null or plain-number text keeps nothing: size 12 typed as "12" stores nullopt, while "12x"
    // is kept for the writer.
    next.m_fileTexts.fontSize =
        typed.isNull() || typed == QString::number(size) ? std::nullopt : std::optional<QString>(typed);
    setValues(next);
}

void Settings::setIntervalMin(int ms)
{
    set(&Values::intervalMin, ms);
}

void Settings::setIntervalMax(int ms)
{
    set(&Values::intervalMax, ms);
}

void Settings::setAutoMinimize(bool on)
{
    set(&Values::autoMinimize, on, &Values::FileTexts::autoMinimize);
}

void Settings::setReverseMode(bool on)
{
    set(&Values::reverseMode, on);
}

void Settings::setMainDisplay(bool on)
{
    set(&Values::mainDisplay, on);
}

void Settings::setTimeOnScreen(TimeOnScreen time)
{
    set(&Values::timeOnScreen, time, &Values::FileTexts::timeOnScreen);
}
