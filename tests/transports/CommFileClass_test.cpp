// The file-exchange transport on virtual time: names of both sides, the poll
// that picks up and deletes the other side's file, the state and its cap, the
// wait for a record not taken, and the failures with their numbers.
#include "core/CommandLine.h"
#include "support/Printers.h"
#include "core/VirtualEventLoop.h"
#include "core/QorErrorModule.h"
#include "support/VirtualTime.h"
#include "transports/CommFileClass.h"
#include "transports/ExchangeTestKit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace qor;
using namespace qortest;

namespace {


// ASSERT_TRUE returns from the function that holds it, so a failed open ends this helper and marks
// the test as failed, but the calling test goes on. The file is closed when f goes out of scope,
// so the whole content is on disk before the caller advances the clock to the next poll.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

using FileSide = ExchangeSide<CommFileClass>;

// Gives a test its own temporary directory, settings table and command line; the virtual clock,
// loop, comes from the base class. The sides of one test share the table and normally the folder,
// and that folder is their sole channel to each other.
class CommFileTest : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        // The -I option keeps the PMS side from reporting its warning at Init. Without it, tests
        // that count errors on that side would find one extra entry.
        SetCommandLineText(QStringLiteral("Qor5Config.xml -I"));
        ASSERT_TRUE(dir.isValid());
        // The trailing slash lets the tests append a file name directly, as in folder +
        // "QOR1File.IN".
        folder = dir.path() + QLatin1Char('/');
    }
    void TearDown() override { ClearCommandLineText(); }
    SettingsTable table;
    QTemporaryDir dir;
    QString folder;
};

// Both sides derive their names from the one base name QOR1File, although their own ids differ.
// What one side sends as .OUT the other reads as .OUT, and .IN runs the opposite way. The state
// files end in .QOR and .PMS, so neither side overwrites the other's.
TEST_F(CommFileTest, SidesUseMirroredNamesAndFolderFormsAgree)
{
    // A Windows-style folder with backslashes and no trailing separator names
    // the same files as the plain one.
    QString backslashed = dir.path();
    backslashed.replace(QLatin1Char('/'), QLatin1Char('\\'));
    FileSide device(table, QStringLiteral("QOR1"), backslashed);
    FileSide pms(table, QStringLiteral("PMS1"), folder);
    // The streamed message is evaluated only when the assertion fails, so errors.at(0) is not
    // reached after a successful Init, when the list may be empty.
    ASSERT_TRUE(device.transport.Init(device.object.col)) << device.sink.errors.at(0).descr.toStdString();
    ASSERT_TRUE(pms.transport.Init(pms.object.col));
    EXPECT_EQ(device.transport.folder(), pms.transport.folder());
    EXPECT_EQ(device.transport.sendFileName(), QStringLiteral("QOR1File.OUT"));
    EXPECT_EQ(device.transport.receiveFileName(), QStringLiteral("QOR1File.IN"));
    EXPECT_EQ(device.transport.stateFileName(), QStringLiteral("QOR1File.QOR"));
    EXPECT_EQ(pms.transport.sendFileName(), QStringLiteral("QOR1File.IN"));
    EXPECT_EQ(pms.transport.receiveFileName(), QStringLiteral("QOR1File.OUT"));
    EXPECT_EQ(pms.transport.stateFileName(), QStringLiteral("QOR1File.PMS"));
    // The log line repeats the folder as it was configured, backslashes included, whereas folder()
    // returns the normalised form compared above.
    EXPECT_EQ(device.sink.lines(6).value(0),
              QStringLiteral("Init CommFileClass(%1:QOR1File)-->done").arg(backslashed));

    // A record of one side reaches the other within one poll period and its
    // file is gone afterwards.
    ASSERT_TRUE(device.transport.CommAllow(CommSync));
    ASSERT_TRUE(pms.transport.CommAllow(CommSync));
    // Starting from 0x100 instead of 0 shows that a successful Send really clears the value. A
    // failed one can leave this bit standing, as in 0x101 further down.
    qint32 result = 0x100;
    EXPECT_TRUE(device.transport.Send(QStringLiteral("<LinkStart/>"), result, QStringLiteral("mon")));
    EXPECT_EQ(result, 0);
    // Send adds the line end itself; the reading side removes it again, so the record arrives as
    // it was passed in.
    EXPECT_EQ(FileBytes(folder + "QOR1File.OUT"), QByteArray("<LinkStart/>\r\n"));
    // Both sides poll during this advance, but the device looks for .IN and so does not pick up
    // its own .OUT file.
    loop.advance(CommFileClass::PollIntervalMs);
    EXPECT_EQ(pms.sink.received, QStringList{QStringLiteral("<LinkStart/>")});
    EXPECT_FALSE(QFile::exists(folder + "QOR1File.OUT"));
}

