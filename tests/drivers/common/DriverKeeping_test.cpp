// Every device driver against the frame's keeping of an undelivered action:
// by default an action whose record the framing could not deliver is kept
// (one per object), sent again at the next link start before the link is
// reported alive, and only actions the driver handles are kept. The drivers
// whose descriptions say otherwise are named with their own words; every
// other driver must do the default. What a driver does counts, not only
// its profile: one that starts its links with a record of its own instead
// keeps nothing.
#include "drivers/common/DriverRig.h"

#include "drivers/common/DeviceDriverClass.h"
#include "drivers/common/EveryDeviceDriver.h"
#include "layers/KeptLinkRecords.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Drivers named with the words that set them apart.
struct Named
{
    const char *stems;
    const char *reason;
};

// Drivers that keep nothing.
const Named KeepNothing[] = {
    {"ParseLNG", "KeepUndeliveredRecord: not used; no pending record is stored or resent."},
    {"ParseNRG", "The frame's procedures KeepUndeliveredRecord, ResendPendingRecord and CompleteLinkStart are not "
                 "used by this class"},
    {"ParseORI", "it keeps no pending record and resends nothing at link start"},
    {"ParseATV", "it keeps and resends no undelivered record"},
    {"ParseUNI", "Send keeps no pending record (LinkProtRec) after a failed delivery"},
    {"ParsePRN", "the driver keeps no pending record (no LinkProtRec is read, stored, sent again or removed"},
    {"ParseHCZ", "Send never stores the document as LinkProtRec; undelivered commands are kept by the send cycle"},
    {"ParseIFX", "Send keeps no pending framing record; the driver keeps unacknowledged documents itself"},
    // The telephone-switch frame of SOP, TNS and ATD: only "HIS, SAT, HC3,
    // COR, GFX, TIG" have the pending framing record.
    {"ParseSOP ParseTNS ParseATD", "the six drivers with a pending framing record call KeepPendingProtRec"},
    {"ParseSLB", "The SLB driver keeps no pending record and sends nothing to the switch at link start"},
    {"ParseAOM", "No link record and no action is ever kept (LinkProtRec is not used by this driver)"},
    {"ParseABC", "kept record: own steps (LinkParseRec for the ABC driver)"},
    {"ParseFCS", "SendLinkAlive loop of the frame, with a device record of its own in place of the resend"},
    // The frame of the nine: "drivers with the keep step (INF, TNO, IWA,
    // M1G, A4L)".
    {"ParseLAS ParseF96", "Link-start ending: own"},
    {"ParseH20", "send the driver's own start record, then LinkAlive"},
    {"ParseM18", "LinkAlive at once"},
    {"ParseNKT", "The driver keeps no pending link record"},
    {"ParseMTX", "the driver has no parking and no resend step, and its start step is the enable record"},
    {"ParseCBX ParseN2A ParseN7M ParseNK1 ParseDIS ParseTP2",
     "drivers without parking run the same loop around a probe record of their own"},
    {"ParseA24 ParseS25", "The kept action lives in the attribute LinkParseRec"},
    {"ParseA26", "The object's kept record LinkParseRec is removed whenever the link is reported alive; this driver "
                 "never stores one."},
    // M2K is the first type of its stem.
    {"ParseM2K", "The other M2K types never keep a record."},
    // SCV by default: _SendBindOnStartup "1".
    {"ParseSCV", "With _SendBindOnStartup \"1\" nothing is ever kept."},
    // Door locks: the lock frame has no kept record.
    {"ParseCKS ParseFNT ParseHT24 ParseIHV ParseILU ParseMIA ParseMIW ParseMLK ParseMST ParseNM9 ParseSLK ParseTES "
     "ParseTLP ParseTLX ParseUQY ParseVC1 ParseVC2 ParseVC3 ParseVCT ParseYAL",
     "The HLS and CME drivers keep a PMS document whose delivery failed"},
    // Point of sale and payment: neither frame has a kept record.
    {"ParseVXA ParseAD9 ParseCTC ParseFCP ParseFDS ParseGTF ParseHPC ParseSMS ParseVXCCONV ParseVXCPOS ParseNC1 "
     "ParseRC1 ParsePCT ParsePIT ParseRC2 ParseRIS ParseRSM ParseSAB ParseSH1 ParseSQ3 ParseSQL",
     "The HLS and CME drivers keep a PMS document whose delivery failed"},
    {"ParseBOC ParseCAX ParseCCC ParseCC9 ParseDIB ParseMNS ParseNWS ParseSRP ParseZVT",
     "the payment drivers name no kept record"},
    // Pay-TV and minibar frame, "holds back undelivered records": no.
    {"ParseTGL ParseGAS ParseBUT ParseSVT ParseYAV", "holds back undelivered records: no"},
    {"ParseTC2 ParseTC3 ParseTOV ParseDHS ParseMNE ParseOCV",
     "The only state that outlives the driver is LinkProtRec (CIS and VDE)."},
    {"ParseLDG ParseCBC ParseGSV ParseMOV ParseWSW", "the pay-TV record family names no kept record"},
};

