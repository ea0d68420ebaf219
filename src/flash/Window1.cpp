/*
 * Builds the control panel at fixed pixel positions, wires each control to a handler, and owns the
 * timers that run the flash cycle. Settings live in prefModule fields and run-time state lives in
 * Module1. Event_Open restores the settings and starts FlashTimer one second out. Each FlashTimer
 * tick picks a message and calls drawwindow or drawwindow1, whose draw step starts FlashTime or
 * FlashTime1 to hide that overlay again. SampleTimer polls the four pause keys, and LatchTimer
 * keeps one press from toggling the pause more than once.
 */
#include "flash/Window1.h"

#include "app/App.h"
#include "app/MenuBar1.h"
#include "app/Module1.h"
#include "flash/MyOverlayWindowMBS.h"
#include "help/AboutBox.h"
#include "help/Help.h"
#include "help/HelpPrint.h"
#include "help/selfTest.h"
#include "messages/Maintenance.h"
#include "platform/Accessibility.h"
#include "platform/Desktop.h"
#include "platform/Numbers.h"
#include "platform/Placement.h"
#include "prefs/prefModule.h"

#include <QPointer>
#include <QTextBoundaryFinder>

namespace {
// A negative width sizes the label to its text plus 2 pixels; the height defaults to 20.
QLabel* label(QWidget* parent, const QString& text, int left, int top, int width = -1, int height = 20)
{
    auto* l = new QLabel(text, parent);
    if (width < 0)
        width = l->sizeHint().width() + 2;
    l->setGeometry(left, top, width, height);
    return l;
}

// Only the text role changes, so the label's background stays as it was.
void makeRed(QLabel* l)
{
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    l->setPalette(p);
}

// Sliders are 16 px tall; arrow keys move by 1 and page keys by 20 units of the given range.
QSlider* slider(QWidget* parent, int left, int top, int width, int min, int max, int value)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setGeometry(left, top, width, 16);
    s->setRange(min, max);
    s->setValue(value);
    s->setSingleStep(1);
    s->setPageStep(20);
    return s;
}
} // namespace

// Matches the saved setting name without regard to case; any other text gives 36 ms, the same as
// Normal.
int timeOnScreenPeriod(const QString& setting)
{
    if (setting.compare(QLatin1String("Shorter"), Qt::CaseInsensitive) == 0)
        return 26;
    if (setting.compare(QLatin1String("Shortest"), Qt::CaseInsensitive) == 0)
        return 16;
    return 36;
}

// Reverses by grapheme clusters, so a letter with a combining accent moves as one piece.
QString reversedText(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    QStringList clusters;
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        clusters.prepend(text.mid(start, end - start));
        start = end;
    }
    return clusters.join(QString());
}

int DisplayCountMBS()
{
    return Desktop::instance().displayCount();
}

Window1* Window1::instance()
{
    return Instance<Window1>::get();
}

Window1* Window1::existing()
{
    return Instance<Window1>::existing();
}

