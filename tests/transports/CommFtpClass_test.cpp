// The FTP transport against a real pyftpdlib server on loopback: presence
// files, the round trip of a record between the two sides, clean-up at Off,
// the login failure and the configuration checks; and, on virtual time, a
// server that never greets ending in a time-out while other timers go on.
#include "core/CryptMethods.h"
#include "core/SystemInfo.h"
#include "core/Timer.h"
#include "core/VirtualEventLoop.h"
#include "core/QorErrorModule.h"
#include "support/Printers.h"
#include "transports/CommFtpClass.h"
#include "transports/LocalServers.h"
#include "transports/ShutDownLock.h"
#include "transports/ExchangeTestKit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

using namespace qor;
using namespace qortest;

namespace {


using FtpSide = ExchangeSide<CommFtpClass>;

// Runs against a server in another process, so these tests wait in real time with SpinUntil
// instead of advancing a virtual clock. Members are destroyed in reverse order, so the server
// object goes before the directory it serves.
class CommFtpServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString python = PythonWithModule(QStringLiteral("pyftpdlib"));
        // GTEST_SKIP leaves SetUp and keeps the test body from running, so a machine without the
        // module reports skipped tests and not failures.
        if (python.isEmpty())
            GTEST_SKIP() << "python3 with pyftpdlib is not installed";
        ASSERT_TRUE(dir.isValid());
        const quint16 port = FreeLoopbackPort();
        // The served root is the temporary directory, so a test can check or remove files on the
        // server directly on disk. Write access has to be granted with -w, because the transport
        // uploads and deletes files. The port is given twice: as an argument for the server and as
        // the last parameter of start.
        ASSERT_TRUE(server.start(python,
                                 {QStringLiteral("-m"), QStringLiteral("pyftpdlib"), QStringLiteral("-i"),
                                  QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(port),
                                  QStringLiteral("-w"), QStringLiteral("-d"), dir.path(), QStringLiteral("-u"),
                                  QStringLiteral("qor"), QStringLiteral("-P"), QStringLiteral("s3cret")},
                                 port));
        address = QStringLiteral("127.0.0.1:%1").arg(port);
    }
    QString account(const QString &password) const { return address + QStringLiteral("|qor|") + password; }
    QString onServer(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }

    SettingsTable table;
    QTemporaryDir dir;
    PythonServer server;
    QString address;
};