// The warning goes through the error channel, yet Init still returns true. A caller must therefore
// not take an entry in the error list as proof that Init failed.
TEST_F(CommFileTest, PmsSideWarnsUnlessUnattended)
{
    ClearCommandLineText();
    SetCommandLineText(QStringLiteral("Qor5Config.xml"));
    FileSide pms(table, QStringLiteral("PMS1"), folder);
    EXPECT_TRUE(pms.transport.Init(pms.object.col));
    ASSERT_EQ(pms.sink.errors.size(), 1u);
    EXPECT_EQ(pms.sink.errors[0].number, Comm_Global);
    EXPECT_EQ(pms.sink.errors[0].source, QStringLiteral("CommFileClass/Init"));
    EXPECT_EQ(pms.sink.errors[0].msgBox, 53);

    SetCommandLineText(QStringLiteral("Qor5Config.xml -I"));
    // A second side with its own sink is needed, because the first sink still holds the warning
    // from above.
    FileSide quiet(table, QStringLiteral("PMS2"), folder);
    EXPECT_TRUE(quiet.transport.Init(quiet.object.col));
    EXPECT_TRUE(quiet.sink.errors.empty());
}

TEST_F(CommFileTest, ReceivedFileLosesOneLineEndAndEmptyFilesRaiseNothing)
{
    struct Case
    {
        QByteArray content;
        QStringList raised;
    };
    // Exactly one line end is cut: "ABC\r\n\r\n" arrives as "ABC\r\n". A file holding just "\r\n"
    // has nothing left after the cut and raises no record. The bytes E4 02 become the characters
    // U+00E4 and U+0002, one character for one byte, so control characters survive.
    const Case cases[] = {
        {"ABC\r\n", {QStringLiteral("ABC")}},
        {"ABC\r\n\r\n", {QStringLiteral("ABC\r\n")}},
        {"ABC", {QStringLiteral("ABC")}},
        {"", {}},
        {"\r\n", {}},
        {"\xE4\x02", {QString(QChar(0xE4)) + QChar(0x02)}},
    };
    FileSide device(table, QStringLiteral("QOR1"), folder);
    ASSERT_TRUE(device.transport.Init(device.object.col));
    ASSERT_TRUE(device.transport.CommAllow(CommSync));
    // One allowed side runs through the whole table, which also shows that a file without a record
    // does not stop the poll for those after it.
    for (const Case &c : cases) {
        device.sink.received.clear();
        writeBytes(folder + "QOR1File.IN", c.content);
        loop.advance(CommFileClass::PollIntervalMs);
        EXPECT_EQ(device.sink.received, c.raised) << c.content.toHex().constData();
        // The file has to go even when no record was raised; otherwise the poll would find the
        // same file again on its next turn.
        EXPECT_FALSE(QFile::exists(folder + "QOR1File.IN"));
    }
}

// A file that was waiting before CommAllow is not lost: "early" stays on disk during Off and is
// delivered by the first poll after Sync.
TEST_F(CommFileTest, PollRunsOnlyWhileAllowed)
{
    FileSide device(table, QStringLiteral("QOR1"), folder);
    ASSERT_TRUE(device.transport.Init(device.object.col));
    writeBytes(folder + "QOR1File.IN", "early\r\n");
    loop.advance(1000);
    EXPECT_TRUE(device.sink.received.isEmpty());
    EXPECT_TRUE(QFile::exists(folder + "QOR1File.IN")) << "no file is touched before CommAllow";
    EXPECT_FALSE(QFile::exists(folder + "QOR1File.QOR"));

    ASSERT_TRUE(device.transport.CommAllow(CommSync));
    EXPECT_TRUE(QFile::exists(folder + "QOR1File.QOR"));
    loop.advance(CommFileClass::PollIntervalMs);
    EXPECT_EQ(device.sink.received, QStringList{QStringLiteral("early")});

    ASSERT_TRUE(device.transport.CommAllow(CommOff));
    writeBytes(folder + "QOR1File.IN", "late\r\n");
    loop.advance(1000);
    // The count stays at 1, the "early" record, so "late" was not picked up after Off.
    EXPECT_EQ(device.sink.received.size(), 1);
    EXPECT_TRUE(QFile::exists(folder + "QOR1File.QOR")) << "Off deletes no file";
}