// CustomizeWindowHint with this hint list gives a title bar, a system menu, and close and minimize
// buttons, but no maximize button.
Window1::Window1()
    : InstanceWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                  Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                  Qt::WindowMinimizeButtonHint)
{
    setObjectName(QStringLiteral("Window1"));
    setWindowTitle(QStringLiteral("Glimmerline"));
    resize(kWidth, kHeight);
    // Every control is a child of body and is placed by absolute coordinates within it.
    body = new QWidget(this);
    body->setObjectName(QStringLiteral("body"));
    body->setGeometry(0, 0, kWidth, kHeight);
    QWidget* b = body;

    AutoMin = new QCheckBox(QStringLiteral("Auto Minimize"), b);
    AutoMin->setGeometry(21, 19, 123, 20);
    RandomReverse = new QCheckBox(QStringLiteral("Random Reverse"), b);
    RandomReverse->setGeometry(180, 19, 141, 20);
    PauseFlag = label(b, QStringLiteral("Paused"), 247, 42, 71);
    makeRed(PauseFlag);
    // Stays hidden until setPause(true) shows it.
    PauseFlag->hide();

    // The order buttons live in their group box so a screen reader announces them as one group.
    GroupBox1 = new QGroupBox(QStringLiteral("Messages Chosen By:"), b);
    GroupBox1->setGeometry(24, 54, 299, 53);
    ListOrderButton = new QRadioButton(QStringLiteral("List Order"), GroupBox1);
    // Positions are written as panel coordinates minus the group box's origin (24, 54), because
    // the buttons are children of the box.
    ListOrderButton->setGeometry(38 - 24, 79 - 54, 100, 20);
    RandomButton = new QRadioButton(QStringLiteral("Random"), GroupBox1);
    RandomButton->setGeometry(232 - 24, 79 - 54, 78, 20);

    StaticText3 = label(b, QStringLiteral("Period Between Flashes"), 24, 122, 164);
    Label1 = label(b, QStringLiteral("Min:"), 194, 122);
    makeRed(Label1);
    TimeMin = label(b, QString(), 221, 121, 30);
    Label2 = label(b, QStringLiteral("Max:"), 266, 122);
    makeRed(Label2);
    TimeMax = label(b, QString(), 293, 121, 30);
    TimeMin->setIndent(3); // a little air after the red captions
    TimeMax->setIndent(3);
    StaticText5 = label(b, QStringLiteral("2 sec"), 7, 145);
    Label4 = label(b, QStringLiteral("Min"), 76, 145);
    makeRed(Label4);
    StaticText4 = label(b, QStringLiteral("30 sec"), 119, 145);
    StaticText10 = label(b, QStringLiteral("2 sec"), 181, 145);
    Label5 = label(b, QStringLiteral("Max"), 247, 145);
    makeRed(Label5);
    StaticText6 = label(b, QStringLiteral("30 sec"), 293, 145);
    // Interval sliders run in ms from 2000 to 30000, and their readouts show whole seconds.
    // Event_Open replaces these starting values with the saved ones.
    Slider2Min = slider(b, 21, 168, 131, 2000, 30000, 14000);
    // Red dot, hidden until intervalSliderChanged finds the Max readout below the Min readout.
    Problem = new ShapeWidget(ShapeWidget::Oval, Qt::red, b);
    Problem->setGeometry(169, 168, 10, 10);
    Problem->hide();
    Slider2Max = slider(b, 196, 168, 131, 2000, 30000, 20000);

    StaticText7 = label(b, QStringLiteral("Darkness"), 24, 198, 69);
    DarkPercent = label(b, QString(), 218, 197, 70);
    StaticText9 = label(b, QStringLiteral("Lighter"), 7, 221);
    StaticText8 = label(b, QStringLiteral("Darker"), 277, 221);
    // Darkness runs from 0 to 255 and starts at 255.
    Slider3 = slider(b, 21, 244, 291, 0, 255, 255);
    Sample = label(b, QStringLiteral("Sample Text Darkness"), 94, 266, 150);
    StaticText16 = label(b, QStringLiteral("(0 - 20)"), 266, 284, 63);

    TextColor = new QPushButton(QStringLiteral("Set Text Color"), b);
    TextColor->setGeometry(21, 307, 115, 20);
    MyText = new ShapeWidget(ShapeWidget::Rectangle, Qt::white, b);
    MyText->setGeometry(142, 307, 20, 20);
    StaticText1 = label(b, QStringLiteral("Rel Font Size:"), 185, 306, 89);
    // Its text is the relative font size that the draw code reads at each flash. The arrows keep
    // it within 0 to 20.
    MaxFontSize = new QLineEdit(b);
    MaxFontSize->setGeometry(277, 306, 28, 22);
    MaxFontSize->setAlignment(Qt::AlignCenter);
    Controls::keepOnOneLine(MaxFontSize);
    UpDownArrows1 = new UpDownArrows(b);
    UpDownArrows1->setGeometry(307, 306, 13, 23);
    MainDisplay = new QCheckBox(QStringLiteral("Main Display"), b);
    MainDisplay->setGeometry(119, 342, 115, 20);
    // A 10×7 hover area near the top-right corner. While the pointer is inside it, flashes stay up
    // for a second.
    EasterEgg = new HoverArea(b);
    EasterEgg->setGeometry(335, 1, 10, 7);

    // Outside the visible area; Tab never stops there.
    Suggestions = new QListWidget(b);
    Suggestions->setGeometry(363, 19, 300, 302);
    // Its items are the messages that FlashTimer_Action picks from, and their count is the row
    // range.
    Suggestions->setUniformItemSizes(true);
    Suggestions->setFocusPolicy(Qt::NoFocus);
    StaticText15 = label(b, QStringLiteral("Number of Messages:"), 365, 331);
    NumWords = label(b, QString(), 523, 331, 80);
    Dummy = new QComboBox(b);
    Dummy->setGeometry(0, 430, 80, 20);
    // MaxFontSize_TextChange moves the focus here after every change to the font size text.
    Dummy->setFocusPolicy(Qt::NoFocus); // still takes the focus when the program gives it

    // Layout names, so tests and tools find each control.
    for (const auto& [widget, name] : std::initializer_list<std::pair<QWidget*, const char*>>{
             {AutoMin, "AutoMin"}, {RandomReverse, "RandomReverse"}, {PauseFlag, "PauseFlag"},
             {GroupBox1, "GroupBox1"}, {ListOrderButton, "ListOrderButton"}, {RandomButton, "RandomButton"},
             {StaticText3, "StaticText3"}, {Label1, "Label1"}, {TimeMin, "TimeMin"},
             {Label2, "Label2"}, {TimeMax, "TimeMax"}, {StaticText5, "StaticText5"},
             {Label4, "Label4"}, {StaticText4, "StaticText4"}, {StaticText10, "StaticText10"},
             {Label5, "Label5"}, {StaticText6, "StaticText6"}, {Slider2Min, "Slider2Min"},
             {Problem, "Problem"}, {Slider2Max, "Slider2Max"}, {StaticText7, "StaticText7"},
             {DarkPercent, "DarkPercent"}, {StaticText9, "StaticText9"}, {StaticText8, "StaticText8"},
             {Slider3, "Slider3"}, {Sample, "Sample"}, {StaticText16, "StaticText16"},
             {TextColor, "TextColor"}, {MyText, "MyText"}, {StaticText1, "StaticText1"},
             {MaxFontSize, "MaxFontSize"}, {UpDownArrows1, "UpDownArrows1"}, {MainDisplay, "MainDisplay"},
             {EasterEgg, "EasterEgg"}, {Suggestions, "Suggestions"}, {StaticText15, "StaticText15"},
             {NumWords, "NumWords"}, {Dummy, "Dummy"},
         })
        widget->setObjectName(QLatin1String(name));

    // Runs after the controls exist and have their object names.
    setAccessibility();

    // Timer periods are in ms. FlashTimer schedules flashes; Event_Open changes its period to 1 s.
    // FlashTime and FlashTime1 hide each overlay; Event_Open gives them the Time On Screen period.
    // SampleTimer polls the pause keys every 50 ms, LatchTimer clears the latch after 500 ms, and
    // MinimizeTimer is armed once by Event_Open.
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
    QPointer<Window1> self(this);
    // SampleTimer starts in Multiple mode. Calling keysChanged right away switches it off when no
    // modifier is down at this moment.
    if (Desktop::instance().watchKeys([self] {
            if (self)
                self->keysChanged();
        }))
        keysChanged();

    connect(Slider2Min, &QSlider::valueChanged, this, [this] { Slider2Min_ValueChanged(); });
    connect(Slider2Max, &QSlider::valueChanged, this, [this] { Slider2Max_ValueChanged(); });
    connect(Slider3, &QSlider::valueChanged, this, [this] { Slider3_ValueChanged(); });
    connect(TextColor, &QPushButton::clicked, this, [this] { TextColor_Action(); });
    // QRadioButton's toggled also fires for the button being turned off; only the one turned on
    // acts.
    connect(ListOrderButton, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            ListOrderButton_Action();
    });
    connect(RandomButton, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RandomButton_Action();
    });
    connect(RandomReverse, &QCheckBox::toggled, this, [this] { RandomReverse_Action(); });
    // textChanged also fires on programmatic edits, so the arrows move the focus away as well.
    connect(MaxFontSize, &QLineEdit::textChanged, this, [this] { MaxFontSize_TextChange(); });
    UpDownArrows1->Up = [this] { UpDownArrows1_Up(); };
    UpDownArrows1->Down = [this] { UpDownArrows1_Down(); };
    connect(MainDisplay, &QCheckBox::toggled, this, [this] { MainDisplay_Action(); });
    EasterEgg->MouseEnter = [this] { EasterEgg_MouseEnter(); };
    EasterEgg->MouseExit = [this] { EasterEgg_MouseExit(); };

    // Each menu command name is routed to the handler registered for it on this window.
    MenuBar1& menus = MenuBar1::instance();
    menus.attach(this, body);
    menus.registerHandler(this, QStringLiteral("HelpShow"), [this] { return _HelpShow_Action(); });
    menus.registerHandler(this, QStringLiteral("MessagesShow"), [this] { return _MessagesShow_Action(); });
    menus.registerHandler(this, QStringLiteral("HelpAbout"), [this] { return _HelpAbout_Action(); });
    menus.registerHandler(this, QStringLiteral("FilePrintHelp"), [this] { return _FilePrintHelp_Action(); });
    menus.registerHandler(this, QStringLiteral("CheckforUpdateCheckNow"),
                          [this] { return _CheckforUpdateCheckNow_Action(); });
    // Runs after the toggled connection is made, so checking the box here also runs
    // MainDisplay_Action.
    MainDisplay_Open();
}

