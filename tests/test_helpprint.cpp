#include "flash/FlashScheduler.h"
#include "support/HelpFixture.h"
#include "support/ScriptedServices.h"
#include "support/TestEnv.h"
#include "ui/ControlPanel.h"
#include "ui/HelpWindow.h"
#include "ui/WindowKeeper.h"

#include <QFontInfo>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace {

// The printed area in the PDF's coordinates (points from the paper's top-left): the surface starts
// half an inch in, the text block at (36, 36) on it.
constexpr double kBodyLeft = 72, kBodyTop = 72, kBodyWidth = 492, kBodyHeight = 672;
constexpr double kFooterBaseline = 36 + 720;

struct Word {
    double x0, y0, x1, y1;
    QString text;
};
using Page = QList<Word>;

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The words of every page, as pdftotext finds them, with their boxes.
QList<Page> readPdf(const QString& path)
{
    const QString html = run("pdftotext", {"-bbox", path, "-"});
    QList<Page> pages;
    static const QRegularExpression tag(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith("<page")) {
            pages.append(Page());
            continue;
        }
        QString text = m.captured(5);
        text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&apos;", "'");
        text.replace("&amp;", "&");
        text.remove(QChar(0x202B)).remove(QChar(0x202C)); // direction marks around right-to-left text
        // A proportional face sets "fl" and its kin as ligatures, which pdftotext gives as one character.
        static const QList<std::pair<QChar, QString>> ligatures{{QChar(0xFB00), "ff"},
                                                                {QChar(0xFB01), "fi"},
                                                                {QChar(0xFB02), "fl"},
                                                                {QChar(0xFB03), "ffi"},
                                                                {QChar(0xFB04), "ffl"}};
        for (const auto& [ligature, letters] : ligatures)
            text.replace(ligature, letters);
        pages.last().append({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                             m.captured(4).toDouble(), text});
    }
    return pages;
}

// Each text piece of the first page with the font it is set in (pdftohtml names the font and its
// weight), its top in points.
struct PdfText {
    double top;
    QString text, font, colour;
    int size;
};

QList<PdfText> readPdfTexts(const QString& path)
{
    const QString xml = run("pdftohtml", {"-xml", "-i", "-stdout", "-zoom", "1", "-f", "1", "-l", "1", path});
    struct FontStyle {
        QString family, colour;
        int size;
    };
    QHash<QString, FontStyle> fonts;
    static const QRegularExpression fontLine(
        "<fontspec id=\"(\\d+)\" size=\"(\\d+)\" family=\"([^\"]*)\" color=\"([^\"]*)\"");
    for (auto it = fontLine.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        fonts.insert(m.captured(1), {m.captured(3), m.captured(4), m.captured(2).toInt()});
    }
    QList<PdfText> texts;
    static const QRegularExpression piece("<text top=\"([\\d.]+)\"[^>]*font=\"(\\d+)\">(.*)</text>");
    static const QRegularExpression tags("<[^>]*>");
    for (auto it = piece.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        QString text = m.captured(3);
        const bool bold = text.contains("<b>");
        text.remove(tags);
        const FontStyle style = fonts.value(m.captured(2));
        QString font = style.family;
        if (bold && !font.contains("Bold"))
            font += "-Bold";
        texts.append({m.captured(1).toDouble(), text.trimmed(), font, style.colour, style.size});
    }
    return texts;
}

bool isFooter(const Word& w)
{
    return w.y0 > kBodyTop + kBodyHeight;
}

QStringList bodyWords(const Page& page)
{
    QStringList words;
    for (const Word& w : page)
        if (!isFooter(w))
            words << w.text;
    return words;
}

QString footerText(const Page& page)
{
    QStringList words;
    for (const Word& w : page)
        if (isFooter(w))
            words << w.text;
    return words.join(' ');
}

QString normalized(QString s)
{
    s.replace(QChar(0x202F), ' ').replace(QChar(0x00A0), ' ');
    return s.simplified();
}