TEST_F(CommFtpServerTest, RecordsTravelBetweenTheSidesOnceBothArePresent)
{
    // The device side keeps its password enciphered in the configuration.
    const QString tagged = EncryptText(QStringLiteral("s3cret"), GetDefCryptParam(), CryptForm_Base64);
    // Makes sure the text really is in enciphered form. The later log-in with it then proves that
    // the transport deciphers the password before use.
    ASSERT_TRUE(IsCrypted(Variant(tagged)));
    FtpSide device(table, QStringLiteral("QOR1"), account(tagged));
    FtpSide pms(table, QStringLiteral("PMS1"), account(QStringLiteral("s3cret")));
    ASSERT_TRUE(device.transport.Init(device.object.col));
    ASSERT_TRUE(pms.transport.Init(pms.object.col));
    // The password is replaced by a mask while address and user stay readable, so the log still
    // tells which account was used.
    EXPECT_EQ(device.sink.lines(6).value(0),
              QStringLiteral("Init CommFtpClass(%1|qor|***MASKED-DATA***:QOR1File)-->done").arg(address));
    EXPECT_FALSE(device.sink.lines(6).value(0).contains(QStringLiteral("MorCrypt")));

    ASSERT_TRUE(device.transport.CommAllow(CommSync))
        << (device.sink.errors.empty() ? "" : device.sink.errors[0].descr.toStdString());
    // Sync was asked for, but with CheckState on it is granted only once the other side's presence
    // file is found. Until then the state is Asyn.
    EXPECT_EQ(device.transport.State(), CommAsyn) << "present, but the other side is not yet";
    // The presence file holds the process id as decimal text. Both sides live in this one process,
    // so the two files carry the same number.
    EXPECT_EQ(FileBytes(onServer("QOR1File.QOR")), QByteArray::number(GetCurrProcessId()));
    ASSERT_TRUE(pms.transport.CommAllow(CommSync));
    EXPECT_EQ(FileBytes(onServer("QOR1File.PMS")), QByteArray::number(GetCurrProcessId()));

    // The step to Sync comes from polling, so it has to be waited for. The earlier Asyn was not
    // reported, which is why both lists hold just CommSync.
    ASSERT_TRUE(SpinUntil([&] { return !device.sink.states.empty() && !pms.sink.states.empty(); }));
    EXPECT_EQ(device.sink.states, std::vector<qint16>{CommSync});
    EXPECT_EQ(pms.sink.states, std::vector<qint16>{CommSync});

    qint32 result = 0x100;
    // The character U+00E4 checks that a letter beyond ASCII survives the upload and the download
    // unchanged.
    ASSERT_TRUE(device.transport.Send(QStringLiteral("<Rec A=\"\xe4\"/>"), result, QStringLiteral("mon")));
    EXPECT_EQ(result, 0);
    ASSERT_TRUE(SpinUntil([&] { return !pms.sink.received.isEmpty(); }));
    EXPECT_EQ(pms.sink.received, QStringList{QStringLiteral("<Rec A=\"\xe4\"/>")});
    // The deletion is waited for separately, since the arrival of the record does not yet show
    // that the file has gone from the server.
    ASSERT_TRUE(SpinUntil([&] { return !QFile::exists(onServer("QOR1File.OUT")); }));

    // The other way, with a line end written by the other side's program.
    result = 0;
    // This transport adds no line end of its own, so the record brings one along here to show that
    // the reader cuts it off.
    ASSERT_TRUE(pms.transport.Send(QStringLiteral("answer\r\n"), result, QString()));
    ASSERT_TRUE(SpinUntil([&] { return !device.sink.received.isEmpty(); }));
    EXPECT_EQ(device.sink.received, QStringList{QStringLiteral("answer")});
    // After finished transfers in both directions no shutdown lock may be left behind, or the
    // program would still count as busy.
    EXPECT_FALSE(IsShutDownLocked());

    // Off takes this side's presence file and its untaken record away.
    device.transport.CommAllow(CommOff); // stop polling the pms record
    ASSERT_TRUE(pms.transport.CommAllow(CommOff));
    EXPECT_FALSE(QFile::exists(onServer("QOR1File.PMS")));
    EXPECT_EQ(pms.transport.ftpStatus(), -2);
}

// A single miss must not end the link, since a presence file may be absent for a moment. Only a
// run of misses takes the state from Sync back to Asyn, and this change is reported to the owner.
TEST_F(CommFtpServerTest, OtherSideGoneAfterElevenMissesGivesAsynAndStopsTheDataPoll)
{
    FtpSide device(table, QStringLiteral("QOR1"), account(QStringLiteral("s3cret")));
    FtpSide pms(table, QStringLiteral("PMS1"), account(QStringLiteral("s3cret")));
    ASSERT_TRUE(device.transport.Init(device.object.col));
    ASSERT_TRUE(pms.transport.Init(pms.object.col));
    ASSERT_TRUE(device.transport.CommAllow(CommSync));
    ASSERT_TRUE(pms.transport.CommAllow(CommSync));
    ASSERT_TRUE(SpinUntil([&] { return !device.sink.states.empty(); }));

    // The other side vanishes without taking its presence file away itself.
    ASSERT_TRUE(QFile::remove(onServer("QOR1File.PMS")));
    QElapsedTimer clock;
    // The clock starts right after the file was removed. Eleven looks have ten gaps between them,
    // which gives the lower bound of ten poll intervals checked below.
    clock.start();
    // The list already holds CommSync, so the second entry is the one to wait for. The generous
    // limit of 20000 ms leaves room for the slower look while in Sync.
    ASSERT_TRUE(SpinUntil([&] { return device.sink.states.size() == 2; }, 20000));
    EXPECT_EQ(device.sink.states, (std::vector<qint16>{CommSync, CommAsyn}));
    // Eleven looks a tick apart, after at most one slow look while Sync.
    EXPECT_GE(clock.elapsed(), 10 * CommFtpClass::PollIntervalMs);

    // No more records are taken.
    qint32 result = 0;
    ASSERT_TRUE(pms.transport.Send(QStringLiteral("unseen"), result, QString()));
    // The condition is never true, so this runs the loop for three full poll intervals. That gives
    // the device time to take the record if it were still polling.
    SpinUntil([] { return false; }, 3 * CommFtpClass::PollIntervalMs);
    EXPECT_TRUE(device.sink.received.isEmpty());
    EXPECT_TRUE(QFile::exists(onServer("QOR1File.IN")));
}