void Window1::setAccessibility()
{
    // Buttons and boxes speak their captions. Controls without one get a name a screen reader can
    // speak; labels keep their text as their name and say what they show in their description.
    Slider2Min->setAccessibleName(QStringLiteral("Minimum time between flashes"));
    // The descriptions state the same ranges that the sliders and the arrows enforce.
    Slider2Min->setAccessibleDescription(QStringLiteral("Milliseconds, 2000 to 30000"));
    Slider2Max->setAccessibleName(QStringLiteral("Maximum time between flashes"));
    Slider2Max->setAccessibleDescription(QStringLiteral("Milliseconds, 2000 to 30000"));
    Slider3->setAccessibleName(QStringLiteral("Darkness"));
    Slider3->setAccessibleDescription(QStringLiteral("0 lighter to 255 darker"));
    MaxFontSize->setAccessibleName(QStringLiteral("Relative font size"));
    MaxFontSize->setAccessibleDescription(QStringLiteral("0 to 20"));
    UpDownArrows1->setAccessibleName(QStringLiteral("Relative font size arrows"));
    UpDownArrows1->upButton()->setAccessibleName(QStringLiteral("Increase relative font size"));
    UpDownArrows1->downButton()->setAccessibleName(QStringLiteral("Decrease relative font size"));
    MyText->setAccessibleName(QStringLiteral("Text color"));
    Problem->setAccessibleName(QStringLiteral("Minimum above maximum"));
    EasterEgg->setAccessibleName(QString());
    TimeMin->setAccessibleDescription(QStringLiteral("Minimum time between flashes in seconds"));
    TimeMax->setAccessibleDescription(QStringLiteral("Maximum time between flashes in seconds"));
    DarkPercent->setAccessibleDescription(QStringLiteral("Darkness in per cent"));
    PauseFlag->setAccessibleDescription(QStringLiteral("Flashing is paused"));
    Sample->setAccessibleDescription(QStringLiteral("Sample of the text darkness"));
    NumWords->setAccessibleDescription(QStringLiteral("Number of checked messages"));
    Suggestions->setAccessibleName(QStringLiteral("Messages to flash"));
    Dummy->setAccessibleName(QStringLiteral("Focus holder"));
    // Helpers outside the visible area, and the corner that draws nothing, are no user's business.
    for (QWidget* helper : {static_cast<QWidget*>(Suggestions), static_cast<QWidget*>(StaticText15),
                            static_cast<QWidget*>(NumWords), static_cast<QWidget*>(Dummy),
                            static_cast<QWidget*>(EasterEgg)})
        Accessibility::hide(helper);
}

