/*
 * Checks where windows open and which place gets saved, in three layers. The first layer calls the
 * pure functions panelPlace and Placement::fit directly with tables of saved points, display
 * origins and display rectangles. The second starts the whole program through ProgramFixture on
 * scripted displays and reads where the control panel and message editor land. The third checks
 * that UserPlacement records a window's place only once the window system has finished placing it.
 * Each *_data function supplies rows that its test slot reads back with QFETCH, and init and
 * cleanup give every row a freshly set-up fixture.
 */
#include "app/App.h"
#include "base/Numbers.h"
#include "desktop/Placement.h"
#include "desktop/UserPlacement.h"
#include "settings/Settings.h"
#include "support/ProgramFixture.h"
#include "support/ScriptedServices.h"
#include "support/TestEnv.h"
#include "ui/ControlPanel.h"
#include "ui/MainMenu.h"
#include "ui/MessageEditor.h"
#include "ui/MessageListView.h"
#include "ui/WindowKeeper.h"

#include <QFile>
#include <QPushButton>
#include <QtTest>
#include <climits>
#include <memory>

// Where windows open: counted from the main display's top-left, and always where they fit.
class TestPlacement : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void fit_data();
    void fit();
    void panelPlace_data();
    void panelPlace();
    void panelCountsFromTheMainDisplay_data();
    void panelCountsFromTheMainDisplay();
    void maintenanceFitsItsDisplay_data();
    void maintenanceFitsItsDisplay();
    void windowSystemsPlaceIsNotSaved_data();
    void windowSystemsPlaceIsNotSaved();

private:
    void startApp();
    // The cast assumes that the Dialogs instance set up for tests is a ScriptedServices. The tests
    // fill its frames and available lists with display geometry and usable areas before the
    // program starts.
    ScriptedServices& desktop() { return static_cast<ScriptedServices&>(Dialogs::instance()); }
    WindowKeeper& windows() { return m_program.windows(); }

    TestHome m_home;
    ProgramFixture m_program;
};

void TestPlacement::init()
{
    m_program.setup();
}

void TestPlacement::cleanup()
{
    m_program.teardown();
}

void TestPlacement::startApp()
{
    m_program.start();
}

