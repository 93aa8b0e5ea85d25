// The N2A driver.
#include "drivers/pbx/ParseN2AClass.h"

#include "drivers/pbx/GuestRecordFields.h"
#include "actions/XmlLogicModule.h"
#include "core/CheckedArithmetic.h"
#include "core/AmountFormat.h"
#include "core/DateTimeFormat.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "embedded/N2aDriverTable.h"
#include "monitor/MonLineTags.h"

#include <cstdlib>

namespace qor {

namespace {

// GuestIn, RoomEquipment and GuestOut data.
const QString ResyncRequestType = QStringLiteral("296");

const DriverTable &n2aTable()
{
    static const DriverTable table(QStringLiteral("N2A"), data::N2aDriverTable, data::N2aDriverTableSize);
    return table;
}

DriverProfile n2aProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseN2AClass");
    profile.version = QStringLiteral("1.0");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.linkRecordsInXmlIn = true;
    profile.keepUndelivered = false;
    return profile;
}

QString room6(const QString &roomNum)
{
    return AlignRight(roomNum, QStringLiteral("0"), 6, true);
}

QString name15(const ActionRecord &action)
{
    const QString name = GuestNameOrElse(action, QStringLiteral(" "));
    return AlignLeft(name, QStringLiteral(" "), 15);
}

QString c1(const QString &value)
{
    return AlignLeft(value, QStringLiteral("0"), 1);
}

} // namespace

ParseN2AClass::ParseN2AClass(QObject *parent) : DeviceDriverClass(n2aProfile(), n2aTable(), parent) {}

ParseN2AClass::~ParseN2AClass() = default;

void ParseN2AClass::initOptions()
{
    // A 16-bit setting: one beyond it is the overflow error of the Init.
    m_lampOn = FitOrOverflow<qint16>(numberOption(QStringLiteral("_MSG_On_Value"), std::nullopt));
}

QString ParseN2AClass::linkStartProbe() const
{
    return QStringLiteral("BE");
}

void ParseN2AClass::linkEnded()
{
    qint32 result = 0;
    sendRecord(QStringLiteral("BS0"), result);
}

