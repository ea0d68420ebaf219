#pragma once

#include "base/TextFile.h"

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QString>
#include <optional>

// The settings, typed, as the program uses them: read once at start (SettingsFile), changed through
// the setters, each change said by changed(). Only SettingsFile knows the file's text.
class Settings : public QObject {
    Q_OBJECT
public:
    static inline const QString kFileName = QStringLiteral("glimmerline27.txt");
    // Where the file is; nothing is made there (the writer makes the folder).
    static QString filePath();
    // The most the file may hold: the program writes twelve short lines.
    static constexpr qint64 kMaxFileBytes = TextFile::kDefaultMaxBytes;

    // What the control panel's controls allow; a value read outside is taken to the nearest end.
    static constexpr int kDarknessMin = 0, kDarknessMax = 255;
    static constexpr int kFontSizeMin = 0, kFontSizeMax = 20;
    static constexpr int kIntervalMin = 2000, kIntervalMax = 30000; // ms

    enum class Order { Random, ListOrder };
    // How long a flash stays up (FlashChoices has the periods).
    enum class TimeOnScreen { Normal, Shorter, Shortest };

    // Every setting at once; a new Values holds a first run's.
    class Values {
    public:
        QPoint panelPlace{10, 70};        // the control panel's client area, from the main display's top-left
        int periodBetweenFlashes = 10000; // kept in the file, read by nothing
        int darkness = 255;               // 0 lighter to 255 darker
        Order order = Order::Random;
        QColor color{0, 0, 0};
        int fontSize = 20;       // relative, 0 to 20 as read; the field may hold any number
        int intervalMin = 14000; // ms between flashes
        int intervalMax = 20000;
        bool autoMinimize = false; // minimizes the panel as it opens
        bool reverseMode = false;  // Random Reverse
        bool mainDisplay = true;   // flash on the main display too
        TimeOnScreen timeOnScreen = TimeOnScreen::Normal;

        bool operator==(const Values&) const = default;

    private:
        friend class Settings;
        friend class SettingsFile;
        // The file's own text of a value, written back as it was read (or, for the font size, typed)
        // while it still stands for the value and until that value is set again: a hand-edited
        // "random", "True " or "Very short" stays in the file as the program always kept it, and a
        // first run writes the colour with commas. Nothing but SettingsFile reads these.
        struct FileTexts {
            std::optional<QString> order;
            std::optional<QString> color = QStringLiteral("0,0,0");
            std::optional<QString> fontSize;
            std::optional<QString> autoMinimize;
            std::optional<QString> timeOnScreen;
            bool operator==(const FileTexts&) const = default;
        };
        FileTexts m_fileTexts;
    };

    explicit Settings(QObject* parent = nullptr);

    const Values& values() const { return m_values; }
    // All of them at once (as read from the file).
    void setValues(const Values& values);

    QPoint panelPlace() const { return m_values.panelPlace; }
    int periodBetweenFlashes() const { return m_values.periodBetweenFlashes; }
    int darkness() const { return m_values.darkness; }
    Order order() const { return m_values.order; }
    QColor color() const { return m_values.color; }
    int fontSize() const { return m_values.fontSize; }
    int intervalMin() const { return m_values.intervalMin; }
    int intervalMax() const { return m_values.intervalMax; }
    bool autoMinimize() const { return m_values.autoMinimize; }
    bool reverseMode() const { return m_values.reverseMode; }
    bool mainDisplay() const { return m_values.mainDisplay; }
    TimeOnScreen timeOnScreen() const { return m_values.timeOnScreen; }

    void setPanelPlace(QPoint place);
    void setDarkness(int darkness);
    void setOrder(Order order);
    void setColor(const QColor& color);
    // `typed`: the Rel Font Size field's text, which the file keeps as typed when it is more than the
    // number (so that "x" reads as the default at the next start, as it always has).
    void setFontSize(int size, const QString& typed = QString());
    void setIntervalMin(int ms);
    void setIntervalMax(int ms);
    void setAutoMinimize(bool on);
    void setReverseMode(bool on);
    void setMainDisplay(bool on);
    void setTimeOnScreen(TimeOnScreen time);

signals:
    // A setting changed: the file is worth writing again.
    void changed();

private:
    template <typename T>
    void set(T Values::*field, const T& value, std::optional<QString> Values::FileTexts::*text = nullptr);

    Values m_values;
};