// Printed text compared with the source without the line breaks the layout chose (a line may end
// after a hyphen, and a change of fallback font splits a word for pdftotext), and with right-to-left
// runs, which pdftotext gives in visual order, turned back.
QString flowed(const QString& text, bool visualOrder)
{
    QString s = text;
    s.remove(QRegularExpression("\\s+"));
    if (!visualOrder)
        return s;
    static const QRegularExpression hebrew("[\\x{0590}-\\x{05FF}]+");
    for (auto it = hebrew.globalMatch(s); it.hasNext();) {
        const auto m = it.next();
        QString run = m.captured(0);
        std::reverse(run.begin(), run.end());
        s.replace(m.capturedStart(), run.size(), run);
    }
    return s;
}

// The footer's stamp, short time then short date, as a user of that locale writes it.
QString expectedStamp(const QString& locale, const QDateTime& when)
{
    const QTime t = when.time();
    const QDate d = when.date();
    if (locale == QLatin1String("de_DE"))
        return QString::asprintf("%02d:%02d, %02d.%02d.%02d", t.hour(), t.minute(), d.day(), d.month(),
                                 d.year() % 100);
    if (locale == QLatin1String("en_US"))
        return QString::asprintf("%d:%02d %s, %d/%d/%02d", (t.hour() + 11) % 12 + 1, t.minute(),
                                 t.hour() < 12 ? "AM" : "PM", d.month(), d.day(), d.year() % 100);
    return QStringLiteral("no format written for ") + locale;
}

} // namespace

// The help text printed, from the help window or the control panel: the words, pages, footers,
// fonts and colours, read back from the PDF with poppler's tools.
class TestHelpPrint : public QObject, private HelpFixture {
    Q_OBJECT
private slots:
    void initTestCase();
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void printedHelpText();
    void timeStampFormat_data();
    void timeStampFormat();
    void printedPages_data();
    void printedPages();
    void layoutInPointsAtAnyResolution();
    void cancel_data();
    void cancel();
    void printFromPanelWhileHelpClosed();
    void outputThatCannotBeWrittenIsReported();
    void typedTextIsPrintedAndGoneAfterReopening();

private:
    // Prints the way the user would (from the help window or the control panel) into a PDF file.
    QList<Page> print(bool fromPanel, std::function<void(QPrinter&)> prepare = {});
    QString stampsBetween(const QDateTime& from, const QDateTime& to, const QString& stamp);
    void setHelpText(const QString& text);

    int m_linesPerPage = 0;
    QDateTime m_printStart, m_printEnd;
};

void TestHelpPrint::initTestCase()
{
    for (const char* tool : {"pdftotext", "pdftoppm", "pdffonts"})
        QVERIFY2(!QStandardPaths::findExecutable(tool).isEmpty(), "poppler-utils is needed");

    // How many one-line paragraphs fill a page, checked against the geometry itself: they fit in
    // 672 points and one more would not.
    init();
    QStringList lines;
    for (int i = 1; i <= 200; ++i)
        lines << QString::number(i);
    setHelpText(lines.join('\n'));
    const QList<Page> pages = print(false);
    QVERIFY(pages.size() >= 2);
    QStringList first = bodyWords(pages[0]);
    m_linesPerPage = int(first.size());
    QVERIFY(m_linesPerPage > 10);
    QList<double> tops;
    for (const Word& w : pages[0])
        if (!isFooter(w))
            tops << w.y0;
    const double pitch = (tops.last() - tops.first()) / (tops.size() - 1);
    QVERIFY2(m_linesPerPage * pitch <= kBodyHeight + 0.5, qPrintable(QString::number(pitch)));
    QVERIFY((m_linesPerPage + 1) * pitch > kBodyHeight);
    QVERIFY(tops.first() >= kBodyTop - 0.5 && tops.first() < kBodyTop + pitch);
    cleanup();
}

void TestHelpPrint::setHelpText(const QString& text)
{
    help()->textArea->setPlainText(text);
}

QList<Page> TestHelpPrint::print(bool fromPanel, std::function<void(QPrinter&)> prepare)
{
    if (prepare) {
        auto base = m_desktop->preparePrinter;
        m_desktop->preparePrinter = [base, prepare](QPrinter& p) {
            base(p);
            prepare(p);
        };
    }
    m_printStart = QDateTime::currentDateTime();
    if (fromPanel)
        panel()->printHelp();
    else
        help()->printHelpText();
    m_printEnd = QDateTime::currentDateTime();
    if (!QFile::exists(m_pdf))
        return {};
    return readPdf(m_pdf);
}

