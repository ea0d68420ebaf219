// e2e: mainright mainright-wm
#include "ProgramUnderTest.h"

#include <QtTest>

// Two displays side by side, the main one on the right: window places count from the main
// display's top-left, not from the virtual desktop's origin, both ways, in the same file format.
class E2eMainDisplay : public QObject {
    Q_OBJECT
private slots:
    void firstRunOpensOnTheMainDisplay();
    void savedPlaceCountsFromTheMainDisplay();
};

static const QPoint kMainOrigin(1440, 0);

static QByteArray savedPosition(const ProgramUnderTest& program)
{
    return program.read(QStringLiteral("glimmerline27.txt")).split('\n').first();
}

void E2eMainDisplay::firstRunOpensOnTheMainDisplay()
{
    ProgramUnderTest program;
    program.start();
    const QString panel = findWindow(QStringLiteral("Glimmerline"));
    QVERIFY(!panel.isEmpty());
    QTRY_COMPARE(windowPosition(panel), kMainOrigin + QPoint(10, 70));
    QTest::qWait(300);
    QVERIFY(program.terminate());
    QCOMPARE(savedPosition(program), QByteArray("#Window1Position 70,10"));
}

void E2eMainDisplay::savedPlaceCountsFromTheMainDisplay()
{
    ProgramUnderTest program;
    program.write(QStringLiteral("glimmerline27.txt"),
                  "#Window1Position 200,300\n#MyTime2Min 14000\n#MyTime2Max 20000\n#Darkness 255\n"
                  "#MyMode Random\n#ThisFontSize 20\n#MainDisplayFlag True\n");
    program.start();
    const QString panel = findWindow(QStringLiteral("Glimmerline"));
    QVERIFY(!panel.isEmpty());
    QTRY_COMPARE(windowPosition(panel), kMainOrigin + QPoint(300, 200));
    QTest::qWait(300);
    QVERIFY(program.terminate());
    QCOMPARE(savedPosition(program), QByteArray("#Window1Position 200,300"));
}

QTEST_GUILESS_MAIN(E2eMainDisplay)
#include "e2e_main_display.moc"