void Window1::moveClientTo(int left, int top)
{
    Placement::moveClientTo(this, left, top);
}

// Restores the panel from prefModule in this order: position, sliders, colour, darkness, a check
// for messages, order, auto-minimize, reverse, font size, Time On Screen, main display. The cycle
// starts last, unless there are no messages.
void Window1::Event_Open()
{
    // A position saved on a display that is gone would leave the panel unreachable: use the first
    // run's place then.
    int left = prefModule::Window1Left;
    int top = prefModule::Window1Top;
    // The panel's frame at the saved position, in desktop coordinates from Placement::origin(). It
    // is reachable if any display's frame overlaps it.
    const QRect wanted(Placement::origin() + QPoint(left, top), size());
    bool reachable = false;
    for (int i = 0; i < Desktop::instance().displayCount(); ++i)
        reachable = reachable || Desktop::instance().displayFrame(i).intersects(wanted);
    // With no displays reported, nothing can be tested, and the saved place stays.
    if (!reachable && Desktop::instance().displayCount() > 0) {
        left = 10;
        top = 70;
    }
    moveClientTo(left, top);

    Controls::setValue(Slider2Min, prefModule::MyTime2Min);
    Controls::setValue(Slider2Max, prefModule::MyTime2Max);
    Controls::setValue(Slider3, prefModule::Darkness);

    // The colour is saved as red, green and blue joined by tabs, as TextColor_Action writes it. A
    // missing part reads as 0, and each part is bounded to 0..255.
    const QStringList parts = prefModule::RGBcolor.split(QLatin1Char('\t'));
    auto component = [&parts](int i) { return i < parts.size() ? IntVal(parts[i]) : 0; };
    Module1::myColor = QColor(qBound(0, component(0), 255), qBound(0, component(1), 255),
                              qBound(0, component(2), 255));
    MyText->setFillColor(Module1::myColor);

    // Z is 255 minus the darkness, and C is the grey of that value. Example: darkness 204 gives
    // grey 51 and 204 × 100 / 255 = 80 %.
    Module1::Y = Slider3->value();
    Module1::Z = 255 - Module1::Y;
    Module1::C = QColor(int(Module1::Z), int(Module1::Z), int(Module1::Z));
    DarkPercent->setText(QString::number(Module1::Y * 100 / 255) + QStringLiteral(" %"));

    bool suspended = false;
    if (Maintenance::instance()->model()->rowCount() == 0) {
        Desktop::instance().messageBox(
            QStringLiteral("There are no messages loaded.  I will open the Message Maintenance window so "
                           "that you can add messages."),
            this);
        // suspended keeps the last step from switching FlashTimer back on while the message editor
        // is open.
        FlashTimer->setMode(Timer::Off);
        Maintenance::instance()->show();
        Maintenance::instance()->raise();
        suspended = true;
    }

    // Any saved mode other than Random, ignoring case, means list order.
    if (prefModule::MyMode.compare(QLatin1String("Random"), Qt::CaseInsensitive) == 0)
        Controls::setChecked(RandomButton, true);
    else
        Controls::setChecked(ListOrderButton, true);

    if (prefModule::isTrue(prefModule::MyAutoMin)) {
        AutoMin->setChecked(true);
        // MinimizeTimer_Action minimizes the panel when this 1 ms single shot fires.
        MinimizeTimer->setMode(Timer::Single);
    }

    Controls::setChecked(RandomReverse, prefModule::isTrue(prefModule::ReverseMode));
    Controls::setText(MaxFontSize, QString::number(prefModule::ThisFontSize));

    // The same period checks its menu item and sets both hide timers, so the two displays show a
    // flash for equally long.
    const int period = timeOnScreenPeriod(prefModule::TimeOnScreen);
    MenuBar1::instance().checkTimeOnScreen(period);
    FlashTime->setPeriod(period);
    FlashTime1->setPeriod(period);

    // With a single display, the main display is the only one, so its box is checked and locked.
    if (DisplayCountMBS() == 1) {
        Controls::setChecked(MainDisplay, true);
        MainDisplay->setEnabled(false);
    }

    // The first flash comes one second out. From then on, FlashTimer_Action sets each period from
    // TimerPeriod.
    Module1::TimerPeriod = 1000;
    FlashTimer->setPeriod(1000);
    if (!suspended)
        FlashTimer->setMode(Timer::Multiple);
}

