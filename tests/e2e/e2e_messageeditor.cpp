// e2e: plain wm
#include "app/App.h"
#include "flash/FlashScheduler.h"
#include "settings/Settings.h"
#include "support/ProgramFixture.h"
#include "support/ScriptedServices.h"
#include "support/TestEnv.h"
#include "ui/ControlPanel.h"
#include "ui/MessageEditor.h"
#include "ui/MessageItemDelegate.h"
#include "ui/MessageListView.h"
#include "ui/WindowKeeper.h"

#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QtTest>

// The maintenance window on a real X server: what it looks like, and a drag made with the real
// pointer (xdotool), which the offscreen platform cannot do.
class E2eMessageEditor : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void defaultListLooksRight();
    void realDragMovesRowAcrossCategory();

private:
    MessageEditor* openShown();
    QPoint global(int row, int column, int dy = 0) const;
    TestHome m_home;
    ProgramFixture m_program;
    MessageEditor* m = nullptr;
};

// Each test starts from empty settings values and gives the scheduler's order and interval
// generators Random(1) and Random(2), so every run begins from the same values.
void E2eMessageEditor::init()
{
    m_program.setup();
    m_program.application().settings().setValues({});
    m_program.scheduler().orderRandom() = Random(1);
    m_program.scheduler().intervalRandom() = Random(2);
}

void E2eMessageEditor::cleanup()
{
    m_program.teardown();
}

// The panel opens first and its scheduler is then stopped, so no flash tick runs during the test.
// The editor goes in m, which global() reads, so openShown must come before any global() call. An
// unexposed window only warns; the checks that follow fail instead.
MessageEditor* E2eMessageEditor::openShown()
{
    m_program.openPanel();
    m_program.scheduler().stop();
    m = m_program.windows().openMessageEditor(QPoint(370, 47));
    if (!QTest::qWaitForWindowExposed(m))
        qWarning("maintenance window not exposed");
    QTest::qWait(300); // let a window manager finish placing and decorating it
    return m;
}

// visualRect is in viewport coordinates, so the cell's centre, moved down by dy, is mapped from
// the viewport to global screen coordinates for xdotool and for lookups in the grabbed screen.
QPoint E2eMessageEditor::global(int row, int column, int dy) const
{
    const QRect cell = m->messageList()->visualRect(m->model()->index(row, column));
    return m->messageList()->viewport()->mapToGlobal(cell.center() + QPoint(0, dy));
}

void E2eMessageEditor::defaultListLooksRight()
{
    openShown();
    // The default list: 25 messages, all 25 ticked, in 5 categories.
    QCOMPARE(m->checkedCount()->text(), QString("25"));
    QCOMPARE(m->messageCount()->text(), QString("25"));
    QCOMPARE(m->categoryCount()->text(), QString("5"));
    // No selected row, so no highlight changes the pixels read below.
    m->messageList()->clearSelection();
    QTest::qWait(200);

    const QImage screen = m->screen()->grabWindow(0).toImage();
    const QString folder = qEnvironmentVariable("GLIMMERLINE_SCREENSHOTS");
    if (!folder.isEmpty())
        screen.save(folder + "/maintenance-" + qEnvironmentVariable("GLIMMERLINE_E2E_VARIANT", "plain") +
                    ".png");
    // grabWindow(0) grabs the whole screen, so the screen's top-left is subtracted to turn a
    // global point into an image position.
    auto at = [&](const QPoint& p) { return QColor(screen.pixel(p - m->screen()->geometry().topLeft())); };
    const QColor green(79, 255, 20);
    // Rows 0 and 6 are categories and are painted green 100 px right of the text cell's centre;
    // row 1 is a message and is not.
    QCOMPARE(at(global(0, 1, 0) + QPoint(100, 0)), green); // "*Health"
    QCOMPARE(at(global(6, 1, 0) + QPoint(100, 0)), green); // "*Wealth"
    QVERIFY(at(global(1, 1, 0) + QPoint(100, 0)) != green);
    // A message row's first cell shows its ticked box; a category's first cell is empty.
    const QPoint vp = m->messageList()->viewport()->mapToGlobal(QPoint());
    // Counts pixels darker than lightness 128 inside the tick box of a row's first cell. The box
    // comes in viewport coordinates, so vp is added before the lookup.
    auto darkPixels = [&](int row) {
        const QRect box = MessageItemDelegate::checkBoxRect(
            m->messageList()->visualRect(m->model()->index(row, 0)), m->messageList());
        int dark = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                dark += at(vp + QPoint(x, y)).lightness() < 128;
        return dark;
    };
    QVERIFY(darkPixels(7) > 5);
    QCOMPARE(darkPixels(6), 0);
}