TEST_F(CommFileTest, StateChangesReportedToTheOwner)
{
    FileSide device(table, QStringLiteral("QOR1"), folder);
    ASSERT_TRUE(device.transport.Init(device.object.col));
    ASSERT_TRUE(device.transport.CommAllow(CommSync));
    // sink.states collects the changes reported to the owner, in order. It is compared as a whole
    // list, so a missing, doubled or swapped report would fail the test.
    EXPECT_EQ(device.sink.states, std::vector<qint16>{CommSync});
    EXPECT_TRUE(device.transport.CommAllow(CommSync)) << "a repeated request does nothing";
    EXPECT_TRUE(device.transport.CommAllow(CommOff));
    EXPECT_TRUE(device.transport.CommAllow(CommOff));
    EXPECT_EQ(device.sink.states, (std::vector<qint16>{CommSync, CommOff}));

    // Asyn is capped and, coming from Off, only shown on the panel.
    device.sink.clear();
    EXPECT_TRUE(device.transport.CommAllow(CommAsyn));
    EXPECT_TRUE(device.sink.states.empty());
    EXPECT_EQ(device.sink.panel().last(), CommAsyn);

    // Disbl is refused but caps the state from then on.
    EXPECT_FALSE(device.transport.CommAllow(CommDisbl));
    // The return value and the state part ways here: the call answers false, yet the state moves
    // to Disbl and the owner is told.
    EXPECT_EQ(device.transport.State(), CommDisbl);
    EXPECT_EQ(device.sink.states, std::vector<qint16>{CommDisbl});
}

TEST_F(CommFileTest, RecordNotTakenIsReplacedAfterTheWait)
{
    FileSide device(table, QStringLiteral("QOR1"), folder);
    ASSERT_TRUE(device.transport.Init(device.object.col));
    qint32 result = 0;
    // No CommAllow came before this, so the file transport writes records even while its state is
    // Off. With no PMS side in the test, nobody takes the file away.
    ASSERT_TRUE(device.transport.Send(QStringLiteral("first"), result, QStringLiteral("first")));
    const qint64 before = loop.monotonicMs();
    EXPECT_TRUE(device.transport.Send(QStringLiteral("second"), result, QStringLiteral("second")));
    // The virtual clock moves only when the loop is run, so Send itself must run the loop while it
    // waits for the old record to disappear.
    EXPECT_GE(loop.monotonicMs() - before, CommFileClass::SendWaitMs);
    EXPECT_EQ(device.sink.lines(5),
              QStringList{QStringLiteral("QOR1File.OUT \"first\" was not properly received by the vendor system")});
    EXPECT_EQ(FileBytes(folder + "QOR1File.OUT"), QByteArray("second\r\n"));

    // Taken within the wait: no line, no lost time beyond the take.
    device.sink.mon.clear();
    // The posted removal cannot run before the loop does, which is inside the wait of the next
    // Send. That plays the part of a vendor system taking the record just in time.
    loop.post([&] { QFile::remove(folder + "QOR1File.OUT"); });
    EXPECT_TRUE(device.transport.Send(QStringLiteral("third"), result, QString()));
    EXPECT_TRUE(device.sink.lines(5).isEmpty());
}

// The fourth argument "N" switches CheckState off. Send then neither looks for an untaken record
// nor waits, so the clock stands still and "two" replaces "one" without a message.
TEST_F(CommFileTest, WithoutCheckStateRecordsAreOverwrittenAndNoStateFile)
{
    FileSide device(table, QStringLiteral("QOR1"), folder, QStringLiteral("N"));
    ASSERT_TRUE(device.transport.Init(device.object.col));
    ASSERT_TRUE(device.transport.CommAllow(CommSync));
    EXPECT_FALSE(QFile::exists(folder + "QOR1File.QOR"));
    qint32 result = 0;
    const qint64 before = loop.monotonicMs();
    device.transport.Send(QStringLiteral("one"), result, QString());
    device.transport.Send(QStringLiteral("two"), result, QString());
    EXPECT_EQ(loop.monotonicMs(), before);
    EXPECT_EQ(FileBytes(folder + "QOR1File.OUT"), QByteArray("two\r\n"));
}

// An empty record counts as not sent: Send returns false and leaves result at 0x100. The owner
// still gets its OnSend call, so that callback alone does not mean a file was written.
TEST_F(CommFileTest, EmptySendWritesNothingButRaisesOnSend)
{
    FileSide device(table, QStringLiteral("QOR1"), folder);
    ASSERT_TRUE(device.transport.Init(device.object.col));
    qint32 result = 0x100;
    EXPECT_FALSE(device.transport.Send(QString(), result, QString()));
    EXPECT_EQ(result, 0x100);
    ASSERT_EQ(device.sink.sent.size(), 1u);
    EXPECT_FALSE(QFile::exists(folder + "QOR1File.OUT"));
}

