// The link controller's relays of its layers' events: transport states into
// link states, framed records through the receive queue, device records to
// the framing under the shut-down lock, errors and monitor lines.
#include "monitor/MonLineTags.h"
#include "ControllerRig.h"

#include "core/ByteConv.h"
#include "layers/RecBufferFiles.h"
#include "layers/ReceiveJournal.h"
#include "core/QorErrorModule.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace qor;
using namespace qortest;

namespace {

class RelayTest : public ControllerTest
{
protected:
    // Builds QOR1 with its records kept in the buffer file while its link is
    // down.
    bool makeBuffered()
    {
        extraCol = {{QStringLiteral("COM_BufferMode"), Variant(QStringLiteral("Y"))}};
        return make();
    }
    // How often the record "<CALL/>" has gone to the PMS side.
    qsizetype callsToPms() const
    {
        return std::count_if(host.toPms.begin(), host.toPms.end(), [](const auto &r) { return r.xml == u"<CALL/>"; });
    }
    // No error said a record met an insufficient state: it was kept, not refused.
    void expectNoRefusalForState() const
    {
        for (const ErrorSeen &e : errors)
            EXPECT_NE(e.descr.left(18), u"Insufficient state") << e.descr.toStdString();
    }
    // Takes the link down and brings it alive again (whileDown runs while it
    // is down): the kept "<CALL/>" reaches the PMS side once, and only once.
    void expectCallRoutedOnceWhenAliveAgain(const std::function<void()> &whileDown = {})
    {
        form->SetLinkAllow(qor::LinkCommOff);
        loop.pump(50);
        if (whileDown)
            whileDown();
        if (HasFatalFailure())
            return;
        form->SetLinkAllow(qor::LinkCommOn);
        bringAlive();
        loop.pump(100);
        EXPECT_EQ(callsToPms(), 1);
        loop.pump(100);
        EXPECT_EQ(callsToPms(), 1) << "put back once";
    }
};

TEST_F(RelayTest, TransportStatesBecomeLinkStates)
{
    struct Case
    {
        const char *required;
        qint16 commState;
        qint32 linkState;
        const char *line;
    };
    const Case cases[] = {
        {"Y", CommSync, LinkCommOn, "ChangeCommState:Sync"},
        {"ASYNC", CommAsyn, LinkCommOn, "ChangeCommState:Asyn"},
        {"Y", CommAsyn, LinkCommOff, "ChangeCommState:Asyn"},
        {"N", CommAsyn, LinkCommOff, "ChangeCommState:Asyn"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.required);
        ASSERT_TRUE(make(QStringLiteral("QOR1"), ObjectConf({{"QOR1", "Required", c.required}})));
        // The ceiling CommOn lets the link reach CommOn; start from CommOn
        // for the cases that must fall back to CommOff.
        transport().state = CommAsyn;
        transport().connects = false;
        form->SetLinkAllow(LinkCommOn);
        form->ChangeLinkState(LinkCommOn);
        mon.clear();
        transport().setState(c.commState);
        EXPECT_EQ(form->LinkState(), c.linkState);
        EXPECT_TRUE(hasMonText(QString::fromLatin1(c.line)));
    }
}

TEST_F(RelayTest, TheCeilingCommOnOpensTheTransportAndTheLinkFollowsIt)
{
    ASSERT_TRUE(make());
    form->SetLinkAllow(LinkCommOn);
    ASSERT_EQ(transport().allowed, std::vector<qint16>{CommSync});
    EXPECT_EQ(form->LinkState(), LinkCommOn);
    EXPECT_EQ(host.linkStates, std::vector<qint32>{LinkCommOn});

    // A transport that cannot connect opens the editor at its node.
    transport().setState(CommOff);
    form->SetLinkAllow(LinkCommOff);
    transport().connects = false;
    form->SetLinkAllow(LinkCommOn);
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(host.opened[0].path, u"./QOR5/QOR1/COMM");
    EXPECT_EQ(host.opened[0].number, Comm_Connect);
}

TEST_F(RelayTest, FramedRecordsWaitInTheReceiveQueueWhileTheFramingAcknowledges)
{
    ASSERT_TRUE(make());
    form->SetLinkAllow(LinkCommOn);
    framing().holdAck = true;
    transport().deliver(QStringLiteral("<KeyAnswer/>"));
    loop.pump(100);
    EXPECT_TRUE(driver().received.empty()) << "delivered while the acknowledgement was owed";
    EXPECT_EQ(form->ReceiveQueue()->count(), 1);

    framing().ack();
    EXPECT_EQ(transport().written.back(), u"ACK");
    loop.pump(100);
    ASSERT_EQ(driver().received.size(), 1u);
    EXPECT_EQ(driver().received[0], u"<KeyAnswer/>");
    // The entry is gone and the panel shows the empty receive count.
    Variant obj, ref;
    qint32 state = 3;
    EXPECT_EQ(form->ReceiveQueue()->GetQueue(obj, ref, state, 3), 0);
    EXPECT_TRUE(hasMonText(QStringLiteral("|0")));
}

// The peer hangs up the moment it has the acknowledgement: the transport
// reports the close while the framing is still sending it (its send lets
// events run). The record it acknowledged goes to the driver and on to the
// PMS side once, before the link falls, and no refusal is reported.
TEST_F(RelayTest, ALinkThatFallsInsideTheAcknowledgementHandsTheRecordOnFirst)
{
    ASSERT_TRUE(make());
    bringAlive();
    driver().received.clear();
    framing().holdAck = true;
    transport().deliver(QStringLiteral("<CALL/>"));
    transport().onSend = [this] {
        transport().onSend = nullptr;
        transport().setState(qor::CommOff);
    };
    framing().ack();
    loop.pump(100);
    EXPECT_EQ(form->LinkState(), qor::LinkCommOff);
    ASSERT_EQ(std::count(driver().received.begin(), driver().received.end(), QStringLiteral("<CALL/>")), 1);
    EXPECT_EQ(callsToPms(), 1);
    for (const ErrorSeen &e : errors)
        EXPECT_EQ(e.descr.indexOf(QStringLiteral("moProtRecQ")), -1) << e.descr.toStdString();
    expectNoRefusalForState();
    loop.pump(3000);
    EXPECT_EQ(callsToPms(), 1);
}

TEST_F(RelayTest, ARecordBeyondTheQueueLimitIsKeptAndReported)
{
    ASSERT_TRUE(make());
    form->SetLinkAllow(LinkCommOn);
    framing().holdAck = true;
    for (int i = 1; i <= 6; ++i)
        transport().deliver(QStringLiteral("<R%1/>").arg(i));
    EXPECT_TRUE(hasError(Parse_Global, QStringLiteral("RefNum overflow, RefNum=\"6\"")));
    framing().ack();
    loop.pump(100);
    EXPECT_EQ(driver().received.size(), 6u);
    EXPECT_EQ(driver().received.front(), u"<R1/>");
}

TEST_F(RelayTest, RecordsOfALinkThatIsOffGoToTheBufferFileAndComeBackWhenItIsAlive)
{
    ASSERT_TRUE(makeBuffered());
    ASSERT_TRUE(form->ComBufFile().endsWith(u"Qor5Config_QOR1.BUF")) << form->ComBufFile().toStdString();
    for (const char *rec : {"<A/>", "<B/>", "<C/>"})
        framing().Received(QString::fromLatin1(rec));
    EXPECT_EQ(form->ReceiveQueue()->count(), 1); // the one free entry
    EXPECT_TRUE(hasMonText(QStringLiteral("|3")));
    EXPECT_TRUE(QFile::exists(form->ComBufFile()));

    bringAlive();
    loop.pump(100);
    EXPECT_TRUE(hasMonText(QStringLiteral("Read records from COM_Buffer: ") + form->ComBufFile() + QStringLiteral("(3)")));
    EXPECT_FALSE(QFile::exists(form->ComBufFile()));
    std::vector<QString> replayed;
    for (const QString &r : driver().received)
        if (r.size() == 4)
            replayed.push_back(r);
    EXPECT_EQ(replayed, (std::vector<QString>{"<A/>", "<B/>", "<C/>"}));
}

// A record taken in while the link was alive (the device has its
// acknowledgement) whose turn comes only after the link fell is kept in the
// buffer, not refused, and reaches the driver when the link is back.
TEST_F(RelayTest, ARecordWhoseLinkFellBeforeItsTurnWaitsInTheBuffer)
{
    ASSERT_TRUE(makeBuffered());
    bringAlive();
    driver().received.clear();
    framing().Received(QStringLiteral("<CALL/>"));
    form->SetLinkAllow(qor::LinkCommOff);
    loop.pump(100);
    ASSERT_LT(form->LinkState(), qor::LinkStart);
    EXPECT_TRUE(QFile::exists(form->ComBufFile()));
    expectNoRefusalForState();

    form->SetLinkAllow(qor::LinkCommOn);
    bringAlive();
    loop.pump(100);
    EXPECT_EQ(std::count(driver().received.begin(), driver().received.end(), QStringLiteral("<CALL/>")), 1);
}

// A device record held while its link comes up, whose link then falls (the
// transport gone, or the link ended with the transport still there), is
// kept in the receive journal and routed once when the link is alive.
TEST_F(RelayTest, AHeldRecordWhoseLinkFellWaitsInTheJournal)
{
    for (qint32 ceiling : {qor::LinkCommOff, qor::LinkEnd}) {
        SCOPED_TRACE(ceiling);
        host.toPms.clear();
        mon.clear();
        errors.clear();
        ASSERT_TRUE(makeBuffered());
        form->SetLinkAllow(qor::LinkCommOn);
        form->SetLinkAllow(qor::LinkStart);
        driver().Received(QStringLiteral("<LinkAlive Date=\"260101\" Time=\"120000\"/>"));
        ASSERT_EQ(form->LinkState(), qor::LinkStart);
        framing().Received(QStringLiteral("<CALL/>"));
        loop.pump(50);
        ASSERT_TRUE(std::any_of(mon.begin(), mon.end(), [](const MonLine &m) {
            return m.value.toString().startsWith(u"Insufficient LinkState: Qor5 will try to process \"CALL\"");
        })) << "the record is not held";
        form->SetLinkAllow(ceiling);
        loop.pump(100);
        ASSERT_LT(form->LinkState(), qor::LinkStartReq);
        EXPECT_EQ(callsToPms(), 0);
        EXPECT_TRUE(hasMonText(QStringLiteral("Link down: \"CALL\" kept in the receive journal for the next link")));
        expectNoRefusalForState();

        expectCallRoutedOnceWhenAliveAgain();
        form.reset();
    }
}

// A record taken in (and acknowledged) while the link is up but not alive
// (after the transport came back, or while the link ends), from a device
// that takes no answers and so cannot be told to send it again, waits in
// the buffer file and is routed once the link is alive.
TEST_F(RelayTest, ARecordThatFindsTheLinkNotAliveWaitsInTheJournal)
{
    struct Case
    {
        const char *name;
        qint32 ceiling; // set from alive
    };
    for (const Case &c : {Case{"the link ends", qor::LinkEnd}, Case{"the transport is back", qor::LinkCommOn}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(makeBuffered());
        bringAlive();
        if (c.ceiling == qor::LinkCommOn)
            form->SetLinkAllow(qor::LinkCommOff);
        form->SetLinkAllow(c.ceiling);
        loop.pump(50);
        ASSERT_GE(form->LinkState(), qor::LinkCommOn);
        ASSERT_LT(form->LinkState(), qor::LinkStartReq);
        host.toPms.clear();
        errors.clear();
        framing().Received(QStringLiteral("<CALL/>"));
        loop.pump(50);
        EXPECT_EQ(callsToPms(), 0);
        EXPECT_TRUE(QFile::exists(form->ComBufFile()));
        expectNoRefusalForState();

        expectCallRoutedOnceWhenAliveAgain();
        form.reset();
    }
}

// A record taken in while this link is alive but routed to a PMS object
// whose link fell a moment before (the objects are not ended yet) is
// refused there; acknowledged already, it waits in the receive journal and
// is routed once when the link is alive again, also by a rebuilt object.
TEST_F(RelayTest, ARecordThatThePmsSideRefusesWaitsInTheJournal)
{
    for (bool rebuilt : {false, true}) {
        SCOPED_TRACE(rebuilt ? "the objects built again" : "the same objects");
        ASSERT_TRUE(makeBuffered());
        bringAlive();
        host.toPms.clear();
        host.pmsLinkDown = true;
        framing().Received(QStringLiteral("<CALL/>"));
        loop.pump(50);
        EXPECT_EQ(callsToPms(), 0);
        EXPECT_TRUE(hasMonText(QStringLiteral("Link down: \"CALL\" kept in the receive journal for the next link")));

        expectCallRoutedOnceWhenAliveAgain([&] {
            host.pmsLinkDown = false;
            if (rebuilt)
                ASSERT_TRUE(rebuild());
        });
        if (HasFatalFailure())
            return;
        form.reset();
    }
}

// On a link whose records are kept for its return, a record the framing
// took in is on the disk until the driver has it; one that a killed run
// left there reaches the driver of the next run once. Without the buffer
// mode there is no journal: such a peer sends again what was not answered.
TEST_F(RelayTest, AReceivedRecordIsJournalledUntilTheDriverHasItAndOutlivesTheObject)
{
    ASSERT_TRUE(makeBuffered());
    const QString journal = ReceiveJournal::FileName(confFile->path(), QStringLiteral("QOR1"));
    bringAlive();
    framing().holdAck = true;
    transport().deliver(QStringLiteral("<KeyAnswer/>"));
    ASSERT_TRUE(QFile::exists(journal));
    EXPECT_GT(QFileInfo(journal).size(), 0);
    framing().ack();
    loop.pump(100);
    ASSERT_EQ(std::count(driver().received.begin(), driver().received.end(), QStringLiteral("<KeyAnswer/>")), 1);
    EXPECT_EQ(QFileInfo(journal).size(), 0) << "handed on, struck out";

    // The next one is taken in, and the object goes before its turn came.
    transport().deliver(QStringLiteral("<PS P#7/>"));
    framing().ack();
    ASSERT_TRUE(rebuild());
    bringAlive();
    loop.pump(100);
    EXPECT_EQ(std::count(driver().received.begin(), driver().received.end(), QStringLiteral("<PS P#7/>")), 1);
    EXPECT_TRUE(hasMonText(QStringLiteral("Read records from the receive journal: ") + journal + QStringLiteral("(1)")));
    form.reset();
    EXPECT_FALSE(QFile::exists(journal)) << "an empty journal is removed with its object";

    extraCol.clear();
    ASSERT_TRUE(make());
    bringAlive();
    framing().holdAck = true;
    transport().deliver(QStringLiteral("<PS P#8/>"));
    EXPECT_FALSE(QFile::exists(journal));
}

TEST_F(RelayTest, TheBufferFileIsTheOwnersAloneAndHoldsNoRecordInClear)
{
    ASSERT_TRUE(makeBuffered());
    const QString card = QStringLiteral("$A|RN5|$#4111111111111111|");
    framing().Received(card);
    QFile file(form->ComBufFile());
    ASSERT_TRUE(file.exists());
    EXPECT_EQ(file.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    file.close();
    EXPECT_FALSE(stored.contains("4111111111111111"));
    EXPECT_FALSE(stored.contains(card.toLatin1().toBase64())) << stored.constData();
    // A line of an earlier, plain Base64 file is still read back.
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(QByteArray("<OLD/>").toBase64() + "\r\n");
    file.close();

    bringAlive();
    loop.pump(100);
    std::vector<QString> replayed;
    for (const QString &r : driver().received)
        if (r == card || r == u"<OLD/>")
            replayed.push_back(r);
    EXPECT_EQ(replayed, (std::vector<QString>{card, "<OLD/>"}));
}

// The size in MiB is rounded half to even; one whose bytes no 64-bit number
// holds takes the largest that does, so nothing is dropped.
TEST_F(RelayTest, ABufferFileAtItsLimitDropsTheRecordAndSaysSo)
{
    const struct
    {
        const char *maxMb;
        qint64 limitMb; // 0: no record of these is dropped
    } cases[] = {{"1", 1}, {"1.5", 2}, {"2.5", 2}, {"1e20", 0}};
    const QString big(200 * 1024, QLatin1Char('x'));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.maxMb);
        extraCol = {{QStringLiteral("COM_BufferMode"), Variant(QStringLiteral("Y"))},
                    {QStringLiteral("COM_BufferMaxMB"), Variant(QString::fromLatin1(c.maxMb))}};
        ASSERT_TRUE(make());
        QFile::remove(form->ComBufFile());
        errors.clear();
        // The receive queue's own limit (RefNum) is reported as well, and
        // does not concern the file.
        std::vector<ErrorSeen> full;
        qint64 before = 0;
        for (int i = 0; i < 16 && full.empty(); ++i) {
            before = QFileInfo(form->ComBufFile()).size();
            framing().Received(big);
            for (const ErrorSeen &e : errors)
                if (e.descr.startsWith(u"COM_Buffer full"))
                    full.push_back(e);
        }
        if (c.limitMb == 0) {
            EXPECT_TRUE(full.empty()) << full.front().descr.toStdString();
            continue;
        }
        ASSERT_EQ(full.size(), 1u);
        EXPECT_EQ(full[0].number, Parse_Global);
        EXPECT_TRUE(full[0].descr.startsWith(QStringLiteral("COM_Buffer full (COM_BufferMaxMB=\"%1\")").arg(c.limitMb)))
            << full[0].descr.toStdString();
        // The record that did not fit is the one that would have passed the
        // limit.
        EXPECT_EQ(QFileInfo(form->ComBufFile()).size(), before);
        EXPECT_LE(before, c.limitMb * 1024 * 1024);
        EXPECT_GT(before, c.limitMb * 1024 * 1024 - 400 * 1024);
    }
}

TEST_F(RelayTest, DeviceRecordsReachTheFramingUnderTheShutDownLock)
{
    ASSERT_TRUE(make());
    bringAlive();
    bool lockedDuringSend = false;
    framing().onSend = [&] { lockedDuringSend = host.isLocked(QStringLiteral("QOR1")); };
    form->Send(QStringLiteral("<WakeupSet RoomNum=\"101\"/>"), 0);
    loop.pump(10);
    EXPECT_TRUE(lockedDuringSend);
    EXPECT_FALSE(host.isLocked(QStringLiteral("QOR1")));
    EXPECT_TRUE(transport().written.back().contains(u"WakeupSet"));

    // A framing send that raises leaves the lock released and is reported.
    framing().throwOnSend = true;
    form->Send(QStringLiteral("<WakeupSet RoomNum=\"102\"/>"), 0);
    loop.pump(10);
    EXPECT_FALSE(host.isLocked(QStringLiteral("QOR1")));
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back().source, u"QOR5Form/moParseEvt_OnSend/PassFraming/Send");
    EXPECT_EQ(errors.back().descr, u"line broken");
}

