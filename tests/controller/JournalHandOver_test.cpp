// A journalled device record routed to a real PMS object: the record leaves
// the receive journal only when the PMS object's driver took it, and one
// whose send failed stays there and goes again when the link is back. The
// same for a journalled PMS record routed to a real device object whose
// link drops while the record waits in its send queue.
#include "ControllerRig.h"

#include "layers/ReceiveJournal.h"
#include "layers/SendResult.h"
#include "core/CryptMethods.h"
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

// A device driver that reads a record's document from its first "<": a
// device whose records may carry other characters before it.
class LeadingTextDriver : public ScriptedDriver
{
public:
    using ScriptedDriver::ScriptedDriver;
    void Received(const QString &psBuffer) override
    {
        ScriptedDriver::Received(psBuffer.mid(qMax<qsizetype>(0, psBuffer.indexOf(u'<'))));
    }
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

// A device record whose text begins with U+001F and "OwnAnswer " (the
// characters that once marked the program's own answers in the journal) is
// a received record as any other: refused by the PMS side while its link is
// down, it is put back from the journal at the next link and goes to the
// PMS, not back to the device.
TEST_F(HandOverTest, ADeviceRecordThatBeginsAsAnOwnAnswerOnceDidIsRoutedAfterAReplay)
{
    layers.makeDriver = [](std::vector<QString> &log, bool pmsSide) {
        return std::make_unique<LeadingTextDriver>(log, pmsSide);
    };
    const QString journal = makeJournalledPair();
    ASSERT_FALSE(journal.isEmpty());
    host.pmsLinkDown = true;
    framing().Received(QStringLiteral("\x1f" "OwnAnswer <CALL/>"));
    loop.pump(200);
    host.pmsLinkDown = false;
    ASSERT_GT(QFileInfo(journal).size(), 0) << "kept for the next link";

    form->SetLinkAllow(LinkCommOff);
    loop.pump(50);
    form->SetLinkAllow(LinkCommOn);
    bringAlive();
    loop.pump(200);
    EXPECT_EQ(sentToPms(QStringLiteral("<CALL/>")), 1);
    const std::vector<QString> names = sentNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), QStringLiteral("CALL")), 0) << "sent back to the device";
    EXPECT_EQ(QFileInfo(journal).size(), 0);
}

// A journal file the last format wrote, with an own answer the program made
// for the device (kept then as a received record behind a mark): read by
// this program, the answer still goes to the device at its link, once.
TEST_F(HandOverTest, AnOwnAnswerInAJournalOfTheLastFormatGoesToTheDevice)
{
    extraCol = {{QStringLiteral("COM_BufferMode"), Variant(QStringLiteral("Y"))}};
    confFile.emplace(ObjectConf());
    const QString journal = ReceiveJournal::FileName(confFile->path(), QStringLiteral("QOR1"));
    const QString answer = QStringLiteral("<PostAnswer PostType=\"C\" RoomNum=\"1\" AnswerStat=\"RY\"/>");
    {
        QFile f(journal);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("+7 "
                + EncryptText(QStringLiteral("\x1f" "OwnAnswer ") + answer, GetDefCryptParam(), CryptForm_Base64)
                      .toLatin1()
                + "\n");
    }
    ASSERT_TRUE(rebuild());
    ASSERT_TRUE(makePms());
    bringAlive();
    loop.pump(200);
    const std::vector<QString> names = sentNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), QStringLiteral("PostAnswer")), 1);
    EXPECT_EQ(pmsLayers.driver->sent.size() - std::count_if(pmsLayers.driver->sent.begin(), pmsLayers.driver->sent.end(),
                                                             [](const QString &x) { return ElementOf(x).startsWith(u"Link"); }),
              0u)
        << "nothing went to the PMS";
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

namespace {

// A device driver that also notes each record whose send got through.
class DeliveringDriver : public ScriptedDriver
{
public:
    using ScriptedDriver::ScriptedDriver;
    void Send(const QString &psXmlOut, qint32 &piResult) override
    {
        ScriptedDriver::Send(psXmlOut, piResult);
        if ((piResult & SendCommFailed) == 0 && ElementOf(psXmlOut) == QStringLiteral("GuestIn"))
            delivered.push_back(AttrOf(psXmlOut, QStringLiteral("GuestNum")));
    }
    // The guest numbers of the check-ins delivered, in their order.
    QStringList delivered;
};

// The journalled PMS object PMS1 routing to a device object QOR1 beside it.
class PmsJournalTest : public ControllerTest
{
protected:
    void TearDown() override
    {
        host.deviceForm = nullptr;
        device.reset();
        ControllerTest::TearDown();
    }

