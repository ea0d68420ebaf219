// The message table at 100 000 rows: loading and showing a text file, opening the window on a
// message file, saving, counting, ticking, scrolling, dragging, a category double-click, exporting.
#include "BenchSupport.h"
#include "app/App.h"
#include "desktop/QtDialogs.h"
#include "messages/MessageStore.h"
#include "ui/MessageEditor.h"
#include "ui/MessageListView.h"
#include "ui/WindowKeeper.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {
// With a category on every 50th line, the file holds 2 000 category lines among the 100 000.
constexpr int kRows = 100000;
// With 5 runs, the median is the third sorted time, times[2].
constexpr int kRuns = 5;

// Answers the file dialogs with fixed paths; everything else as on the desktop.
class BenchDialogs : public QtDialogs {
public:
    // Returned whatever the dialog asks. Main sets both before any button is clicked, so Load File
    // and Save File use files in the temporary home.
    QString openPath, savePath;
    QString openFile(const QString&, const QString&, QWidget*) override { return openPath; }
    QString saveFile(const QString&, const QString&, QWidget*) override { return savePath; }
    // Messages go to stderr instead of a blocking box, so a failed load or save still shows in the
    // output.
    void messageBox(const QString& text, QWidget*) override
    {
        std::fprintf(stderr, "box: %s\n", qPrintable(text));
    }
    bool confirm(const QString&, QWidget*) override { return true; }
};

// `prepare` runs untimed before each timed `run`, so resetting state costs nothing in the result.
// The median is the middle of the sorted times.
double medianMs(const std::function<void()>& prepare, const std::function<void()>& run)
{
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        prepare();
        QElapsedTimer t;
        t.start();
        run();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void row(const char* what, double ms, const char* goal)
{
    std::printf("%-52s %10.2f ms   %s\n", what, ms, goal);
}
} // namespace

int main(int argc, char** argv)
{
    BenchHome home;
    QApplication app(argc, argv);
    // Keeps the application from quitting when a window closes, such as the editor deleted in each
    // run of the window-opening row.
    app.setQuitOnLastWindowClosed(false);
    BenchServices<BenchDialogs> services;
    BenchDialogs* desktop = &services.dialogs;
    // A text file of 100 000 lines: a category every 50 lines.
    QByteArray text;
    for (int i = 0; i < kRows; ++i)
        text += (i % 50 == 0 ? QByteArray("*Category ") : QByteArray("You are message number ")) +
                QByteArray::number(i) + '\n';
    desktop->openPath = home.path() + "/big.txt";
    desktop->savePath = home.path() + "/export.txt";
    QFile f(desktop->openPath);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    f.close();

    // Its windows wired as in the program (a save hands the list to the flash cycle); not started,
    // so nothing flashes.
    App application;
    MessageStore& messages = application.messages();
    MessageEditor* m = application.windows().openMessageEditor();
    // Waits at most 5 s for the window to be exposed, handling events in 10 ms slices. If it never
    // is exposed, the benchmark goes on regardless.
    auto showExposed = [m] {
        m->show();
        QElapsedTimer wait;
        wait.start();
        while (!(m->windowHandle() && m->windowHandle()->isExposed()) && wait.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    showExposed();
    // Lets the list lay itself out (it does so at the next pass of the event loop), then paints
    // synchronously, as the screen would show it.
    auto paint = [&] {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        m->messageList()->viewport()->repaint();
    };

    paint();
    std::printf("%d rows, median of %d runs (%s)\n", kRows, kRuns,
                qPrintable(QGuiApplication::platformName()));
    row("Load File (read, fill the table, count) and show",
        medianMs([m] { m->model()->clear(); },
                 [&] {
                     m->loadFileButton()->click();
                     paint();
                 }),
        "goal < 1000 ms");
    // Counts the table left by the last load; the prepare step does nothing.
    row("count", medianMs([] {}, [m] { m->updateCounts(); }), "");
    row("save (file, flash texts)", medianMs([] {}, [&] { messages.save(); }), "");
    row("open the window on the saved message file",
        medianMs([] {},
                 [&] {
                     // A second editor on the same store, deleted at the end of each run, so
                     // windows do not pile up across runs.
                     auto* fresh = new MessageEditor(messages);
                     messages.load(fresh->tellUser());
                     fresh->show();
                     fresh->messageList()->viewport()->repaint();
                     delete fresh;
                 }),
        "");
    row("tick one box (setData, count) and repaint",
        medianMs([] {},
                 [&] {
                     const QModelIndex box = m->model()->index(kRows / 2 + 1, 0);
                     // The box is flipped from its current state, so successive runs alternately
                     // tick and untick the same row.
                     const int state = box.data(Qt::CheckStateRole).toInt();
                     m->model()->setData(box, state == Qt::Checked ? Qt::Unchecked : Qt::Checked,
                                         Qt::CheckStateRole);
                     paint();
                 }),
        "");
    row("scroll one page and repaint",
        medianMs([] {},
                 [&] {
                     QScrollBar* bar = m->messageList()->verticalScrollBar();
                     // The value wraps modulo the maximum, so after the last page the scroll goes
                     // back near the top. For example, value 0 with a page step of 40 gives 40.
                     bar->setValue((bar->value() + bar->pageStep()) % bar->maximum());
                     paint();
                 }),
        "");
    row("scroll to the end and repaint",
        medianMs([&] { m->messageList()->scrollToTop(); },
                 [&] {
                     m->messageList()->scrollToBottom();
                     paint();
                 }),
        "");
    row("drag a row from the top to the bottom (move, repaint)",
        medianMs([] {},
                 [&] {
                     // Moves row 1 to the end on every run. The runs keep rotating rows instead of
                     // repeating one move on an unchanged table.
                     m->model()->moveMessageRow(1, kRows);
                     m->messageList()->viewport()->update();
                     paint();
                 }),
        "");
    row("double-click a category of 99 999 rows (tick, save)",
        medianMs(
            [&] {
                // Builds a fresh table for every run: one "*All" category followed by 99 999
                // unticked messages, with the category selected. Each timed double-click then
                // starts from the same all-unticked state.
                std::vector<MessageRow> rows{MessageRow::category("*All")};
                for (int i = 1; i < kRows; ++i)
                    rows.push_back(
                        MessageRow::message("You are message number " + QString::number(i), false));
                m->model()->setRows(std::move(rows));
                m->messageList()->selectRow(0);
            },
            [&] { m->checkSelectedCategory(); }),
        "");
    // Writes the table to `savePath` in the temporary home.
    row("Save File (export 100 000 lines)", medianMs([] {}, [m] { m->saveFileButton()->click(); }), "");
    return 0;
}
