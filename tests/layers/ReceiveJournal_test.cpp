// The receive journal: records kept until handed on, what a run left put
// back in order, a torn last line, the file's protection and its end, and
// the program's own answers told apart from received records.
#include "layers/ReceiveJournal.h"

#include "core/CryptMethods.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace qor;

namespace {

class ReceiveJournalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("Qor5Config_QOR1.RQJ"));
    }
    QByteArray bytes() const
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The journal file as a kill or an earlier program left it.
    bool overwrite(const QByteArray &content) const
    {
        QFile f(file);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
    }
    static QStringList records(const QList<QPair<qint64, QString>> &list)
    {
        QStringList out;
        for (const auto &[id, text] : list)
            out << text;
        return out;
    }

    QTemporaryDir dir;
    QString file;
};

TEST_F(ReceiveJournalTest, RecordsNotHandedOnComeBackInTheirOrderAfterAKill)
{
    {
        ReceiveJournal j;
        ASSERT_TRUE(j.Open(file));
        EXPECT_FALSE(QFile::exists(file)) << "created before the first record";
        const qint64 a = j.Keep(QStringLiteral("PS|RN101|TA100|"));
        const qint64 b = j.Keep(QStringLiteral("PS|RN102|TA200|"));
        const qint64 c = j.Keep(QStringLiteral("PS|RN103|TA300|"));
        ASSERT_TRUE(a > 0 && b > a && c > b);
        j.Drop(b);
        EXPECT_EQ(j.count(), 2);
        EXPECT_EQ(j.waiting(), 0) << "records of this run are in the queue, not waiting";
        // No Close: the process is killed with the journal as it stands.
        ReceiveJournal next;
        int skipped = -1;
        ASSERT_TRUE(next.Open(file, nullptr, &skipped));
        EXPECT_EQ(skipped, 0);
        EXPECT_EQ(records(next.TakeWaiting()),
                  (QStringList{QStringLiteral("PS|RN101|TA100|"), QStringLiteral("PS|RN103|TA300|")}));
        EXPECT_TRUE(next.TakeWaiting().isEmpty()) << "taken once";
        // New records get numbers after the old ones.
        EXPECT_GT(next.Keep(QStringLiteral("PS|RN104|")), c);
    }
}

TEST_F(ReceiveJournalTest, ATornLastLineIsSkippedAndTheRestIsKept)
{
    {
        ReceiveJournal j;
        ASSERT_TRUE(j.Open(file));
        j.Keep(QStringLiteral("<A/>"));
        j.Keep(QStringLiteral("<B/>"));
    }
    // The kill came in the middle of the last line.
    QByteArray torn = bytes();
    torn.chop(9);
    ASSERT_TRUE(overwrite(torn));

    ReceiveJournal j;
    int skipped = 0;
    ASSERT_TRUE(j.Open(file, nullptr, &skipped));
    EXPECT_EQ(skipped, 1);
    EXPECT_EQ(records(j.TakeWaiting()), QStringList{QStringLiteral("<A/>")});
    // The file was written anew: the torn line is gone for good.
    j.Close();
    ReceiveJournal again;
    ASSERT_TRUE(again.Open(file, nullptr, &skipped));
    EXPECT_EQ(skipped, 0);
    EXPECT_EQ(again.waiting(), 1);
}

