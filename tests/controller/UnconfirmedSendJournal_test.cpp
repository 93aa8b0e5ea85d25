// A journalled PMS record handed to a device object whose connection
// closes before the transport wrote the record: the record is not lost. It
// stays in the PMS object's receive journal, and after the objects are built
// again it reaches the device once, in its order, also when the device
// connected again during the link-down.
#include "ControllerRig.h"

#include "layers/ReceiveJournal.h"
#include "layers/SendResult.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <utility>

using namespace qor;
using namespace qortest;

namespace {

// A connection-oriented transport whose writes the test holds: a held send
// returns as handed over and is settled when the test says, written or lost
// with the connection, as a socket's buffered bytes are.
class HeldWriteTransport : public StateTransport
{
public:
    using StateTransport::StateTransport;

    bool Send(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer = QString()) override
    {
        if (state != CommSync) {
            piResult |= SendCommFailed;
            OnSend(psBuffer, piResult, psMonBuffer);
            return false;
        }
        (holdWrites ? held : peerRead) << psBuffer;
        OnSend(psBuffer, piResult, psMonBuffer);
        return true;
    }
    bool SendUnconfirmed() const override { return !held.isEmpty(); }
    void AwaitSendOutcome(const std::function<void(qint32)> &outcome) override
    {
        if (held.isEmpty())
            outcome(0);
        else
            outcomes.push_back(outcome);
    }
    // The peer's end closes: what was held never reaches it.
    void peerCloses()
    {
        held.clear();
        tell(SendCommFailed);
        setState(CommAsyn);
    }
    // The peer goes, but the transport stays connected (a server that does
    // not check its state): what was held never reaches it, and the link
    // stays alive for the next peer.
    void peerGoesLinkStays()
    {
        held.clear();
        tell(SendCommFailed);
    }
    // The held bytes are written after all.
    void written()
    {
        peerRead << std::exchange(held, {});
        tell(0);
    }
    // A peer connects (again).
    void peerConnects() { setState(CommSync); }
    bool CommAllow(qint16 piState) override
    {
        if (piState == CommOff) {
            held.clear();
            tell(SendCommFailed);
        }
        return StateTransport::CommAllow(piState);
    }

    bool holdWrites = false;
    QStringList held;
    // What the device's peer read, on every connection.
    QStringList peerRead;

private:
    void tell(qint32 result)
    {
        const auto waiting = std::exchange(outcomes, {});
        for (const auto &outcome : waiting)
            outcome(result);
    }
    std::vector<std::function<void(qint32)>> outcomes;
};

class HeldWriteLayers : public TestLayers
{
public:
    std::unique_ptr<CommMainClass> CreateComm(ObjPropertyCol &, QString &, bool) override
    {
        auto t = std::make_unique<HeldWriteTransport>(log);
        transport = t.get();
        held = t.get();
        return t;
    }
    QPointer<HeldWriteTransport> held;
};

class UnconfirmedSendJournalTest : public ControllerTest
{
protected:
    void TearDown() override
    {
        host.deviceForm = nullptr;
        device.reset();
        ControllerTest::TearDown();
    }

    // The device object QOR1 built (again) and brought alive.
    bool makeDevice()
    {
        host.deviceForm = nullptr;
        collectRead();
        device.reset();
        loop.pump(0);
        device = std::make_unique<QOR5Form>(&host, &deviceLayers);
        ObjPropertyCol c;
        c.set(QStringLiteral("ObjName"), Variant(QStringLiteral("QOR1")));
        c.set(QStringLiteral("PmsNum"), Variant(1));
        c.set(QStringLiteral("QorNum"), Variant(1));
        if (!device->Init(c, false))
            return false;
        host.deviceForm = [this](const QString &xml) {
            if (device)
                device->Send(xml, 0);
        };
        device->SetLinkAllow(LinkCommOn);
        device->SetLinkAllow(LinkStart);
        deviceLayers.driver->Received(QStringLiteral("<LinkAlive Date=\"260101\" Time=\"120000\"/>"));
        device->SetLinkAllow(LinkAlive);
        loop.pump(0);
        return device->LinkState() == LinkAlive;
    }
    HeldWriteTransport &deviceTransport() { return *deviceLayers.held; }
    void guestIn(int number)
    {
        framing().Received(QStringLiteral("<GuestIn RoomNum=\"101\" GuestNum=\"%1\"/>").arg(number));
    }
    void collectRead()
    {
        if (deviceLayers.held) {
            read << deviceLayers.held->peerRead;
            deviceLayers.held->peerRead.clear();
        }
    }
    // The guest numbers of the check-ins the device's peers read, in order.
    QStringList readByPeers()
    {
        collectRead();
        static const QRegularExpression guest(QStringLiteral("GuestNum=\"(\\d+)\""));
        QStringList numbers;
        for (const QString &text : read)
            if (ElementOf(text) == QStringLiteral("GuestIn"))
                numbers << guest.match(text).captured(1);
        return numbers;
    }