    bool makeDevice()
    {
        host.deviceForm = nullptr;
        device.reset();
        deviceErrors.clear();
        deviceLayers.makeDriver = [this](std::vector<QString> &log, bool pmsSide) {
            auto d = std::make_unique<DeliveringDriver>(log, pmsSide);
            deviceDriver = d.get();
            return d;
        };
        device = std::make_unique<QOR5Form>(&host, &deviceLayers);
        ObjPropertyCol c;
        c.set(QStringLiteral("ObjName"), Variant(QStringLiteral("QOR1")));
        c.set(QStringLiteral("PmsNum"), Variant(1));
        c.set(QStringLiteral("QorNum"), Variant(1));
        if (!device->Init(c, false))
            return false;
        QObject::connect(device->Error(), &QorErrorClass::Occurred, device.get(),
                         [this](qint32 &, qint32 &) { deviceErrors.push_back(device->Error()->Description()); });
        host.deviceForm = [this](const QString &xml) {
            if (device)
                device->Send(xml, 0);
        };
        return deviceAlive();
    }
    bool deviceAlive()
    {
        deviceDriver->resultBits = 0;
        device->SetLinkAllow(LinkCommOn);
        device->SetLinkAllow(LinkStart);
        deviceLayers.driver->Received(QStringLiteral("<LinkAlive Date=\"260101\" Time=\"120000\"/>"));
        device->SetLinkAllow(LinkAlive);
        loop.pump(0);
        return device->LinkState() == LinkAlive;
    }
    // The device's connection ends: what is with its driver does not get
    // through until the link is back, and the main window takes the link
    // down.
    void dropDevice()
    {
        deviceDriver->resultBits = SendCommFailed;
        deviceLayers.transport->setState(CommOff);
        device->SetLinkAllow(LinkCommOff);
    }
    void guestIn(int number)
    {
        framing().Received(QStringLiteral("<GuestIn RoomNum=\"101\" GuestNum=\"%1\"/>").arg(number));
    }
    std::string delivered() const { return deviceDriver->delivered.join(u' ').toStdString(); }
    // "from from+1 ... to"
    static std::string numbers(int from, int to)
    {
        QStringList list;
        for (int i = from; i <= to; ++i)
            list << QString::number(i);
        return list.join(u' ').toStdString();
    }

    TestLayers deviceLayers;
    std::unique_ptr<QOR5Form> device;
    DeliveringDriver *deviceDriver = nullptr;
    QStringList deviceErrors;
};

} // namespace