bool ParseN2AClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("DataThrough")) {
        const QString record = attr(QStringLiteral("Cryptogram"));
        if (HasValue(Variant(record)))
            sendRecord(record, piResult);
    } else if (action == QLatin1String("GuestIn")) {
        sendCheckin(outAction(action), piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        sendGuestdataChange(outAction(action), piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const ActionRecord out = outAction(action);
        const QString roomNum = RecText(out, QStringLiteral("RoomNum"));
        if (RecFlag(out, QStringLiteral("SwapFlag")) == QLatin1String("Y"))
            sendRecord(QStringLiteral("SR") + room6(roomNum) + QString(6, u' ') + u'3' + QString(17, u' '), piResult);
        else if (RecFlag(out, QStringLiteral("GuestShareflag")) == QLatin1String("N"))
            sendRecord(QStringLiteral("CO") + room6(roomNum), piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        const ActionRecord equipment = outAction(action);
        const QString roomNum = room6(RecText(equipment, QStringLiteral("RoomNum")));
        const Variant service = GetRecAttr(equipment, QStringLiteral("ClassofService"));
        if (HasRealValue(service))
            sendRecord(QStringLiteral("SA") + roomNum + QString(6, u' ')
                           + (StripStar(service).toString() == QLatin1String("0") ? u'2' : u'1') + QStringLiteral("  "),
                       piResult);
        const Variant lamp = GetRecAttr(equipment, QStringLiteral("MessageLightstatus"));
        if (HasRealValue(lamp)) {
            // The "off" digit is worked out in the setting's 16 bits; a value
            // that leaves them is the overflow error of the Send.
            const qint32 digit = StripStar(lamp).toString() == QLatin1String("1")
                                     ? m_lampOn
                                     : AbsOrOverflow<qint16>(SubtractOrOverflow<qint16>(m_lampOn, 1));
            sendRecord(QStringLiteral("MW") + roomNum + QString::number(digit) + GetTimeHhnnss().left(4), piResult);
        }
    } else {
        return false;
    }
    return true;
}

void ParseN2AClass::sendCheckin(const ActionRecord &action, qint32 &piResult)
{
    const bool swap = RecFlag(action, QStringLiteral("SwapFlag")) == QLatin1String("Y");
    sendRecord((swap ? QStringLiteral("SR") : QStringLiteral("CI")) + room6(RecText(action, QStringLiteral("RoomNum")))
                   + AlignRight(RecText(action, QStringLiteral("GuestGroupNum")), QStringLiteral("0"), 6)
                   + (swap ? QStringLiteral("1") : QString())
                   + c1(langCode(RecText(action, QStringLiteral("GuestLanguage"))))
                   + c1(vipCode(RecText(action, QStringLiteral("GuestVip")))) + name15(action),
               piResult);
}

void ParseN2AClass::sendGuestdataChange(const ActionRecord &action, qint32 &piResult)
{
    const QString roomNum = RecText(action, QStringLiteral("RoomNum"));
    const QString oldRoom = RecText(action, QStringLiteral("RoomOldNum"));
    if (!HasText(Variant(oldRoom))) {
        sendRecord(QStringLiteral("GN") + room6(roomNum) + name15(action), piResult);
        return;
    }
    const bool sharer = RecFlag(action, QStringLiteral("GuestShareflag")) != QLatin1String("N");
    const bool wasSharer = RecFlag(action, QStringLiteral("GuestShareflagOld")) != QLatin1String("N");
    if (wasSharer) {
        if (!sharer)
            sendCheckin(action, piResult);
    } else if (sharer) {
        sendRecord(QStringLiteral("CO") + room6(roomNum), piResult);
    } else {
        sendRecord(QStringLiteral("RC") + room6(oldRoom) + room6(roomNum), piResult);
    }
}

void ParseN2AClass::receiveRecord(const QString &record)
{
    const QString code = record.left(2);
    if (code == QLatin1String("TT"))
        return;
    if (code == QLatin1String("CL")) {
        ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
        action.setMember(QStringLiteral("RoomNum"), GetField(record, 3, 6, true));
        action.setMember(QStringLiteral("RoomStatus"), record.mid(8, 1));
        raiseAction(action);
    } else if (code == QLatin1String("SR")) {
        ActionRecord action = inAction(QStringLiteral("DataResync"));
        action.setMember(QStringLiteral("RequestType"), ResyncRequestType);
        raiseAction(action);
    } else if (record.mid(1, 1) == QLatin1String("T")) {
        ActionRecord action = inAction(QStringLiteral("PostSimple"));
        action.setMember(QStringLiteral("SalesOutlet"), record.left(1));
        action.setMember(QStringLiteral("RoomNum"), GetField(record, 3, 6, true));
        action.setMember(QStringLiteral("TotalAmount"), GetFieldEx(record, 9, 6, true, true));
        action.setMember(QStringLiteral("Date"), ExtractYymmdd(record, 0, 0, 15, true, QString()));
        action.setMember(QStringLiteral("Time"), ExtractHhnnss(record, 17, 19, 21));
        const qint32 minutes = StrToLong(GetFieldEx(record, 23, 3, true, true), 0);
        const qint32 seconds = StrToLong(GetFieldEx(record, 26, 2, true, true), 0);
        // In the 32 bits of the duration's seconds: minutes whose seconds
        // do not fit ("4e7" is a number) are the overflow error of the record.
        action.setMember(QStringLiteral("Duration"),
                         SecToTime(AddOrOverflow<qint32>(MultiplyOrOverflow<qint32>(minutes, 60), seconds), false));
        action.setMember(QStringLiteral("DialedDigits"), GetFieldEx(record, 29, 14, false, false));
        action.setMember(QStringLiteral("PostType"), QStringLiteral("C"));
        raiseAction(action);
    } else {
        monitor(MonMessLvl2, QStringLiteral("Record not supported."));
    }
}

} // namespace qor