// The stamp, if it is the one of a moment during the print; else a description of the mismatch.
QString TestHelpPrint::stampsBetween(const QDateTime& from, const QDateTime& to, const QString& stamp)
{
    const QString locale = QLocale().name();
    for (QDateTime t = from.addSecs(-1); t <= to.addSecs(1); t = t.addSecs(1))
        if (expectedStamp(locale, t) == normalized(stamp))
            return stamp;
    return "not a stamp of the print: " + stamp + " (" + expectedStamp(locale, from) + ")";
}

void TestHelpPrint::printedHelpText()
{
    const QList<Page> pages = print(false);
    QVERIFY(pages.size() >= 2);

    // The whole text, in order, each word once; the words stay in the block.
    QStringList words;
    for (const Page& page : pages) {
        words << bodyWords(page);
        for (const Word& w : page) {
            if (isFooter(w))
                continue;
            QVERIFY2(w.x0 >= kBodyLeft - 0.5 && w.x1 <= kBodyLeft + kBodyWidth + 0.5, qPrintable(w.text));
            QVERIFY2(w.y0 >= kBodyTop - 1, qPrintable(w.text));
        }
    }
    QCOMPARE(flowed(words.join(' '), true), flowed(HelpWindow::helpText(), false));

    // One footer per page: "page N" at 40 and one stamp for the whole job at 100, on the baseline at 720.
    const QString stamp = footerText(pages[0]).section(' ', 2);
    QCOMPARE(stampsBetween(m_printStart, m_printEnd, stamp), stamp);
    for (int i = 0; i < pages.size(); ++i) {
        QCOMPARE(footerText(pages[i]), QString("page %1 %2").arg(i + 1).arg(stamp));
        QList<Word> footer;
        for (const Word& w : pages[i])
            if (isFooter(w))
                footer << w;
        QVERIFY(qAbs(footer[0].x0 - (36 + 40)) < 1);
        QVERIFY(qAbs(footer[2].x0 - (36 + 100)) < 1);
        for (const Word& w : footer)
            QVERIFY2(w.y0 < kFooterBaseline && w.y1 > kFooterBaseline && w.y1 < kFooterBaseline + 4,
                     qPrintable(QString("%1 %2").arg(w.y0).arg(w.y1)));
    }

    // Headings print blue, the text black.
    const QString png = m_dir.filePath("page1");
    QCOMPARE(
        QProcess::execute("pdftoppm", {"-r", "72", "-f", "1", "-l", "1", "-png", "-singlefile", m_pdf, png}),
        0);
    const QImage image(png + ".png");
    QVERIFY(!image.isNull());
    auto colours = [&image](const Word& w) {
        int blue = 0, black = 0;
        for (int y = int(w.y0); y <= int(w.y1); ++y)
            for (int x = int(w.x0); x <= int(w.x1); ++x) {
                const QColor c = image.pixelColor(x, y);
                blue += c.blue() > 150 && c.red() < 100 && c.green() < 100;
                black += c.blue() < 100 && c.red() < 100 && c.green() < 100;
            }
        return std::pair{blue, black};
    };
    const auto heading = colours(pages[0][0]); // "Introduction:"
    QCOMPARE(pages[0][0].text, QStringLiteral("Introduction:"));
    QVERIFY(heading.first > 10 && heading.second == 0);
    const auto body = colours(pages[0][1]); // "Glimmerline"
    QVERIFY(body.first == 0 && body.second > 10);

    // The text in its own fonts: the body in the help area's font, family and size, not bold and
    // black; the headings in it too, bold and blue. The footer in regular Arial (or its stand-in).
    const QFontInfo areaFont(help()->textArea->font());
    const QString family = QString(areaFont.family()).remove(' ');
    QStringList headings;
    for (const HelpWindow::Range& r : HelpWindow::headingRanges(HelpWindow::helpText()))
        headings << HelpWindow::helpText().mid(r.start, r.length);
    const QList<PdfText> texts = readPdfTexts(m_pdf);
    QVERIFY(!texts.isEmpty());
    QStringList bodyTexts, footerTexts;
    int headingsSeen = 0;
    for (const PdfText& t : texts) {
        const bool inFooter = t.top > kBodyTop + kBodyHeight;
        (inFooter ? footerTexts : bodyTexts) << t.text;
        const QString what = t.text + " in " + t.font + " " + t.colour + " " + QString::number(t.size);
        if (inFooter) {
            QVERIFY2(t.font.contains(QRegularExpression("Arial|Helvetica|Sans")), qPrintable(what));
            QVERIFY2(!t.font.contains("Bold") && !t.font.contains("Mono"), qPrintable(what));
            continue;
        }
        // Other scripts come from fallback faces (some emboldened by Qt, with no bold in the name),
        // and so may the punctuation between them.
        if (!std::all_of(t.text.cbegin(), t.text.cend(), [](QChar c) { return c.unicode() < 0x250; }) ||
            std::none_of(t.text.cbegin(), t.text.cend(), [](QChar c) { return c.isLetter(); }))
            continue;
        QVERIFY2(t.font.contains(family), qPrintable(what + ", not " + family));
        QVERIFY2(qAbs(t.size - areaFont.pointSizeF()) <= 1, qPrintable(what));
        const bool heading = headings.contains(t.text);
        headingsSeen += heading;
        QVERIFY2(t.font.contains("Bold") == heading, qPrintable(what));
        QCOMPARE(t.colour, heading ? QStringLiteral("#0000ff") : QStringLiteral("#000000"));
    }
    QVERIFY(headingsSeen > 1);
    QVERIFY2(bodyTexts.join(' ').contains("Glimmerline"), "text that is not a heading");
    QVERIFY(footerTexts.join(' ').contains("page 1"));
}