// Keeping drivers that also keep an action they have no handler for.
const Named KeepUnhandled[] = {
    {"ParseIPX", "every action, also one that the driver does not handle and one that sent nothing, ends Send with "
                 "KeepUndeliveredRecord"},
    {"ParseSRS ParseMCR ParseNRA", "Then, for every element, the pending framing record"},
    {"ParseS20", "Whatever the action, end with KeepPendingRecord"},
    {"ParseTNA", "the frame's keep step (KeepUnsentRecord) runs, also for PostAnswer and for actions that the driver "
                 "does not handle"},
    {"ParseTNM", "After every action, link records included"},
    {"ParseTNO", "also after PostAnswer and after an action the driver does not handle, the common keep step"},
    {"ParseA15", "any other action: nothing is sent. Finally run the parking step (also after the branches that sent "
                 "nothing)."},
    {"ParseER1", "Every action ends with the link-record parking step"},
    {"ParseDP3", "Any other element (for example PostAnswer) is ignored. After every one of these cases, whether or "
                 "not a record went out, Send hands psXmlOut and the result word to the link-record parking step"},
    {"ParseTEB", "PostAnswer and every other action: nothing is sent. Every case that ends normally ends with "
                 "KeepUnsentRecord"},
    {"ParseNCS", "PostAnswer and every other action: nothing is sent to the device. Finally KeepPendingRec, as for "
                 "every action that is not a link action."},
    {"ParseCIS", "keep step after every Send"},
    {"ParseCME", "Store: at the end of every Send that did not fail"},
    {"ParseHLS", "Any other action: nothing. Finally, on every path except a track that could not be built and the "
                 "refused key requests, KeepUndeliveredRecord"},
};

template<std::size_t N>
const Named *rowOf(const Named (&rows)[N], const QString &stem)
{
    for (const Named &row : rows) {
        if (QString::fromLatin1(row.stems).split(u' ').contains(stem))
            return &row;
    }
    return nullptr;
}

class DriverKeepingTest : public DriverRig
{
protected:
    // Starts the driver of the type; nullptr for one not built on the
    // device-driver frame.
    DeviceDriverClass *startType(const QString &fktLogo)
    {
        driver.reset();
        start(fktLogo, RegisterDeviceDrivers);
        return dynamic_cast<DeviceDriverClass *>(driver.get());
    }
    // Whether a kept check-in goes out again at a link start: it is taken
    // from the store once it went through.
    bool resendsAtLinkStart()
    {
        ClearLinkProtRec(objName);
        SaveLinkProtRec(objName, SchemaDoc(R"(<GuestIn RoomNum="101" GuestNum="1"/>)"));
        EXPECT_TRUE(HasLinkProtRec(objName));
        host.linkState = -3; // StartReq
        send(QStringLiteral("<LinkStart/>"));
        const bool resent = !HasLinkProtRec(objName);
        ClearLinkProtRec(objName);
        return resent;
    }
};

TEST_F(DriverKeepingTest, EveryDriverKeepsAnUndeliveredActionAsItsDescriptionSays)
{
    QStringList walked;
    for (const auto &[stem, fktLogo] : DriverTypes()) {
        SCOPED_TRACE(stem.toStdString() + " (" + fktLogo.toStdString() + ")");
        DeviceDriverClass *frame = startType(fktLogo);
        if (!frame)
            continue;
        walked.append(stem);
        const Named *nothing = rowOf(KeepNothing, stem);
        const DriverProfile &profile = frame->profile();
        // A driver without the keep step never reaches the frame's resend
        // (and may open a device session at its link start).
        const bool keeps = profile.keepUndelivered && resendsAtLinkStart();
        EXPECT_EQ(keeps, nothing == nullptr) << (nothing ? nothing->reason : "the frame's default: kept and resent");
        if (!keeps)
            continue;
        const Named *unhandled = rowOf(KeepUnhandled, stem);
        EXPECT_EQ(profile.keepUnhandled, unhandled != nullptr)
            << (unhandled ? unhandled->reason : "the frame's default: only a handled action is kept");
    }
    // Every row names a driver of the walk: a misspelt stem would check
    // nothing.
    for (const Named &row : KeepNothing)
        for (const QString &stem : QString::fromLatin1(row.stems).split(u' '))
            EXPECT_TRUE(walked.contains(stem)) << stem.toStdString();
    for (const Named &row : KeepUnhandled)
        for (const QString &stem : QString::fromLatin1(row.stems).split(u' '))
            EXPECT_TRUE(walked.contains(stem)) << stem.toStdString();
}

} // namespace
