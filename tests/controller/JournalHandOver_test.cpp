// A journalled device record routed to a real PMS object: the record leaves
// the receive journal only when the PMS object's driver took it, and one
// whose send failed stays there and goes again when the link is back.
#include "ControllerRig.h"

#include "layers/ReceiveJournal.h"
#include "layers/SendResult.h"
#include "core/QorErrorModule.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>

using namespace qor;
using namespace qortest;

namespace {

class HandOverTest : public ControllerTest
{
protected:
    void TearDown() override
    {
        host.pmsForm = nullptr;
        pms.reset();
        pms2.reset();
        ControllerTest::TearDown();
    }

    // A PMS object beside the device object, alive.
    bool makePmsObject(std::unique_ptr<QOR5Form> &object, TestLayers &objectLayers, int number)
    {
        object.reset();
        object = std::make_unique<QOR5Form>(&host, &objectLayers);
        ObjPropertyCol c;
        c.set(QStringLiteral("ObjName"), Variant(QStringLiteral("PMS%1").arg(number)));
        c.set(QStringLiteral("PmsNum"), Variant(number));
        c.set(QStringLiteral("QorNum"), Variant(1));
        if (!object->Init(c, false))
            return false;
        object->SetLinkAllow(LinkCommOn);
        object->SetLinkAllow(LinkStart);
        objectLayers.driver->Received(QStringLiteral("<LinkStart Date=\"260101\" Time=\"120000\"/>"));
        object->SetLinkAllow(LinkAlive);
        objectLayers.driver->Received(QStringLiteral("<LinkAlive Date=\"260101\" Time=\"120000\"/>"));
        loop.pump(0);
        return object->LinkState() == LinkAlive;
    }

    // The PMS object PMS1 beside the device object, alive, taking what the
    // device object routes to the PMS side.
    bool makePms()
    {
        host.pmsForm = nullptr;
        if (!makePmsObject(pms, pmsLayers, 1))
            return false;
        host.pmsForm = [this](const QString &xml) {
            if (pms)
                pms->Send(xml, 0);
        };
        return true;
    }

    // PMS1 and PMS2, alive, each taking what the device object routes to
    // all PMS objects, as its text or as the device object's document.
    bool makeTwoPms(bool asDocument = false)
    {
        host.pmsForm = nullptr;
        host.pmsFormDocument = nullptr;
        if (!makePmsObject(pms, pmsLayers, 1) || !makePmsObject(pms2, pms2Layers, 2))
            return false;
        if (asDocument) {
            // Without a masked form to write, the PMS objects queue the
            // document itself instead of a copy.
            for (QOR5Form *object : {pms.get(), pms2.get()})
                object->PropertyCol().set(QStringLiteral("MonMask"), Variant(0));
            host.pmsFormDocument = [this](XmlDocClass &doc) {
                for (QOR5Form *object : {pms.get(), pms2.get()})
                    if (object)
                        object->Send(doc, 0);
            };
            return true;
        }
        host.pmsForm = [this](const QString &xml) {
            for (QOR5Form *object : {pms.get(), pms2.get()})
                if (object)
                    object->Send(xml, 0);
        };
        return true;
    }

    // The device object QOR1 with its receive journal and the PMS object
    // beside it, both alive: the journal file's name, empty when they did not
    // come up.
    QString makeJournalledPair()
    {
        extraCol = {{QStringLiteral("COM_BufferMode"), Variant(QStringLiteral("Y"))}};
        if (!make() || !makePms())
            return QString();
        bringAlive();
        return ReceiveJournal::FileName(confFile->path(), QStringLiteral("QOR1"));
    }

    qsizetype sentToPms(const QString &xml) const { return sentBy(pmsLayers, xml); }
    static qsizetype sentBy(const TestLayers &objectLayers, const QString &xml)
    {
        const std::vector<QString> &sent = objectLayers.driver->sent;
        return std::count(sent.begin(), sent.end(), xml);
    }

    TestLayers pmsLayers;
    std::unique_ptr<QOR5Form> pms;
    TestLayers pms2Layers;
    std::unique_ptr<QOR5Form> pms2;
};

} // namespace