// The device's connection drops while check-ins from the PMS wait in the
// device object's send queue (one with its driver, the others behind it);
// their sends time out there and they stay in the PMS object's journal. At
// the next link, without the objects being built again, every one of them
// goes, in the order the PMS sent them, before the newer ones, and none
// twice: whether the device link comes back while the PMS link stays up
// (one more check-in coming meanwhile, which waits with them), or the PMS
// link goes down and up again as well.
TEST_F(PmsJournalTest, RecordsLeftOnTheDeviceQueueAtADropGoAtTheNextLinkInTheirOrder)
{
    enum class Relink { DeviceComesBack, PmsLinkDownAndUp, PmsLinkDownAndUpAfterTheDevice };
    struct Case
    {
        const char *name;
        Relink relink;
    };
    const Case cases[] = {
        {"the device link comes back", Relink::DeviceComesBack},
        {"the PMS link goes down and up while the device is down", Relink::PmsLinkDownAndUp},
        {"the PMS link goes down and up once the device is back", Relink::PmsLinkDownAndUpAfterTheDevice},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(make(QStringLiteral("PMS1")));
        const QString journal = ReceiveJournal::FileName(confFile->path(), QStringLiteral("PMS1"));
        bringAlive();
        ASSERT_EQ(form->LinkState(), LinkAlive);
        ASSERT_TRUE(makeDevice());

        // A slow device line: each send takes 100 ms. The connection drops
        // while the second check-in is with the driver.
        deviceDriver->sendWaitMs = 100;
        after(150, [this] { dropDevice(); });
        for (int i = 1; i <= 5; ++i)
            guestIn(i);
        loop.pump(500);
        ASSERT_EQ(device->LinkState(), LinkCommOff);
        ASSERT_EQ(delivered(), numbers(1, 1));
        // The one with the driver went back to the queue, and timed out
        // there with the three behind it.
        EXPECT_EQ(deviceErrors.filter(QStringLiteral("Send timeout expired for GuestIn")).size(), 4)
            << deviceErrors.join(u'\n').toStdString();
        EXPECT_GT(QFileInfo(journal).size(), 0) << "not delivered, so kept";
        deviceDriver->sendWaitMs = 0;

        int next = 6;
        switch (c.relink) {
        case Relink::DeviceComesBack:
            guestIn(next++);
            loop.pump(100);
            ASSERT_TRUE(deviceAlive());
            // The main window tells the PMS objects that a device link is
            // alive while every PMS link is.
            form->DeviceLinkAlive();
            break;
        case Relink::PmsLinkDownAndUp:
            form->SetLinkAllow(LinkCommOff);
            loop.pump(50);
            bringAlive();
            loop.pump(100);
            ASSERT_TRUE(deviceAlive());
            form->DeviceLinkAlive();
            break;
        case Relink::PmsLinkDownAndUpAfterTheDevice:
            ASSERT_TRUE(deviceAlive());
            form->SetLinkAllow(LinkCommOff);
            loop.pump(50);
            bringAlive();
            break;
        }
        loop.pump(200);
        guestIn(next++);
        guestIn(next++);
        loop.pump(500);
        EXPECT_EQ(delivered(), numbers(1, next - 1));
        EXPECT_EQ(QFileInfo(journal).size(), 0) << "everything delivered, nothing kept";
        form->DeviceLinkAlive();
        loop.pump(200);
        EXPECT_EQ(delivered(), numbers(1, next - 1)) << "nothing sent twice";
        host.deviceForm = nullptr;
        device.reset();
        form.reset();
    }
}

// A key request from the PMS that waits in the device object's send queue
// when the device's connection drops is answered there with a failure
// status, which reaches the PMS side once; the request never goes to the
// device afterwards, not even at the next link, while the check-ins around
// it do.
TEST_F(PmsJournalTest, ARequestLeftOnTheDeviceQueueAtADropIsAnsweredAndNotSentLater)
{
    ASSERT_TRUE(make(QStringLiteral("PMS1")));
    const QString journal = ReceiveJournal::FileName(confFile->path(), QStringLiteral("PMS1"));
    bringAlive();
    ASSERT_TRUE(makeDevice());
    // The request comes while the second check-in is with the driver (a
    // request waiting would go before the check-ins), and the connection
    // drops before that send is through.
    deviceDriver->sendWaitMs = 100;
    after(120, [this] {
        framing().Received(QStringLiteral("<KeyRequest RoomNum=\"101\" KeyCount=\"1\" WSNum=\"1\"/>"));
        guestIn(3);
    });
    after(150, [this] { dropDevice(); });
    guestIn(1);
    guestIn(2);
    loop.pump(500);
    ASSERT_EQ(device->LinkState(), LinkCommOff);
    deviceDriver->sendWaitMs = 0;
    auto keyAnswers = [this] {
        return std::count_if(host.toPms.begin(), host.toPms.end(),
                             [](const RecordingHost::Routed &r) { return ElementOf(r.xml) == u"KeyAnswer"; });
    };
    ASSERT_EQ(keyAnswers(), 1) << "answered with a failure status";
    for (const RecordingHost::Routed &r : host.toPms)
        if (ElementOf(r.xml) == u"KeyAnswer") {
            EXPECT_EQ(AttrOf(r.xml, QStringLiteral("AnswerStat")), u"BY");
            EXPECT_EQ(AttrOf(r.xml, QStringLiteral("ClearText")), u"Service is busy");
        }

    form->SetLinkAllow(LinkCommOff);
    loop.pump(50);
    ASSERT_TRUE(deviceAlive());
    bringAlive();
    loop.pump(200);
    guestIn(4);
    loop.pump(500);
    EXPECT_EQ(delivered(), numbers(1, 4));
    const std::vector<QString> &sent = deviceDriver->sent;
    EXPECT_EQ(
        std::count_if(sent.begin(), sent.end(), [](const QString &xml) { return ElementOf(xml) == u"KeyRequest"; }), 0);
    EXPECT_EQ(keyAnswers(), 1);
    EXPECT_EQ(QFileInfo(journal).size(), 0);
}