void TestHelpPrint::timeStampFormat_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("German") << "de_DE";
    QTest::newRow("American") << "en_US";
}

void TestHelpPrint::timeStampFormat()
{
    QFETCH(QString, locale);
    QLocale::setDefault(QLocale(locale));
    setHelpText(QStringLiteral("Short"));
    const QList<Page> pages = print(false);
    QCOMPARE(pages.size(), 1);
    const QString stamp = footerText(pages[0]).section(' ', 2);
    QCOMPARE(stampsBetween(m_printStart, m_printEnd, stamp), stamp);
}

void TestHelpPrint::printedPages_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("pages");
    const int n = m_linesPerPage;
    QTest::newRow("empty text: one page with its footer") << 0 << 1;
    QTest::newRow("one line") << 1 << 1;
    QTest::newRow("exactly one block") << n << 1;
    QTest::newRow("one line more") << n + 1 << 2;
    QTest::newRow("three blocks") << 2 * n + 1 << 3;
}

void TestHelpPrint::printedPages()
{
    QFETCH(int, lines);
    QFETCH(int, pages);
    QStringList text;
    for (int i = 1; i <= lines; ++i)
        text << QString::number(i);
    setHelpText(text.join('\n'));
    const QList<Page> printed = print(false);
    QCOMPARE(printed.size(), pages);

    QStringList all;
    const QString stamp = footerText(printed[0]).section(' ', 2);
    QVERIFY(!stamp.isEmpty());
    for (int i = 0; i < pages; ++i) {
        QCOMPARE(footerText(printed[i]), QString("page %1 %2").arg(i + 1).arg(stamp));
        const QStringList body = bodyWords(printed[i]);
        if (i < pages - 1)
            QCOMPARE(body.size(), m_linesPerPage); // a page breaks only when the next line does not fit
        all << body;
    }
    QCOMPARE(all, text);
}

void TestHelpPrint::layoutInPointsAtAnyResolution()
{
    QList<QList<Page>> runs;
    for (int dpi : {72, 300, 1200}) {
        init();
        runs << print(false, [dpi](QPrinter& p) { p.setResolution(dpi); });
        cleanup();
    }
    QVERIFY(!runs[0].isEmpty());
    for (const QList<Page>& r : runs) {
        QCOMPARE(r.size(), runs[0].size());
        for (int p = 0; p < r.size(); ++p) {
            QCOMPARE(bodyWords(r[p]), bodyWords(runs[0][p]));
            // The body, "page" and the start of the stamp (whose own words may differ by a second).
            const int compared = int(bodyWords(r[p]).size()) + 3;
            QVERIFY(r[p].size() >= compared && runs[0][p].size() >= compared);
            for (int w = 0; w < compared; ++w)
                QVERIFY2(qAbs(r[p][w].x0 - runs[0][p][w].x0) < 0.5 &&
                             qAbs(r[p][w].y0 - runs[0][p][w].y0) < 0.5,
                         qPrintable(r[p][w].text));
        }
    }
}