// The result bits of a send that did not get through: the transport's, the
// framing's (NAK or ENQ retries ran out, any other error) and the driver's
// own (refused in its link state, failed). A record kept by the driver to be
// sent later and an acknowledgement written on the way are no failures.
TEST_F(HandOverTest, ARecordWhoseSendToThePmsFailedStaysInTheJournalAndGoesAgainWhenTheLinkIsBack)
{
    struct Case
    {
        const char *name;
        qint32 bits;
        bool failed;
    };
    const Case cases[] = {
        {"sent", 0, false},
        {"transport down", SendCommFailed, true},
        {"NAK retries ran out", SendNakExpired | SendOtherError, true},
        {"ENQ retries ran out", SendEnqExpired, true},
        {"other framing error", SendOtherError, true},
        {"refused by the driver in its link state", 0x10, true},
        {"the driver failed", 0x40, true},
        {"kept by the driver for later", SendKeepParseRec, false},
        {"acknowledgement written on the way", SendAckInReceive, false},
    };
    const QString call = QStringLiteral("<CALL/>");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString journal = makeJournalledPair();
        ASSERT_FALSE(journal.isEmpty());
        pmsLayers.driver->resultBits = c.bits;
        framing().Received(call);
        loop.pump(200);
        ASSERT_EQ(sentToPms(call), 1);
        EXPECT_EQ(QFileInfo(journal).size() > 0, c.failed) << "kept in the journal only when the send failed";

        // The link is back: a failed record goes once more, and then is done.
        pmsLayers.driver->resultBits = 0;
        form->SetLinkAllow(LinkCommOff);
        loop.pump(50);
        form->SetLinkAllow(LinkCommOn);
        bringAlive();
        loop.pump(200);
        EXPECT_EQ(sentToPms(call), c.failed ? 2 : 1);
        EXPECT_EQ(QFileInfo(journal).size(), 0);
        loop.pump(200);
        EXPECT_EQ(sentToPms(call), c.failed ? 2 : 1) << "sent again once";
        host.pmsForm = nullptr;
        pms.reset();
        form.reset();
    }
}

// A driver that raises while sending did not take the record either.
TEST_F(HandOverTest, ARecordWhoseSendRaisedStaysInTheJournal)
{
    const QString journal = makeJournalledPair();
    ASSERT_FALSE(journal.isEmpty());
    pmsLayers.driver->throwOnSend = true;
    framing().Received(QStringLiteral("<CALL/>"));
    loop.pump(200);
    ASSERT_EQ(sentToPms(QStringLiteral("<CALL/>")), 1);
    EXPECT_GT(QFileInfo(journal).size(), 0);

    pmsLayers.driver->throwOnSend = false;
    form->SetLinkAllow(LinkCommOff);
    loop.pump(50);
    form->SetLinkAllow(LinkCommOn);
    bringAlive();
    loop.pump(200);
    EXPECT_EQ(sentToPms(QStringLiteral("<CALL/>")), 2);
    EXPECT_EQ(QFileInfo(journal).size(), 0);
}

// A posting kept by the double-posting check whose copy did not reach the
// PMS (its send failed, or the PMS link was down) comes back from the journal
// as the same posting, not as a repetition: it goes on once, and a terminal
// that repeats it meanwhile is still refused. So too when the objects were
// built again in between: the check's kept posting, read back from its file
// and taken as never to be answered, is still that posting's own first pass.
TEST_F(HandOverTest, APostingPutBackFromTheJournalIsNotTakenForItsOwnRepetition)
{
    struct Case
    {
        const char *name;
        qint32 bits;
        bool pmsDown;
        bool builtAgain;
    };
    const Case cases[] = {
        {"its send failed", SendCommFailed, false, false},
        {"the PMS link was down", 0, true, false},
        {"its send failed, built again", SendCommFailed, false, true},
        {"the PMS link was down, built again", 0, true, true},
    };
    const QString posting = QStringLiteral("<PostSimple RoomNum=\"101\" TotalAmount=\"100\" PostType=\"1\"/>");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        extraCol = {{QStringLiteral("COM_BufferMode"), Variant(QStringLiteral("Y"))}};
        ASSERT_TRUE(make(QStringLiteral("QOR1"), ObjectConf({{"CSB", "DoublePostingSize", "3"}})));
        ASSERT_TRUE(makePms());
        bringAlive();
        pmsLayers.driver->resultBits = c.bits;
        host.pmsLinkDown = c.pmsDown;
        framing().Received(posting);
        loop.pump(200);
        pmsLayers.driver->resultBits = 0;
        host.pmsLinkDown = false;
        qsizetype first = sentToPms(posting);
        errors.clear();

        form->SetLinkAllow(LinkCommOff);
        loop.pump(50);
        if (c.builtAgain) {
            form->ReleaseJournal();
            ASSERT_TRUE(rebuild());
            // The PMS object built again (its driver counts afresh).
            ASSERT_TRUE(makePms());
            first = 0;
        } else {
            form->SetLinkAllow(LinkCommOn);
        }
        bringAlive();
        loop.pump(200);
        EXPECT_EQ(sentToPms(posting), first + 1);
        for (const ErrorSeen &e : errors)
            EXPECT_NE(e.number, Parse_DblPost) << e.descr.toStdString();

        framing().Received(posting);
        loop.pump(200);
        EXPECT_EQ(sentToPms(posting), first + 1) << "a repetition by the terminal is refused";
        host.pmsForm = nullptr;
        pms.reset();
        form.reset();
    }
}

