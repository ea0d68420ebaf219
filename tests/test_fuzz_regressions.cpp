/*
 * Replays saved fuzzer inputs. replay_data makes one test row for each file in each subfolder of
 * fuzz/corpus, and the subfolder's name picks the entry point. replay reads the file and hands its
 * bytes to the matching FuzzTargets function; a folder name with no match fails that row.
 */
#include "support/FuzzTargets.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// Replays the fuzzers' saved inputs (seeds and everything that once found a fault) through the same
// entry points, so a fault found once stays fixed.
class TestFuzzRegressions : public QObject {
    Q_OBJECT
private slots:
    void replay_data();
    void replay();
};

void TestFuzzRegressions::replay_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("path");
    // The path is fixed when the test is compiled, so rows come from the source tree, not the
    // build folder.
    const QDir corpus(QStringLiteral(GLIMMERLINE_SOURCE_DIR "/fuzz/corpus"));
    // Only subfolders count as targets; a file lying in the corpus folder itself makes no row.
    for (const QString& target : corpus.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QFileInfo& file : QDir(corpus.filePath(target)).entryInfoList(QDir::Files))
            QTest::newRow(qPrintable(target + QLatin1Char('/') + file.fileName()))
                << target << file.filePath();
}

void TestFuzzRegressions::replay()
{
    QFETCH(QString, target);
    QFETCH(QString, path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The row checks no result: it passes once the target call returns.
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    if (target == QLatin1String("settings"))
        FuzzTargets::settingsFile(data, size_t(bytes.size()));
    else if (target == QLatin1String("messagefile"))
        FuzzTargets::messageFile(data, size_t(bytes.size()));
    else if (target == QLatin1String("textfile"))
        FuzzTargets::messageTextFile(data, size_t(bytes.size()));
    else if (target == QLatin1String("update"))
        FuzzTargets::updateDocument(data, size_t(bytes.size()));
    else if (target == QLatin1String("httpreply"))
        FuzzTargets::httpReply(data, size_t(bytes.size()));
    else
        QFAIL("unknown fuzz target folder");
}

QTEST_GUILESS_MAIN(TestFuzzRegressions)
#include "test_fuzz_regressions.moc"