// A strike-out or a mark cut short reads as one of another record or
// object: it is not read, so the record stays and goes again to every
// object not marked whole.
TEST_F(ReceiveJournalTest, ATornStrikeOutOrMarkIsNotTakenForAnother)
{
    enum Last { StrikeOut, Mark };
    for (const Last last : {StrikeOut, Mark}) {
        SCOPED_TRACE(last == StrikeOut ? "strike-out" : "mark");
        QFile::remove(file);
        {
            ReceiveJournal j;
            ASSERT_TRUE(j.Open(file));
            for (int i = 1; i <= 12; ++i)
                ASSERT_EQ(j.Keep(QStringLiteral("<R%1/>").arg(i)), i);
            if (last == StrikeOut)
                j.Drop(12); // "-12"
            else
                j.Taken(1, QStringLiteral("PMS12")); // "=1 PMS12"
        }
        // Killed while the last line was written: "-1", "=1 PMS1".
        QByteArray torn = bytes();
        torn.chop(2);
        ASSERT_TRUE(overwrite(torn));

        ReceiveJournal j;
        int skipped = 0;
        ASSERT_TRUE(j.Open(file, nullptr, &skipped));
        EXPECT_EQ(skipped, 1);
        const QList<QPair<qint64, QString>> waiting = j.TakeWaiting();
        ASSERT_EQ(waiting.size(), 12) << "record 1 is not struck out by the torn line";
        EXPECT_EQ(waiting[0].second, QStringLiteral("<R1/>"));
        EXPECT_TRUE(j.TakenBy(1).isEmpty()) << "PMS1 did not take record 1";
    }
}