void E2eMessageEditor::realDragMovesRowAcrossCategory()
{
    openShown();
    // "You feel strong" (row 1, under *Health) dropped below "You make more money than you need"
    // (row 7, under *Wealth).
    const QPoint from = global(1, 1);
    // The drop point is rowHeight/2 - 2 below row 7's centre, 2 px above its bottom edge. For
    // example, a 24 px row gives 10 px below the centre, so the row lands under row 7, not on it.
    const int rowHeight = m->messageList()->rowHeight(7);
    const QPoint to = global(7, 1, rowHeight / 2 - 2);
    auto xy = [](const QPoint& p) { return QStringList{QString::number(p.x()), QString::number(p.y())}; };
    // Small paced moves (6 px, then 20 px, then the target, then 1 px more) let the view see the
    // drag begin and update the drop place before the release.
    QStringList args{"mousemove"};
    args << xy(from) << "mousedown"
         << "1"
         << "sleep"
         << "0.2"
         << "mousemove" << xy(from + QPoint(0, 6)) << "sleep"
         << "0.2"
         << "mousemove" << xy(from + QPoint(0, 20)) << "sleep"
         << "0.3"
         << "mousemove" << xy(to) << "sleep"
         << "0.3"
         << "mousemove" << xy(to + QPoint(1, 0)) << "sleep"
         << "0.3"
         << "mouseup"
         << "1";
    QProcess xdotool;
    xdotool.start("xdotool", args);
    QVERIFY(xdotool.waitForStarted());
    // QTRY keeps this process's event loop running, so the list handles the real pointer events
    // while xdotool runs; a blocking wait would stall the drag.
    QTRY_VERIFY_WITH_TIMEOUT(xdotool.state() == QProcess::NotRunning, 15000);
    QCOMPARE(xdotool.exitCode(), 0);

    QStringList expected = QStringList{"*Health",
                                       "You eat nutritious meals",
                                       "You sleep well",
                                       "You exercise every day",
                                       "You feel great",
                                       "*Wealth",
                                       "You make more money than you need",
                                       "You feel strong"};
    // Row 1 leaves the *Health category, so the rows after it move up one and "You feel strong"
    // follows "You make more money than you need" under *Wealth.
    QTRY_COMPARE(m->model()->texts().mid(0, 8), expected);
    // 25 messages plus 5 category rows: a move neither adds nor drops a row.
    QCOMPARE(m->model()->rowCount(), 30);
    // The moved row keeps its code "1" and stays selected at its new place.
    QCOMPARE(m->model()->row(7).code(), QString("1"));
    QCOMPARE(m->messageList()->selectedRow(), 7);
    QCOMPARE(m->checkedCount()->text(), QString("25"));

    const QString folder = qEnvironmentVariable("GLIMMERLINE_SCREENSHOTS");
    if (!folder.isEmpty()) {
        // Tall enough that 700 px of the body shows below whatever sits above it.
        m->resize(320, 700 + m->body()->y());
        QTest::qWait(300);
        m->screen()->grabWindow(0).save(folder + "/maintenance-dragged-" +
                                        qEnvironmentVariable("GLIMMERLINE_E2E_VARIANT", "plain") + ".png");
    }
}

QTEST_MAIN(E2eMessageEditor)
#include "e2e_messageeditor.moc"