// With CheckState off there is no presence file and no wait for the other side, so CommAllow
// reaches Sync at once and a single side is enough for the test.
TEST_F(CommFtpServerTest, OffDeletesAnUntakenRecord)
{
    FtpSide device(table, QStringLiteral("QOR1"), account(QStringLiteral("s3cret")), QStringLiteral("N"));
    ASSERT_TRUE(device.transport.Init(device.object.col));
    ASSERT_TRUE(device.transport.CommAllow(CommSync));
    EXPECT_EQ(device.transport.State(), CommSync) << "without CheckState the server is not asked";
    EXPECT_FALSE(QFile::exists(onServer("QOR1File.QOR")));
    qint32 result = 0;
    ASSERT_TRUE(device.transport.Send(QStringLiteral("lost"), result, QString()));
    // The bytes are exactly those of the record; the file transport would have stored "lost"
    // followed by a line end.
    EXPECT_EQ(FileBytes(onServer("QOR1File.OUT")), QByteArray("lost"));
    ASSERT_TRUE(device.transport.CommAllow(CommOff));
    EXPECT_FALSE(QFile::exists(onServer("QOR1File.OUT")));
    EXPECT_EQ(device.sink.states, (std::vector<qint16>{CommSync, CommOff}));
}

// Init only reads the settings, so a wrong password passes it and shows up at CommAllow, when the
// connection is made. The state then stays Off.
TEST_F(CommFtpServerTest, WrongPasswordFailsTheConnection)
{
    FtpSide device(table, QStringLiteral("QOR1"), account(QStringLiteral("wrong")));
    ASSERT_TRUE(device.transport.Init(device.object.col));
    EXPECT_FALSE(device.transport.CommAllow(CommSync));
    // Stops the test here if no error came, because the next lines read errors[0].
    ASSERT_FALSE(device.sink.errors.empty());
    EXPECT_EQ(device.sink.errors[0].number, Comm_Connect);
    EXPECT_EQ(device.sink.errors[0].source, QStringLiteral("CommFtpClass/CommAllow/ConnectFtp"));
    EXPECT_EQ(device.sink.errors[0].descr, QStringLiteral("InternetConnect: LogIn failed!"));
    EXPECT_EQ(device.sink.errors[0].msgBox, 53);
    EXPECT_EQ(device.transport.State(), CommOff);
    // More than one error may have been reported, so each text is searched for the password that
    // was used.
    for (const ErrorLine &e : device.sink.errors)
        EXPECT_FALSE(e.descr.contains(QStringLiteral("wrong")));
}

TEST_F(CommFtpServerTest, CharacterOutsideTheCodePageFailsTheSend)
{
    FtpSide device(table, QStringLiteral("QOR1"), account(QStringLiteral("s3cret")), QStringLiteral("N"));
    ASSERT_TRUE(device.transport.Init(device.object.col));
    ASSERT_TRUE(device.transport.CommAllow(CommSync));
    qint32 result = 0x100;
    EXPECT_FALSE(device.transport.Send(QStringLiteral("x\u4e2d"), result, QString()));
    // Here the caller's 0x100 is cleared and 0x1 is set, unlike the file transport's failed send,
    // which leaves 0x101. Callers should test the failure bit and not compare the whole value.
    EXPECT_EQ(result, 0x1);
    ASSERT_EQ(device.sink.errors.size(), 1u);
    EXPECT_EQ(device.sink.errors[0].number, Comm_State);
    EXPECT_TRUE(device.sink.errors[0].source.startsWith(QStringLiteral("CommFtpClass/SendFile/")));
    // The record is refused as a whole: nothing is uploaded, not even a version with the character
    // replaced.
    EXPECT_FALSE(QFile::exists(onServer("QOR1File.OUT")));
}