    HeldWriteLayers deviceLayers;
    std::unique_ptr<QOR5Form> device;
    QStringList read;
};

} // namespace

// The connection closes while the second of three check-ins is still held
// by the transport, or the link ends with it held, or it is written just
// before the close: the device's peers read each check-in once, in the
// order the PMS sent them, across the rebuild of both objects.
TEST_F(UnconfirmedSendJournalTest, ARecordNotWrittenWhenItsConnectionWentGoesOnceAfterTheRebuildInItsOrder)
{
    enum class Held { LostWithThePeer, LostAtTheLinkEnd, WrittenBeforeTheClose };
    struct Case
    {
        const char *name;
        Held held;
    };
    const Case cases[] = {
        {"the peer's end closes", Held::LostWithThePeer},
        {"the link ends", Held::LostAtTheLinkEnd},
        {"written before the close", Held::WrittenBeforeTheClose},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        read.clear();
        ASSERT_TRUE(make(QStringLiteral("PMS1")));
        const QString journal = ReceiveJournal::FileName(confFile->path(), QStringLiteral("PMS1"));
        bringAlive();
        ASSERT_EQ(form->LinkState(), LinkAlive);
        ASSERT_TRUE(makeDevice());

        guestIn(1);
        loop.pump(50);
        deviceTransport().holdWrites = true;
        guestIn(2);
        loop.pump(50);
        ASSERT_EQ(deviceTransport().held.size(), 1);
        deviceTransport().holdWrites = false;
        switch (c.held) {
        case Held::LostWithThePeer:
            deviceTransport().peerCloses();
            break;
        case Held::LostAtTheLinkEnd:
            device->SetLinkAllow(LinkCommOff);
            break;
        case Held::WrittenBeforeTheClose:
            deviceTransport().written();
            deviceTransport().peerCloses();
            break;
        }
        loop.pump(500);
        EXPECT_LT(device->LinkState(), LinkCommOn);
        EXPECT_EQ(QFileInfo(journal).size() > 0, c.held != Held::WrittenBeforeTheClose)
            << "kept only when not written";

        // A check-in while the device is down; the device connects again
        // during the link-down, and the link ends a moment later.
        guestIn(3);
        loop.pump(50);
        deviceTransport().peerConnects();
        loop.pump(450);
        device->SetLinkAllow(LinkCommOff);
        loop.pump(1100);

        // Both objects are built again; the PMS journal goes at the next link.
        form->ReleaseJournal();
        ASSERT_TRUE(rebuild(QStringLiteral("PMS1")));
        bringAlive();
        ASSERT_TRUE(makeDevice());
        form->DeviceLinkAlive();
        loop.pump(300);
        guestIn(4);
        loop.pump(300);
        EXPECT_EQ(readByPeers(), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                              QStringLiteral("4")}));
        EXPECT_EQ(QFileInfo(journal).size(), 0) << "everything delivered, nothing kept";
        form->DeviceLinkAlive();
        loop.pump(300);
        EXPECT_EQ(readByPeers().size(), 4) << "nothing sent twice";
        host.deviceForm = nullptr;
        device.reset();
        form.reset();
    }
}

