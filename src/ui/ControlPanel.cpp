#include "ui/ControlPanel.h"

#include "base/Numbers.h"
#include "desktop/Desktop.h"
#include "desktop/Placement.h"
#include "desktop/UserPlacement.h"
#include "flash/FlashChoices.h"
#include "flash/FlashOverlay.h"
#include "flash/FlashState.h"
#include "messages/MessageStore.h"
#include "settings/Settings.h"
#include "ui/HelpPrint.h"
#include "ui/HelpWindow.h"
#include "ui/MainMenu.h"
#include "ui/Windows.h"

#include <QPointer>

namespace {
// Labels are 20 points high; a width of -1 fits the text.
QRect at(int left, int top, int width = -1, int height = 20)
{
    return QRect(left, top, width, height);
}

QLabel* label(QWidget* parent, const Controls::Spec& control)
{
    return Controls::create<QLabel>(parent, control);
}

QLabel* redLabel(QWidget* parent, const Controls::Spec& control)
{
    QLabel* l = label(parent, control);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    l->setPalette(p);
    return l;
}

QSlider* slider(QWidget* parent, const Controls::Spec& control, int min, int max, int value)
{
    auto* s = Controls::place(new QSlider(Qt::Horizontal, parent), control);
    s->setRange(min, max);
    s->setValue(value);
    s->setSingleStep(1);
    s->setPageStep(20);
    return s;
}
} // namespace

QPoint panelPlace(QPoint saved, QSize size, QPoint origin, const QList<QRect>& displays)
{
    const QRect wanted(origin + saved, size);
    for (const QRect& display : displays)
        if (display.intersects(wanted))
            return saved;
    return displays.isEmpty() ? saved : QPoint(10, 70);
}

int desktopDisplayCount()
{
    return Desktop::instance().displayCount();
}