// A LinkPmsConf from the PMS still waits in the device object's send queue
// when the device's connection drops: it is cleared there with the link
// records waiting then, and does not go again from the PMS object's
// journal. The PMS sends a fresher one while the device is down; the device
// gets only that one at its next link, not the old one after it, and keeps
// it for the link after.
TEST_F(PmsJournalTest, ALinkRecordLeftOnTheDeviceQueueAtADropDoesNotComeBackFromTheJournal)
{
    ASSERT_TRUE(make(QStringLiteral("PMS1")));
    const QString journal = ReceiveJournal::FileName(confFile->path(), QStringLiteral("PMS1"));
    bringAlive();
    ASSERT_TRUE(makeDevice());
    // A driver that takes "DefRef2" of the PMS's configuration.
    deviceDriver->desc.LoadXml(QStringLiteral("<LinkDescription InterfaceFamily=\"PB\" RequestType=\"4\"/>"));
    auto pmsConf = [this](const char *version) {
        framing().Received(QStringLiteral("<LinkPmsConf PathId=\"1\" DefRef2=\"%1\"/>").arg(QLatin1String(version)));
    };
    auto confsSent = [this] {
        QStringList versions;
        for (const QString &xml : deviceDriver->sent)
            if (ElementOf(xml) == u"LinkPmsConf")
                versions << AttrOf(xml, QStringLiteral("DefRef2"));
        return versions.join(u' ').toStdString();
    };
    // The configuration comes while a check-in is with the driver, and the
    // connection drops before that send is through.
    deviceDriver->sendWaitMs = 100;
    after(20, [&] { pmsConf("old"); });
    after(50, [this] { dropDevice(); });
    guestIn(1);
    loop.pump(500);
    ASSERT_EQ(device->LinkState(), LinkCommOff);
    deviceDriver->sendWaitMs = 0;
    ASSERT_EQ(host.toDevice.size(), 2u) << "the configuration was routed to the device";
    EXPECT_EQ(confsSent(), "");

    pmsConf("new");
    loop.pump(100);
    ASSERT_TRUE(deviceAlive());
    form->DeviceLinkAlive();
    loop.pump(500);
    EXPECT_EQ(confsSent(), "new");
    EXPECT_EQ(delivered(), numbers(1, 1));
    EXPECT_EQ(QFileInfo(journal).size(), 0);

    // The next link gets the configuration the device object kept.
    dropDevice();
    loop.pump(100);
    ASSERT_TRUE(deviceAlive());
    form->DeviceLinkAlive();
    loop.pump(500);
    EXPECT_EQ(confsSent(), "new new");
}

// The device's connection drops while its link is still starting, with
// check-ins from the PMS in its send queue: the queue keeps them (only a
// fall from alive times them out), and the one still there after the drop
// meets the driver with the transport gone. Every one of them reaches the
// device once the link is alive, in its order, and none twice.
TEST_F(PmsJournalTest, ACopyStillQueuedWhenAStartingDeviceLinkFallsGoesOnceAtTheNextLink)
{
    ASSERT_TRUE(make(QStringLiteral("PMS1")));
    const QString journal = ReceiveJournal::FileName(confFile->path(), QStringLiteral("PMS1"));
    bringAlive();
    ASSERT_TRUE(makeDevice());
    device->SetLinkAllow(LinkCommOff);
    loop.pump(50);
    device->SetLinkAllow(LinkCommOn);
    device->SetLinkAllow(LinkStart);
    ASSERT_GE(device->LinkState(), LinkStartReq);
    ASSERT_LT(device->LinkState(), LinkAlive);

    deviceDriver->sendWaitMs = 100;
    after(150, [this] { dropDevice(); });
    for (int i = 1; i <= 3; ++i)
        guestIn(i);
    loop.pump(500);
    ASSERT_EQ(device->LinkState(), LinkCommOff);
    deviceDriver->sendWaitMs = 0;
    EXPECT_EQ(delivered(), numbers(1, 1));
    EXPECT_GT(QFileInfo(journal).size(), 0) << "not delivered, so kept";

    ASSERT_TRUE(deviceAlive());
    form->DeviceLinkAlive();
    loop.pump(200);
    guestIn(4);
    loop.pump(200);
    EXPECT_EQ(delivered(), numbers(1, 4));
    EXPECT_EQ(QFileInfo(journal).size(), 0);
    form->DeviceLinkAlive();
    loop.pump(200);
    EXPECT_EQ(delivered(), numbers(1, 4)) << "nothing sent twice";
}
