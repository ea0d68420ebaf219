#include "ui/ControlPanel.h"

#include "base/Numbers.h"
#include "desktop/Accessibility.h"
#include "desktop/Dialogs.h"
#include "desktop/Displays.h"
#include "desktop/Placement.h"
#include "desktop/UserPlacement.h"
#include "flash/FlashChoices.h"
#include "flash/FlashScheduler.h"
#include "messages/MessageStore.h"
#include "settings/Settings.h"
#include "ui/MainMenu.h"
#include "ui/WindowKeeper.h"

#include <QMenuBar>
#include <QTimer>

namespace {
// Room kept above the client area for a window manager's title bar, whose height is not known before
// the window is first shown.
constexpr int kTitleBarRoom = 20;

// Labels are 20 points high; a width of -1 fits the text.
QRect at(int left, int top, int width = -1, int height = 20)
{
    return QRect(left, top, width, height);
}

QLabel* label(QWidget* parent, const Controls::Control& control)
{
    return Controls::create<QLabel>(parent, control);
}

QLabel* redLabel(QWidget* parent, const Controls::Control& control)
{
    QLabel* l = label(parent, control);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    l->setPalette(p);
    return l;
}

// `shown` and `fromShown` convert between the slider's value and the number its readout shows.
ReadoutSlider* slider(QWidget* parent, const Controls::Control& control, int min, int max, int value,
                      std::function<int(int)> shown, std::function<int(int)> fromShown)
{
    auto* s = Controls::place(new ReadoutSlider(std::move(shown), std::move(fromShown), parent), control);
    s->setRange(min, max);
    s->setValue(value);
    s->setSingleStep(1);
    s->setPageStep(20);
    return s;
}

int seconds(int ms)
{
    return ms / 1000;
}

int secondsToMs(int seconds)
{
    return seconds * 1000;
}

int darknessPercent(int darkness)
{
    return darkness * 100 / 255;
}

int darknessFromPercent(int percent)
{
    return (percent * 255 + 99) / 100; // the smallest darkness that reads as `percent`
}

QString colorWords(const QColor& color)
{
    return QStringLiteral("Text color: red %1, green %2, blue %3")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue());
}
} // namespace

QPoint panelPlace(QPoint saved, QSize size, QPoint origin, const QList<QRect>& areas)
{
    if (areas.isEmpty())
        return saved;
    // Far beyond any desktop, and small enough that the sums below cannot overflow.
    constexpr int kFar = 1 << 24;
    const QPoint bounded(qBound(-kFar, saved.x(), kFar), qBound(-kFar, saved.y(), kFar));
    // The window manager puts the title bar above the client area; the panel opening is placed in its
    // display without knowing the frame yet, so the strip above must already be on a display.
    const QRect titleBar(origin + bounded - QPoint(0, kTitleBarRoom), QSize(size.width(), kTitleBarRoom));
    for (const QRect& area : areas)
        if (area.intersects(titleBar) && titleBar.top() >= area.top() && titleBar.bottom() <= area.bottom())
            return saved;
    return QPoint(10, 70);
}

