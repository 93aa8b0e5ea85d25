// Both Kova links of the program stream records while their connections
// drop: the PMS sends check-ins and the device postings, each with eight
// records in flight, and every connection is dropped five times at moments
// a seeded generator picks. Whatever the program read from a peer reaches
// the other peer exactly once, after the rebuild if the link fell first,
// and every posting gets its answer.
#include "program/FaultHarness.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

using namespace qortest;

namespace {

// The ids of one kind of record the program read from a peer, taken from
// the object's log: the lines of framed records received ("->").
QSet<QString> ReadByProgram(const QString &logFolder, const QString &object, const QString &kind, const QString &idTag)
{
    QSet<QString> ids;
    const QRegularExpression line(QStringLiteral("\\]#\\d+/\\d+ -> \\x02?%1\\|(.*)$").arg(kind));
    QDirIterator it(logFolder, {QStringLiteral("*%1*.TXT").arg(object)}, QDir::Files);
    while (it.hasNext()) {
        const QStringList lines
            = QString::fromLatin1(FileBytes(it.next())).split(QRegularExpression(QStringLiteral("[\r\n]+")));
        for (const QString &text : lines) {
            const QRegularExpressionMatch m = line.match(text);
            if (!m.hasMatch())
                continue;
            for (const QString &field : m.captured(1).split(u'|'))
                if (field.startsWith(idTag))
                    ids.insert(field.mid(idTag.size()));
        }
    }
    return ids;
}

// The lines of an object's log that hold the text.
int LogLines(const QString &logFolder, const QString &object, const QString &text)
{
    int n = 0;
    QDirIterator it(logFolder, {QStringLiteral("*%1*.TXT").arg(object)}, QDir::Files);
    while (it.hasNext())
        for (const QByteArray &line : FileBytes(it.next()).split('\n'))
            n += QString::fromLatin1(line).contains(text);
    return n;
}

// What became of the records of one way that the program read.
struct WayBooks
{
    QString way;
    int sent = 0;
    QSet<QString> read;
    QMap<QString, int> delivered;

    QStringList lost() const
    {
        QStringList ids;
        for (const QString &id : read)
            if (delivered.value(id) == 0)
                ids << id;
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    QStringList doubled() const
    {
        QStringList ids;
        for (auto it = delivered.cbegin(); it != delivered.cend(); ++it)
            if (it.value() > 1)
                ids << it.key();
        return ids;
    }
    QString row() const
    {
        int once = 0;
        for (const QString &id : read)
            once += delivered.value(id) == 1;
        return QStringLiteral("%1 %2 %3 %4 %5 %6\n")
            .arg(way, -30)
            .arg(sent, 6)
            .arg(read.size(), 6)
            .arg(once, 9)
            .arg(lost().size(), 5)
            .arg(doubled().size(), 7);
    }
};

TEST(KovaStreams, EveryRecordReadReachesTheOtherPeerOnceThroughDrops)
{
    constexpr int kInFlight = 8;
    // QOR_FAULT_DROPS and QOR_FAULT_SEED vary the run for a longer look.
    const int kDropsEach
        = qEnvironmentVariableIsSet("QOR_FAULT_DROPS") ? qEnvironmentVariableIntValue("QOR_FAULT_DROPS") : 5;
    const quint32 seed
        = qEnvironmentVariableIsSet("QOR_FAULT_SEED") ? quint32(qEnvironmentVariableIntValue("QOR_FAULT_SEED")) : 6700u;
    std::printf("seed %u\n", seed);
    FaultRig rig(seed);
    ASSERT_TRUE(rig.valid());
    ASSERT_TRUE(rig.startProgram());
    ASSERT_TRUE(rig.bringUp()) << rig.tail(60).toStdString();

    // Check-ins and postings in flight on the present connections: those
    // sent since the links came up and not yet at the other side.
    QStringList guestsOut, postingsOut;
    auto tillWaits = [&](const QString &id) {
        const QString till = rig.postingRecord(id).section(u'|', 4, 4);
        for (const QString &open : rig.postings.sent) {
            const bool settled = rig.postings.answer.value(open) == QLatin1String("OK");
            if (!settled && rig.postingRecord(open).section(u'|', 4, 4) == till)
                return true;
        }
        return false;
    };
    auto stream = [&](int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            guestsOut.removeIf([&](const QString &id) { return rig.guests.delivered.value(id) > 0; });
            postingsOut.removeIf([&](const QString &id) { return rig.postings.answers.value(id) > 0; });
            while (guestsOut.size() < kInFlight) {
                const QString id = rig.nextId();
                rig.guests.markSent(id);
                rig.pms.send(rig.guestRecord(id));
                guestsOut << id;
            }
            while (postingsOut.size() < kInFlight) {
                // A till waits for the answer to its posting before the
                // next: a terminal still without one posts nothing more.
                QString id;
                do
                    id = rig.nextId();
                while (tillWaits(id));
                rig.postings.markSent(id);
                rig.device.send(rig.postingRecord(id));
                postingsOut << id;
            }
            rig.pump(2);
        }
    };

