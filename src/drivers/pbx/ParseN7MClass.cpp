// The N7M driver.
#include "drivers/pbx/ParseN7MClass.h"

#include "actions/CodeTexts.h"
#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "layers/DriverHost.h"
#include "monitor/MonLineTags.h"
#include "embedded/N7mDriverTable.h"

namespace qor {

namespace {

// The kinds of data a resynchronisation request of the switch asks for:
// GuestIn, RoomEquipment and GuestOut.
constexpr qint32 ResyncRequestType = 8 | 0x20 | 0x100;
const QString SwapOutFields = QStringLiteral("      O0     0                     000");

const DriverTable &n7mTable()
{
    static const DriverTable table(QStringLiteral("N7M"), data::N7mDriverTable, data::N7mDriverTableSize);
    return table;
}

DriverProfile n7mProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseN7MClass");
    profile.version = QStringLiteral("1.0");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.linkRecordsInXmlIn = true;
    profile.keepUndelivered = false;
    return profile;
}

QString room(const QString &value)
{
    return AlignRight(value, QStringLiteral("0"), 6, true);
}

QString blanks(qsizetype n)
{
    return QString(n, u' ');
}

QString stamp()
{
    return GetDateYymmdd().mid(2, 4) + GetTimeHhnnss().left(4);
}

QString memberText(const ActionRecord &record, const QString &name)
{
    return record.member(name).value_or(Variant()).toString();
}

QString orNo(const QString &flag)
{
    return flag.isEmpty() ? QStringLiteral("N") : flag;
}

// "1" when the value after its star is want, else "0".
QChar flagOf(const QString &value, const QString &want)
{
    return StripStar(Variant(value)).toString().trimmed() == want ? u'1' : u'0';
}

} // namespace

ParseN7MClass::ParseN7MClass(QObject *parent) : DeviceDriverClass(n7mProfile(), n7mTable(), parent) {}

ParseN7MClass::~ParseN7MClass() = default;

QString ParseN7MClass::linkStartProbe() const
{
    return QStringLiteral("SO");
}

void ParseN7MClass::linkEnded()
{
    qint32 word = 0;
    sendRecord(QStringLiteral("SC"), word);
}