ControlPanel::ControlPanel(Settings& settings, FlashScheduler& scheduler, MessageStore& messages,
                           WindowKeeper& windows)
    : AppWindow(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint),
      m_settings(settings), m_scheduler(scheduler), m_messages(messages), m_windows(windows)
{
    setObjectName(QStringLiteral("controlPanel"));
    setWindowTitle(QStringLiteral("Glimmerline"));
    resize(kWidth, kHeight);
    userPlacement = new UserPlacement(this);
    body = Controls::create<QWidget>(this, {"body", QRect(0, 0, kWidth, kHeight)});
    setCentralWidget(body);
    QWidget* b = body;

    // Each control once: its name, place, caption and what a screen reader hears. Buttons and boxes
    // speak their captions; labels keep their text as their name and say what they show in their
    // description.
    autoMinimize = Controls::create<QCheckBox>(b, {"autoMinimize", QRect(21, 19, 123, 20), "Auto Minimize"});
    randomReverse =
        Controls::create<QCheckBox>(b, {"randomReverse", QRect(180, 19, 141, 20), "Random Reverse"});
    pausedLabel = redLabel(b, {"pausedLabel", at(247, 42, 71), "Paused", "Paused", "Flashing is paused"});
    pausedLabel->hide();
    // Shown only in red: a screen reader reads it out as it appears.
    Accessibility::setRole(pausedLabel, QAccessible::Notification);

    // The order buttons live in their group box so a screen reader announces them as one group.
    orderGroup =
        Controls::create<QGroupBox>(b, {"orderGroup", QRect(24, 54, 299, 53), "Messages Chosen By:"});
    listOrderButton = Controls::create<QRadioButton>(
        orderGroup, {"listOrderButton", QRect(38 - 24, 79 - 54, 100, 20), "List Order"});
    randomButton = Controls::create<QRadioButton>(
        orderGroup, {"randomButton", QRect(232 - 24, 79 - 54, 78, 20), "Random"});
    Controls::tabToCheckedOnly({listOrderButton, randomButton});

    intervalCaption = label(b, {"intervalCaption", at(24, 122, 164), "Period Between Flashes"});
    minCaption = redLabel(b, {"minCaption", at(194, 122), "Min:"});
    minReadout =
        label(b, {"minReadout", at(221, 121, 30), {}, {}, "Minimum time between flashes in seconds"});
    maxCaption = redLabel(b, {"maxCaption", at(266, 122), "Max:"});
    maxReadout =
        label(b, {"maxReadout", at(293, 121, 30), {}, {}, "Maximum time between flashes in seconds"});
    minReadout->setIndent(3); // a little air after the red captions
    maxReadout->setIndent(3);
    minScaleLow = label(b, {"minScaleLow", at(7, 145), "2 sec"});
    minScaleCaption = redLabel(b, {"minScaleCaption", at(76, 145), "Min"});
    minScaleHigh = label(b, {"minScaleHigh", at(119, 145), "30 sec"});
    maxScaleLow = label(b, {"maxScaleLow", at(181, 145), "2 sec"});
    maxScaleCaption = redLabel(b, {"maxScaleCaption", at(247, 145), "Max"});
    maxScaleHigh = label(b, {"maxScaleHigh", at(293, 145), "30 sec"});
    // The two interval sliders: 2 to 30 seconds, in ms; a screen reader hears the seconds the
    // readouts show.
    const QString interval = QStringLiteral("Seconds, 2 to 30");
    minSlider =
        slider(b, {"minSlider", QRect(21, 168, 131, 16), {}, "Minimum time between flashes", interval}, 2000,
               30000, 14000, seconds, secondsToMs);
    intervalWarning =
        Controls::place(new ShapeWidget(ShapeWidget::Oval, Qt::red, b),
                        {"intervalWarning", QRect(169, 168, 10, 10), {}, "Minimum above maximum"});
    intervalWarning->hide();
    Accessibility::setRole(intervalWarning, QAccessible::Notification); // read out as it appears
    maxSlider =
        slider(b, {"maxSlider", QRect(196, 168, 131, 16), {}, "Maximum time between flashes", interval}, 2000,
               30000, 20000, seconds, secondsToMs);

    darknessCaption = label(b, {"darknessCaption", at(24, 198, 69), "Darkness"});
    darknessReadout = label(b, {"darknessReadout", at(218, 197, 70), {}, {}, "Darkness in per cent"});
    lighterLabel = label(b, {"lighterLabel", at(7, 221), "Lighter"});
    darkerLabel = label(b, {"darkerLabel", at(277, 221), "Darker"});
    // Heard in the per cent the readout shows.
    darknessSlider = slider(
        b, {"darknessSlider", QRect(21, 244, 291, 16), {}, "Darkness", "Per cent, 0 lighter to 100 darker"},
        0, 255, 255, darknessPercent, darknessFromPercent);
    darknessSample = label(
        b, {"darknessSample", at(94, 266, 150), "Sample Text Darkness", {}, "Sample of the text darkness"});
    fontSizeRange = label(b, {"fontSizeRange", at(266, 284, 63), "(0 - 20)"});

    colorButton =
        Controls::create<QPushButton>(b, {"colorButton", QRect(21, 307, 115, 20), "Set Text Color"});
    colorSwatch = Controls::place(new ShapeWidget(ShapeWidget::Rectangle, Qt::white, b),
                                  {"colorSwatch", QRect(142, 307, 20, 20), {}, "Text color"});
    fontSizeCaption = label(b, {"fontSizeCaption", at(185, 306, 89), "Rel Font Size:"});
    fontSizeField = Controls::create<NumberField>(
        b, {"fontSizeField", QRect(277, 306, 28, 22), {}, "Relative font size", "0 to 20"});
    fontSizeField->setRange(0, 20);
    fontSizeField->setAlignment(Qt::AlignCenter);
    Controls::keepOnOneLine(fontSizeField);
    fontSizeArrows = Controls::create<UpDownArrows>(
        b, {"fontSizeArrows", QRect(307, 306, 13, 23), {}, "Relative font size arrows"});
    fontSizeArrows->upButton()->setAccessibleName(QStringLiteral("Increase relative font size"));
    fontSizeArrows->downButton()->setAccessibleName(QStringLiteral("Decrease relative font size"));
    mainDisplay = Controls::create<QCheckBox>(b, {"mainDisplay", QRect(119, 342, 115, 20), "Main Display"});
    // The corner that draws nothing is no user's business.
    longFlashCorner =
        Controls::create<HoverArea>(b, {"longFlashCorner", QRect(335, 1, 10, 7), {}, {}, {}, true});

    minimizeTimer = new QTimer(this);
    minimizeTimer->setSingleShot(true);
    minimizeTimer->setInterval(1);
    connect(minimizeTimer, &QTimer::timeout, this, [this] { showMinimized(); });

    connect(minSlider, &QSlider::valueChanged, this, [this] { onIntervalMinChanged(); });
    connect(maxSlider, &QSlider::valueChanged, this, [this] { onIntervalMaxChanged(); });
    connect(darknessSlider, &QSlider::valueChanged, this, [this] { onDarknessChanged(); });
    connect(colorButton, &QPushButton::clicked, this, [this] { pickTextColor(); });
    connect(listOrderButton, &QRadioButton::toggled, this, &ControlPanel::onOrderChosen);
    connect(randomButton, &QRadioButton::toggled, this, &ControlPanel::onOrderChosen);
    connect(randomReverse, &QCheckBox::toggled, this, &ControlPanel::onRandomReverseToggled);
    connect(autoMinimize, &QCheckBox::toggled, &m_settings, &Settings::setAutoMinimize);
    connect(fontSizeField, &QLineEdit::textChanged, this, [this] { onFontSizeEdited(); });
    fontSizeArrows->onUp = [this] { increaseFontSize(); };
    fontSizeArrows->onDown = [this] { decreaseFontSize(); };
    fontSizeField->onUp = fontSizeArrows->onUp; // the keyboard's way to the arrows
    fontSizeField->onDown = fontSizeArrows->onDown;
    connect(mainDisplay, &QCheckBox::toggled, this, [this] { onMainDisplayToggled(); });
    longFlashCorner->onEnter = [this] { m_scheduler.holdFlashes(true); };
    longFlashCorner->onLeave = [this] { m_scheduler.holdFlashes(false); };
    connect(&m_scheduler, &FlashScheduler::pausedChanged, this, &ControlPanel::showPaused);

    MainMenu& menus = MainMenu::instance();
    setMenuBar(menus.attach(this));
    // The window grows by the menu bar's height, so the controls keep their places below it.
    setFixedSize(kWidth, kHeight + (menuBar()->isNativeMenuBar() ? 0 : menuBar()->sizeHint().height()));
    menus.registerHandler(this, MenuCommand::HelpShow, [this] { return showHelp(); });
    menus.registerHandler(this, MenuCommand::MessagesShow, [this] { return showMessageEditor(); });
    menus.registerHandler(this, MenuCommand::HelpAbout, [this] { return showAbout(); });
    menus.registerHandler(this, MenuCommand::FilePrintHelp, [this] { return printHelp(); });
    menus.registerHandler(this, MenuCommand::CheckForUpdates, [this] { return showSelfTest(); });
    mainDisplay->setChecked(m_settings.mainDisplay());
    connect(userPlacement, &UserPlacement::moved, this, &ControlPanel::storePlace);
}

