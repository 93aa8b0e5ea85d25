// The plain-text log's batches on the virtual clock: when waiting lines go
// to the file, that none is lost when the file is closed, changed or goes,
// and what the write handler is told when the file refuses them.
#include "core/VirtualEventLoop.h"
#include "monitor/PlainLogFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <optional>

using namespace qor;

namespace {

// The log sits in an optional so that a test can destroy it halfway, and each call of the write
// handler is kept in writes as lines written and lines lost.
class PlainLogFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        log.emplace();
        log->setWriteHandler([this](qsizetype written, qsizetype lost) { writes.push_back({written, lost}); });
        log->open(path());
    }

public:
    // Public because the lambdas in the table below call it from outside the class.
    QString path(const char *name = "LOG.TXT") const { return dir.filePath(QLatin1String(name)); }
    QByteArray content(const char *name = "LOG.TXT") const
    {
        QFile f(path(name));
        // A missing file reads as empty, so a check for no content also holds before the file
        // exists.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

protected:
    VirtualEventLoop loop;
    ScopedEventLoop scope{&loop};
    QTemporaryDir dir;
    // Declared after the loop, its scope and the folder, so the log is destroyed while all three
    // still exist.
    std::optional<PlainLogFile> log;
    std::vector<std::pair<qsizetype, qsizetype>> writes;
};

// One way of making waiting lines go to the file. The name becomes part of the test's name, so it
// must be unique and made of letters, digits and underscores.
struct WriteCase
{
    const char *name;
    std::function<void(PlainLogFileTest &, std::optional<PlainLogFile> &, VirtualEventLoop &)> trigger;
};

class PlainLogFileWriteTest : public PlainLogFileTest, public ::testing::WithParamInterface<WriteCase>
{};

TEST_P(PlainLogFileWriteTest, WaitingLinesGoToTheFileWhole)
{
    log->appendLine(QStringLiteral("first"));
    log->appendLine(QStringLiteral("caf\u00E9"));
    // Still waiting, one millisecond before the timer.
    loop.advance(PlainLogFile::kWriteDelayMs - 1);
    EXPECT_EQ(content(), QByteArray());
    EXPECT_EQ(log ? log->waitingLines() : 0, 2);
    GetParam().trigger(*this, log, loop);
    // The accented letter is the single byte E9, not the two bytes of UTF-8, and each line ends in
    // CR LF.
    EXPECT_EQ(content(), QByteArray("first\r\ncaf\xE9\r\n"));
    // The last case of the table destroys the log, so there may be no object left to ask.
    if (log)
        EXPECT_EQ(log->waitingLines(), 0);
}