void Window1::Event_Close()
{
    // Closing the panel ends the whole program.
    App::instance()->shutdown();
}

void Window1::MainDisplay_Open()
{
    MainDisplay->setChecked(prefModule::MainDisplayFlag);
}

// Turning the main display off hides its overlay at once. The flag also gates showing and hiding
// in FlashTimer_Action and FlashTime_Action.
void Window1::MainDisplay_Action()
{
    if (MainDisplay->isChecked()) {
        prefModule::MainDisplayFlag = true;
    } else {
        if (Module1::w)
            Module1::w->Hide();
        prefModule::MainDisplayFlag = false;
    }
}

// Shared by both interval sliders. Example: 14500 ms shows as 14. The dot compares the
// whole-second readouts, so 14500 against 14900 shows no dot.
void Window1::intervalSliderChanged(QSlider* slider, QLabel* readout, int& setting)
{
    readout->setText(QString::number(slider->value() / 1000));
    Problem->setVisible(TimeMax->text().toInt() < TimeMin->text().toInt());
    setting = slider->value();
    // Skipped while RTimeBetweenFlashes is null. Otherwise a new interval between the two sliders
    // is drawn at once, and FlashTimer_Action applies it at the next tick.
    if (Module1::RTimeBetweenFlashes)
        Module1::TimerPeriod = Module1::RTimeBetweenFlashes->InRange(Slider2Min->value(), Slider2Max->value());
    update();
}