// Saved places and results are relative to the main display's top-left, which is the origin
// column. A saved place that leaves the title bar or client area off every display falls back to
// the first-run place (10, 70).
void TestPlacement::panelPlace_data()
{
    QTest::addColumn<QPoint>("saved");
    QTest::addColumn<QPoint>("origin");
    QTest::addColumn<QList<QRect>>("displays");
    QTest::addColumn<QPoint>("place");
    const QRect main(0, 0, 1440, 900);
    QTest::newRow("on the display") << QPoint(200, 150) << QPoint() << QList<QRect>{main} << QPoint(200, 150);
    // A place that is only partly on the display is kept: at (1400, 880), most of the panel lies
    // past the 1440 x 900 display.
    QTest::newRow("partly on it") << QPoint(1400, 880) << QPoint() << QList<QRect>{main} << QPoint(1400, 880);
    // The point (2000, 150) lies right of the only display, which ends at x = 1440, so the place
    // falls back to (10, 70).
    QTest::newRow("on a display that is gone")
        << QPoint(2000, 150) << QPoint() << QList<QRect>{main} << QPoint(10, 70);
    QTest::newRow("on the second display")
        << QPoint(2000, 150) << QPoint() << QList<QRect>{main, QRect(1440, 0, 1920, 1080)}
        << QPoint(2000, 150);
    // The main display starts at x = 1920, so the saved (200, 150) means the absolute point (2120,
    // 150), which is on it. The relative point comes back unchanged.
    QTest::newRow("counted from the main display")
        << QPoint(200, 150) << QPoint(1920, 0) << QList<QRect>{QRect(1920, 0, 1440, 900)} << QPoint(200, 150);
    // With no display listed there is nothing to check against, so even (5000, 5000) is returned
    // as saved.
    QTest::newRow("no display known")
        << QPoint(5000, 5000) << QPoint() << QList<QRect>{} << QPoint(5000, 5000);
    // The title bar sits above the client area: it must be on a display too.
    QTest::newRow("at 0,0: the title bar above the screen")
        << QPoint(0, 0) << QPoint() << QList<QRect>{main} << QPoint(10, 70);
    // Row names give the point in the settings file's "y,x" order, as the check of the
    // Window1Position line in panelCountsFromTheMainDisplay shows. That is why this point is
    // (-300, -10).
    QTest::newRow("-10,-300: above and left")
        << QPoint(-300, -10) << QPoint() << QList<QRect>{main} << QPoint(10, 70);
    // Whatever leadingInt makes of these oversized texts, the resulting place is off the display
    // and falls back.
    QTest::newRow("99999999999999999999,1e308: the largest numbers")
        << QPoint(leadingInt("1e308"), leadingInt("99999999999999999999")) << QPoint() << QList<QRect>{main}
        << QPoint(10, 70);
    // INT_MIN plus the origin's 1920 must not land on the display by wrapping around.
    QTest::newRow("the smallest numbers") << QPoint(INT_MIN, INT_MIN) << QPoint(1920, 0)
                                          << QList<QRect>{QRect(1920, 0, 1440, 900)} << QPoint(10, 70);
    // The usable area starts at y = 25. A client top at y = 30 leaves only 5 pixels for the title
    // bar, which is too little.
    QTest::newRow("under a top bar") << QPoint(200, 30) << QPoint() << QList<QRect>{QRect(0, 25, 1440, 875)}
                                     << QPoint(10, 70);
    // Here the client top at y = 45 leaves 20 pixels above it inside the usable area, which is
    // enough for the title bar.
    QTest::newRow("room for the title bar below a top bar")
        << QPoint(200, 45) << QPoint() << QList<QRect>{QRect(0, 25, 1440, 875)} << QPoint(200, 45);
    // With origin (0, 1080), the saved (200, 0) is the absolute point (200, 1080). The title bar
    // above it falls on the upper display, so the place stands.
    QTest::newRow("title bar on the display above the main one")
        << QPoint(200, 0) << QPoint(0, 1080)
        << QList<QRect>{QRect(0, 1080, 1440, 900), QRect(0, 0, 1920, 1080)} << QPoint(200, 0);
}

// The control panel's opening place alone, without a window.
void TestPlacement::panelPlace()
{
    QFETCH(QPoint, saved);
    QFETCH(QPoint, origin);
    QFETCH(QList<QRect>, displays);
    QFETCH(QPoint, place);
    QCOMPARE(::panelPlace(saved, QSize(ControlPanel::kWidth, ControlPanel::kHeight), origin, displays),
             place);
}

// Every row fits into the 960 x 540 area at (0, 0). The frame margins are added around the client
// rect, and the minimum height limits how far a too-tall window is shortened.
void TestPlacement::fit_data()
{
    QTest::addColumn<QRect>("client");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<int>("minHeight");
    QTest::addColumn<QRect>("expected");
    const QMargins none;
    const QMargins titled(1, 20, 1, 1);
    // The area: 960 x 540 from (0, 0), what 1920 x 1080 gives at scale 2.
    QTest::newRow("fits already") << QRect(370, 47, 320, 400) << titled << 400 << QRect(370, 47, 320, 400);
    // Client height 530 plus a frame of 20 + 1 does not fit in 540. The client is cut to 540 - 21
    // = 519 and moved up so the frame's top sits at y = 0, which puts the client at y = 20.
    QTest::newRow("too tall: shortened, then moved up")
        << QRect(370, 47, 320, 530) << titled << 300 << QRect(370, 20, 320, 519);
    // The client can be cut only to its minimum of 560, which is still taller than 540. It is put
    // at y = 0, so its bottom runs off the area rather than its top.
    QTest::newRow("taller than the area and its minimum: the top shows")
        << QRect(370, 47, 320, 600) << none << 560 << QRect(370, 0, 320, 560);
    // x becomes 960 - 345 = 615, and the width is kept.
    QTest::newRow("past the right edge")
        << QRect(900, 10, 345, 382) << none << 382 << QRect(615, 10, 345, 382);
    // y becomes 540 - 1 (bottom frame) - 382 = 157.
    QTest::newRow("past the bottom edge")
        << QRect(10, 300, 345, 382) << titled << 382 << QRect(10, 157, 345, 382);
    // The client moves to (1, 20), so the frame's left and top edges lie on the area's edges.
    QTest::newRow("above and left of the area")
        << QRect(-50, -30, 100, 100) << titled << 100 << QRect(1, 20, 100, 100);
    // The window is wider than 960 and cannot fit, so x stays at 0 and the left edge is the part
    // that shows.
    QTest::newRow("wider than the area: its left edge shows")
        << QRect(0, 0, 1200, 100) << none << 100 << QRect(0, 0, 1200, 100);
}