void ControlPanel::moveClientTo(int left, int top)
{
    Placement::moveClientTo(this, left, top);
    storePlace(); // a hidden window hears of its move only once shown
}

void ControlPanel::storePlace()
{
    // Counted from the main display's top-left, as the opening places it.
    m_settings.setPanelPlace(userPosition());
}

QPoint ControlPanel::userPosition() const
{
    return userPlacement->topLeft() - Placement::origin();
}

void ControlPanel::start()
{
    Displays& displays = Displays::instance();
    QList<QRect> areas;
    for (int i = 0; i < displays.displayCount(); ++i)
        areas << displays.availableArea(i);
    const QPoint place = panelPlace(m_settings.panelPlace(), size(), Placement::origin(), areas);
    moveClientTo(place.x(), place.y());

    // Qt's setters say nothing when a control already holds the value: each setting is applied here,
    // once (an interval's handler draws the next interval).
    {
        const QSignalBlocker quietMin(minSlider), quietMax(maxSlider);
        minSlider->setValue(m_settings.intervalMin());
        maxSlider->setValue(m_settings.intervalMax());
    }
    onIntervalMinChanged();
    onIntervalMaxChanged();
    darknessSlider->setValue(m_settings.darkness());
    onDarknessChanged();
    showTextColor(m_settings.color());
    darknessReadout->setText(QString::number(darknessPercent(darknessSlider->value())) +
                             QStringLiteral(" %"));

    bool suspended = false;
    if (m_messages.rowCount() == 0) {
        Dialogs::instance().messageBox(
            QStringLiteral("There are no messages loaded.  I will open the Message Maintenance window so "
                           "that you can add messages."),
            this);
        m_scheduler.stop();
        m_windows.openMessageEditor();
        suspended = true;
    }

    (m_settings.order() == Settings::Order::Random ? randomButton : listOrderButton)->setChecked(true);
    onOrderChosen();

    if (m_settings.autoMinimize()) {
        autoMinimize->setChecked(true);
        minimizeTimer->start();
    }
    // Set even when the box stays as it was: the setting is the box's from now on.
    m_settings.setAutoMinimize(autoMinimize->isChecked());

    randomReverse->setChecked(m_settings.reverseMode());
    onRandomReverseToggled();
    fontSizeField->setText(QString::number(m_settings.fontSize()));
    onFontSizeEdited();

    MainMenu::instance().checkTimeOnScreen(m_settings.timeOnScreen());
    m_scheduler.setTimeOnScreen(FlashChoices::timeOnScreenPeriod(m_settings.timeOnScreen()));

    if (displays.displayCount() == 1) {
        mainDisplay->setChecked(true);
        mainDisplay->setEnabled(false);
        onMainDisplayToggled();
    }

    m_scheduler.begin();
    if (!suspended)
        m_scheduler.resume();
}