// No server is needed, because Init splits and checks the Port text without connecting. Two items
// are too few; a fourth is accepted and stays readable in the log, since the mask covers the third
// item alone.
TEST(CommFtpConfig, PortNeedsThreeItemsAndNeverShowsThePassword)
{
    const struct
    {
        const char *port;
        bool ok;
        const char *shown;
        const char *server;
    } cases[] = {
        {"host|user", false, "", ""},
        {"host|user|pw", true, "host|user|***MASKED-DATA***", "host"},
        {"host|user|pw|extra", true, "host|user|***MASKED-DATA***|extra", "host"},
        {"ftp.example:2121|user|pw", true, "ftp.example:2121|user|***MASKED-DATA***", "ftp.example:2121"},
    };
    for (const auto &c : cases) {
        // A new table and side for each case keep settings and errors of one case out of the next.
        SettingsTable table;
        FtpSide side(table, QStringLiteral("QOR1"), QString::fromLatin1(c.port));
        EXPECT_EQ(side.transport.Init(side.object.col), c.ok) << c.port;
        if (!c.ok) {
            ASSERT_EQ(side.sink.errors.size(), 1u);
            EXPECT_EQ(side.sink.errors[0].number, Config_InvValue_CommPort);
            EXPECT_EQ(side.sink.errors[0].source, QStringLiteral("CommFtpClass/Init/ReadConf"));
            // The message ends with the path of the setting, so whoever reads the error can find
            // the item to correct.
            EXPECT_TRUE(side.sink.errors[0].descr.endsWith(QStringLiteral("XmlPath:./QOR5/QOR1/COMM/Port>")));
            continue;
        }
        // A port number stays part of the server text, as in ftp.example:2121, and is not split
        // off by this accessor.
        EXPECT_EQ(side.transport.server(), QString::fromLatin1(c.server));
        EXPECT_EQ(side.sink.lines(6).value(0),
                  QStringLiteral("Init CommFtpClass(%1:QOR1File)-->done").arg(QString::fromLatin1(c.shown)));
        EXPECT_EQ(side.transport.sendFileName(), QStringLiteral("QOR1File.OUT"));
        EXPECT_EQ(side.transport.receiveFileName(), QStringLiteral("QOR1File.IN"));
        EXPECT_EQ(side.transport.ownStateFileName(), QStringLiteral("QOR1File.QOR"));
        EXPECT_EQ(side.transport.peerStateFileName(), QStringLiteral("QOR1File.PMS"));
    }
}

// A server that takes the connection but never greets: the connection
// attempt ends at the time limit, and the event loop kept running meanwhile.
TEST(CommFtpHang, SilentServerTimesOutWithoutStoppingTheLoop)
{
    QTcpServer silent; // listens, never accepts: the kernel completes the handshake
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    VirtualEventLoop loop;
    // Installs the virtual loop for this scope. Loop and scope are declared before the side, so
    // they outlive it and its timers.
    ScopedEventLoop scope(&loop);
    SettingsTable table;
    FtpSide device(table, QStringLiteral("QOR1"),
                   QStringLiteral("127.0.0.1:%1|qor|pw").arg(silent.serverPort()));
    ASSERT_TRUE(device.transport.Init(device.object.col));
    int otherTicks = 0;
    auto other = loop.createTimer();
    // This timer stands for the work of other links. It would stay at zero ticks if the connection
    // attempt blocked the loop.
    other->setTickHandler([&] { ++otherTicks; });
    other->setInterval(1000);
    other->setEnabled(true);

    const qint64 start = loop.monotonicMs();
    // The call returns only after the connection attempt has ended, but it runs the loop while it
    // waits; that is what lets the counter above move.
    EXPECT_FALSE(device.transport.CommAllow(CommSync));
    EXPECT_GE(loop.monotonicMs() - start, CommFtpClass::TransferTimeoutMs);
    // The upper bound catches a second attempt or an added wait: the call must end less than 1000
    // ms after its limit.
    EXPECT_LT(loop.monotonicMs() - start, CommFtpClass::TransferTimeoutMs + 1000);
    EXPECT_GE(otherTicks, CommFtpClass::TransferTimeoutMs / 1000) << "other links went on during the wait";
    ASSERT_FALSE(device.sink.errors.empty());
    EXPECT_EQ(device.sink.errors[0].number, Comm_Connect);
    // The failed attempt must release the lock under this link's name, or it would go on holding
    // up a shutdown.
    EXPECT_FALSE(IsShutDownLocked(QStringLiteral("QOR1")));
}

} // namespace
