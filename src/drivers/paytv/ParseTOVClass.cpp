// The Toshiba CATV center driver.
#include "drivers/paytv/ParseTOVClass.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/EventLoop.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/common/LinkRecordParking.h"
#include "drivers/paytv/PayTvProfile.h"
#include "embedded/TovDriverTable.h"
#include "layers/DriverHost.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonHooks.h"
#include "xml/XmlConfigModule.h"

namespace qor {

namespace {

const DriverTable &tovTable()
{
    static const DriverTable table(QStringLiteral("TOV"), data::TovDriverTable, data::TovDriverTableSize);
    return table;
}

DriverProfile tovProfile()
{
    DriverProfile profile = PayTvProfile(QStringLiteral("ParseTOVClass"), QStringLiteral("1.1"), false);
    profile.classAfterSetSchemaCache = true;
    // Every record of a Send goes to the framing, whatever became of the
    // one before.
    profile.guardedSend = false;
    return profile;
}

// The Send error path of this driver leaves the result word as it is.
constexpr qint32 SendFailedBit = 0x40;
// Bits of the start-stop request that end the wait: shut down, restart.
constexpr qint32 StopOrRestart = 2 | 4;
constexpr qint32 ResyncRequestType = 264;

} // namespace

ParseTOVClass::ParseTOVClass(QObject *parent) : DeviceDriverClass(tovProfile(), tovTable(), parent) {}

ParseTOVClass::~ParseTOVClass() = default;

void ParseTOVClass::initOptions()
{
    m_linkErrMode = ReadConf(m_parsePath, QStringLiteral("ReInit_On_LnkErr"));
}

void ParseTOVClass::Send(const QString &psXmlOut, qint32 &piResult)
{
    const bool marked = (piResult & SendFailedBit) != 0;
    DeviceDriverClass::Send(psXmlOut, piResult);
    if (!marked)
        piResult &= ~SendFailedBit;
}

QString ParseTOVClass::RoomField(const QString &room)
{
    return AlignRight(room, QStringLiteral("0"), 4, true);
}

void ParseTOVClass::sendTvRight(const ActionRecord &guest, qint32 &piResult)
{
    const Variant tvright = GetRecAttr(guest, QStringLiteral("Tvright"));
    const bool on = PayTvRightOn(HasValue(tvright) ? tvright.toString() : QStringLiteral("3"));
    const QString room = RoomField(GetRecAttr(guest, QStringLiteral("RoomNum")).toString());
    if (!on) {
        sendRecord(QStringLiteral("040000000") + room, piResult);
        return;
    }
    const Variant group = GetRecAttr(guest, QStringLiteral("GuestGroupNum"));
    sendRecord(QStringLiteral("02")
                   + AlignRight(HasValue(group) ? group.toString() : QStringLiteral("0"), QStringLiteral("0"), 7, true)
                   + room,
               piResult);
}

bool ParseTOVClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("GuestIn") || action == QLatin1String("GuestdataChange")) {
        sendTvRight(outAction(action), piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const ActionRecord guest = outAction(action);
        const Variant share = GetRecAttr(guest, QStringLiteral("GuestShareflag"));
        if (!HasValue(share) || share.toString() == QLatin1String("N"))
            sendRecord(QStringLiteral("040000000") + RoomField(GetRecAttr(guest, QStringLiteral("RoomNum")).toString()),
                       piResult);
    } else {
        // PostAnswer, RoomEquipment and the rest send nothing.
        return false;
    }
    return true;
}

void ParseTOVClass::closeLinkStart(qint32 &piResult)
{
    for (;;) {
        sendRecord(QStringLiteral("10"), piResult);
        if (m_linkErrMode == QLatin1String("N"))
            piResult &= ~LinkRecordParking::Undelivered;
        if (!LinkRecordParking::undelivered(piResult)) {
            DeviceDriverClass::closeLinkStart(piResult);
            return;
        }
        DriverHost *h = host();
        // A fallen link or a framing that cannot send at all ends the loop
        // as a stop does, so that the window thread never spins on it.
        if (!h || (MonStartStopReq() & StopOrRestart) != 0 || h->ProtReInitOnExpEnq() == 2
            || h->LinkState() <= LinkCommOn)
            return;
        piResult &= ~LinkRecordParking::Undelivered;
        EventLoop::current().pump(StartRepeatPauseMs);
    }
}

void ParseTOVClass::receiveRecord(const QString &record)
{
    const QString code = record.left(2);
    if (code == QLatin1String("08")) {
        ActionRecord posting = inAction(QStringLiteral("PostSimple"));
        const QString outlet = record.mid(13, 2).trimmed();
        SetRecAttr(posting, QStringLiteral("RoomNum"), TrimLeadZeros(record.mid(9, 4).trimmed()));
        SetRecAttr(posting, QStringLiteral("ClearText"), outlet);
        SetRecAttr(posting, QStringLiteral("SalesOutlet"), outlet);
        SetRecAttr(posting, QStringLiteral("TotalAmount"),
                   DefaultIfEmpty(TrimLeadZeros(record.mid(15, 4).trimmed()), QStringLiteral("0")));
        SetRecAttr(posting, QStringLiteral("Date"), GetDateYymmdd());
        SetRecAttr(posting, QStringLiteral("Time"), GetTimeHhnnss());
        SetRecAttr(posting, QStringLiteral("PostType"), QStringLiteral("C"));
        raiseAction(posting);
    } else if (code == QLatin1String("20")) {
        ActionRecord resync = inAction(QStringLiteral("DataResync"));
        SetRecAttr(resync, QStringLiteral("Date"), GetDateYymmdd());
        SetRecAttr(resync, QStringLiteral("Time"), GetTimeHhnnss());
        SetRecAttr(resync, QStringLiteral("RequestType"), QString::number(ResyncRequestType));
        raiseAction(resync);
    }
}

} // namespace qor
