// The program survives faults while records flow: a PMS that vanishes in
// the middle of a record, a device that goes quiet and answers late, records
// cut into TCP segments at every byte, a link that flaps a hundred times and
// the program killed in a burst of postings and started again. Each seeded
// run puts the faults in its own order and at its own places and then checks
// the books: nothing acknowledged is lost, nothing arrives twice.
#include "program/CsbSwitch.h"
#include "program/FaultHarness.h"

#include <QScopeGuard>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/mount.h>

using namespace qortest;

namespace {

class MixedFaultScript : public ::testing::TestWithParam<int>
{};

TEST_P(MixedFaultScript, NothingAcknowledgedIsLostOrDoubled)
{
    const quint32 seed = 1000u + quint32(GetParam());
    FaultRig rig(seed);
    ASSERT_TRUE(rig.valid());
    ASSERT_TRUE(rig.startProgram());
    ASSERT_TRUE(rig.bringUp()) << rig.tail(60).toStdString();

    // A healthy start in both directions.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(rig.passGuest(rig.nextId())) << rig.tail(40).toStdString();
        ASSERT_TRUE(rig.passPosting(rig.nextId())) << rig.tail(40).toStdString();
    }

    // Each fault ends with both links alive again and what was left open
    // sent again.
    auto comeBack = [&] {
        if (!rig.running())
            return ::testing::AssertionFailure() << "the program ended";
        if (!rig.waitRebuilt())
            return ::testing::AssertionFailure() << rig.tail(60).toStdString();
        if (!rig.bringUp())
            return ::testing::AssertionFailure() << rig.tail(60).toStdString();
        rig.repostUnanswered();
        return ::testing::AssertionSuccess();
    };
    std::vector<std::pair<const char *, std::function<void()>>> faults = {
        {"records cut at every byte boundary",
         [&] {
             rig.splitAtEveryBoundary(40);
             rig.sendByteByByte();
         }},
        {"the PMS closes in the middle of a record",
         [&] {
             rig.pmsClosesMidRecord();
             EXPECT_TRUE(comeBack());
         }},
        {"the device goes quiet and answers late",
         [&] {
             rig.deviceQuiet(2000 + int(rig.random.bounded(4000)), 5);
             rig.pump(2000);
             if (!rig.device.connected() || !rig.pms.connected())
                 EXPECT_TRUE(comeBack());
             else
                 rig.repostUnanswered();
         }},
        {"the PMS link flaps 100 times",
         [&] {
             rig.flapPmsLink(100);
             EXPECT_TRUE(comeBack());
         }},
        {"the program is killed in a burst of postings",
         [&] {
             rig.killInPostingBurst(20 + int(rig.random.bounded(20)));
             ASSERT_TRUE(rig.startProgram());
             ASSERT_TRUE(rig.bringUp()) << rig.tail(60).toStdString();
             rig.repostUnanswered();
         }},
    };
    std::shuffle(faults.begin(), faults.end(), rig.random);
    for (const auto &[name, fault] : faults) {
        SCOPED_TRACE(name);
        fault();
        if (HasFatalFailure())
            return;
        // Healthy again afterwards.
        const QString g = rig.nextId();
        EXPECT_TRUE(rig.passGuest(g)) << name << "\n" << rig.tail(40).toStdString();
        const QString p = rig.nextId();
        EXPECT_TRUE(rig.passPosting(p)) << name << "\n" << rig.tail(40).toStdString();
    }

    // No posting is left without an answer: the terminals that still wait
    // ask once more, and each gets one.
    rig.repostUnanswered();
    EXPECT_TRUE(rig.postings.unanswered().isEmpty())
        << "never answered: " << rig.postings.unanswered().join(u' ').toStdString() << "\n"
        << rig.tail(60).toStdString();
    EXPECT_EQ(rig.stopProgram(), 0) << rig.tail(30).toStdString();
    std::printf("seed %u\n%s", seed, qPrintable(rig.table()));
    rig.checkBooks();
}

INSTANTIATE_TEST_SUITE_P(Seeds, MixedFaultScript, ::testing::Range(0, 10));