ControlPanel::ControlPanel(MessageStore& messages, Windows& windows)
    : AppWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                             Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                             Qt::WindowMinimizeButtonHint),
      m_messages(messages), m_windows(windows)
{
    setObjectName(QStringLiteral("Window1"));
    setWindowTitle(QStringLiteral("Glimmerline"));
    resize(kWidth, kHeight);
    userPlacement = new UserPlacement(this);
    body = Controls::create<QWidget>(this, {"body", QRect(0, 0, kWidth, kHeight)});
    QWidget* b = body;

    // Each control once: its layout name, place, caption and what a screen reader hears. Buttons and
    // boxes speak their captions; labels keep their text as their name and say what they show in
    // their description.
    AutoMin = Controls::create<QCheckBox>(b, {"AutoMin", QRect(21, 19, 123, 20), "Auto Minimize"});
    RandomReverse =
        Controls::create<QCheckBox>(b, {"RandomReverse", QRect(180, 19, 141, 20), "Random Reverse"});
    PauseFlag = redLabel(b, {"PauseFlag", at(247, 42, 71), "Paused", {}, "Flashing is paused"});
    PauseFlag->hide();

    // The order buttons live in their group box so a screen reader announces them as one group.
    GroupBox1 = Controls::create<QGroupBox>(b, {"GroupBox1", QRect(24, 54, 299, 53), "Messages Chosen By:"});
    ListOrderButton = Controls::create<QRadioButton>(
        GroupBox1, {"ListOrderButton", QRect(38 - 24, 79 - 54, 100, 20), "List Order"});
    RandomButton = Controls::create<QRadioButton>(
        GroupBox1, {"RandomButton", QRect(232 - 24, 79 - 54, 78, 20), "Random"});

    StaticText3 = label(b, {"StaticText3", at(24, 122, 164), "Period Between Flashes"});
    Label1 = redLabel(b, {"Label1", at(194, 122), "Min:"});
    TimeMin = label(b, {"TimeMin", at(221, 121, 30), {}, {}, "Minimum time between flashes in seconds"});
    Label2 = redLabel(b, {"Label2", at(266, 122), "Max:"});
    TimeMax = label(b, {"TimeMax", at(293, 121, 30), {}, {}, "Maximum time between flashes in seconds"});
    TimeMin->setIndent(3); // a little air after the red captions
    TimeMax->setIndent(3);
    StaticText5 = label(b, {"StaticText5", at(7, 145), "2 sec"});
    Label4 = redLabel(b, {"Label4", at(76, 145), "Min"});
    StaticText4 = label(b, {"StaticText4", at(119, 145), "30 sec"});
    StaticText10 = label(b, {"StaticText10", at(181, 145), "2 sec"});
    Label5 = redLabel(b, {"Label5", at(247, 145), "Max"});
    StaticText6 = label(b, {"StaticText6", at(293, 145), "30 sec"});
    // The two interval sliders: 2 to 30 seconds, in ms.
    const QString interval = QStringLiteral("Milliseconds, 2000 to 30000");
    Slider2Min =
        slider(b, {"Slider2Min", QRect(21, 168, 131, 16), {}, "Minimum time between flashes", interval}, 2000,
               30000, 14000);
    Problem = Controls::place(new ShapeWidget(ShapeWidget::Oval, Qt::red, b),
                              {"Problem", QRect(169, 168, 10, 10), {}, "Minimum above maximum"});
    Problem->hide();
    Slider2Max =
        slider(b, {"Slider2Max", QRect(196, 168, 131, 16), {}, "Maximum time between flashes", interval},
               2000, 30000, 20000);

    StaticText7 = label(b, {"StaticText7", at(24, 198, 69), "Darkness"});
    DarkPercent = label(b, {"DarkPercent", at(218, 197, 70), {}, {}, "Darkness in per cent"});
    StaticText9 = label(b, {"StaticText9", at(7, 221), "Lighter"});
    StaticText8 = label(b, {"StaticText8", at(277, 221), "Darker"});
    Slider3 = slider(b, {"Slider3", QRect(21, 244, 291, 16), {}, "Darkness", "0 lighter to 255 darker"}, 0,
                     255, 255);
    Sample =
        label(b, {"Sample", at(94, 266, 150), "Sample Text Darkness", {}, "Sample of the text darkness"});
    StaticText16 = label(b, {"StaticText16", at(266, 284, 63), "(0 - 20)"});

    TextColor = Controls::create<QPushButton>(b, {"TextColor", QRect(21, 307, 115, 20), "Set Text Color"});
    MyText = Controls::place(new ShapeWidget(ShapeWidget::Rectangle, Qt::white, b),
                             {"MyText", QRect(142, 307, 20, 20), {}, "Text color"});
    StaticText1 = label(b, {"StaticText1", at(185, 306, 89), "Rel Font Size:"});
    MaxFontSize = Controls::create<QLineEdit>(
        b, {"MaxFontSize", QRect(277, 306, 28, 22), {}, "Relative font size", "0 to 20"});
    MaxFontSize->setAlignment(Qt::AlignCenter);
    Controls::keepOnOneLine(MaxFontSize);
    UpDownArrows1 = Controls::create<UpDownArrows>(
        b, {"UpDownArrows1", QRect(307, 306, 13, 23), {}, "Relative font size arrows"});
    UpDownArrows1->upButton()->setAccessibleName(QStringLiteral("Increase relative font size"));
    UpDownArrows1->downButton()->setAccessibleName(QStringLiteral("Decrease relative font size"));
    MainDisplay = Controls::create<QCheckBox>(b, {"MainDisplay", QRect(119, 342, 115, 20), "Main Display"});
    // The corner that draws nothing is no user's business.
    EasterEgg = Controls::create<HoverArea>(b, {"EasterEgg", QRect(335, 1, 10, 7), {}, {}, {}, true});

    // A helper outside the visible area; Tab never stops there.
    Dummy = Controls::create<QComboBox>(b, {"Dummy", QRect(0, 430, 80, 20), {}, "Focus holder", {}, true});
    Dummy->setFocusPolicy(Qt::NoFocus); // still takes the focus when the program gives it

    FlashTimer = new Timer(this, Timer::Off, 35000);
    FlashTime = new Timer(this, Timer::Off, 30);
    FlashTime1 = new Timer(this, Timer::Off, 30);
    SampleTimer = new Timer(this, Timer::Multiple, 50);
    LatchTimer = new Timer(this, Timer::Off, 500);
    MinimizeTimer = new Timer(this, Timer::Off, 1);
    FlashTimer->Action = [this] { FlashTimer_Action(); };
    FlashTime->Action = [this] { FlashTime_Action(); };
    FlashTime1->Action = [this] { FlashTime1_Action(); };
    SampleTimer->Action = [this] { SampleTimer_Action(); };
    LatchTimer->Action = [this] { LatchTimer_Action(); };
    MinimizeTimer->Action = [this] { MinimizeTimer_Action(); };
    // Where the window system reports every key change, the keys are sampled only while one of them is
    // held: no wake-up twenty times a second for keys nobody presses.
    QPointer<ControlPanel> self(this);
    if (Desktop::instance().watchKeys([self] {
            if (self)
                self->keysChanged();
        }))
        keysChanged();

    connect(Slider2Min, &QSlider::valueChanged, this, [this] { Slider2Min_ValueChanged(); });
    connect(Slider2Max, &QSlider::valueChanged, this, [this] { Slider2Max_ValueChanged(); });
    connect(Slider3, &QSlider::valueChanged, this, [this] { Slider3_ValueChanged(); });
    connect(TextColor, &QPushButton::clicked, this, [this] { TextColor_Action(); });
    connect(ListOrderButton, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            ListOrderButton_Action();
    });
    connect(RandomButton, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RandomButton_Action();
    });
    connect(RandomReverse, &QCheckBox::toggled, this, [this] { RandomReverse_Action(); });
    connect(MaxFontSize, &QLineEdit::textChanged, this, [this] { MaxFontSize_TextChange(); });
    UpDownArrows1->Up = [this] { UpDownArrows1_Up(); };
    UpDownArrows1->Down = [this] { UpDownArrows1_Down(); };
    connect(MainDisplay, &QCheckBox::toggled, this, [this] { MainDisplay_Action(); });
    EasterEgg->MouseEnter = [this] { EasterEgg_MouseEnter(); };
    EasterEgg->MouseExit = [this] { EasterEgg_MouseExit(); };

    MainMenu& menus = MainMenu::instance();
    menus.attach(this, body);
    menus.registerHandler(this, MenuCommand::HelpShow, [this] { return showHelp(); });
    menus.registerHandler(this, MenuCommand::MessagesShow, [this] { return showMessageEditor(); });
    menus.registerHandler(this, MenuCommand::HelpAbout, [this] { return showAbout(); });
    menus.registerHandler(this, MenuCommand::FilePrintHelp, [this] { return printHelp(); });
    menus.registerHandler(this, MenuCommand::CheckforUpdateCheckNow, [this] { return showVersionWindow(); });
    MainDisplay_Open();
}

