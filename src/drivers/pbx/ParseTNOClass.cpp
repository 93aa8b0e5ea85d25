// The TNO driver.
#include "drivers/pbx/ParseTNOClass.h"

#include "drivers/pbx/GuestRecordFields.h"
#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "embedded/TnoDriverTable.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

const DriverTable &tnoTable()
{
    // Built on the first call and kept until the program ends, so the base class can be given a
    // reference to it.
    static const DriverTable table(QStringLiteral("TNO"), data::TnoDriverTable, data::TnoDriverTableSize);
    return table;
}

DriverProfile tnoProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseTNOClass");
    profile.classAfterSetSchemaCache = true;
    profile.version = QStringLiteral("1.0");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.startRequestInXmlIn = true;
    profile.dataThrough = false;
    profile.keepUnhandled = true;
    // A Send that fails is reported and leaves the result word alone: the
    // action counts as delivered unless the layers below said otherwise.
    profile.failedSendBit = false;
    return profile;
}

// Records shorter than this are no call charge.
constexpr qsizetype ChargeMinLength = 44;
// In the older layout only "07" and "08" records up to this length are
// what their type says; every other record is a call charge.
constexpr qsizetype ShortRecordMax = 43;

QString room5(const QString &roomNum)
{
    // Fills the room up to five digits: "123" becomes "00123".
    return AlignRight(roomNum, QStringLiteral("0"), 5, true);
}

// The extension at the position: trimmed, leading zeros removed.
QString extension(const QString &record, qint32 position)
{
    // This is the reverse of room5: a room sent as "00123" is read back as "123", so both
    // directions name the room alike.
    return GetField(record, position, 5, true);
}

} // namespace

ParseTNOClass::ParseTNOClass(QObject *parent) : DeviceDriverClass(tnoProfile(), tnoTable(), parent) {}

ParseTNOClass::~ParseTNOClass() = default;

// ------------------------------------------------------------ to the switch

