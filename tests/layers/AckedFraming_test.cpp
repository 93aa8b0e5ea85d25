// The shared steps of the acknowledging framings: which error a record that
// no ACK answered fails with, when a check refuses a record, and which
// characters count as a lone answer.
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/VirtualEventLoop.h"
#include "layers/AckedFraming.h"
#include "layers/FramingSupport.h"
#include "layers/LayerObject.h"

#include <QPointer>
#include <gtest/gtest.h>

using namespace qor;

namespace {

// One row of the table below: three flags that go in, and the error that must come out. The text
// is just a fragment of the description, because it is matched with contains().
struct UnackedCase
{
    bool lastNak;
    bool stopping;
    bool shutDownFirst;
    qint32 number;
    const char *text;
};

} // namespace

TEST(RaiseUnacknowledged, TheLastAnswerAndAStopDecideTheError)
{
    // All eight combinations of the flags are listed, which shows that shutDownFirst matters in
    // one pair alone: with lastNak and stopping both true, false gives Prot_ExpNak and true gives
    // Prot_Global.
    const UnackedCase cases[] = {
        {false, false, false, Prot_ExpEnq, "ENQ retries expired"},
        {false, false, true, Prot_ExpEnq, "ENQ retries expired"},
        {true, false, false, Prot_ExpNak, "NAK retries expired"},
        {true, false, true, Prot_ExpNak, "NAK retries expired"},
        {false, true, false, Prot_Global, "Error ShutDown while sending: "},
        {false, true, true, Prot_Global, "Error ShutDown while sending: "},
        // A NAK wins over the stop unless the framing puts the stop first.
        {true, true, false, Prot_ExpNak, "NAK retries expired"},
        {true, true, true, Prot_Global, "Error ShutDown while sending: "},
    };
    VirtualEventLoop loop;
    ScopedEventLoop scope(&loop);
    for (const UnackedCase &c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "lastNak " << c.lastNak << " stopping " << c.stopping << " shutDownFirst " << c.shutDownFirst);
        // The layer lives on the heap because release() leads to its deletion; the QPointer turns
        // null when that has happened.
        auto *layer = new LayerObject;
        QPointer<LayerObject> alive(layer);
        // Releasing the layer beforehand is what puts it in the stopping state. It can still be
        // passed to the call below, since its deletion waits until the loop runs.
        if (c.stopping)
            layer->release();
        try {
            // The ENQ text handed in must show up only in the rows with neither a NAK nor a stop.
            // The NAK and shutdown texts are not passed, so they have to come from the function
            // itself.
            RaiseUnacknowledged(*layer, c.lastNak, c.shutDownFirst, QStringLiteral("R17"), QStringLiteral("LLC_X/"),
                                QStringLiteral("ENQ retries expired"));
            ADD_FAILURE() << "nothing raised";
        } catch (const RaisedError &e) {
            EXPECT_EQ(e.number(), c.number);
            EXPECT_EQ(e.source(), QStringLiteral("LLC_X/"));
            EXPECT_TRUE(e.description().contains(QLatin1String(c.text))) << e.description().toStdString();
            if (c.number == Prot_Global)
                EXPECT_TRUE(e.description().contains(QStringLiteral("R17")));
        }
        // Each row releases its layer exactly once: stopping rows did so before the call, the
        // others do it here. Without this the check that the layer is gone would fail for them.
        if (!c.stopping)
            layer->release();
        loop.advance(1);
        EXPECT_FALSE(alive);
    }
}

TEST(RefuseMismatchedCheck, OnlyAWrongCheckNotIgnoredIsRefused)
{
    struct Case
    {
        const char *expected;
        const char *received;
        bool ignore;
        bool refused;
    };
    // The check passes only on an exact match or with ignore set. An empty received check counts
    // as wrong, and so does "4f" for "4F", so the comparison must stay case-sensitive.
    const Case cases[] = {
        {"4F", "4F", false, false}, {"4F", "4E", false, true}, {"4F", "4E", true, false},
        {"4F", "", false, true},    {"4F", "4f", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.expected << " / " << c.received << " ignore " << c.ignore);
        int refusals = 0;
        try {
            // The callback only counts, so the last check of the loop can tell no refusal, one
            // refusal and a repeated one apart.
            RefuseMismatchedCheck(QLatin1String(c.expected), QLatin1String(c.received), c.ignore,
                                  QStringLiteral("Prot/ReadRec"), [&refusals] { ++refusals; });
            EXPECT_FALSE(c.refused) << "a wrong check went through";
        } catch (const RaisedError &e) {
            EXPECT_TRUE(c.refused) << "a good check was refused";
            EXPECT_EQ(e.number(), Prot_CheckSum);
            EXPECT_EQ(e.source(), QStringLiteral("Prot/ReadRec"));
            EXPECT_EQ(e.description(), CheckSumMismatchText(QLatin1String(c.expected), QLatin1String(c.received)));
        }
        // The device is answered before the error goes on, and only then.
        EXPECT_EQ(refusals, c.refused ? 1 : 0);
    }
}

TEST(TakeLoneAnswer, AnAckOrNakAtTheStartIsTakenAndNothingElse)
{
    struct Case
    {
        QString buffer;
        bool taken;
        bool ack;
        bool nak;
    };
    // In the third row the ACK comes second, after an STX, so it belongs to a record and must not
    // be picked out.
    const Case cases[] = {
        {Ctl::str(Ctl::ACK), true, true, false},
        {Ctl::str(Ctl::NAK), true, false, true},
        {Ctl::str(Ctl::STX) + Ctl::str(Ctl::ACK), false, false, false},
        {QStringLiteral("A"), false, false, false},
        {QString(), false, false, false},
    };
    LayerObject layer;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.buffer.toStdString());
        // The call may empty the buffer it is given, so it works on a copy and c.buffer stays
        // intact for the comparison at the end.
        QString buffer = c.buffer;
        bool ack = false;
        bool nak = false;
        EXPECT_EQ(TakeLoneAnswer(layer, buffer, ack, nak), c.taken);
        EXPECT_EQ(ack, c.ack);
        EXPECT_EQ(nak, c.nak);
        // What is not an answer stays for the record that it begins.
        EXPECT_EQ(buffer, c.taken ? QString() : c.buffer);
    }
}