bool ParseN7MClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("GuestIn")) {
        const ActionRecord record = outAction(action);
        const QString roomNum = memberText(record, QStringLiteral("RoomNum"));
        SendCheckin(record, false, piResult);
        SendEquipmentList(roomNum, memberText(record, QStringLiteral("EquipmentPoolId")),
                          memberText(record, QStringLiteral("EquipmentStatus")),
                          memberText(record, QStringLiteral("EquipmentNumber")), 14, 0, piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        const ActionRecord record = outAction(action);
        const QString roomNum = memberText(record, QStringLiteral("RoomNum"));
        const QString oldRoom = memberText(record, QStringLiteral("RoomOldNum"));
        const auto list = [&](const QString &roomOf, const QString &prefix, qint32 setMask, qint32 clearMask) {
            SendEquipmentList(roomOf, memberText(record, prefix + QStringLiteral("PoolId")),
                              memberText(record, prefix + QStringLiteral("Status")),
                              memberText(record, prefix + QStringLiteral("Number")), setMask, clearMask, piResult);
        };
        if (HasText(Variant(oldRoom))) {
            list(oldRoom, QStringLiteral("EquipmentOld"), 4, 9);
            const bool sharedBefore
                = orNo(memberText(record, QStringLiteral("GuestShareflagOld"))) != QLatin1String("N");
            const bool sharedNow = orNo(memberText(record, QStringLiteral("GuestShareflag"))) != QLatin1String("N");
            if (sharedBefore && !sharedNow)
                SendCheckin(record, false, piResult);
            else if (!sharedBefore && sharedNow)
                SendCheckout(roomNum, piResult);
            else if (!sharedBefore && !sharedNow)
                sendRecord(QStringLiteral("RC") + room(oldRoom) + room(roomNum), piResult);
            list(roomNum, QStringLiteral("Equipment"), 14, 0);
        } else {
            SendCheckin(record, true, piResult);
            list(roomNum, QStringLiteral("Equipment"), 2, 1);
        }
    } else if (action == QLatin1String("GuestOut")) {
        const ActionRecord record = outAction(action);
        const QString roomNum = memberText(record, QStringLiteral("RoomNum"));
        SendEquipmentList(roomNum, memberText(record, QStringLiteral("EquipmentPoolId")),
                          memberText(record, QStringLiteral("EquipmentStatus")),
                          memberText(record, QStringLiteral("EquipmentNumber")), 0, 9, piResult);
        if (orNo(memberText(record, QStringLiteral("SwapFlag"))) == QLatin1String("Y"))
            sendRecord(QStringLiteral("SR") + room(roomNum) + SwapOutFields + blanks(80), piResult);
        else if (orNo(memberText(record, QStringLiteral("GuestShareflag"))) == QLatin1String("N"))
            SendCheckout(roomNum, piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        const ActionRecord record = outAction(action);
        const QString roomField = room(memberText(record, QStringLiteral("RoomNum")));
        const struct
        {
            const char *attribute;
            const char *code;
            const char *on;
        } switches[] = {{"ClassofService", "RO", "0"}, {"DoNotdisturb", "DD", "1"}, {"MessageLightstatus", "MA", "1"}};
        for (const auto &s : switches) {
            const QString value = memberText(record, QString::fromLatin1(s.attribute));
            if (HasRealValue(Variant(value)))
                sendRecord(QString::fromLatin1(s.code) + roomField + flagOf(value, QString::fromLatin1(s.on)),
                           piResult);
        }
    } else if (action == QLatin1String("WakeupSet")) {
        const ActionRecord record = outAction(action);
        sendRecord(QStringLiteral("MS") + room(memberText(record, QStringLiteral("RoomNum"))) + u'1'
                       + AlignLeft(memberText(record, QStringLiteral("Time")).left(4), QStringLiteral("0"), 4),
                   piResult);
    } else if (action == QLatin1String("WakeupClear")) {
        const ActionRecord record = outAction(action);
        sendRecord(QStringLiteral("MS") + room(memberText(record, QStringLiteral("RoomNum"))) + QStringLiteral("2    "),
                   piResult);
    } else if (action == QLatin1String("DataresyncStart")) {
        sendRecord(QStringLiteral("SS"), piResult);
    } else if (action == QLatin1String("DataresyncEnd")) {
        sendRecord(QStringLiteral("SC"), piResult);
    }
    // PostAnswer and the rest: the switch takes nothing for them.
    return true;
}

void ParseN7MClass::SendCheckin(const ActionRecord &record, bool guestData, qint32 &piResult)
{
    QString name = memberText(record, QStringLiteral("GuestFormattedname"));
    if (!HasValue(Variant(name)))
        name = memberText(record, QStringLiteral("GuestName"));
    const QString vip
        = AlignLeft(vipCode(memberText(record, QStringLiteral("GuestVip"))), QStringLiteral("0"), 1, true);
    const QString lang
        = AlignLeft(langCode(memberText(record, QStringLiteral("GuestLanguage"))), QStringLiteral("0"), 1, true);
    const bool swap = orNo(memberText(record, QStringLiteral("SwapFlag"))) == QLatin1String("Y");
    const QString code = guestData ? QStringLiteral("RP") : swap ? QStringLiteral("SR") : QStringLiteral("CI");
    sendRecord(code + room(memberText(record, QStringLiteral("RoomNum"))) + blanks(6) + u'S' + lang + blanks(5) + vip
                   + blanks(5) + stamp() + QStringLiteral("99999999100")
                   + AlignLeft(name, QStringLiteral(" "), 20, true) + blanks(60),
               piResult);
}

void ParseN7MClass::SendCheckout(const QString &roomNum, qint32 &piResult)
{
    sendRecord(QStringLiteral("CO") + room(roomNum) + u'O' + stamp(), piResult);
}

void ParseN7MClass::SendEquipmentList(const QString &roomNum, const QString &pools, const QString &statuses,
                                      const QString &numbers, qint32 setMask, qint32 clearMask, qint32 &piResult)
{
    if (!HasText(Variant(roomNum)) || !HasText(Variant(pools)) || !HasText(Variant(statuses))
        || !HasText(Variant(numbers)))
        return;
    for (const EquipmentEntry &entry : equipmentEntries(numbers, pools, statuses, true)) {
        const qint32 bit = entry.status >= 0 && entry.status < 31 ? 1 << entry.status : 0;
        if (clearMask & bit & (8 | 1))
            sendRecord(QStringLiteral("DI") + room(roomNum) + blanks(8), piResult);
        else if ((setMask & bit & (8 | 4 | 2)) && HasText(Variant(entry.number)))
            sendRecord(QStringLiteral("DI") + room(roomNum) + AlignLeft(entry.number, QStringLiteral(" "), 8, true),
                       piResult);
    }
}

void ParseN7MClass::receiveRecord(const QString &record)
{
    const QString code = record.left(2);
    const QString roomNum = GetField(record, 3, 6, true);
    const QChar state = record.size() > 8 ? record.at(8) : QChar();
    if (code == QLatin1String("TT"))
        return;
    if (code == QLatin1String("CL")) {
        ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
        SetRecAttr(action, QStringLiteral("RoomNum"), roomNum);
        SetRecAttr(action, QStringLiteral("RoomStatus"), record.mid(8, 1));
        SetRecAttr(action, QStringLiteral("UserID"), GetField(record, 10, 6));
        raiseAction(action);
    } else if (code == QLatin1String("DD") || code == QLatin1String("RO")) {
        if (state != u'1' && state != u'0')
            return;
        ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
        SetRecAttr(action, QStringLiteral("RoomNum"), roomNum);
        if (code == QLatin1String("DD"))
            SetRecAttr(action, QStringLiteral("DoNotdisturb"), QString(state));
        else
            SetRecAttr(action, QStringLiteral("ClassofService"),
                       state == u'1' ? QStringLiteral("0") : QStringLiteral("3"));
        raiseAction(action);
    } else if (code == QLatin1String("MA")) {
        if (record.mid(9, 1) != QLatin1String("4") || (state != u'1' && state != u'0'))
            return;
        ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
        SetRecAttr(action, QStringLiteral("RoomNum"), roomNum);
        SetRecAttr(action, QStringLiteral("VoiceMail"), FlagToYN(state == u'1' ? 1 : 0));
        raiseAction(action);
    } else if (code == QLatin1String("MC")) {
        receiveWakeup(record);
    } else if (code == QLatin1String("MR")) {
        static const QHash<QString, QString> answers = {{QStringLiteral("01"), QStringLiteral("OK")},
                                                        {QStringLiteral("05"), QStringLiteral("OK")},
                                                        {QStringLiteral("02"), QStringLiteral("BY")},
                                                        {QStringLiteral("03"), QStringLiteral("NR")},
                                                        {QStringLiteral("04"), QStringLiteral("UR")}};
        const QString answer = answers.value(record.mid(8, 2));
        if (answer.isEmpty())
            return;
        ActionRecord action = inAction(QStringLiteral("WakeupResult"));
        SetRecAttr(action, QStringLiteral("RoomNum"), roomNum);
        SetRecAttr(action, QStringLiteral("AnswerStat"), answer);
        raiseAction(action);
    } else if (code == QLatin1String("SR")) {
        ActionRecord action = inAction(QStringLiteral("DataResync"));
        SetRecAttr(action, QStringLiteral("RequestType"), QString::number(ResyncRequestType));
        raiseAction(action);
    } else if (code == QLatin1String("DE")) {
        receiveDataEntry(record);
    } else if (code.size() == 2 && code.at(1) == u'T') {
        receiveCall(record);
    } else {
        monitor(MonMessLvl2, QStringLiteral("Record not supported."));
    }
}

void ParseN7MClass::receiveWakeup(const QString &record)
{
    const QString roomNum = GetField(record, 3, 6, true);
    const QString state = record.mid(8, 1);
    if (state == QLatin1String("2")) {
        ActionRecord action = inAction(QStringLiteral("WakeupClear"));
        SetRecAttr(action, QStringLiteral("RoomNum"), roomNum);
        raiseAction(action);
        return;
    }
    if (state != QLatin1String("1") && state != QLatin1String("3"))
        return;
    const QString time = record.mid(9, 2) + record.mid(11, 2) + QStringLiteral("00");
    const QString date = NextDateOfTime(time);
    ActionRecord action = inAction(QStringLiteral("WakeupSet"));
    SetRecAttr(action, QStringLiteral("RoomNum"), roomNum);
    SetRecAttr(action, QStringLiteral("Time"), time);
    SetRecAttr(action, QStringLiteral("Date"), date);
    raiseAction(action);
    // The call set at the telephone is the PMS's now: the switch's own is
    // cleared through the object's send road.
    std::optional<ActionRecord> clear = ActionRecord::create(QStringLiteral("Qor_Out_Action_WakeupClear"));
    if (!clear)
        throw RaisedError(Parse_Global, QString(),
                          QStringLiteral("Error converting ActionType, WakeupClear not created"));
    SetRecAttr(*clear, QStringLiteral("RoomNum"), roomNum);
    SetRecAttr(*clear, QStringLiteral("Date"), date);
    SetRecAttr(*clear, QStringLiteral("Time"), time);
    bool converted = false;
    try {
        converted = ActionTypeToXml(*clear, m_xmlOut, CharSetArg());
    } catch (const RaisedError &) {
        converted = false;
    }
    if (!converted)
        throw RaisedError(Parse_Global, QString(),
                          QStringLiteral("Error converting ActionType, WakeupClear not created"));
    if (DriverHost *h = host())
        h->Send(m_xmlOut.Xml(true, true), 0);
}

void ParseN7MClass::receiveDataEntry(const QString &record)
{
    const QString roomNum = GetField(record, 3, 6, true);
    const QString kind = record.mid(8, 1);
    if (kind == QLatin1String("0")) {
        const QString entered = GetField(record, 11, 4);
        ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
        SetRecAttr(action, QStringLiteral("RoomStatus"), record.mid(9, 1));
        SetRecAttr(action, QStringLiteral("RoomNum"), HasText(Variant(entered)) ? entered : roomNum);
        raiseAction(action);
        return;
    }
    ActionRecord action = inAction(QStringLiteral("PostSimple"));
    SetRecAttr(action, QStringLiteral("RoomNum"), roomNum);
    if (kind == QLatin1String("9")) {
        const QString end = record.mid(13, 1);
        if (record.mid(10, 1) != QLatin1String("*") || (end != QLatin1String("*") && end != QLatin1String("#")))
            return;
        SetRecAttr(action, QStringLiteral("PostType"), QStringLiteral("M"));
        SetRecAttr(action, QStringLiteral("MinibarArtNum"),
                   (end == QLatin1String("*") ? QStringLiteral("-") : QString()) + record.mid(9, 1));
        SetRecAttr(action, QStringLiteral("MinibarArticle"), TrimLeadZeros(record.mid(11, 2).trimmed()));
    } else {
        SetRecAttr(action, QStringLiteral("PostType"), QStringLiteral("C"));
        SetRecAttr(action, QStringLiteral("SalesOutlet"), kind);
        SetRecAttr(action, QStringLiteral("TotalAmount"), GetFieldEx(record, 10, 29, true, true));
    }
    raiseAction(action);
}

void ParseN7MClass::receiveCall(const QString &record)
{
    ActionRecord action = inAction(QStringLiteral("PostSimple"));
    SetRecAttr(action, QStringLiteral("SalesOutlet"), record.left(1));
    SetRecAttr(action, QStringLiteral("RoomNum"), GetField(record, 3, 6, true));
    SetRecAttr(action, QStringLiteral("MeterPulse"), GetFieldEx(record, 15, 6, true, true));
    SetRecAttr(action, QStringLiteral("Date"), ExtractYymmdd(record, 0, 39, 41, true, QString()));
    SetRecAttr(action, QStringLiteral("Time"), ExtractHhnnss(record, 43, 45, 47));
    SetRecAttr(action, QStringLiteral("Duration"), ExtractHhnnss(record, 49, 51, 53));
    SetRecAttr(action, QStringLiteral("DialedDigits"), GetField(record, 75, 20));
    SetRecAttr(action, QStringLiteral("PostType"), QStringLiteral("T"));
    raiseAction(action);
}

} // namespace qor