void TestPlacement::fit()
{
    QFETCH(QRect, client);
    QFETCH(QMargins, frame);
    QFETCH(int, minHeight);
    QFETCH(QRect, expected);
    QCOMPARE(Placement::fit(client, frame, QRect(0, 0, 960, 540), minHeight), expected);
}

void TestPlacement::panelCountsFromTheMainDisplay_data()
{
    QTest::addColumn<QList<QRect>>("frames");
    // The main display is listed first; the other one may lie left of it or above it.
    QTest::newRow("main display at the origin")
        << QList<QRect>{QRect(0, 0, 1440, 900), QRect(1440, 0, 1920, 1080)};
    QTest::newRow("main display right of another")
        << QList<QRect>{QRect(1920, 0, 1440, 900), QRect(0, 0, 1920, 1080)};
    QTest::newRow("main display below another")
        << QList<QRect>{QRect(0, 1080, 1440, 900), QRect(0, 0, 1920, 1080)};
}

void TestPlacement::panelCountsFromTheMainDisplay()
{
    QFETCH(QList<QRect>, frames);
    // The same rects serve as both full and usable areas, so no bar reduces the room. The first
    // rect in the list is the main display.
    desktop().frames = frames;
    desktop().available = frames;
    const QPoint origin = frames.first().topLeft();

    // First run: (10, 70) on the main display.
    startApp();
    QCOMPARE(windows().controlPanel()->geometry().topLeft(), origin + QPoint(10, 70));
    // Opening the message editor shows it at (370, 47), the place that the "fits already" row in
    // fit_data leaves unchanged.
    MainMenu::instance().route(MenuCommand::MessagesShow, windows().controlPanel());
    QCOMPARE(windows().messageEditor()->geometry().topLeft(), origin + QPoint(370, 47));

    // The saved place is counted from there too, in the same file format, both ways.
    windows().controlPanel()->moveClientTo(200, 150);
    QCOMPARE(windows().controlPanel()->geometry().topLeft(), origin + QPoint(200, 150));
    // Quitting writes the settings file. The saved line gives y before x, relative to the origin,
    // so the file reads the same whatever the display layout.
    m_program.app->requestQuit();
    QVERIFY(readFile(Settings::filePath()).startsWith("#Window1Position 150,200\n"));
    // The program is stopped and started again, so the second start reads the place back from the
    // file.
    m_program.stop();
    startApp();
    QCOMPARE(windows().controlPanel()->geometry().topLeft(), origin + QPoint(200, 150));
}

void TestPlacement::maintenanceFitsItsDisplay_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<bool>("minimumKept");
    QTest::newRow("1440 x 900 with a top bar") << QRect(0, 25, 1440, 875) << true;
    QTest::newRow("1920 x 1080 at scale 2") << QRect(0, 0, 960, 540) << true;
    QTest::newRow("1366 x 768 at scale 1.5 with a bottom panel") << QRect(0, 0, 910, 480) << false;
}