    QList<bool> drops; // true: the PMS's connection, false: the device's
    for (int i = 0; i < kDropsEach; ++i)
        drops << true << false;
    std::shuffle(drops.begin(), drops.end(), rig.random);
    for (bool pmsDrops : drops) {
        stream(200 + int(rig.random.bounded(1300)));
        // The peer's connection ends; what the program wrote before it saw
        // the end still reaches the peer, as the books count it delivered.
        KovaLink &peer = pmsDrops ? static_cast<KovaLink &>(rig.pms) : rig.device;
        peer.dropDrained();
        ASSERT_TRUE(rig.waitRebuilt()) << rig.tail(60).toStdString();
        ASSERT_TRUE(rig.bringUp()) << rig.tail(60).toStdString();
        guestsOut.clear();
        postingsOut.clear();
    }
    stream(1000);

    // Until nothing more arrives: what the journals kept goes out now.
    QElapsedTimer quiet, total;
    quiet.start();
    total.start();
    auto arrived = [&] {
        int n = 0;
        for (int times : rig.guests.delivered)
            n += times;
        for (int times : rig.postings.answers)
            n += times;
        return n;
    };
    for (int before = arrived(); quiet.elapsed() < WaitBound(2000) && total.elapsed() < WaitBound(30000);) {
        rig.pump(20);
        if (arrived() != before) {
            before = arrived();
            quiet.restart();
        }
    }
    // A terminal whose posting never reached the program (it went down
    // with a connection) asks again; the program answers each once.
    // A till told to try again ("RY": the PMS link was down when its
    // posting came) asks again as well.
    for (const QString &id : rig.postings.sent)
        if (rig.postings.answer.value(id, QStringLiteral("OK")) != QLatin1String("OK")) {
            rig.postings.answer.remove(id);
            rig.postings.answers.remove(id);
        }
    const QStringList unanswered = rig.postings.unanswered();
    rig.repostUnanswered();
    EXPECT_EQ(rig.stopProgram(), 0) << rig.tail(30).toStdString();

    WayBooks guests{QStringLiteral("check-ins PMS to device"), int(rig.guests.sent.size()),
                    ReadByProgram(rig.logFolder(), QStringLiteral("PMS1"), QStringLiteral("GI"), QStringLiteral("G#")),
                    rig.guests.delivered};
    WayBooks postings{
        QStringLiteral("postings device to PMS"), int(rig.postings.sent.size()),
        ReadByProgram(rig.logFolder(), QStringLiteral("QOR1"), QStringLiteral("PS"), QStringLiteral("P#")),
        rig.postings.delivered};
    WayBooks answers{QStringLiteral("answers PMS to device"), 0,
                     ReadByProgram(rig.logFolder(), QStringLiteral("PMS1"), QStringLiteral("PA"), QStringLiteral("P#")),
                     rig.postings.answers};
    for (int times : rig.postings.delivered)
        answers.sent += times;
    std::printf("seed %u, %d drops of each connection, %d in flight each way\n"
                "%-30s %6s %6s %9s %5s %7s\n%s%s%s"
                "postings asked again after the drops: %d\n",
                seed, kDropsEach, kInFlight, "way", "sent", "read", "delivered", "lost", "doubled",
                qPrintable(guests.row()), qPrintable(postings.row()), qPrintable(answers.row()),
                int(unanswered.size()));