TEST_F(ReceiveJournalTest, TheFileIsTheOwnersAloneHoldsNoRecordInClearAndGoesWhenEmpty)
{
    const QString card = QStringLiteral("$A|RN5|$#4111111111111111|");
    ReceiveJournal j;
    ASSERT_TRUE(j.Open(file));
    const qint64 id = j.Keep(card);
    ASSERT_GT(id, 0);
    QFile f(file);
    EXPECT_EQ(f.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_FALSE(bytes().contains("4111111111111111"));
    EXPECT_FALSE(bytes().contains(card.toLatin1().toBase64()));

    j.Drop(id);
    EXPECT_EQ(bytes().size(), 0) << "emptied when nothing is left";
    j.Close();
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(ReceiveJournalTest, AParkedRecordWaitsAgainAndIsPutBackOnce)
{
    ReceiveJournal j;
    ASSERT_TRUE(j.Open(file));
    const qint64 a = j.Keep(QStringLiteral("<A/>"));
    const qint64 b = j.Keep(QStringLiteral("<B/>"));
    j.Park(b);
    j.Park(a);
    j.Park(4711); // not in the journal
    EXPECT_EQ(records(j.TakeWaiting()), (QStringList{QStringLiteral("<A/>"), QStringLiteral("<B/>")}));
    j.Drop(a);
    j.Drop(a);
    EXPECT_EQ(j.count(), 1);
}

// A record struck out ahead of its send is not put back by a kill once the
// peer may have it, stays with the journal until its Drop, and is written
// again (with the objects that took their copy) when its send failed.
TEST_F(ReceiveJournalTest, ARecordStruckOutBeforeItsSendComesBackOnlyWhenRestored)
{
    enum Send { OnItsWay, Failed, Settled };
    for (const Send send : {OnItsWay, Failed, Settled}) {
        SCOPED_TRACE(send == OnItsWay ? "on its way" : send == Failed ? "failed" : "settled");
        const QString name = dir.filePath(QStringLiteral("J%1.RQJ").arg(int(send)));
        {
            ReceiveJournal j;
            ASSERT_TRUE(j.Open(name));
            const qint64 a = j.Keep(QStringLiteral("<A/>"));
            const qint64 b = j.Keep(QStringLiteral("<B/>"));
            j.Taken(b, QStringLiteral("PMS1"));
            j.Strike(b);
            EXPECT_EQ(j.count(), 2) << "struck ahead, still the journal's until settled";
            if (send == Failed) {
                j.Restore(b);
                j.Restore(b);
            } else if (send == Settled) {
                j.Drop(b);
                j.Restore(b); // settled already: nothing to write again
                EXPECT_EQ(j.count(), 1);
            }
            (void)a;
            // Killed here.
        }
        ReceiveJournal next;
        int skipped = -1;
        ASSERT_TRUE(next.Open(name, nullptr, &skipped));
        EXPECT_EQ(skipped, 0);
        const QList<QPair<qint64, QString>> waiting = next.TakeWaiting();
        if (send == Failed) {
            ASSERT_EQ(records(waiting), (QStringList{QStringLiteral("<A/>"), QStringLiteral("<B/>")}));
            EXPECT_EQ(next.TakenBy(waiting.last().first), QSet<QString>{QStringLiteral("PMS1")});
        } else {
            EXPECT_EQ(records(waiting), QStringList{QStringLiteral("<A/>")}) << "the peer may have it: not again";
        }
    }
}

// A record routed to several objects remembers those that took their copy,
// through a kill (and the file written anew by the next run) and not beyond
// its strike; a file of a run that kept no such marks still reads.
TEST_F(ReceiveJournalTest, TheObjectsThatTookTheirCopyAreRememberedUntilTheRecordGoes)
{
    {
        ReceiveJournal j;
        ASSERT_TRUE(j.Open(file));
        const qint64 a = j.Keep(QStringLiteral("<A/>"));
        const qint64 b = j.Keep(QStringLiteral("<B/>"));
        j.Taken(a, QStringLiteral("PMS1"));
        j.Taken(a, QStringLiteral("PMS1"));
        j.Taken(a, QStringLiteral("PMS 3=x"));
        j.Taken(b, QStringLiteral("PMS2"));
        j.Taken(4711, QStringLiteral("PMS1")); // not in the journal
        EXPECT_EQ(j.TakenBy(a), (QSet<QString>{QStringLiteral("PMS1"), QStringLiteral("PMS 3=x")}));
        j.Drop(b);
        EXPECT_TRUE(j.TakenBy(b).isEmpty());
        EXPECT_EQ(bytes().count('\n'), 7) << "the format line and one line each, the repeated mark written once";
        // Killed here.
    }
    // The next run: the one record left and the objects that took it.
    auto takenAfterOpen = [this] {
        ReceiveJournal j;
        int skipped = -1;
        EXPECT_TRUE(j.Open(file, nullptr, &skipped));
        EXPECT_EQ(skipped, 0);
        const QList<QPair<qint64, QString>> waiting = j.TakeWaiting();
        EXPECT_EQ(records(waiting), QStringList{QStringLiteral("<A/>")});
        return waiting.isEmpty() ? QSet<QString>{QStringLiteral("(none left)")} : j.TakenBy(waiting[0].first);
    };
    const QSet<QString> taken{QStringLiteral("PMS1"), QStringLiteral("PMS 3=x")};
    EXPECT_EQ(takenAfterOpen(), taken) << "after the kill";
    EXPECT_EQ(takenAfterOpen(), taken) << "from the file the next run wrote anew";

    // The file of an earlier run without marks: its records, none taken.
    QByteArray old;
    for (const QByteArray &line : bytes().split('\n'))
        if (line.startsWith('+'))
            old += line + '\n';
    ASSERT_TRUE(overwrite(old));
    EXPECT_TRUE(takenAfterOpen().isEmpty());
}

// A run killed after its last record was handed on leaves an empty file,
// one killed while writing its only record a torn line: the next run still
// keeps what it takes in, and a run after it finds that.
TEST_F(ReceiveJournalTest, AFileLeftWithNothingToPutBackStillKeepsTheNextRunsRecords)
{
    const std::vector<std::pair<const char *, QByteArray>> cases = {
        {"emptied after its last record", QByteArray()},
        {"holding a torn line only", QByteArrayLiteral("+7 QzJ")},
    };
    for (const auto &[name, left] : cases) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(overwrite(left));
        {
            ReceiveJournal next;
            ASSERT_TRUE(next.Open(file));
            EXPECT_TRUE(next.isOpen());
            EXPECT_EQ(next.waiting(), 0);
            EXPECT_GT(next.Keep(QStringLiteral("<D/>")), 0) << "records taken in after such a start are kept";
            // Killed again, before the record was handed on.
            ReceiveJournal after;
            ASSERT_TRUE(after.Open(file));
            EXPECT_EQ(records(after.TakeWaiting()), QStringList{QStringLiteral("<D/>")});
        }
        QFile::remove(file);
    }
}

TEST_F(ReceiveJournalTest, AFileThatCannotBeWrittenIsReported)
{
    ReceiveJournal j;
    ASSERT_TRUE(j.Open(dir.filePath(QStringLiteral("missing/Qor5Config_QOR1.RQJ"))));
    QString why;
    EXPECT_EQ(j.Keep(QStringLiteral("<A/>"), &why), 0);
    EXPECT_FALSE(why.isEmpty());
}

TEST(JournalRefTest, TheNumberRidesOnTheQueueReference)
{
    EXPECT_EQ(JournalRef(QStringLiteral("Parsed"), 12), u"Parsed|J12");
    EXPECT_EQ(JournalRef(QString(), 0), QString());
    EXPECT_EQ(JournalIdOf(QStringLiteral("Parsed|J12")), 12);
    EXPECT_EQ(JournalIdOf(QStringLiteral("|J7")), 7);
    EXPECT_EQ(JournalIdOf(QStringLiteral("Parsed")), 0);
    EXPECT_EQ(JournalBaseRef(QStringLiteral("Parsed|J12")), u"Parsed");
    EXPECT_EQ(JournalBaseRef(QStringLiteral("|J7")), QString());
    EXPECT_EQ(JournalBaseRef(QStringLiteral("DblPstChk_QOR1")), u"DblPstChk_QOR1");
}

} // namespace

