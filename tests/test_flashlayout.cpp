#include "base/Numbers.h"
#include "flash/FlashLayout.h"
#include "flash/FlashOverlay.h"
#include "flash/FlashScheduler.h"
#include "settings/Settings.h"
#include "support/FlashRig.h"
#include "text/QtTextEngine.h"
#include "text/TextEngine.h"
#include "ui/ControlPanel.h"

#include <QApplication>
#include <QTextLayout>
#include <QtTest>

using Ints = QList<int>;
using Reals = QList<double>;

// How a message is laid out: the font size steps, the lines and their places, with the exact
// stand-in engine and with the real one.
class TestFlashLayout : public QObject, private FlashRig {
    Q_OBJECT
private slots:
    // QtTest runs this before each test function, so every case starts from a freshly set-up rig
    // with an empty log.
    void init() { setUp(); }
    void cleanup() { tearDown(); }
    void layout_data();
    void layout();
    void longMessageBreaksOnlyTheLinesItCanShow();
    void realEngineBreaksALongWordInside();
    void realEngineFallsBackForMixedScripts();
    void realEngineBreaksLongTextsLikeOneLayout_data();
    void realEngineBreaksLongTextsLikeOneLayout();
    void realEngineDrawsColourEmoji();
    void realEngineCentresEachDirection_data();
    void realEngineCentresEachDirection();
};

void TestFlashLayout::layout_data()
{
    // W and H are the window size and relative is read with leadingInt. passes lists the sizes fit
    // tries, largest first, so a row fixes both the start size and where shrinking stopped. ends,
    // xs and baselines give each drawn line's end offset, left edge and baseline.
    QTest::addColumn<int>("W");
    QTest::addColumn<int>("H");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Reals>("passes");
    QTest::addColumn<Ints>("ends");
    QTest::addColumn<Ints>("xs");
    QTest::addColumn<Reals>("baselines");

    const QString words20 = QStringList(20, QStringLiteral("abcd")).join(QLatin1Char(' '));
    const QString words60 = QStringList(60, QStringLiteral("abcd")).join(QLatin1Char(' '));
    // Every step from 30 down to 10: the passes a fit walks through when no step has room, ending
    // at its floor.
    Reals all21;
    for (int s = 30; s >= 10; --s)
        all21 << s;
    // The passes of the H = 20 row, where shrinking stops at 19, the first step whose single line
    // fits.
    Reals to19;
    for (int s = 30; s >= 19; --s)
        to19 << s;

    // One line: advance = 15 × 15 = 225, k = 980 − 225, x = 14 + 755/2; baseline 300 − 7.5 + 15.
    QTest::newRow("fits at once, 27 leaves 30")
        << 1000 << 600 << 1 << "27"
        << "You feel strong" << Reals{30} << Ints{15} << Ints{391} << Reals{307.5};
    // The rows expect min(relative, 27) + 3 points, times scale: 40 is capped to 30.
    QTest::newRow("40 leaves 30") << 1000 << 600 << 1 << "40"
                                  << "Hi" << Reals{30} << Ints{2} << Ints{489} << Reals{307.5};
    // 20 + 3 = 23, doubled by scale 2 to 46. The line is then centred in W − 20 = 980 from x = 14,
    // like every row.
    QTest::newRow("20 gives 23, scaled")
        << 1000 << 600 << 2 << "20"
        << "Hi" << Reals{46} << Ints{2} << Ints{14 + (980 - 46) / 2} << Reals{300 - 11.5 + 23};
    // leadingInt reads 2 from "2.5", giving 5, and nothing from "big", giving the same 3 as "0".
    QTest::newRow("0 gives 3") << 1000 << 600 << 1 << "0"
                               << "Hi" << Reals{3} << Ints{2} << Ints{14 + int(980 - 3) / 2}
                               << Reals{300 - 0.75 + 1.5};
    QTest::newRow("2.5 gives 5") << 1000 << 600 << 1 << "2.5"
                                 << "Hi" << Reals{5} << Ints{2} << Ints{14 + (980 - 5) / 2}
                                 << Reals{300 - 1.25 + 2.5};
    QTest::newRow("text gives 3") << 1000 << 600 << 1 << "big"
                                  << "Hi" << Reals{3} << Ints{2} << Ints{14 + (980 - 3) / 2}
                                  << Reals{300 - 0.75 + 1.5};
    // 30 and 29: two words a line, 10 lines; 28: three a line, 7 × 28 = 196 ≤ 0.95 × 208.
    QTest::newRow("shrinks to the first fitting step")
        << 220 << 208 << 1 << "27" << words20 << Reals{30, 29, 28} << Ints{15, 30, 45, 60, 75, 90, 99}
        << Ints{14 + int(200 - 14 * 14) / 2, 16, 16, 16, 16, 16, 14 + int(200 - 9 * 14) / 2}
        << Reals{27, 55, 83, 111, 139, 167, 195};
    // 19 × 1 is exactly 95 % of 20.
    QTest::newRow("exactly 95 % fits") << 1000 << 20 << 1 << "27"
                                       << "Hi" << to19 << Ints{2} << Ints{494} << Reals{14.75};
    // At 10: eight words a line, 8 lines of 10 > 47.5; cut to 50 / 10 = 5 lines, centred.
    QTest::newRow("floor and cut") << 220 << 50 << 1 << "27" << words60 << all21
                                   << Ints{40, 80, 120, 160, 200} << Ints{16, 16, 16, 16, 16}
                                   << Reals{7.5, 17.5, 27.5, 37.5, 47.5};
    // 80 > 0.95 × 82 but not > 82: all 8 lines stay.
    QTest::newRow("floor, whole block kept")
        << 220 << 82 << 1 << "27" << words60 << all21 << Ints{40, 80, 120, 160, 200, 240, 280, 299}
        << Ints{16, 16, 16, 16, 16, 16, 16, 14 + int(200 - 19 * 5) / 2}
        << Reals{8.5, 18.5, 28.5, 38.5, 48.5, 58.5, 68.5, 78.5};
    // Starting at 8 (relative 5): ten words a line, 6 × 8 = 48 > 47.5, yet never shrunk.
    QTest::newRow("step of 10 or less never shrinks")
        << 220 << 50 << 1 << "5" << words60 << Reals{8} << Ints{50, 100, 150, 200, 250, 299}
        << Ints{16, 16, 16, 16, 16, 14 + int(200 - 49 * 4) / 2} << Reals{7, 15, 23, 31, 39, 47};
    // Block centred on the first line's height; each line steps down by its own; D of the last line.
    QTest::newRow("lines of different heights")
        << 60 << 1000 << 1 << "27" << QString::fromUtf8("ab ΩΩ cd") << Reals{30} << Ints{3, 6, 8}
        << Ints{19, 19, 19} << Reals{477.5, 518.5, 559.5};
    // With no space to break at, the word is cut by width alone. At 30 each letter is 15 wide, so
    // 6 letters (90) fit the 100 available, giving ends 6, 12 and 16. The two 90-wide lines start
    // at x 19 and the 60-wide last line at 34.
    QTest::newRow("a long word is broken inside")
        << 120 << 1000 << 1 << "27"
        << "abcdefghijklmnop" << Reals{30} << Ints{6, 12, 16}
        << Ints{14 + (100 - 90) / 2, 19, 14 + (100 - 60) / 2} << Reals{477.5, 507.5, 537.5};
}

