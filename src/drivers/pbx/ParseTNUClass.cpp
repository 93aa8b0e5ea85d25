// The TNU driver.
#include "drivers/pbx/ParseTNUClass.h"

#include "drivers/pbx/GuestRecordFields.h"
#include "actions/CodeTexts.h"
#include "actions/XmlLogicModule.h"
#include "core/AmountFormat.h"
#include "core/DateTimeFormat.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "embedded/TnuDriverTable.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

namespace qor {

namespace {

// RoomNum of the switch's records holds an extension.
const QString ExtNumRequest = QStringLiteral("16");
// GuestIn, RoomEquipment and GuestOut data.
const QString ResyncRequest = QStringLiteral("296");

const DriverTable &tnuTable()
{
    static const DriverTable table(QStringLiteral("TNU"), data::TnuDriverTable, data::TnuDriverTableSize);
    return table;
}

DriverProfile tnuProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseTNUClass");
    profile.version = QStringLiteral("1.0");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.linkRecordsInXmlIn = true;
    profile.dataThrough = false;
    return profile;
}

QString room5(const QString &roomNum)
{
    return AlignRight(roomNum, QStringLiteral("0"), 5, true);
}

// A period "Thhmmhhmm" as the switch's eight digits.
QString period(const QString &selection)
{
    return AlignLeft(selection.mid(1), QStringLiteral("0"), 8, true);
}

QChar first(const QString &selection)
{
    return selection.isEmpty() ? QChar() : selection.at(0).toUpper();
}

} // namespace

ParseTNUClass::ParseTNUClass(QObject *parent) : DeviceDriverClass(tnuProfile(), tnuTable(), parent) {}

ParseTNUClass::~ParseTNUClass() = default;

void ParseTNUClass::initOptions()
{
    m_periods = Variant();
    ReadConfList(m_driverPath + QStringLiteral("/VM_TimePeriod"), m_periods,
                 m_fktLogo + QStringLiteral("_VM_TimePeriod"), QStringLiteral(" "), 0);
}

QString ParseTNUClass::selection(const QString &keyOptions, const QString &fallback) const
{
    if (!HasText(Variant(keyOptions)))
        return QStringLiteral(" ");
    return GetArrayValue(keyOptions.left(1), m_periods, fallback);
}