TEST_F(RelayTest, ErrorsAndMonitorLinesOfTheLayersReachTheErrorObjectAndMonitor)
{
    ASSERT_TRUE(make());
    transport().OnError(Comm_State, QStringLiteral("Tcp/Connect"), QStringLiteral("refused"));
    driver().OnError(Parse_Global, QStringLiteral("Drv/Parse"), QStringLiteral("bad"));
    framing().OnError(Prot_Global, QStringLiteral("Frm/Rec"), QStringLiteral("lost"));
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0].source, u"CommClass/Tcp/Connect");
    EXPECT_EQ(errors[1].source, u"ParseClass/Drv/Parse");
    EXPECT_EQ(errors[2].source, u"ProtClass/Frm/Rec");
    // Every error is also a monitor line of type 2.
    int errorLines = 0;
    for (const MonLine &m : mon)
        errorLines += m.type == MonErrMsg;
    EXPECT_EQ(errorLines, 3);

    mon.clear();
    framing().OnMonDisplay(MonRecReceived, Variant::array({Variant(QStringLiteral("frame")), Variant(QStringLiteral("data"))}));
    driver().OnMonDisplay(MonMessLvl3, Variant(QStringLiteral("driver line")));
    ASSERT_EQ(mon.size(), 2u);
    EXPECT_EQ(mon[0].value.toString(), u"frame");
    EXPECT_EQ(mon[1].value.toString(), u"driver line");
}