void Window1::Slider2Min_ValueChanged()
{
    intervalSliderChanged(Slider2Min, TimeMin, prefModule::MyTime2Min);
}

void Window1::Slider2Max_ValueChanged()
{
    intervalSliderChanged(Slider2Max, TimeMax, prefModule::MyTime2Max);
}

// Darkness drives the pref, the sample label's grey, the percent readout and both overlays'
// opacity. Example: 128 gives grey 127, 50 % and opacity 128 / 255 ≈ 0.50.
void Window1::Slider3_ValueChanged()
{
    prefModule::Darkness = Module1::Y = Slider3->value();
    Module1::Z = 255 - Module1::Y;
    Module1::C = QColor(int(Module1::Z), int(Module1::Z), int(Module1::Z));
    QPalette p = Sample->palette();
    p.setColor(QPalette::WindowText, Module1::C);
    Sample->setPalette(p);
    Module1::X = Module1::Y * 100 / 255;
    DarkPercent->setText(QString::number(Module1::X) + QStringLiteral(" %"));
    const double opacity = Module1::Y / 255.0;
    if (Module1::w)
        Module1::w->setTransparency(opacity);
    if (Module1::w1)
        Module1::w1->setTransparency(opacity);
}

void Window1::TextColor_Action()
{
    QColor color = Module1::myColor;
    // A cancelled picker keeps the old colour. Copying only red, green and blue makes the colour
    // fully opaque.
    if (Desktop::instance().pickColor(color, QStringLiteral("Select a Color"), this))
        Module1::myColor = QColor(color.red(), color.green(), color.blue());
    MyText->setFillColor(Module1::myColor);
    // Written in the tab-separated form that Event_Open splits.
    prefModule::RGBcolor = QStringLiteral("%1\t%2\t%3")
                               .arg(Module1::myColor.red())
                               .arg(Module1::myColor.green())
                               .arg(Module1::myColor.blue());
}

void Window1::ListOrderButton_Action()
{
    // FlashTimer_Action reads the mode at every tick, so the change applies to the next flash.
    prefModule::MyMode = QStringLiteral("ListOrder");
}

void Window1::RandomButton_Action()
{
    prefModule::MyMode = QStringLiteral("Random");
}

void Window1::RandomReverse_Action()
{
    // Saved as True or False, the form Event_Open hands to prefModule::isTrue.
    prefModule::ReverseMode = RandomReverse->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
}

void Window1::MaxFontSize_TextChange()
{
    // The field never keeps the keyboard, so the font size is changed through the arrows.
    Dummy->setFocus();
}

void Window1::UpDownArrows1_Up()
{
    const int value = IntVal(MaxFontSize->text());
    // Up stops at 20 and Down stops at 0, the range the accessible description states.
    if (value < 20) {
        Controls::setText(MaxFontSize, QString::number(value + 1));
        MaxFontSize->update();
    }
}

void Window1::UpDownArrows1_Down()
{
    const int value = IntVal(MaxFontSize->text());
    if (value > 0) {
        Controls::setText(MaxFontSize, QString::number(value - 1));
        MaxFontSize->update();
    }
}