void TestFlashLayout::layout()
{
    QFETCH(int, W);
    QFETCH(int, H);
    QFETCH(int, scale);
    QFETCH(QString, relative);
    QFETCH(QString, text);
    QFETCH(Reals, passes);
    QFETCH(Ints, ends);
    QFETCH(Ints, xs);
    QFETCH(Reals, baselines);

    // The layout alone: no window, no control panel.
    StandInEngine engine(&m_log);
    // fit picks the size and the lines with no window. draw then hands each line to the engine,
    // which records it in m_log.draws.
    const FlashLayout fitted = FlashLayout::fit(text, leadingInt(relative), scale, QSize(W, H), engine);
    QImage image(W, H, QImage::Format_ARGB32_Premultiplied);
    fitted.draw(image, engine, text, Qt::black);
    // Laying out a message must not open a control panel.
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<ControlPanel*>(w));

    QCOMPARE(m_log.passes(), passes);
    Ints drawnEnds, drawnX;
    Reals drawnY;
    int start = 0;
    // Lines must follow one another, each starting where the previous ended, so no character is
    // skipped or drawn twice. All are drawn at the last pass's size into the given image.
    for (const EngineLog::Drawn& d : m_log.draws) {
        QCOMPARE(d.offset, start);
        QCOMPARE(d.size, passes.last());
        QCOMPARE(d.image, &image);
        start = d.offset + d.length;
        drawnEnds << start;
        drawnX << int(d.x);
        // x must be a whole number, so each line starts on a pixel column.
        QCOMPARE(d.x, double(int(d.x)));
        drawnY << d.y;
    }
    QCOMPARE(drawnEnds, ends);
    QCOMPARE(drawnX, xs);
    QCOMPARE(drawnY, baselines);
}