void ControlPanel::moveClientTo(int left, int top)
{
    Placement::moveClientTo(this, left, top);
}

QPoint ControlPanel::userPosition() const
{
    return userPlacement->topLeft() - Placement::origin();
}

void ControlPanel::Event_Open()
{
    QList<QRect> displays;
    for (int i = 0; i < Desktop::instance().displayCount(); ++i)
        displays << Desktop::instance().displayFrame(i);
    const QPoint place = panelPlace(QPoint(Settings::Window1Left, Settings::Window1Top), size(),
                                    Placement::origin(), displays);
    moveClientTo(place.x(), place.y());

    Controls::setValue(Slider2Min, Settings::MyTime2Min);
    Controls::setValue(Slider2Max, Settings::MyTime2Max);
    Controls::setValue(Slider3, Settings::Darkness);

    FlashState::myColor = Settings::colorFromSetting(Settings::RGBcolor);
    MyText->setFillColor(FlashState::myColor);

    FlashState::Y = Slider3->value();
    FlashState::Z = 255 - FlashState::Y;
    FlashState::C = QColor(int(FlashState::Z), int(FlashState::Z), int(FlashState::Z));
    DarkPercent->setText(QString::number(FlashState::Y * 100 / 255) + QStringLiteral(" %"));

    bool suspended = false;
    if (m_messages.rowCount() == 0) {
        Desktop::instance().messageBox(
            QStringLiteral("There are no messages loaded.  I will open the Message Maintenance window so "
                           "that you can add messages."),
            this);
        FlashTimer->setMode(Timer::Off);
        m_windows.openMessageEditor();
        suspended = true;
    }

    if (FlashChoices::isRandomOrder(Settings::MyMode))
        Controls::setChecked(RandomButton, true);
    else
        Controls::setChecked(ListOrderButton, true);

    if (Settings::isTrue(Settings::MyAutoMin)) {
        AutoMin->setChecked(true);
        MinimizeTimer->setMode(Timer::Single);
    }

    Controls::setChecked(RandomReverse, Settings::isTrue(Settings::ReverseMode));
    Controls::setText(MaxFontSize, QString::number(Settings::ThisFontSize));

    const int period = FlashChoices::timeOnScreenPeriod(Settings::TimeOnScreen);
    MainMenu::instance().checkTimeOnScreen(period);
    FlashTime->setPeriod(period);
    FlashTime1->setPeriod(period);

    if (desktopDisplayCount() == 1) {
        Controls::setChecked(MainDisplay, true);
        MainDisplay->setEnabled(false);
    }

    FlashState::TimerPeriod = 1000;
    FlashTimer->setPeriod(1000);
    if (!suspended)
        FlashTimer->setMode(Timer::Multiple);
}