TEST_F(RelayTest, AFramingReportsWhatItLeavesUnsentWhenTheObjectIsBuiltAgain)
{
    ASSERT_TRUE(make());
    bringAlive();
    framing().atRelease = [](PassFraming &f) {
        f.OnError(Prot_Global, QStringLiteral("Frm/Send/"),
                  QStringLiteral("Framing released, record not sent: \"R1\""));
    };
    errors.clear();
    // A repeated Init makes new layers and lets the old ones go.
    ASSERT_TRUE(form->Init(col, false));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].source, u"ProtClass/Frm/Send/");
    EXPECT_EQ(errors[0].descr, u"Framing released, record not sent: \"R1\"");
    loop.pump(0);
}

TEST_F(RelayTest, EnqRetriesExpiredRestartsOrWaitsAsConfigured)
{
    struct Case
    {
        const char *reInit;
        bool alive;
        bool protFail;
    };
    const Case cases[] = {{"X", true, true}, {"Y", true, true}, {"N5", true, false}, {"X", false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reInit);
        host.linkStates.clear();
        ASSERT_TRUE(make(QStringLiteral("QOR1"), ObjectConf({{"PROT", "ReInit_On_ExpEnq", c.reInit}})));
        if (c.alive)
            bringAlive();
        else
            form->SetLinkAllow(LinkCommOn);
        const qint64 before = loop.monotonicMs();
        framing().OnError(Prot_ExpEnq, QStringLiteral("Frm/Send"), QStringLiteral("ENQ retries expired"));
        EXPECT_EQ(form->LinkState() == LinkProtFail, c.protFail);
        if (QString::fromLatin1(c.reInit) == u"N5") {
            EXPECT_TRUE(hasMonText(QStringLiteral("Waiting for ReTry: ProtReInitWait = 5sec.")));
            EXPECT_GE(loop.monotonicMs() - before, 5000);
        }
    }
}

TEST_F(RelayTest, AStopRequestCutsTheRetryWaitShort)
{
    ASSERT_TRUE(make(QStringLiteral("QOR1"), ObjectConf({{"PROT", "ReInit_On_ExpEnq", "N5"}})));
    loop.post([this] { host.SetStartStopReq(StopShutDown); });
    const qint64 before = loop.monotonicMs();
    EXPECT_FALSE(form->ProtReInitWaitFor(QStringLiteral("ReInit")));
    EXPECT_LE(loop.monotonicMs() - before, 200);
}

TEST_F(RelayTest, ASchemaErrorWhileStartingStartsANewLinkSequence)
{
    ASSERT_TRUE(make());
    form->SetLinkAllow(LinkCommOn);
    form->SetLinkAllow(LinkStart);
    ASSERT_EQ(form->LinkState(), LinkStartReq);
    driver().sent.clear();
    driver().OnError(Xml_Schema, QStringLiteral("Drv/Parse"), QStringLiteral("schema"));
    EXPECT_TRUE(hasMonText(QStringLiteral("Initializing a new LinkSequence via \"LinkStart\"")));
    EXPECT_EQ(sentNames(), std::vector<QString>{"LinkStart"});
}

} // namespace