void TestFlashLayout::longMessageBreaksOnlyTheLinesItCanShow()
{
    // 20000 words is far more than 5 lines can show. The break count at the end checks that the
    // rest is never broken into lines.
    useStandIn();
    makeMain(220, 50);
    flash(QStringList(20000, QStringLiteral("abcd")).join(QLatin1Char(' ')), 27, 1);

    // The same passes and lines as "floor and cut" in the layout table: 21 passes, 5 lines drawn.
    QCOMPARE(m_log.passes().size(), 21);
    QList<int> ends;
    for (const EngineLog::Drawn& d : m_log.draws)
        ends << d.offset + d.length;
    QCOMPARE(ends, (Ints{40, 80, 120, 160, 200}));
    QCOMPARE(m_log.draws.last().y, 47.5);
    // The main window's flash runs its own time.
    QVERIFY(m_main->isFlashing());
    // Each pass stops at its first line that cannot fit: at most 5 lines of 10 points fit 47.5 at
    // step 10, fewer at the larger steps.
    QVERIFY2(m_log.breaks.size() <= 21 * 6, qPrintable(QString::number(m_log.breaks.size())));
}

void TestFlashLayout::realEngineBreaksALongWordInside()
{
    useReal();
    makeMain(400, 875);
    const QString text = QStringLiteral("Pneumonoultramicroscopicsilicovolcanoconiosis is long");
    // Relative 20 at scale 8. The 45-letter word is wider than the 380 points a 400-wide window
    // leaves (W − 20).
    flash(text, 20, 8);

    QVERIFY(m_log.draws.size() >= 3);
    const int firstEnd = m_log.draws[0].offset + m_log.draws[0].length;
    QVERIFY2(firstEnd > 1 && firstEnd < 45, "the word is broken inside");
    // The break falls between two letters inside the word, not at the space after it.
    QVERIFY(text.at(firstEnd - 1).isLetter() && text.at(firstEnd).isLetter());
    // No measured line is wider than 400 − 20.
    for (const TextMetrics& m : m_log.measures)
        QVERIFY(m.advance <= 380);
    // Every line's ink stays inside the window.
    const QRect bounds = ink();
    QVERIFY(!bounds.isEmpty());
    QVERIFY(QRect(0, 0, 400, 875).contains(bounds));
}

void TestFlashLayout::realEngineFallsBackForMixedScripts()
{
    useReal();
    makeMain(1440, 875);
    const QString text = QString::fromUtf8("Hello Ωμέγα Привет שלום 日本語 한국어");
    flash(text, 10, 8);
    QVERIFY(!m_log.draws.isEmpty());
    // The last line ends at the text's end, so every script in it was laid out.
    QCOMPARE(m_log.draws.last().offset + m_log.draws.last().length, int(text.size()));
    QVERIFY(!ink().isEmpty());
    // Every script found a face that has its characters.
    QCOMPARE(m_log.missingGlyphs, 0);
    QVERIFY2(m_log.drawnFamilies.size() >= 2, "fallback fonts drew the other scripts");
}

void TestFlashLayout::realEngineBreaksLongTextsLikeOneLayout_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("size");
    QTest::addColumn<double>("width");
    // Repeats the sample until the text reaches length characters, then trims it to exactly that
    // many, so the last copy may be cut short.
    auto repeated = [](const char* utf8, int length) {
        QString text;
        while (text.size() < length)
            text += QString::fromUtf8(utf8);
        return text.left(length);
    };
    const QString words = repeated("You feel strong and calm, every day a little more. ", 3000);
    QTest::newRow("words, narrow") << words << 20.0 << 300.0;
    QTest::newRow("words, wide") << words << 80.0 << 1900.0;
    QTest::newRow("words, small and wide") << words << 6.0 << 1900.0;
    QTest::newRow("one long word") << repeated("abcdefghij", 2500) << 30.0 << 900.0;
    QTest::newRow("long runs of spaces")
        << repeated("word                                  ", 3000) << 20.0 << 200.0;
    QTest::newRow("right to left") << repeated("אתה מרגיש חזק ורגוע. ", 2000) << 40.0 << 700.0;
    QTest::newRow("no spaces, CJK") << repeated("日本語のテキスト、", 2000) << 40.0 << 700.0;
    QTest::newRow("mixed, emoji") << repeated("Hello Ωμέγα Привет שלום 日本語 💖 ", 2500) << 30.0 << 800.0;
}