// A call taken in while the PMS link falls: refused by the PMS object that
// has seen its link go, or queued there a moment before the link went with
// the copy still waiting in its send queue. Acknowledged already, it goes to
// the PMS once when its link is back, whether the device link stayed alive,
// went down and came back, or the objects were built again.
TEST_F(HandOverTest, ACallTakenInWhileThePmsLinkFallsReachesThePmsOnceWhenItIsBack)
{
    enum class Fall { BeforeTheCall, AfterItsCopyWasQueued, AfterItsCopyWasTried };
    enum class Device { StaysAlive, LinkComesBack, BuiltAgain };
    struct Case
    {
        const char *name;
        Fall fall;
        Device device;
    };
    const Case cases[] = {
        {"refused, device alive", Fall::BeforeTheCall, Device::StaysAlive},
        {"refused, device link back", Fall::BeforeTheCall, Device::LinkComesBack},
        {"refused, built again", Fall::BeforeTheCall, Device::BuiltAgain},
        {"queued, device alive", Fall::AfterItsCopyWasQueued, Device::StaysAlive},
        {"queued, device link back", Fall::AfterItsCopyWasQueued, Device::LinkComesBack},
        {"queued, built again", Fall::AfterItsCopyWasQueued, Device::BuiltAgain},
        // Events run while the record is handed over: the PMS object tries
        // its copy (and fails) before the hand-over has returned.
        {"tried, device alive", Fall::AfterItsCopyWasTried, Device::StaysAlive},
        {"tried, device link back", Fall::AfterItsCopyWasTried, Device::LinkComesBack},
        {"tried, built again", Fall::AfterItsCopyWasTried, Device::BuiltAgain},
    };
    const QString call = QStringLiteral("<CALL/>");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString journal = makeJournalledPair();
        ASSERT_FALSE(journal.isEmpty());
        if (c.fall == Fall::BeforeTheCall) {
            pms->SetLinkAllow(LinkCommOff);
        } else {
            // The transport is gone already: what the driver is given
            // does not get through.
            const bool tried = c.fall == Fall::AfterItsCopyWasTried;
            host.pmsForm = [this, tried](const QString &xml) {
                pms->Send(xml, 0);
                pmsLayers.driver->resultBits = SendCommFailed;
                if (tried)
                    loop.pump(50);
                pms->SetLinkAllow(LinkCommOff);
            };
        }
        framing().Received(call);
        loop.pump(200);
        ASSERT_EQ(pms->LinkState(), LinkCommOff);
        // Tried at most once, and not through.
        EXPECT_LE(sentToPms(call), 1);
        EXPECT_GT(QFileInfo(journal).size(), 0) << "acknowledged, so kept";
        pmsLayers.driver->resultBits = 0;

        host.pmsForm = [this](const QString &xml) {
            if (pms)
                pms->Send(xml, 0);
        };
        if (c.device == Device::LinkComesBack) {
            form->SetLinkAllow(LinkCommOff);
            loop.pump(50);
        } else if (c.device == Device::BuiltAgain) {
            form->SetLinkAllow(LinkCommOff);
            loop.pump(50);
            form->ReleaseJournal();
            ASSERT_TRUE(rebuild());
        }
        // The PMS object of the next link (its driver counts afresh).
        ASSERT_TRUE(makePms());
        if (c.device != Device::StaysAlive)
            bringAlive();
        // The host tells the device objects when every PMS link is alive.
        form->PmsLinksAlive();
        loop.pump(200);
        EXPECT_EQ(sentToPms(call), 1);
        EXPECT_EQ(QFileInfo(journal).size(), 0);
        loop.pump(200);
        EXPECT_EQ(sentToPms(call), 1) << "sent again once";
        host.pmsForm = nullptr;
        pms.reset();
        form.reset();
    }
}