// The connection to the device's peer goes while check-ins are still held
// by the transport, but the link stays alive: those that did not get
// through go again before the next check-in, in their order, and once.
TEST_F(UnconfirmedSendJournalTest, ARecordNotWrittenWhileTheLinkStaysUpGoesBeforeAnyNewerOne)
{
    struct Case
    {
        const char *name;
        int held; // check-ins held when the peer goes
        bool newerTakenIn; // one more came in before, and waits to be routed
    };
    const Case cases[] = {
        {"one held", 1, false},
        {"two held", 2, false},
        {"a newer one taken in before the peer went", 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        read.clear();
        ASSERT_TRUE(make(QStringLiteral("PMS1")));
        const QString journal = ReceiveJournal::FileName(confFile->path(), QStringLiteral("PMS1"));
        bringAlive();
        ASSERT_TRUE(makeDevice());

        guestIn(1);
        loop.pump(50);
        deviceTransport().holdWrites = true;
        for (int i = 0; i < c.held; ++i)
            guestIn(2 + i);
        loop.pump(50);
        ASSERT_EQ(deviceTransport().held.size(), c.held);
        deviceTransport().holdWrites = false;
        int next = 2 + c.held;
        if (c.newerTakenIn)
            guestIn(next++);
        deviceTransport().peerGoesLinkStays();
        loop.pump(50);
        ASSERT_EQ(device->LinkState(), LinkAlive);

        guestIn(next);
        loop.pump(300);
        QStringList expected;
        for (int i = 1; i <= next; ++i)
            expected << QString::number(i);
        EXPECT_EQ(readByPeers(), expected);
        EXPECT_EQ(QFileInfo(journal).size(), 0) << "everything delivered, nothing kept";
        form->DeviceLinkAlive();
        guestIn(next + 1);
        loop.pump(300);
        expected << QString::number(next + 1);
        EXPECT_EQ(readByPeers(), expected) << "nothing sent twice";
        host.deviceForm = nullptr;
        device.reset();
        form.reset();
    }
}

namespace {

// A device object QOR1 in buffer mode, whose received records are kept
// until the PMS object PMS1 beside it sent them; PMS1's transport holds its
// writes when told.
class BufferModeToPmsTest : public ControllerTest
{
protected:
    void TearDown() override
    {
        host.pmsForm = nullptr;
        pms.reset();
        ControllerTest::TearDown();
    }
    bool makePms()
    {
        host.pmsForm = nullptr;
        pms.reset();
        loop.pump(0);
        pms = std::make_unique<QOR5Form>(&host, &pmsLayers);
        ObjPropertyCol c;
        c.set(QStringLiteral("ObjName"), Variant(QStringLiteral("PMS1")));
        c.set(QStringLiteral("PmsNum"), Variant(1));
        c.set(QStringLiteral("QorNum"), Variant(1));
        if (!pms->Init(c, false))
            return false;
        pms->SetLinkAllow(LinkCommOn);
        pms->SetLinkAllow(LinkStart);
        pmsLayers.driver->Received(QStringLiteral("<LinkStart Date=\"260101\" Time=\"120000\"/>"));
        pms->SetLinkAllow(LinkAlive);
        pmsLayers.driver->Received(QStringLiteral("<LinkAlive Date=\"260101\" Time=\"120000\"/>"));
        loop.pump(0);
        host.pmsForm = [this](const QString &xml) {
            if (pms)
                pms->Send(xml, 0);
        };
        return pms->LinkState() == LinkAlive;
    }
    qsizetype readByPms(const QString &xml)
    {
        if (pmsLayers.held) {
            read << pmsLayers.held->peerRead;
            pmsLayers.held->peerRead.clear();
        }
        return read.count(xml);
    }

    HeldWriteLayers pmsLayers;
    std::unique_ptr<QOR5Form> pms;
    QStringList read;
};

} // namespace

// The PMS's connection closes while the device's record is still held by
// PMS1's transport: the record stays in the device object's journal and
// reaches the PMS once after PMS1 is built again.
TEST_F(BufferModeToPmsTest, ARecordHeldWhenThePmsConnectionWentGoesOnceWhenThePmsIsBack)
{
    extraCol = {{QStringLiteral("COM_BufferMode"), Variant(QStringLiteral("Y"))}};
    ASSERT_TRUE(make());
    ASSERT_TRUE(makePms());
    bringAlive();
    const QString journal = ReceiveJournal::FileName(confFile->path(), QStringLiteral("QOR1"));
    const QString call = QStringLiteral("<CALL/>");

    pmsLayers.held->holdWrites = true;
    framing().Received(call);
    loop.pump(200);
    ASSERT_EQ(pmsLayers.held->held, QStringList{call});
    pmsLayers.held->holdWrites = false;
    pmsLayers.held->peerCloses();
    loop.pump(200);
    EXPECT_EQ(readByPms(call), 0);
    EXPECT_GT(QFileInfo(journal).size(), 0) << "kept, since the PMS never read it";

    ASSERT_TRUE(makePms());
    form->PmsLinksAlive();
    loop.pump(200);
    EXPECT_EQ(readByPms(call), 1);
    EXPECT_EQ(QFileInfo(journal).size(), 0);
    form->PmsLinksAlive();
    loop.pump(200);
    EXPECT_EQ(readByPms(call), 1) << "sent again once";
}

// A device posting whose bytes PMS1's transport wrote just before the PMS's
// connection closed was delivered: it is not put back from the journal (the
// double-posting check would pass it over as its own first pass), and the
// PMS books it once, also after PMS1 is built again.
TEST_F(BufferModeToPmsTest, APostingWrittenJustBeforeThePmsConnectionClosedIsNotPutBack)
{
    extraCol = {{QStringLiteral("COM_BufferMode"), Variant(QStringLiteral("Y"))}};
    ASSERT_TRUE(make());
    ASSERT_TRUE(makePms());
    bringAlive();
    const QString journal = ReceiveJournal::FileName(confFile->path(), QStringLiteral("QOR1"));
    const QString posting = QStringLiteral("<PostSimple RoomNum=\"101\" TotalAmount=\"100\" PostType=\"1\" CheckNum=\"124\"/>");

    pmsLayers.held->holdWrites = true;
    framing().Received(posting);
    loop.pump(200);
    ASSERT_EQ(pmsLayers.held->held.size(), 1);
    pmsLayers.held->holdWrites = false;
    const QString sent = pmsLayers.held->held.first();
    pmsLayers.held->written();
    pmsLayers.held->peerCloses();
    loop.pump(200);
    EXPECT_EQ(readByPms(sent), 1);
    EXPECT_EQ(QFileInfo(journal).size(), 0) << "delivered, nothing kept";

    ASSERT_TRUE(makePms());
    form->PmsLinksAlive();
    loop.pump(200);
    EXPECT_EQ(readByPms(sent), 1) << "booked once";
}