// A posting the PMS took but had not answered when the objects went down
// (the device gone, the PMS gone, the program killed) can no longer get the
// PMS's answer. Sent again by the terminal once both links are back, it is
// answered, with the PMS's answer when it came in time and with a failure
// status otherwise, and it never reaches the PMS a second time.
TEST(PendingPostings, AreAnsweredOnceTheObjectsAreBuiltAgain)
{
    struct Case
    {
        const char *name;
        std::function<void(FaultRig &)> fault;
        bool restart; // the program has to be started again
    };
    const std::vector<Case> cases = {
        {"the device goes", [](FaultRig &rig) { rig.device.kill(); }, false},
        {"the PMS goes", [](FaultRig &rig) { rig.pms.kill(); }, false},
        {"the device goes while the PMS answers",
         [](FaultRig &rig) {
             rig.device.kill();
             rig.pms.answering = true;
             rig.pms.answerHeld();
         },
         false},
        {"the program is killed", [](FaultRig &rig) { rig.killProgram(); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FaultRig rig(7u);
        ASSERT_TRUE(rig.valid());
        ASSERT_TRUE(rig.startProgram());
        ASSERT_TRUE(rig.bringUp()) << rig.tail(60).toStdString();
        ASSERT_TRUE(rig.passPosting(rig.nextId())) << rig.tail(40).toStdString();

        // The PMS takes the posting and keeps its answer back.
        rig.pms.answering = false;
        const QString id = rig.nextId();
        rig.postings.markSent(id);
        rig.device.send(rig.postingRecord(id));
        QElapsedTimer t;
        t.start();
        while (rig.postings.delivered.value(id) == 0 && t.elapsed() < WaitBound(30000))
            rig.pump(10);
        ASSERT_EQ(rig.postings.delivered.value(id), 1) << rig.tail(40).toStdString();

        c.fault(rig);
        if (c.restart) {
            ASSERT_TRUE(rig.startProgram());
        } else {
            ASSERT_TRUE(rig.waitRebuilt()) << rig.tail(60).toStdString();
        }
        rig.pms.answering = true;
        ASSERT_TRUE(rig.bringUp()) << rig.tail(60).toStdString();

        // The terminal that has no answer yet asks again, once its wait for
        // the answer is over (an answer kept for it comes meanwhile).
        t.restart();
        while (!rig.postings.answer.contains(id) && t.elapsed() < WaitBound(1000))
            rig.pump(10);
        if (!rig.postings.answer.contains(id)) {
            rig.device.send(rig.postingRecord(id));
            t.restart();
            while (!rig.postings.answer.contains(id) && t.elapsed() < WaitBound(30000))
                rig.pump(10);
        }
        EXPECT_TRUE(rig.postings.answer.contains(id)) << "the posting was never answered\n"
                                                      << rig.tail(60).toStdString();
        // And the link goes on.
        EXPECT_TRUE(rig.passPosting(rig.nextId())) << rig.tail(40).toStdString();
        EXPECT_EQ(rig.stopProgram(), 0) << rig.tail(30).toStdString();
        std::printf("%s: answer \"%s\"\n%s", c.name, qPrintable(rig.postings.answer.value(id)),
                    qPrintable(rig.table()));
        rig.checkBooks();
    }
}

// A CSB switch on a pseudo-terminal pair: a call the program acknowledged
// reaches the PMS once, through a PMS that vanishes in the middle of a record
// and a program killed in a burst of calls and started again. The switch
// sends a call again until it is acknowledged, as a switch does.
TEST(SerialFaults, EveryAcknowledgedCallReachesThePmsOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    dir.setAutoRemove(!qEnvironmentVariableIsSet("QOR_FAULT_KEEP"));
    CsbSwitch csb;
    ASSERT_TRUE(csb.device().startsWith(QStringLiteral("/dev/"))) << csb.device().toStdString();
    const quint16 port = FreePort();
    const QString conf = CopyExample(
        dir, QStringLiteral("examples/kova-csb/Qor5Config.Xml"),
        {{QStringLiteral("Port=\"5010\""), QStringLiteral("Port=\"%1\"").arg(port)},
         // A call sent again because its acknowledgement came late is
         // known by the double-posting check.
         {QStringLiteral("CSB_MinibarMode=\"0\" DoublePostingSize=\"0\""),
          QStringLiteral("CSB_MinibarMode=\"0\" DoublePostingSize=\"5\" DoublePostingType=\"ParseRec\"")},
         // Records that meet a link going down wait in the buffer file.
         {QStringLiteral("Device=\"/dev/ttyUSB0\""),
          QStringLiteral("Device=\"%1\" COM_BufferMode=\"Y\"").arg(csb.device())}});
    ASSERT_FALSE(conf.isEmpty());

    RecordBooks calls;
    calls.way = QStringLiteral("switch to PMS (call charges)");
    BooksPms pms(calls);
    pms.idTag = QStringLiteral("TA");
    pms.answering = false;
    QRandomGenerator random(77);
    auto qor5 = std::make_unique<Qor5Process>();
    QStringList lines;

    auto serve = [&](int ms) {
        QElapsedTimer t;
        t.start();
        do {
            csb.pump(5);
            pms.pump(5);
        } while (t.elapsed() < ms);
    };
    auto waitLine = [&](const QString &text, int ms) {
        ms = WaitBound(ms);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (!qor5->waitFor(text, 10).isEmpty())
                return true;
            serve(10);
        }
        return false;
    };
    auto tail = [&] {
        return (lines + qor5->lines()).mid(qMax(0, int(lines.size() + qor5->lines().size()) - 40)).join(u'\n');
    };
    auto up = [&] {
        if (!pms.connectTo(port, 90000))
            return ::testing::AssertionFailure() << "the PMS cannot connect\n" << tail().toStdString();
        if (!pms.startLink())
            return ::testing::AssertionFailure() << "the PMS link did not start\n" << tail().toStdString();
        if (!waitLine(QStringLiteral("[QOR1] MessLvl3 ChangeLinkState:Alive"), 30000))
            return ::testing::AssertionFailure() << "the switch link did not become alive\n" << tail().toStdString();
        pms.send(QStringLiteral("GI|RN101|G#4711|GNSmith|GTDr.|GLEA|"));
        if (!csb.pump(30000, QStringLiteral("R101\\")))
            return ::testing::AssertionFailure() << "the check-in did not reach the switch\n" << tail().toStdString();
        return ::testing::AssertionSuccess();
    };
    // The switch sends one call at a time and the next only once the last
    // was acknowledged; a call without acknowledgement is sent again later
    // (its wait for the acknowledgement stretched by the wait factor, as the
    // program is slower).
    // The line is cleared of what was not read only while no program has it
    // open (a killed one); a running program reads what waits on the line
    // once its port is open again, and answers it.
    int next = 0;
    QStringList waiting;
    auto acknowledged = [&](const QString &id) {
        if (!csb.acked.contains(id))
            return false;
        calls.answer[id] = QStringLiteral("OK");
        return true;
    };
    auto transmit = [&](const QString &id) {
        csb.send(QStringLiteral("R101\\G%1_1615_10_123_3\\").arg(id.toInt(), 4, 10, QLatin1Char('0')).toLatin1(), id);
        QElapsedTimer t;
        t.start();
        while (!acknowledged(id) && t.elapsed() < WaitBound(1500))
            serve(5);
        return acknowledged(id);
    };
    auto callsAgain = [&] {
        while (!waiting.isEmpty()) {
            if (!transmit(waiting.first())) {
                if (qor5->process().state() == QProcess::NotRunning)
                    csb.dropUnread();
                return;
            }
            waiting.removeFirst();
        }
    };
    auto call = [&](const QString &id) {
        calls.markSent(id);
        waiting << id;
        callsAgain();
    };

    ASSERT_TRUE(qor5->start({conf}));
    ASSERT_TRUE(up());
    const QByteArray confAfterStart = FileBytes(conf);
    for (int i = 0; i < 10; ++i)
        call(QString::number(++next));
    serve(1000);

    // The PMS goes in the middle of a record while calls come in.
    pms.sendRaw("\x02GI|RN10");
    pms.kill();
    for (int i = 0; i < 5; ++i)
        call(QString::number(++next));
    ASSERT_TRUE(waitLine(QStringLiteral("[PMS1] MessLvl3 Init CommTcpServClass"), 60000)) << tail().toStdString();
    ASSERT_TRUE(up());
    callsAgain();
    for (int i = 0; i < 5; ++i)
        call(QString::number(++next));
    serve(1000);

    // Killed in a burst of calls, and started again.
    const int at = 3 + int(random.bounded(10));
    for (int i = 0; i < 15; ++i) {
        if (i == at) {
            // Killed between calls, whatever the PMS has of them so far.
            qor5->signal(SIGKILL);
            qor5->finish(30000);
            csb.programGone();
            pms.kill();
        }
        call(QString::number(++next));
    }
    lines += qor5->lines();
    qor5 = std::make_unique<Qor5Process>();
    ASSERT_TRUE(qor5->start({conf}));
    ASSERT_TRUE(up());
    callsAgain();
    for (int i = 0; i < 5; ++i)
        call(QString::number(++next));
    serve(3000);

    qor5->signal(SIGTERM);
    QElapsedTimer ending;
    ending.start();
    while (qor5->process().state() != QProcess::NotRunning && ending.elapsed() < WaitBound(30000)) {
        serve(20);
        qor5->process().waitForFinished(10);
    }
    EXPECT_EQ(qor5->finish(1000), 0) << tail().toStdString();
    csb.pump(200);
    for (const QString &id : calls.sent)
        acknowledged(id);
    std::printf("%s", qPrintable(FaultRig::Table({&calls})));
    if (qEnvironmentVariableIsSet("QOR_FAULT_KEEP")) {
        // The program's own lines, of every run of it, beside its logs.
        QFile out(dir.filePath(QStringLiteral("program.txt")));
        if (out.open(QIODevice::WriteOnly))
            out.write((lines + qor5->lines()).join(u'\n').toUtf8());
        std::printf("kept in %s\n", qPrintable(dir.path()));
    }
    EXPECT_TRUE(calls.lost().isEmpty()) << "lost: " << calls.lost().join(u' ').toStdString();
    EXPECT_TRUE(calls.doubled().isEmpty()) << "doubled: " << calls.doubled().join(u' ').toStdString();
    EXPECT_EQ(FileBytes(conf), confAfterStart) << "the configuration file changed";
    // The rich-text logs were each written whole, killed or not.
    for (const QString &log : QDir(dir.path()).entryList({QStringLiteral("*.RTF")}, QDir::Files)) {
        const QByteArray bytes = FileBytes(dir.filePath(log));
        EXPECT_TRUE(bytes.startsWith("{\\rtf1") && bytes.trimmed().endsWith('}')) << log.toStdString();
    }
}

// The log folder's file system runs full while records flow: the records
// go on, the program ends in order, and the logs hold whole lines up to
// the moment the space ran out. Where no small file system can be mounted
// for the folder, the logs are pointed at /dev/full, whose every write fails.
TEST(LogFolderFull, RecordsGoOnAndTheLogsStayReadable)
{
    FaultRig rig(4242);
    ASSERT_TRUE(rig.valid());
    const QByteArray folder = QFile::encodeName(rig.logFolder());
    const bool mounted = ::mount("tmpfs", folder.constData(), "tmpfs", 0, "size=256k") == 0;
    if (!mounted) {
        for (const char *name : {"KOVA_QOR1.TXT", "KOVA_PMS1.TXT"})
            ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), rig.logFolder() + u'/' + QLatin1String(name)));
    }
    auto unmount = qScopeGuard([&] {
        if (mounted)
            ::umount2(folder.constData(), MNT_DETACH);
    });
    ASSERT_TRUE(rig.startProgram());
    ASSERT_TRUE(rig.bringUp()) << rig.tail(60).toStdString();
    ASSERT_TRUE(rig.passGuest(rig.nextId()));
    ASSERT_TRUE(rig.passPosting(rig.nextId()));

    if (mounted) {
        // All but a few lines' worth of the space taken.
        QFile filler(rig.logFolder() + QStringLiteral("/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        filler.resize(qMax<qint64>(0, filler.size() - 2048));
    }
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(rig.passGuest(rig.nextId())) << rig.tail(20).toStdString();
        EXPECT_TRUE(rig.passPosting(rig.nextId())) << rig.tail(20).toStdString();
    }
    EXPECT_EQ(rig.stopProgram(), 0) << rig.tail(30).toStdString();
    // The full disk is reported, not passed over in silence.
    EXPECT_TRUE(rig.tail(100000).contains(QStringLiteral("Cannot write the log file"))) << rig.tail(30).toStdString();
    std::printf("log folder %s\n%s", mounted ? "on a full tmpfs" : "on /dev/full", qPrintable(rig.table()));
    if (mounted)
        rig.checkBooks();
    else
        EXPECT_TRUE(rig.postings.lost().isEmpty() && rig.postings.doubled().isEmpty()) << qPrintable(rig.table());
}

} // namespace