// A record routed to two PMS objects, one of which did not take its copy
// (its send failed, or its link was down): it goes again to that one only,
// once, whether the device link stayed alive, went down and came back, or
// the objects were built again; and then it leaves the journal.
TEST_F(HandOverTest, ARecordRoutedToTwoPmsGoesAgainOnlyToTheOneThatDidNotTakeIt)
{
    enum class Miss { SendFailed, LinkDown };
    enum class Device { StaysAlive, LinkComesBack, BuiltAgain };
    struct Case
    {
        const char *name;
        Miss miss;
        Device device;
    };
    const Case cases[] = {
        {"send failed, device alive", Miss::SendFailed, Device::StaysAlive},
        {"send failed, device link back", Miss::SendFailed, Device::LinkComesBack},
        {"send failed, built again", Miss::SendFailed, Device::BuiltAgain},
        {"link down, device alive", Miss::LinkDown, Device::StaysAlive},
        {"link down, device link back", Miss::LinkDown, Device::LinkComesBack},
        {"link down, built again", Miss::LinkDown, Device::BuiltAgain},
    };
    const QString call = QStringLiteral("<CALL/>");
    for (const bool asDocument : {false, true})
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(asDocument ? "handed over as the document" : "handed over as its text");
        extraCol = {{QStringLiteral("COM_BufferMode"), Variant(QStringLiteral("Y"))}};
        // A second PMS object beside the first.
        QString conf = ObjectConf();
        const qsizetype pms1 = conf.indexOf(QStringLiteral("<PMS1 "));
        QString second = conf.mid(pms1, conf.indexOf(QStringLiteral("</PMS1>")) + 7 - pms1);
        conf.insert(conf.indexOf(QStringLiteral("</QOR5>")),
                    second.replace(QStringLiteral("PMS1"), QStringLiteral("PMS2")));
        ASSERT_TRUE(make(QStringLiteral("QOR1"), conf));
        ASSERT_TRUE(makeTwoPms(asDocument));
        bringAlive();
        const QString journal = ReceiveJournal::FileName(confFile->path(), QStringLiteral("QOR1"));
        if (c.miss == Miss::SendFailed)
            pms2Layers.driver->resultBits = SendCommFailed;
        else
            pms2->SetLinkAllow(LinkCommOff);
        framing().Received(call);
        loop.pump(200);
        ASSERT_EQ(sentBy(pmsLayers, call), 1);
        ASSERT_LE(sentBy(pms2Layers, call), 1);
        EXPECT_GT(QFileInfo(journal).size(), 0) << "a copy is owed, so kept";
        pms2Layers.driver->resultBits = 0;

        qsizetype pms1Before = 1;
        qsizetype pms2Before = sentBy(pms2Layers, call);
        if (c.device == Device::StaysAlive) {
            if (c.miss == Miss::LinkDown)
                ASSERT_TRUE(makePmsObject(pms2, pms2Layers, 2));
            pms2Before = sentBy(pms2Layers, call);
        } else {
            form->SetLinkAllow(LinkCommOff);
            loop.pump(50);
            if (c.device == Device::BuiltAgain) {
                form->ReleaseJournal();
                ASSERT_TRUE(rebuild());
                // The PMS objects built again (their drivers count afresh).
                ASSERT_TRUE(makeTwoPms(asDocument));
                pms1Before = 0;
                pms2Before = 0;
            } else if (c.miss == Miss::LinkDown) {
                ASSERT_TRUE(makePmsObject(pms2, pms2Layers, 2));
                pms2Before = sentBy(pms2Layers, call);
            }
            bringAlive();
        }
        form->PmsLinksAlive();
        loop.pump(200);
        EXPECT_EQ(sentBy(pmsLayers, call), pms1Before) << "PMS1 took it already";
        EXPECT_EQ(sentBy(pms2Layers, call), pms2Before + 1);
        EXPECT_EQ(QFileInfo(journal).size(), 0);
        loop.pump(200);
        form->PmsLinksAlive();
        loop.pump(200);
        EXPECT_EQ(sentBy(pms2Layers, call), pms2Before + 1) << "sent again once";
        host.pmsForm = nullptr;
        host.pmsFormDocument = nullptr;
        pms.reset();
        pms2.reset();
        form.reset();
    }
}