bool ParseTNOClass::sendAction(const QString &action, qint32 &piResult)
{
    // Check-in sends two records, the release of the extension and then the name. The second goes
    // out whatever became of the first, and both report into the same result word.
    if (action == QLatin1String("GuestIn")) {
        const ActionRecord in = outAction(action);
        sendExtensionBar(RecText(in, QStringLiteral("RoomNum")), false, piResult);
        sendGuestName(in, piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        sendGuestName(outAction(action), piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const ActionRecord out = outAction(action);
        // The extension is barred only when the share flag reads "N"; otherwise another guest may
        // still be using the room and nothing is sent.
        if (RecFlag(out, QStringLiteral("GuestShareflag")) == QLatin1String("N"))
            sendExtensionBar(RecText(out, QStringLiteral("RoomNum")), true, piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        // Without a real class of service there is nothing to switch, and the action is accepted
        // without a record. Class 0 bars the extension and another number releases it.
        const QString classOfService = attr(QStringLiteral("ClassofService"));
        if (!HasRealValue(Variant(classOfService)))
            return true;
        // A class that is no number fails the action: no extension is
        // released or barred on a guess.
        sendExtensionBar(attr(QStringLiteral("RoomNum")),
                         flagNumberOrMismatch(classOfService, QStringLiteral("ClassofService")) == 0, piResult);
    } else if (action == QLatin1String("WakeupSet")) {
        // Room 123 at "0630" gives "070012306301". A time shorter than four characters is filled
        // with blanks so that the closing "1" keeps its place.
        sendRecord(QStringLiteral("07") + room5(attr(QStringLiteral("RoomNum")))
                       + AlignLeft(attr(QStringLiteral("Time")).trimmed(), QStringLiteral(" "), 4)
                       + QStringLiteral("1"),
                   piResult);
    } else if (action == QLatin1String("PostAnswer")) {
        // Accepted; the switch takes no answer.
    } else {
        // Tells the caller that the action was not taken, unlike the empty PostAnswer branch
        // above, which sends nothing either but counts as handled.
        return false;
    }
    return true;
}

// Room 123 gives "040012322" when barred and "040012311" when released.
void ParseTNOClass::sendExtensionBar(const QString &roomNum, bool bar, qint32 &piResult)
{
    sendRecord(QStringLiteral("04") + room5(roomNum) + (bar ? QStringLiteral("22") : QStringLiteral("11")), piResult);
}

void ParseTNOClass::sendGuestName(const ActionRecord &action, qint32 &piResult)
{
    // A guest without a name is sent as one blank. The name is cut to 14 characters but not filled
    // up, so the length of the record varies, with 21 characters as the longest.
    const QString name = GuestNameOrElse(action, QStringLiteral(" "));
    sendRecord(QStringLiteral("06") + room5(RecText(action, QStringLiteral("RoomNum"))) + name.left(14), piResult);
}

// ------------------------------------------------------------ from the switch

void ParseTNOClass::receiveRecord(const QString &record)
{
    // Not constant, because in the older layout the first two characters may belong to the route,
    // and the type is then replaced below.
    QString type = record.left(2);
    const qint32 chargeFormat = numberOption(QStringLiteral("_ChargeFormat"), std::nullopt);
    // The newer layout puts the later charge fields six characters further back; only the older
    // one sets this to 0.
    qint32 offset = 6;
    QString route;
    // With a charge format other than 0 the record names its own type and the route stands at
    // positions 3 to 5. With 0 the length has to decide: a record of 43 characters starting with
    // "07" is a wake-up result, while one of 44 is a charge whose route happens to begin with 07.
    if (chargeFormat != 0) {
        route = GetFieldEx(record, 3, 3, false, false);
    } else if ((type == QLatin1String("07") || type == QLatin1String("08")) && record.size() <= ShortRecordMax) {
        // A short wake-up record of the older layout.
    } else {
        type = QStringLiteral("01");
        offset = 0;
        route = GetFieldEx(record, 1, 5, false, false);
    }
    if (type == QLatin1String("01")) {
        receiveCharge(record, offset, route);
    } else if (type == QLatin1String("07")) {
        ActionRecord action = inAction(QStringLiteral("WakeupResult"));
        action.setMember(QStringLiteral("RoomNum"), extension(record, 3));
        // Index 7 is the character right behind the two-digit type and the five-digit extension:
        // "07001231" reports OK for room 123. A missing character counts as UR, like an unknown
        // one.
        const QString answer = record.mid(7, 1);
        action.setMember(QStringLiteral("AnswerStat"), answer == QLatin1String("1")   ? QStringLiteral("OK")
                                                       : answer == QLatin1String("2") ? QStringLiteral("NR")
                                                                                      : QStringLiteral("UR"));
        raiseAction(action);
    } else if (type == QLatin1String("08")) {
        // "1" sets a wake-up with the time at positions 9 to 12 and "2" clears it. Another value
        // raises nothing and gives no message.
        const QString kind = record.mid(7, 1);
        if (kind == QLatin1String("1")) {
            ActionRecord action = inAction(QStringLiteral("WakeupSet"));
            action.setMember(QStringLiteral("RoomNum"), extension(record, 3));
            action.setMember(QStringLiteral("Time"), ExtractHhnnss(record, 9, 11, 0));
            raiseAction(action);
        } else if (kind == QLatin1String("2")) {
            ActionRecord action = inAction(QStringLiteral("WakeupClear"));
            action.setMember(QStringLiteral("RoomNum"), extension(record, 3));
            raiseAction(action);
        }
    } else {
        // Only the newer layout gets here, since the older one has settled on "01", "07" or "08"
        // by this point.
        monitor(MonMessLvl2, QStringLiteral("Record type not supported"));
    }
}

// Extension and dialled digits stand at the same positions in both layouts. From the flag at
// offset + 31 on, the fields move with the offset: the meter pulses start at position 34 in the
// older layout and at 40 in the newer.
void ParseTNOClass::receiveCharge(const QString &record, qint32 offset, const QString &route)
{
    // The limit of 44 joins up with ShortRecordMax: an older record of 43 characters can be a
    // wake-up, and from 44 on it is a charge. The two constants have to be changed together.
    if (record.size() < ChargeMinLength)
        throw RaisedError(Parse_Global, QString(), QStringLiteral("Invalid length of charge record"));
    ActionRecord action = inAction(QStringLiteral("PostSimple"));
    action.setMember(QStringLiteral("RoomNum"), extension(record, 6));
    action.setMember(QStringLiteral("DialedDigits"), GetField(record, 11, 16));
    // A "1" here leaves the duration out of the posting altogether.
    if (record.mid(offset + 31, 1) != QLatin1String("1")) {
        const QString seconds = GetFieldEx(record, offset + 38, 4, true, true);
        bool numeric = false;
        const qint32 value = seconds.toInt(&numeric);
        // toInt alone would also accept a sign, as in "+12" or "-5", so the field has to consist
        // of digits as well. If it does not, the member is not set.
        if (numeric && IsDigits(seconds))
            action.setMember(QStringLiteral("Duration"), SecToTime(value, false));
    }
    action.setMember(QStringLiteral("MeterPulse"), GetFieldEx(record, offset + 34, 4, true, true));
    action.setMember(QStringLiteral("PostType"), QStringLiteral("T"));
    // The record has the day first, then month and year, and the positions are passed in the order
    // year, month, day: "150324" at position 42 becomes "240315".
    action.setMember(QStringLiteral("Date"),
                     ExtractYymmdd(record, qint16(offset + 46), qint16(offset + 44), qint16(offset + 42), true,
                                   QString()));
    action.setMember(QStringLiteral("Time"), ExtractHhnnss(record, qint16(offset + 48), qint16(offset + 50), 0));
    // The route is read by the caller, because its place and length differ between the two
    // layouts.
    action.setMember(QStringLiteral("PostRoute"), route);
    raiseAction(action);
}

} // namespace qor
