// Start-up of the built program to its control panel on the screen, first run and later runs, and
// the quit that saves both files; measured from outside, as the user waits for it.
#include "BenchSupport.h"
#include "e2e/ProgramUnderTest.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("GLIMMERLINE_BINARY"))
        qputenv("GLIMMERLINE_BINARY", QCoreApplication::applicationDirPath().toUtf8() + "/../glimmerline");
    constexpr int kRuns = 5;
    std::vector<double> first, later, quit;
    for (int i = 0; i < kRuns; ++i) {
        ProgramUnderTest program;
        for (int run = 0; run < 2; ++run) {
            QElapsedTimer clock;
            clock.start();
            program.start();
            if (findWindow(QStringLiteral("Glimmerline"), 20000).isEmpty()) {
                std::fprintf(stderr, "the control panel did not appear\n");
                return 0;
            }
            (run == 0 ? first : later).push_back(clock.nsecsElapsed() / 1e6);
            clock.restart();
            program.terminate();
            quit.push_back(clock.nsecsElapsed() / 1e6);
        }
    }
    std::printf("Start-up to the control panel on the screen, median of %d runs\n", kRuns);
    std::printf("first run (writes the message file)     %8.1f ms\n", median(first));
    std::printf("later run                                %8.1f ms\n", median(later));
    std::printf("quit (saves both files, exits)           %8.1f ms\n", median(quit));
    return 0;
}