// An own answer is told apart from a received record by its entry, not its
// text: a received record that begins with the characters the last format
// marked an own answer with (U+001F "OwnAnswer ") stays a received record,
// whole. A file of the last format (no format line) still reads such a
// record as the own answer it was, and once written again keeps it as one.
TEST_F(ReceiveJournalTest, OwnAnswersAreToldApartByTheirEntryAndTheLastFormatStillReads)
{
    const QString mark = QStringLiteral("\x1f" "OwnAnswer ");
    const QString answer = QStringLiteral("<PostAnswer AnswerStat=\"RY\"/>");
    const QString received = mark + QStringLiteral("<PostSimple/>");
    auto entry = [](qint64 id, const QString &text) {
        return '+' + QByteArray::number(id) + ' ' + EncryptText(text, GetDefCryptParam(), CryptForm_Base64).toLatin1()
               + '\n';
    };
    struct Case
    {
        const char *name;
        std::function<void()> write;
        QStringList texts;
        QList<bool> ownAnswers;
    };
    const Case cases[] = {
        {"written by this format",
         [&] {
             ReceiveJournal j;
             ASSERT_TRUE(j.Open(file));
             EXPECT_EQ(j.KeepOwnAnswer(answer), 1);
             EXPECT_EQ(j.Keep(received), 2);
             EXPECT_TRUE(j.IsOwnAnswer(1));
             EXPECT_FALSE(j.IsOwnAnswer(2));
         },
         {answer, received},
         {true, false}},
        {"of the last format",
         [&] { ASSERT_TRUE(overwrite(entry(1, mark + answer) + entry(2, QStringLiteral("<PostSimple/>")))); },
         {answer, QStringLiteral("<PostSimple/>")},
         {true, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file);
        c.write();
        // Read twice: as left, and as the first reading wrote it again.
        for (int reading = 1; reading <= 2; ++reading) {
            SCOPED_TRACE(reading);
            ReceiveJournal j;
            int skipped = -1;
            ASSERT_TRUE(j.Open(file, nullptr, &skipped));
            EXPECT_EQ(skipped, 0);
            const QList<QPair<qint64, QString>> waiting = j.TakeWaiting();
            EXPECT_EQ(records(waiting), c.texts);
            QList<bool> own;
            for (const auto &[id, text] : waiting)
                own << j.IsOwnAnswer(id);
            EXPECT_EQ(own, c.ownAnswers);
        }
    }
}