TEST_F(CommFileTest, MissingFolderFailsWithNumberedErrors)
{
    const QString missing = folder + QStringLiteral("gone");
    FileSide device(table, QStringLiteral("QOR1"), missing);
    // Init succeeds because it does not look for the folder. The failure comes when CommAllow
    // tries to create the state file there.
    ASSERT_TRUE(device.transport.Init(device.object.col));
    EXPECT_FALSE(device.transport.CommAllow(CommSync));
    ASSERT_EQ(device.sink.errors.size(), 1u);
    EXPECT_EQ(device.sink.errors[0].number, Comm_State);
    EXPECT_TRUE(device.sink.errors[0].source.startsWith(QStringLiteral("CommFileClass/State/")));
    EXPECT_TRUE(device.sink.errors[0].descr.startsWith(QStringLiteral("Can't open file:\"QOR1File.QOR\"")));

    // Without CheckState the failure shows at the first send.
    FileSide loose(table, QStringLiteral("QOR2"), missing, QStringLiteral("N"));
    ASSERT_TRUE(loose.transport.Init(loose.object.col));
    EXPECT_TRUE(loose.transport.CommAllow(CommSync));
    qint32 result = 0x100;
    EXPECT_FALSE(loose.transport.Send(QStringLiteral("x"), result, QString()));
    // The failure adds bit 0x1 and keeps the caller's 0x100, which gives 0x101.
    EXPECT_EQ(result, 0x101);
    ASSERT_EQ(loose.sink.errors.size(), 1u);
    EXPECT_EQ(loose.sink.errors[0].number, Comm_State);
    EXPECT_EQ(loose.sink.errors[0].source, QStringLiteral("CommFileClass/Send"));
    EXPECT_EQ(loose.sink.errors[0].msgBox, -1);
    // The owner hears of the error before it is told that the send is over, so an OnSend handler
    // can rely on the error being known already.
    EXPECT_EQ(loose.sink.order, (QStringList{QStringLiteral("OnError"), QStringLiteral("OnSend")}));
}

TEST_F(CommFileTest, BaseNameThatLeavesTheFolderIsRefused)
{
    // The names cover both kinds of separator, an absolute path, a drive prefix and the bare
    // parent folder. Backslash and drive forms are refused on every platform this test runs on,
    // not just where they have a meaning.
    const QString bad[] = {QStringLiteral("../x"), QStringLiteral("sub/x"), QStringLiteral("..\\x"),
                           QStringLiteral("/etc/x"), QStringLiteral("C:x"), QStringLiteral("..")};
    for (const QString &name : bad) {
        // A fresh side for each name keeps the error count at exactly one. Param must be set
        // before Init, which is where the base name is read and checked.
        FileSide device(table, QStringLiteral("QOR1"), folder);
        device.object.setComm(QStringLiteral("Param"), name);
        EXPECT_FALSE(device.transport.Init(device.object.col)) << name.toStdString();
        ASSERT_EQ(device.sink.errors.size(), 1u);
        EXPECT_EQ(device.sink.errors[0].number, Config_InvValue);
        EXPECT_EQ(device.sink.errors[0].msgBox, 53);
    }
}

TEST_F(CommFileTest, MissingItemFailsInit)
{
    FileSide device(table, QStringLiteral("QOR1"), folder);
    // CheckState has no silent default: when the item is missing from the settings, Init fails
    // instead of assuming Y or N.
    device.object.settings.remove(device.object.commPath, QStringLiteral("CheckState"));
    EXPECT_FALSE(device.transport.Init(device.object.col));
    ASSERT_EQ(device.sink.errors.size(), 1u);
    EXPECT_EQ(device.sink.errors[0].number, Xml_Parse);
    EXPECT_TRUE(device.sink.errors[0].source.startsWith(QStringLiteral("CommFileClass/Init/")));
}

TEST_F(CommFileTest, DatabaseMembersAnswerNothing)
{
    // The transport is used without Init, settings or sink, so these members must cope with an
    // unconfigured object. The caller's id also has to keep its old value, 5, when no new one is
    // given.
    CommFileClass transport;
    Variant id(5);
    EXPECT_FALSE(transport.GetNextId(QStringLiteral("T"), id));
    EXPECT_EQ(id, Variant(5));
    EXPECT_FALSE(transport.Query(QStringLiteral("select 1")));
    EXPECT_FALSE(transport.NextRec());
    EXPECT_TRUE(transport.ReadField(QStringLiteral("F")).isEmpty());
}

} // namespace