// One tick of the cycle: unless paused, it applies the interval drawn last time, picks a message,
// may reverse it, draws it on the overlays, and draws the next interval. A paused tick changes
// nothing, and the timer keeps its period.
void Window1::FlashTimer_Action()
{
    if (Module1::Pause)
        return;
    FlashTimer->setPeriod(Module1::TimerPeriod);

    const int n = Suggestions->count();
    if (n > 0) {
        int row = 0;
        // List order example: with 3 rows and SuggestionNumber at 2, the step gives 3, which wraps
        // to row 0.
        if (prefModule::MyMode.compare(QLatin1String("Random"), Qt::CaseInsensitive) != 0) {
            Module1::SuggestionNumber += 1;
            if (Module1::SuggestionNumber > n - 1)
                Module1::SuggestionNumber = 0;
            row = Module1::SuggestionNumber;
        } else {
            // Random picks leave SuggestionNumber alone, so list order carries on from where it
            // stopped.
            row = Module1::R->InRange(0, n - 1);
        }
        Module1::TheText = Suggestions->item(row)->text();
    } else {
        // Nothing checked (a category was just unticked in the open table): nothing to show.
        Module1::TheText.clear();
    }

    if (RandomReverse->isChecked()) {
        // R, the same generator that picks random rows, decides the reversal: the text is reversed
        // when the draw from 0 to 99 is above 49.
        if (Module1::R->InRange(0, 99) > 49)
            Module1::TheText = reversedText(Module1::TheText);
    }

    // drawwindow and drawwindow1 start the hide timers, so each overlay shown here goes away after
    // its Time On Screen.
    if (Module1::w && prefModule::MainDisplayFlag) {
        Module1::w->Show();
        Module1::w->drawwindow();
    }
    // The external overlay is shown only when exactly two displays are reported and w1 exists.
    if (Desktop::instance().displayCount() == 2 && Module1::w1) {
        Module1::w1->Show();
        Module1::w1->drawwindow1();
    }

    // Drawn after the flash and applied at the next tick, together with any slider change made in
    // between.
    Module1::TimerPeriod = Module1::RTimeBetweenFlashes->InRange(Slider2Min->value(), Slider2Max->value());
}

void Window1::FlashTime_Action()
{
    // Tested with the same flag that FlashTimer_Action uses to show the overlay.
    if (Module1::w && prefModule::MainDisplayFlag)
        Module1::w->Hide();
}

void Window1::FlashTime1_Action()
{
    if (Module1::w1)
        Module1::w1->Hide();
}

// All four modifiers held together toggle the pause. Latch then ignores samples until LatchTimer
// clears it 500 ms later, so a held chord toggles once per half second rather than at every 50 ms
// sample.
void Window1::SampleTimer_Action()
{
    if (Module1::Latch)
        return;
    Desktop::KeyState keys = Desktop::instance().keyState();
    if (keys.command && keys.option && keys.control && keys.shift) {
        Module1::Latch = true;
        LatchTimer->setMode(Timer::Single);
        setPause(!Module1::Pause);
    }
}

void Window1::keysChanged()
{
    const Desktop::KeyState keys = Desktop::instance().keyState();
    const bool held = keys.command || keys.option || keys.control || keys.shift;
    // The mode changes only when it differs from whether a modifier is held now.
    if (held != (SampleTimer->mode() == Timer::Multiple))
        SampleTimer->setMode(held ? Timer::Multiple : Timer::Off);
}

void Window1::setPause(bool pause)
{
    Module1::Pause = pause;
    // The red Paused label mirrors the flag.
    PauseFlag->setVisible(pause);
}

void Window1::LatchTimer_Action()
{
    Module1::Latch = false;
}

void Window1::MinimizeTimer_Action()
{
    showMinimized();
}

void Window1::EasterEgg_MouseEnter()
{
    // Read by the next drawwindow call, so a flash already up keeps its old time.
    FlashTime->setPeriod(1000);
    FlashTime1->setPeriod(1000);
}

void Window1::EasterEgg_MouseExit()
{
    // Leaving the corner restores the saved Time On Screen period.
    const int period = timeOnScreenPeriod(prefModule::TimeOnScreen);
    FlashTime->setPeriod(period);
    FlashTime1->setPeriod(period);
}

bool Window1::_HelpShow_Action()
{
    // The flash cycle stops while help is open.
    FlashTimer->setMode(Timer::Off);
    Help* help = Help::instance();
    help->show();
    help->raise();
    help->activateWindow();
    return false;
}

bool Window1::_MessagesShow_Action()
{
    FlashTimer->setMode(Timer::Off);
    Maintenance* m = Maintenance::instance();
    // The message editor opens at a fixed spot, 370, 47, next to the panel.
    m->moveClientTo(370, 47);
    m->show();
    m->raise();
    m->activateWindow();
    return false;
}

bool Window1::_HelpAbout_Action()
{
    AboutBox* box = AboutBox::instance();
    box->show();
    box->raise();
    box->activateWindow();
    return false;
}

bool Window1::_FilePrintHelp_Action()
{
    // Prints the help and then closes the help window; unlike the other handlers, this one returns
    // true.
    printHelp(this);
    Help::instance()->close();
    return true;
}

bool Window1::_CheckforUpdateCheckNow_Action()
{
    selfTest* window = selfTest::instance();
    window->show();
    window->raise();
    window->activateWindow();
    return false;
}