void ControlPanel::MainDisplay_Open()
{
    MainDisplay->setChecked(Settings::MainDisplayFlag);
}

void ControlPanel::MainDisplay_Action()
{
    if (MainDisplay->isChecked()) {
        Settings::MainDisplayFlag = true;
    } else {
        if (FlashState::w)
            FlashState::w->Hide();
        Settings::MainDisplayFlag = false;
    }
}

void ControlPanel::intervalSliderChanged(QSlider* slider, QLabel* readout, int& setting)
{
    readout->setText(QString::number(slider->value() / 1000));
    Problem->setVisible(TimeMax->text().toInt() < TimeMin->text().toInt());
    setting = slider->value();
    if (FlashState::RTimeBetweenFlashes)
        FlashState::TimerPeriod =
            FlashState::RTimeBetweenFlashes->InRange(Slider2Min->value(), Slider2Max->value());
    update();
}

void ControlPanel::Slider2Min_ValueChanged()
{
    intervalSliderChanged(Slider2Min, TimeMin, Settings::MyTime2Min);
}

void ControlPanel::Slider2Max_ValueChanged()
{
    intervalSliderChanged(Slider2Max, TimeMax, Settings::MyTime2Max);
}

void ControlPanel::Slider3_ValueChanged()
{
    Settings::Darkness = FlashState::Y = Slider3->value();
    FlashState::Z = 255 - FlashState::Y;
    FlashState::C = QColor(int(FlashState::Z), int(FlashState::Z), int(FlashState::Z));
    QPalette p = Sample->palette();
    p.setColor(QPalette::WindowText, FlashState::C);
    Sample->setPalette(p);
    FlashState::X = FlashState::Y * 100 / 255;
    DarkPercent->setText(QString::number(FlashState::X) + QStringLiteral(" %"));
    const double opacity = FlashState::Y / 255.0;
    if (FlashState::w)
        FlashState::w->setTransparency(opacity);
    if (FlashState::w1)
        FlashState::w1->setTransparency(opacity);
}

void ControlPanel::TextColor_Action()
{
    QColor color = FlashState::myColor;
    if (Desktop::instance().pickColor(color, QStringLiteral("Select a Color"), this))
        FlashState::myColor = QColor(color.red(), color.green(), color.blue());
    MyText->setFillColor(FlashState::myColor);
    Settings::RGBcolor = Settings::colorSetting(FlashState::myColor);
}

void ControlPanel::ListOrderButton_Action()
{
    Settings::MyMode = QStringLiteral("ListOrder");
}

void ControlPanel::RandomButton_Action()
{
    Settings::MyMode = QStringLiteral("Random");
}

void ControlPanel::RandomReverse_Action()
{
    Settings::ReverseMode = RandomReverse->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
}

void ControlPanel::MaxFontSize_TextChange()
{
    Dummy->setFocus();
}

