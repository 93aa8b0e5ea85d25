// A device's posting request whose guest number is a number text at an
// exponent no width holds: the handler returns at once and refuses it as it
// refuses any guest number that is no number, on both backends.
#include "SvrLookupRig.h"

#include "server/SvrPostingHandlers.h"

#include <QElapsedTimer>

using namespace qor;
using namespace qor::test;

namespace {

class SvrPostingNumberTextTest : public SvrLookupTest
{
protected:
    void SetUp() override
    {
        SvrLookupTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // A guest in house in room 101 under reservation 8001.
        exec(
            QStringLiteral("INSERT INTO YRES (YRES_ID, YRES_YRMS_ID, YRES_XCMS_ID, YRES_BED, YRES_VACANT, "
                           "YRES_ACTARRTIME, YRES_ACTARRTIMENULL, YRES_ACTDEPTIMENULL, YRES_EXPARRTIME, "
                           "YRES_EXPDEPTIME, YRES_RESSTATUS, YRES_NOPOST) VALUES (8001, 101, 90, 0, 0, SYSDATE - 1, 0, "
                           "1, SYSDATE - 1, SYSDATE + 2, 0, 1)"));
        exec(QStringLiteral("INSERT INTO YRPL (YRPL_ID, YRPL_YRES_ID, YRPL_XCMS_ID) VALUES (1, 8001, 90)"));
        exec(QStringLiteral("INSERT INTO XCMS (XCMS_ID, XCMS_NAME1) VALUES (90, 'Miller')"));
        refs.GetIDRF(comm, 1, Variant(qint32(1)), 0, false, driver);
        config.mvZdcoId = Variant(qint32(100));
    }

    struct Outcome
    {
        QString answerStat;
        std::vector<qint32> errors;
        qint64 booked = 0;
        qint64 elapsedMs = 0;
    };

    // A charge of 500 requested for the guest number as given.
    Outcome request(const QString &guestNum)
    {
        exec(QStringLiteral("DELETE FROM YPST"));
        events.errors.clear();
        QList<ActionValue> answers;
        SvrPostingHandlers h([this] { return ctx(&refs); }, [&](ActionValue &answer) { answers.append(answer); });
        ActionValue rec = GlobalAction(QStringLiteral("Qor_In_Action_PostRequest"));
        PutAttr(rec, "GuestNum", Variant(guestNum));
        PutAttr(rec, "RequestType", Variant(qint32(32)));
        PutAttr(rec, "PostType", Variant(QStringLiteral("C")));
        PutAttr(rec, "TotalAmount", Variant(QStringLiteral("500")));
        Outcome outcome;
        QElapsedTimer clock;
        clock.start();
        h.PostRequest_I(rec);
        outcome.elapsedMs = clock.elapsed();
        EXPECT_EQ(answers.size(), 1);
        if (!answers.isEmpty())
            outcome.answerStat = AttrText(answers.first(), "AnswerStat");
        for (const auto &e : events.errors)
            outcome.errors.push_back(e.number);
        EXPECT_TRUE(comm.Query(QStringLiteral("SELECT COUNT(*) N FROM YPST")));
        outcome.booked = comm.ReadField(Variant(QStringLiteral("N"))).integerValue();
        return outcome;
    }

    SvrDefRefs refs;
};

TEST_P(SvrPostingNumberTextTest, AGuestNumAtAnyExponentIsRefusedAtOnceAsNoNumber)
{
    // The refusal of a guest number that is no number at all.
    const Outcome none = request(QStringLiteral("12A"));
    ASSERT_FALSE(none.answerStat.isEmpty());
    EXPECT_NE(none.answerStat, QStringLiteral("OK"));
    EXPECT_FALSE(none.errors.empty());
    EXPECT_EQ(none.booked, 0);
    // And the guest himself is charged.
    EXPECT_EQ(request(QStringLiteral("8001")).answerStat, QStringLiteral("OK"));

    for (const char *text : {"1e9223372036854775807", "1.5e-9223372036854775808", "1e-9223372036854775808",
                             "1e99999999999999999999", "-1e-400", "1e400"}) {
        SCOPED_TRACE(text);
        const Outcome outcome = request(QString::fromLatin1(text));
        EXPECT_LT(outcome.elapsedMs, 1000);
        EXPECT_EQ(outcome.answerStat, none.answerStat);
        EXPECT_EQ(outcome.errors, none.errors);
        EXPECT_EQ(outcome.booked, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, SvrPostingNumberTextTest, BothBackends(), BackendNamer());

} // namespace