void TestHelpPrint::cancel_data()
{
    QTest::addColumn<bool>("fromPanel");
    QTest::addColumn<bool>("helpOpen");
    QTest::newRow("help window") << false << true;
    QTest::newRow("control panel, help open") << true << true;
    QTest::newRow("control panel, help closed") << true << false;
}

void TestHelpPrint::cancel()
{
    QFETCH(bool, fromPanel);
    QFETCH(bool, helpOpen);
    ControlPanel* panel = this->panel();
    if (helpOpen)
        panel->showHelp();
    m_desktop->printAccepted = false;
    print(fromPanel);
    QCOMPARE(m_desktop->printDialogs, 1);
    QVERIFY(!QFile::exists(m_pdf));
    QVERIFY(m_desktop->messages.isEmpty());
    if (fromPanel) {
        QCOMPARE(windows().help(), nullptr); // closed, or not left open
        QVERIFY(m_program.scheduler().nextFlashTimer().isActive());
    } else {
        QVERIFY(windows().help() && windows().help()->isVisible());
        QVERIFY(!m_program.scheduler().nextFlashTimer().isActive());
    }
}

void TestHelpPrint::printFromPanelWhileHelpClosed()
{
    panel(); // open, with the help window closed
    m_program.scheduler().stop();
    QVERIFY(!windows().help());
    const QList<Page> pages = print(true);
    QStringList words;
    for (const Page& page : pages)
        words << bodyWords(page);
    QCOMPARE(flowed(words.join(' '), true), flowed(HelpWindow::helpText(), false));
    QCOMPARE(footerText(pages.last()).section(' ', 0, 1), QString("page %1").arg(pages.size()));
    QCOMPARE(windows().help(), nullptr);
    QVERIFY(m_program.scheduler().nextFlashTimer().isActive());

    // The headings keep their style when the window was never shown.
    const QString png = m_dir.filePath("closed");
    QCOMPARE(
        QProcess::execute("pdftoppm", {"-r", "72", "-f", "1", "-l", "1", "-png", "-singlefile", m_pdf, png}),
        0);
    const QImage image(png + ".png");
    const Word& heading = pages[0][0];
    bool blue = false;
    for (int y = int(heading.y0); y <= int(heading.y1); ++y)
        for (int x = int(heading.x0); x <= int(heading.x1); ++x)
            blue |= image.pixelColor(x, y) == QColor(0, 0, 255) ||
                    (image.pixelColor(x, y).blue() > 150 && image.pixelColor(x, y).red() < 100);
    QVERIFY(blue);
}

void TestHelpPrint::typedTextIsPrintedAndGoneAfterReopening()
{
    ControlPanel* panel = this->panel();
    panel->showHelp();
    HelpWindow* help = windows().help();
    help->textArea->moveCursor(QTextCursor::End);
    QTest::keyClicks(help->textArea, " Typed by the user.");
    QVERIFY(help->textArea->toPlainText().endsWith("good for you. Typed by the user."));

    const QList<Page> pages = print(true); // from the control panel: prints, then closes the window
    QVERIFY(!pages.isEmpty());
    QVERIFY(bodyWords(pages.last()).join(' ').endsWith("good for you. Typed by the user."));
    QCOMPARE(windows().help(), nullptr);
    QVERIFY(m_program.scheduler().nextFlashTimer().isActive());

    panel->showHelp();
    QCOMPARE(windows().help()->textArea->toPlainText(), HelpWindow::helpText());
}

void TestHelpPrint::outputThatCannotBeWrittenIsReported()
{
    m_pdf = m_dir.filePath("no such folder/help.pdf");
    print(false);
    QCOMPARE(m_desktop->messages, QStringList{"The help could not be printed."});
    QVERIFY(windows().help()); // and nothing else happens
}

QTEST_MAIN(TestHelpPrint)
#include "test_helpprint.moc"