// The engine lays a long text out a few lines at a time; every line must be the one a single
// layout of the whole text gives.
void TestFlashLayout::realEngineBreaksLongTextsLikeOneLayout()
{
    QFETCH(QString, text);
    QFETCH(double, size);
    QFETCH(double, width);
    TextStyle style;
    style.size = size;

    // The reference is one QTextLayout of the whole text, in the font the engine gives this style.
    // It wraps at word boundaries or anywhere, aligned left and with its direction taken from the
    // text.
    QTextLayout whole(text, QtTextEngine::fontFor(style));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setTextDirection(Qt::LayoutDirectionAuto);
    whole.setTextOption(option);
    whole.beginLayout();
    QList<int> ends;
    QList<double> widths;
    // Every line gets the same width. Its end offset and natural width are the values the chunked
    // engine must match.
    for (QTextLine line = whole.createLine(); line.isValid(); line = whole.createLine()) {
        line.setLineWidth(width);
        ends << line.textStart() + line.textLength();
        widths << line.naturalTextWidth();
    }
    whole.endLayout();

    QtTextEngine engine;
    QList<int> chunkedEnds;
    QList<double> chunkedWidths;
    // The engine is asked for one line at a time from p. q must move past p, or the loop would
    // never end.
    for (int p = 0; p < text.size();) {
        const int q = engine.breakLine(text, style, p, width);
        QVERIFY(q > p);
        chunkedEnds << q;
        // Each chunk's measured advance must equal the natural width of the matching reference
        // line.
        chunkedWidths << engine.measure(text, style, p, q - p).advance;
        p = q;
    }
    QCOMPARE(chunkedEnds, ends);
    QCOMPARE(chunkedWidths, widths);
}

void TestFlashLayout::realEngineDrawsColourEmoji()
{
    useReal();
    FlashOverlay* w = makeMain(1440, 875);
    // The words are black, so any strongly coloured pixel can only come from the emoji.
    m_settings.setColor(QColor(0, 0, 0));
    flash(QString::fromUtf8("You are loved \xF0\x9F\x92\x96"), 4, 8);
    QCOMPARE(m_log.draws.size(), 1);
    QVERIFY2(m_log.drawnFamilies.contains(QStringLiteral("Noto Color Emoji")),
             qPrintable(QStringList(m_log.drawnFamilies.values()).join(", ")));

    // The heart in its own colours, right of the black words.
    const QImage image = w->canvas()->image().convertToFormat(QImage::Format_ARGB32);
    QRect colour;
    int black = 0;
    // Pixels below alpha 200 are skipped. spread is the gap between the largest and smallest
    // channel: above 80 the pixel joins the colour rectangle, and below 10 with red under 30 it
    // counts as black.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() < 200)
                continue;
            const int spread =
                qMax(c.red(), qMax(c.green(), c.blue())) - qMin(c.red(), qMin(c.green(), c.blue()));
            if (spread > 80)
                colour |= QRect(x, y, 1, 1);
            black += spread < 10 && c.red() < 30;
        }
    QVERIFY2(colour.width() > 20 && colour.height() > 20, "the emoji is drawn in colour");
    QVERIFY(black > 100);
    // The whole line, emoji included, is centred.
    const QRect bounds = ink();
    // The image is in device pixels, so the colour edge is divided by devicePixelRatio before it
    // is compared with ink(). Reaching within 4 of the ink's right edge puts the emoji at the
    // line's right end.
    QVERIFY(colour.right() / image.devicePixelRatio() >= bounds.right() - 4);
    // 720 is half of 1440, and the line sits 4 points right of it, with 6 points of slack.
    QVERIFY2(qAbs(bounds.center().x() - (720 + 4)) <= 6, qPrintable(QString::number(bounds.center().x())));
}

void TestFlashLayout::realEngineCentresEachDirection_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("left to right") << "You feel strong";
    QTest::newRow("right to left") << QString::fromUtf8("אתה מרגיש חזק");
    // The first row's characters in reverse order, still left to right, so the ink has a different
    // shape.
    QTest::newRow("reversed") << "gnorts leef uoY";
}

void TestFlashLayout::realEngineCentresEachDirection()
{
    QFETCH(QString, text);
    useReal();
    makeMain(1440, 875);
    flash(text, 4, 8);
    QCOMPARE(m_log.draws.size(), 1);
    const QRect bounds = ink();
    // Centred on the middle, 4 points to the right; the vertical middle of the block.
    QVERIFY2(qAbs(bounds.center().x() - (720 + 4)) <= 6, qPrintable(QString::number(bounds.center().x())));
    // 437 is half of 875 rounded down, with 12 points of slack.
    QVERIFY2(qAbs(bounds.center().y() - 437) <= 12, qPrintable(QString::number(bounds.center().y())));
}

// QTEST_MAIN creates the QApplication that topLevelWidgets and the real engine need, then runs
// each private slot in turn.
QTEST_MAIN(TestFlashLayout)
#include "test_flashlayout.moc"