// The delay case needs just 1 ms because the test has already advanced to one short of it. With
// another file opened, the lines must still be in LOG.TXT, which content() reads by default.
INSTANTIATE_TEST_SUITE_P(
    Table, PlainLogFileWriteTest,
    ::testing::Values(WriteCase{"the_write_delay", [](auto &, auto &, auto &loop) { loop.advance(1); }},
                      WriteCase{"a_flush", [](auto &, auto &log, auto &) { log->flush(); }},
                      WriteCase{"closing", [](auto &, auto &log, auto &) { log->close(); }},
                      WriteCase{"another_file", [](auto &t, auto &log, auto &) { log->open(t.path("NEXT.TXT")); }},
                      WriteCase{"the_object_going", [](auto &, auto &log, auto &) { log.reset(); }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PlainLogFileTest, TheDelayRunsFromTheFirstLineOfABatch)
{
    log->appendLine(QStringLiteral("a"));
    loop.advance(150);
    log->appendLine(QStringLiteral("b"));
    // This reaches the full delay counted from "a". Had "b" at 150 ms started the delay again, the
    // file would still be empty.
    loop.advance(PlainLogFile::kWriteDelayMs - 150);
    EXPECT_EQ(content(), QByteArray("a\r\nb\r\n"));
    // The next batch waits its own delay.
    loop.advance(50);
    log->appendLine(QStringLiteral("c"));
    loop.advance(PlainLogFile::kWriteDelayMs - 1);
    EXPECT_EQ(content(), QByteArray("a\r\nb\r\n"));
    loop.advance(1);
    EXPECT_EQ(content(), QByteArray("a\r\nb\r\nc\r\n"));
    EXPECT_EQ(writes, (std::vector<std::pair<qsizetype, qsizetype>>{{2, 0}, {1, 0}}));
    // Nothing waiting: the timer writes nothing more.
    loop.advance(10 * PlainLogFile::kWriteDelayMs);
    EXPECT_EQ(writes.size(), 2u);
}

TEST_F(PlainLogFileTest, ABatchPastItsSizeIsWrittenAtOnce)
{
    // 999 characters and CR LF make 1001 bytes a line, the figure used in the sums below.
    const QString line(999, u'x');
    qsizetype lines = 0;
    // The bound of 1000 lines ends the loop if no batch is ever written.
    while (content().isEmpty() && lines < 1000) {
        log->appendLine(line);
        ++lines;
    }
    // The division rounds up to the first line that reaches the limit: a limit of 2002 bytes would
    // give 2 lines, 2003 would give 3.
    EXPECT_EQ(lines, (PlainLogFile::kWriteBytes + 1000) / 1001);
    EXPECT_EQ(content().size(), lines * 1001);
    EXPECT_EQ(log->waitingLines(), 0);
}

TEST_F(PlainLogFileTest, LinesWithoutAnOpenFileAreDropped)
{
    log->close();
    log->appendLine(QStringLiteral("nowhere"));
    EXPECT_EQ(log->waitingLines(), 0);
    loop.advance(PlainLogFile::kWriteDelayMs);
    EXPECT_TRUE(writes.empty());
    EXPECT_EQ(content(), QByteArray());
}

TEST_F(PlainLogFileTest, ARefusedBatchIsToldAndNotKept)
{
    // On Linux /dev/full can be opened but refuses writes as if the disk were full, so the failure
    // comes when the batch is written and not at open.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), path("FULL.TXT")));
    log->open(path("FULL.TXT"));
    for (int i = 0; i < 3; ++i)
        log->appendLine(QStringLiteral("line %1").arg(i));
    loop.advance(PlainLogFile::kWriteDelayMs);
    // One report covers the whole batch: none written, three lost.
    EXPECT_EQ(writes, (std::vector<std::pair<qsizetype, qsizetype>>{{0, 3}}));
    EXPECT_FALSE(log->errorString().isEmpty());
    EXPECT_EQ(log->waitingLines(), 0);
    // The next batch is tried afresh.
    log->appendLine(QStringLiteral("again"));
    log->flush();
    EXPECT_EQ(writes.back(), (std::pair<qsizetype, qsizetype>{0, 1}));
}

TEST_F(PlainLogFileTest, LinesFromTheHandlerGoIntoTheNextBatch)
{
    bool noted = false;
    log->setWriteHandler([&](qsizetype written, qsizetype lost) {
        writes.push_back({written, lost});
        // exchange returns the old value, so the note is added on the first report only. Without
        // this each written note would bring another.
        if (!std::exchange(noted, true))
            log->appendLine(QStringLiteral("note"));
    });
    log->appendLine(QStringLiteral("line"));
    loop.advance(PlainLogFile::kWriteDelayMs);
    EXPECT_EQ(content(), QByteArray("line\r\n"));
    // The batch being reported is already closed to new lines, so the note waits for a delay of
    // its own.
    EXPECT_EQ(log->waitingLines(), 1);
    loop.advance(PlainLogFile::kWriteDelayMs);
    EXPECT_EQ(content(), QByteArray("line\r\nnote\r\n"));
    EXPECT_EQ(writes, (std::vector<std::pair<qsizetype, qsizetype>>{{1, 0}, {1, 0}}));
}

} // namespace
