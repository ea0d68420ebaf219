#pragma once

#include "base/Timer.h"
#include "ui/AppWindow.h"
#include "ui/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

class MessageStore;
class UserPlacement;
class Windows;

// The control panel "Glimmerline": the program's main window and the owner of the flash cycle's timers.
// It flashes the texts its messages publish and opens the other windows through their keeper.
class ControlPanel : public AppWindow {
    Q_OBJECT
public:
    ControlPanel(MessageStore& messages, Windows& windows);

    void Event_Open();

    // Control panel handlers.
    void MainDisplay_Open();
    void MainDisplay_Action();
    void Slider2Min_ValueChanged();
    void Slider2Max_ValueChanged();
    void Slider3_ValueChanged();
    void TextColor_Action();
    void ListOrderButton_Action();
    void RandomButton_Action();
    void RandomReverse_Action();
    void MaxFontSize_TextChange();
    void UpDownArrows1_Up();
    void UpDownArrows1_Down();

    // Flash cycle.
    void FlashTimer_Action();
    void FlashTime_Action();
    void FlashTime1_Action();
    void SampleTimer_Action();
    // Runs the key sampling while a modifier is held, where key changes are reported.
    void keysChanged();
    void LatchTimer_Action();
    void MinimizeTimer_Action();
    // What the pause keys do: the flag the flash tick reads and the red "Paused" label.
    void setPause(bool pause);
    void EasterEgg_MouseEnter();
    void EasterEgg_MouseExit();

    // Menu commands handled here; each returns whether it handled the command.
    bool showHelp();
    bool showMessageEditor();
    bool showAbout();
    bool printHelp();
    bool showVersionWindow();

    // The controls, by their layout names. All live in `body`, below the menu bar where there is one.
    QWidget* body;
    QCheckBox* AutoMin;
    QCheckBox* RandomReverse;
    QLabel* PauseFlag;
    QGroupBox* GroupBox1;
    QRadioButton* ListOrderButton;
    QRadioButton* RandomButton;
    QLabel* StaticText3;
    QLabel* Label1;
    QLabel* TimeMin;
    QLabel* Label2;
    QLabel* TimeMax;
    QLabel* StaticText5;
    QLabel* Label4;
    QLabel* StaticText4;
    QLabel* StaticText10;
    QLabel* Label5;
    QLabel* StaticText6;
    QSlider* Slider2Min;
    ShapeWidget* Problem;
    QSlider* Slider2Max;
    QLabel* StaticText7;
    QLabel* DarkPercent;
    QLabel* StaticText9;
    QLabel* StaticText8;
    QSlider* Slider3;
    QLabel* Sample;
    QLabel* StaticText16;
    QPushButton* TextColor;
    ShapeWidget* MyText;
    QLabel* StaticText1;
    QLineEdit* MaxFontSize;
    UpDownArrows* UpDownArrows1;
    QCheckBox* MainDisplay;
    HoverArea* EasterEgg;
    QComboBox* Dummy;

    Timer* FlashTimer;
    Timer* FlashTime;
    Timer* FlashTime1;
    Timer* SampleTimer;
    Timer* LatchTimer;
    Timer* MinimizeTimer;

    static constexpr int kWidth = 345;
    static constexpr int kHeight = 382;

    // Where the client area's top-left is, the reference used both to save and to restore.
    void moveClientTo(int left, int top);
    // The place to save, in the same reference: where the panel is, unless the window system put it
    // elsewhere than asked and the user has not moved it since.
    QPoint userPosition() const;
    UserPlacement* userPlacement;

private:
    void intervalSliderChanged(QSlider* slider, QLabel* readout, int& setting);

    MessageStore& m_messages;
    Windows& m_windows;
};

// Where the control panel opens, counted from `origin`: the saved place, or the first run's (10, 70)
// when a panel of `size` there would be on none of the displays (saved on one that is gone).
QPoint panelPlace(QPoint saved, QSize size, QPoint origin, const QList<QRect>& displays);

// The kit's count of active displays.
int desktopDisplayCount();