bool ParseTNUClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("GuestIn")) {
        sendCheckin(outAction(action), piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        const ActionRecord change = outAction(action);
        const QString roomNum = RecText(change, QStringLiteral("RoomNum"));
        if (StripStar(GetRecAttr(change, QStringLiteral("ClassofService"))).toString() == QLatin1String("0"))
            sendCheckout(roomNum, piResult);
        else
            sendCheckin(change, piResult);
        const QString choice = selection(RecText(change, QStringLiteral("KeyOptions")), QString());
        if (first(choice) == u'T') {
            if (option(QStringLiteral("_SendVoicemailTimePeriod")) == QLatin1String("Y"))
                sendRecord(QStringLiteral("01") + room5(roomNum) + QStringLiteral("05") + period(choice), piResult);
            else
                sendRecord(QStringLiteral("01") + room5(roomNum) + QStringLiteral("06"), piResult);
        } else if (first(choice) == u'N') {
            sendRecord(QStringLiteral("01") + room5(roomNum) + QStringLiteral("07"), piResult);
        }
    } else if (action == QLatin1String("GuestOut")) {
        const ActionRecord out = outAction(action);
        const QString share = DefaultIfEmpty(RecText(out, QStringLiteral("GuestShareflag")), QStringLiteral("N"));
        const QString swap = DefaultIfEmpty(RecText(out, QStringLiteral("SwapFlag")), QStringLiteral("N"));
        if (share == QLatin1String("N") || swap == QLatin1String("Y"))
            sendCheckout(RecText(out, QStringLiteral("RoomNum")), piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        const ActionRecord equipment = outAction(action);
        const Variant lamp = GetRecAttr(equipment, QStringLiteral("MessageLightstatus"));
        if (HasRealValue(lamp) && StripStar(lamp).toString() == QLatin1String("1"))
            sendRecord(QStringLiteral("09") + room5(RecText(equipment, QStringLiteral("RoomNum")))
                           + QStringLiteral("01") + GetDateYymmdd() + GetTimeHhnnss().left(4),
                       piResult);
    } else {
        return false;
    }
    return true;
}

void ParseTNUClass::sendCheckin(const ActionRecord &action, qint32 &piResult)
{
    const QString roomField = room5(RecText(action, QStringLiteral("RoomNum")));
    QString code = QStringLiteral("01");
    if (option(QStringLiteral("_SendVoicemailTimePeriod")) == QLatin1String("Y")) {
        const QString choice = selection(RecText(action, QStringLiteral("KeyOptions")), QStringLiteral(" "));
        if (first(choice) == u'T')
            code = QStringLiteral("04") + period(choice);
        else if (first(choice) == u'N')
            code = QStringLiteral("02");
    }
    const QString name = GuestNameOrElse(action, roomField);
    sendRecord(QStringLiteral("01") + roomField + code + AlignLeft(name, QStringLiteral(" "), 18) + QString(22, u' '),
               piResult);
}

void ParseTNUClass::sendCheckout(const QString &roomNum, qint32 &piResult)
{
    sendRecord(QStringLiteral("01") + room5(roomNum) + QStringLiteral("03"), piResult);
}

void ParseTNUClass::receiveRecord(const QString &record)
{
    const QString type = record.left(2);
    const QString roomNum = GetFieldEx(record, 3, 5, true, true);
    if (type == QLatin1String("02")) {
        receiveCall(record, roomNum);
    } else if (type == QLatin1String("04")) {
        ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
        action.setMember(QStringLiteral("RoomNum"), roomNum);
        action.setMember(QStringLiteral("RequestType"), ExtNumRequest);
        action.setMember(QStringLiteral("RoomStatus"), GetField(record, 8, 2));
        raiseAction(action);
    } else if (type == QLatin1String("08")) {
        receiveMinibar(record, roomNum);
    } else if (type == QLatin1String("10") || type == QLatin1String("12")) {
        ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
        action.setMember(QStringLiteral("RoomNum"), roomNum);
        action.setMember(QStringLiteral("RequestType"), ExtNumRequest);
        action.setMember(QStringLiteral("VoiceMail"), FlagToYN(type.at(1) == u'0' ? 1 : 0));
        raiseAction(action);
    } else if (type == QLatin1String("05")) {
        ActionRecord action = inAction(QStringLiteral("DataResync"));
        action.setMember(QStringLiteral("RequestType"), ResyncRequest);
        action.setMember(QStringLiteral("Date"), GetDateYymmdd());
        action.setMember(QStringLiteral("Time"), GetTimeHhnnss());
        raiseAction(action);
    } else {
        monitor(MonMessLvl4, QStringLiteral("Record not supported."));
    }
}

void ParseTNUClass::receiveCall(const QString &record, const QString &roomNum)
{
    ActionRecord action = inAction(QStringLiteral("PostSimple"));
    action.setMember(QStringLiteral("RoomNum"), roomNum);
    action.setMember(QStringLiteral("RequestType"), ExtNumRequest);
    action.setMember(QStringLiteral("Date"), ExtractYymmdd(record, 29, 31, 33, true, QString()));
    action.setMember(QStringLiteral("Time"), ExtractHhnnss(record, 35, 37, 0));
    const QString digits = GetField(record, 8, 16);
    const QString units = GetFieldEx(record, 24, 5, true, true);
    action.setMember(QStringLiteral("DialedDigits"), digits);
    action.setMember(QStringLiteral("MeterPulse"), units);
    const qint32 maxDigits = numberOption(QStringLiteral("_LocalCalls_MaxDigits"), std::nullopt);
    if (option(QStringLiteral("_FixedChargeForLocalCalls")) == QLatin1String("N") || digits.size() > maxDigits) {
        action.setMember(QStringLiteral("PostType"), QStringLiteral("T"));
    } else {
        const qint32 minUnits = numberOption(QStringLiteral("_LocalCalls_MinUnits"), std::nullopt);
        if (StrToLong(units, 0) < minUnits) {
            monitor(MonMessLvl4, QStringLiteral("Posting ignored due to settings for local calls."));
            return;
        }
        action.setMember(QStringLiteral("PostType"), QStringLiteral("C"));
        action.setMember(QStringLiteral("TotalAmount"), option(QStringLiteral("_LocalCalls_DefaultCharge")));
    }
    raiseAction(action);
}

void ParseTNUClass::receiveMinibar(const QString &record, const QString &roomNum)
{
    ActionRecord action = inAction(QStringLiteral("PostSimple"));
    action.setMember(QStringLiteral("RoomNum"), roomNum);
    action.setMember(QStringLiteral("RequestType"), ExtNumRequest);
    action.setMember(QStringLiteral("Date"), ExtractYymmdd(record, 22, 24, 26, true, QString()));
    action.setMember(QStringLiteral("Time"), ExtractHhnnss(record, 28, 30, 0));
    action.setMember(QStringLiteral("PostType"), QStringLiteral("M"));
    // Up to four groups of article (2) and count (1); the first group
    // without a count ends the record.
    for (qsizetype count = 9; count < 19; count += 3) {
        const QChar c = count < record.size() ? record.at(count) : QChar();
        if (c < u'1' || c > u'9')
            break;
        action.setMember(QStringLiteral("MinibarArticle"), record.mid(count - 2, 2));
        action.setMember(QStringLiteral("MinibarArtNum"), QString(c));
        raiseAction(action);
    }
}

} // namespace qor