    EXPECT_GT(guests.read.size(), 8 * kDropsEach) << "too few check-ins went through to tell anything";
    EXPECT_GT(postings.read.size(), 8 * kDropsEach) << "too few postings went through to tell anything";
    for (const WayBooks *books : {&guests, &postings, &answers}) {
        EXPECT_TRUE(books->lost().isEmpty())
            << books->way.toStdString() << " lost: " << books->lost().join(u' ').toStdString();
        EXPECT_TRUE(books->doubled().isEmpty())
            << books->way.toStdString() << " doubled: " << books->doubled().join(u' ').toStdString();
    }
    // Each drop ends the links and builds the objects again once: no link
    // that the program ended by itself came back without a rebuild, and no
    // second end followed.
    for (const QString object : {QStringLiteral("PMS1"), QStringLiteral("QOR1")}) {
        EXPECT_EQ(LogLines(rig.logFolder(), object, QStringLiteral("> ReInit -")), drops.size()) << qPrintable(object);
        EXPECT_EQ(LogLines(rig.logFolder(), object, QStringLiteral("> ChangeLinkState:CommOn")), drops.size() + 1)
            << qPrintable(object) << " connected other than once a build";
    }
    EXPECT_TRUE(rig.postings.unanswered().isEmpty())
        << "never answered: " << rig.postings.unanswered().join(u' ').toStdString();
    // What a journal kept over a drop goes at the next link before anything
    // newer: the device gets the check-ins in the order the PMS sent them
    // (numbered as sent), or a check-out could overtake its check-in.
    const QStringList &order = rig.guests.arrived;
    const auto overtaken = std::adjacent_find(order.begin(), order.end(),
                                              [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
    EXPECT_TRUE(overtaken == order.end())
        << "check-in " << (overtaken + 1)->toStdString() << " reached the device after " << overtaken->toStdString()
        << ", which the PMS sent after it";
}

} // namespace

// The resident memory of a process in bytes, from /proc/<pid>/status.
qint64 ResidentBytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

// Records longer than the record limit (64,000 characters) are refused, the
// link goes on, and the memory their reading took is given back.
TEST(OverlongRecords, GiveTheirReceiveBuffersBack)
{
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer keeps freed memory in quarantine: the resident
    // size then says nothing about buffers given back.
    GTEST_SKIP() << "resident memory is not measured under the address sanitizer";
#endif
    constexpr int kRecords = 50;
    constexpr qint64 kMiB = 1024 * 1024;
    FaultRig rig(67u);
    ASSERT_TRUE(rig.valid());
    ASSERT_TRUE(rig.startProgram());
    ASSERT_TRUE(rig.bringUp()) << rig.tail(60).toStdString();
    const qint64 pid = rig.programPid();
    // Warmed up by a few of them, as every buffer of the road is made once.
    auto overlong = [&](int n) {
        for (int i = 0; i < n; ++i) {
            rig.pms.send(QStringLiteral("GI|RN101|G#%1|GN%2|GLEA|").arg(rig.nextId(), QString(100000, u'x')));
            rig.pump(20);
        }
        EXPECT_TRUE(rig.passGuest(rig.nextId())) << rig.tail(20).toStdString();
        rig.pump(500);
    };
    overlong(3);
    const qint64 before = ResidentBytes(pid);
    ASSERT_GT(before, 0);
    overlong(kRecords);
    const qint64 after = ResidentBytes(pid);
    std::printf("resident memory before %lld KiB, after %d records of 100 kB %lld KiB\n", before / 1024, kRecords,
                after / 1024);
    EXPECT_LT(after - before, 5 * kMiB);
    EXPECT_TRUE(rig.passPosting(rig.nextId())) << rig.tail(20).toStdString();
    EXPECT_EQ(rig.stopProgram(), 0) << rig.tail(30).toStdString();
}