void TestPlacement::maintenanceFitsItsDisplay()
{
    QFETCH(QRect, available);
    QFETCH(bool, minimumKept);
    // The full display rect runs from (0, 0) to one past the usable area's bottom-right. For
    // example, (0, 25, 1440, 875) gives a full display of 1440 x 900, with the top bar in the
    // first 25 rows.
    desktop().frames = {QRect(QPoint(0, 0), available.bottomRight() + QPoint(1, 1))};
    desktop().available = {available};
    startApp();
    MainMenu::instance().route(MenuCommand::MessagesShow, windows().controlPanel());
    MessageEditor* m = windows().messageEditor();
    QVERIFY(m->isVisible());
    QVERIFY2(
        available.contains(m->geometry()),
        qPrintable(QStringLiteral("%1,%2 %3x%4").arg(m->x()).arg(m->y()).arg(m->width()).arg(m->height())));
    // Only the 910 x 480 area is too short for the editor's usual height, so the minimum height is
    // lowered below kHeight.
    QCOMPARE(m->minimumHeight() >= MessageEditor::kHeight, minimumKept);
    // Every control can be reached: the lowest buttons lie inside the window, below the list.
    for (QWidget* control :
         {static_cast<QWidget*>(m->clearTableButton()), static_cast<QWidget*>(m->useDefaultListButton())}) {
        const QRect inWindow(control->mapTo(m, QPoint(0, 0)), control->size());
        QVERIFY(m->rect().contains(inWindow));
        QVERIFY(inWindow.top() > m->messageList()->mapTo(m, QPoint(0, m->messageList()->height())).y());
    }
    // After any shrinking, the list keeps at least kMinListHeight.
    QVERIFY(m->messageList()->height() >= MessageEditor::kMinListHeight);
}

// A placing or tiling window manager puts a window where it likes right after it shows; the place to
// save stays the one asked for until the user moves the window.
void TestPlacement::windowSystemsPlaceIsNotSaved_data()
{
    // A null point in a column means that step does not happen.
    QTest::addColumn<QPoint>("placedBySystem"); // null: shown where asked
    QTest::addColumn<bool>("focused");          // the window system gave it the focus after placing it
    QTest::addColumn<QPoint>("movedLater");     // null: not moved later; else by the user
    QTest::addColumn<QPoint>("movedByProgram"); // null: not moved by the program
    QTest::addColumn<QPoint>("saved");
    const QPoint none;
    const QPoint asked(10, 70);
    QTest::newRow("shown where asked") << none << false << none << none << asked;
    QTest::newRow("placed elsewhere") << QPoint(600, 400) << false << none << none << asked;
    QTest::newRow("placed elsewhere, then focused") << QPoint(600, 400) << true << none << none << asked;
    QTest::newRow("placed elsewhere, then moved by the user")
        << QPoint(600, 400) << false << QPoint(300, 200) << none << QPoint(300, 200);
    QTest::newRow("focused, then moved by the user")
        << none << true << QPoint(300, 200) << none << QPoint(300, 200);
    QTest::newRow("placed elsewhere, then moved by the program")
        << QPoint(600, 400) << false << none << QPoint(150, 120) << QPoint(150, 120);
}

void TestPlacement::windowSystemsPlaceIsNotSaved()
{
    QFETCH(QPoint, placedBySystem);
    QFETCH(bool, focused);
    QFETCH(QPoint, movedLater);
    QFETCH(QPoint, movedByProgram);
    QFETCH(QPoint, saved);
    QWidget window;
    // (10, 70) is the asked-for place, which the rows expect to be saved while only the window
    // system has moved the window.
    window.setGeometry(10, 70, 200, 100);
    // UserPlacement is attached before show so that it sees the first show and every move after
    // it.
    UserPlacement placement(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The offscreen platform gives a window the focus as it shows it; a window manager places it first.
    QShowEvent shown;
    QCoreApplication::sendEvent(&window, &shown);
    // As a window system does it: the window's own geometry, reported back as a spontaneous move.
    auto systemMoves = [&window](QPoint to) {
        // Setting the platform window's geometry makes Qt report a spontaneous move, as a window
        // manager's placement would. QTRY_COMPARE waits for that move to arrive.
        window.windowHandle()->setGeometry(QRect(to, window.size()));
        QTRY_COMPARE(window.geometry().topLeft(), to);
    };
    if (!placedBySystem.isNull())
        systemMoves(placedBySystem);
    // Either a focus event or settle() ends the phase in which window-system moves are ignored.
    // Only moves after that phase change the saved place.
    if (focused) {
        QEvent activated(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&window, &activated);
    } else {
        placement.settle();
    }
    if (!movedLater.isNull())
        systemMoves(movedLater);
    // A move made by the program through setGeometry counts even during the window system's phase,
    // as the last row shows.
    if (!movedByProgram.isNull())
        window.setGeometry(QRect(movedByProgram, window.size()));
    QCOMPARE(placement.topLeft(), saved);
}

QTEST_MAIN(TestPlacement)
#include "test_placement.moc"
