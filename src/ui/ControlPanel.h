#pragma once

#include "ui/AppWindow.h"
#include "ui/Controls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

class FlashScheduler;
class MessageStore;
class QTimer;
class UserPlacement;
class WindowKeeper;
class Settings;

// The control panel "Glimmerline", the program's main window: it shows and edits the settings and
// drives the flash scheduler; it opens the other windows through their keeper; closing it ends the
// program.
class ControlPanel : public AppWindow {
    Q_OBJECT
public:
    ControlPanel(Settings& settings, FlashScheduler& scheduler, MessageStore& messages,
                 WindowKeeper& windows);

    // Places the panel, puts the settings into its controls and starts the flash cycle.
    void start();
    // Shows the opened panel in front, or, with Auto Minimize, lets it be minimised.
    void present();

    void onIntervalMinChanged();
    void onIntervalMaxChanged();
    void onDarknessChanged();
    void onOrderChosen();
    void onRandomReverseToggled();
    void pickTextColor();
    // Fills the swatch and says the colour to a screen reader.
    void showTextColor(const QColor& color);
    void onFontSizeEdited();
    void increaseFontSize();
    void decreaseFontSize();
    void onMainDisplayToggled();
    void showPaused(bool paused);

    // Menu commands handled here. Each returns false, as the menus' routing expects of a command
    // that may go on to the application; the application has nothing more to do with them.
    bool showHelp();
    bool showMessageEditor();
    bool showAbout();
    bool printHelp();
    bool showSelfTest();

    // The controls. All live in `body`, the central widget.
    QWidget* body;
    QCheckBox* autoMinimize;
    QCheckBox* randomReverse;
    QLabel* pausedLabel;
    QGroupBox* orderGroup;
    QRadioButton* listOrderButton;
    QRadioButton* randomButton;
    QLabel* intervalCaption;
    QLabel* minCaption;
    QLabel* minReadout;
    QLabel* maxCaption;
    QLabel* maxReadout;
    QLabel* minScaleLow;
    QLabel* minScaleCaption;
    QLabel* minScaleHigh;
    QLabel* maxScaleLow;
    QLabel* maxScaleCaption;
    QLabel* maxScaleHigh;
    ReadoutSlider* minSlider;
    ShapeWidget* intervalWarning; // minimum above maximum
    ReadoutSlider* maxSlider;
    QLabel* darknessCaption;
    QLabel* darknessReadout;
    QLabel* lighterLabel;
    QLabel* darkerLabel;
    ReadoutSlider* darknessSlider;
    QLabel* darknessSample;
    QLabel* fontSizeRange;
    QPushButton* colorButton;
    ShapeWidget* colorSwatch;
    QLabel* fontSizeCaption;
    NumberField* fontSizeField;
    UpDownArrows* fontSizeArrows;
    QCheckBox* mainDisplay;
    HoverArea* longFlashCorner; // flashes stay up a second while the pointer rests here
    QTimer* minimizeTimer;      // the opening's minimise, once the panel is mapped

    static constexpr int kWidth = 345;
    static constexpr int kHeight = 382;

    // Where the client area's top-left is, the reference used both to save and to restore.
    void moveClientTo(int left, int top);
    // The place to save, in the same reference: where the panel is, unless the window system put it
    // elsewhere than asked and the user has not moved it since.
    QPoint userPosition() const;
    UserPlacement* userPlacement;

private:
    void intervalChanged(QSlider* slider, QLabel* readout, void (Settings::*set)(int));
    // Where the panel is now, as the settings keep it.
    void storePlace();
    Settings& m_settings;
    FlashScheduler& m_scheduler;
    MessageStore& m_messages;
    WindowKeeper& m_windows;
};

// Where the control panel opens, counted from `origin`: the saved place, or the first run's (10, 70)
// when the title bar of a panel of `size` there would not be in the available area of a display
// (saved on a display that is gone, above the top, or a damaged number).
QPoint panelPlace(QPoint saved, QSize size, QPoint origin, const QList<QRect>& areas);