void ControlPanel::UpDownArrows1_Up()
{
    const int value = IntVal(MaxFontSize->text());
    if (value < 20) {
        Controls::setText(MaxFontSize, QString::number(value + 1));
        MaxFontSize->update();
    }
}

void ControlPanel::UpDownArrows1_Down()
{
    const int value = IntVal(MaxFontSize->text());
    if (value > 0) {
        Controls::setText(MaxFontSize, QString::number(value - 1));
        MaxFontSize->update();
    }
}

void ControlPanel::FlashTimer_Action()
{
    if (FlashState::Pause)
        return;
    FlashTimer->setPeriod(FlashState::TimerPeriod);

    const QStringList& texts = m_messages.flashTexts();
    const int row = FlashChoices::nextRow(int(texts.size()), FlashChoices::isRandomOrder(Settings::MyMode),
                                          FlashState::SuggestionNumber, *FlashState::R);
    // No row (a category was just unticked in the open table): nothing to show.
    FlashState::TheText = row >= 0 ? texts.at(row) : QString();
    FlashState::TheText =
        FlashChoices::maybeReversed(FlashState::TheText, RandomReverse->isChecked(), *FlashState::R);

    if (FlashState::w && Settings::MainDisplayFlag) {
        FlashState::w->Show();
        FlashState::w->drawwindow();
    }
    if (Desktop::instance().displayCount() == 2 && FlashState::w1) {
        FlashState::w1->Show();
        FlashState::w1->drawwindow1();
    }

    FlashState::TimerPeriod =
        FlashState::RTimeBetweenFlashes->InRange(Slider2Min->value(), Slider2Max->value());
}

void ControlPanel::FlashTime_Action()
{
    if (FlashState::w && Settings::MainDisplayFlag)
        FlashState::w->Hide();
}

void ControlPanel::FlashTime1_Action()
{
    if (FlashState::w1)
        FlashState::w1->Hide();
}

void ControlPanel::SampleTimer_Action()
{
    if (FlashState::Latch)
        return;
    Desktop::KeyState keys = Desktop::instance().keyState();
    if (keys.command && keys.option && keys.control && keys.shift) {
        FlashState::Latch = true;
        LatchTimer->setMode(Timer::Single);
        setPause(!FlashState::Pause);
    }
}

void ControlPanel::keysChanged()
{
    const Desktop::KeyState keys = Desktop::instance().keyState();
    const bool held = keys.command || keys.option || keys.control || keys.shift;
    if (held != (SampleTimer->mode() == Timer::Multiple))
        SampleTimer->setMode(held ? Timer::Multiple : Timer::Off);
}

void ControlPanel::setPause(bool pause)
{
    FlashState::Pause = pause;
    PauseFlag->setVisible(pause);
}

void ControlPanel::LatchTimer_Action()
{
    FlashState::Latch = false;
}

void ControlPanel::MinimizeTimer_Action()
{
    showMinimized();
}

void ControlPanel::EasterEgg_MouseEnter()
{
    FlashTime->setPeriod(1000);
    FlashTime1->setPeriod(1000);
}

void ControlPanel::EasterEgg_MouseExit()
{
    const int period = FlashChoices::timeOnScreenPeriod(Settings::TimeOnScreen);
    FlashTime->setPeriod(period);
    FlashTime1->setPeriod(period);
}

bool ControlPanel::showHelp()
{
    FlashTimer->setMode(Timer::Off);
    m_windows.openHelp();
    return false;
}

bool ControlPanel::showMessageEditor()
{
    FlashTimer->setMode(Timer::Off);
    m_windows.openMessageEditor(QPoint(370, 47));
    return false;
}

bool ControlPanel::showAbout()
{
    m_windows.openAbout();
    return false;
}

bool ControlPanel::printHelp()
{
    // What the help window holds (its fixed text when it is not open); then it is closed.
    QPointer<HelpWindow> help = m_windows.openHelpUnseen();
    printHelpText(*help->TextArea1->document(), this);
    if (help)
        help->close();
    return true;
}

bool ControlPanel::showVersionWindow()
{
    m_windows.openVersionWindow();
    return false;
}