void ControlPanel::present()
{
    show();
    // An X11 window manager restores a minimised window that is activated, and Qt activates a window
    // only once it is mapped, which comes after the minimise: no activation when the panel minimises.
    if (minimizeTimer->isActive())
        return;
    raise();
    activateWindow();
}

void ControlPanel::onOrderChosen()
{
    if (randomButton->isChecked())
        m_settings.setOrder(Settings::Order::Random);
    else if (listOrderButton->isChecked())
        m_settings.setOrder(Settings::Order::ListOrder);
}

void ControlPanel::onRandomReverseToggled()
{
    m_settings.setReverseMode(randomReverse->isChecked());
}

void ControlPanel::onMainDisplayToggled()
{
    m_settings.setMainDisplay(mainDisplay->isChecked());
    m_scheduler.setMainDisplay(mainDisplay->isChecked());
}

void ControlPanel::intervalChanged(QSlider* slider, QLabel* readout, void (Settings::*set)(int))
{
    readout->setText(QString::number(seconds(slider->value())));
    intervalWarning->setVisible(maxReadout->text().toInt() < minReadout->text().toInt());
    (m_settings.*set)(slider->value());
    m_scheduler.intervalChanged();
    update();
}

void ControlPanel::onIntervalMinChanged()
{
    intervalChanged(minSlider, minReadout, &Settings::setIntervalMin);
}

void ControlPanel::onIntervalMaxChanged()
{
    intervalChanged(maxSlider, maxReadout, &Settings::setIntervalMax);
}

void ControlPanel::onDarknessChanged()
{
    const int darkness = darknessSlider->value();
    const int grey = 255 - darkness;
    QPalette p = darknessSample->palette();
    p.setColor(QPalette::WindowText, QColor(grey, grey, grey));
    darknessSample->setPalette(p);
    darknessReadout->setText(QString::number(darknessPercent(darkness)) + QStringLiteral(" %"));
    m_settings.setDarkness(darkness);
    m_scheduler.setDarkness(darkness);
}

void ControlPanel::pickTextColor()
{
    QColor color = m_settings.color();
    if (Dialogs::instance().pickColor(color, QStringLiteral("Select a Color"), this))
        color = QColor(color.red(), color.green(), color.blue());
    else
        color = m_settings.color();
    showTextColor(color);
    // Cancelled too: the colour is the program's own from now on, and written as it writes one.
    m_settings.setColor(color);
}

void ControlPanel::showTextColor(const QColor& color)
{
    colorSwatch->setFillColor(color);
    // The swatch shows it; a screen reader says it on the button and on the swatch.
    colorButton->setAccessibleDescription(colorWords(color));
    colorSwatch->setAccessibleDescription(colorWords(color));
}

void ControlPanel::onFontSizeEdited()
{
    // Applied at once; the focus stays in the field so that "15" can be typed.
    m_settings.setFontSize(fontSizeField->value(), fontSizeField->text());
}

void ControlPanel::increaseFontSize()
{
    const int value = leadingInt(fontSizeField->text());
    if (value < 20) {
        fontSizeField->setText(QString::number(value + 1));
        fontSizeField->update();
    }
}

void ControlPanel::decreaseFontSize()
{
    const int value = leadingInt(fontSizeField->text());
    if (value > 0) {
        fontSizeField->setText(QString::number(value - 1));
        fontSizeField->update();
    }
}

void ControlPanel::showPaused(bool paused)
{
    pausedLabel->setVisible(paused);
}

bool ControlPanel::showHelp()
{
    m_scheduler.stop();
    m_windows.openHelp();
    return false;
}

bool ControlPanel::showMessageEditor()
{
    m_scheduler.stop();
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
    m_windows.printHelp(this);
    return true;
}

bool ControlPanel::showSelfTest()
{
    m_windows.openSelfTest();
    return false;
}
