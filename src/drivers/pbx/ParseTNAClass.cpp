// The TNA driver.
#include "drivers/pbx/ParseTNAClass.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/common/LinkRecordParking.h"
#include "embedded/TnaDriverTable.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

// The table is built on the first call and then lives until the program ends, so the reference may
// be kept. The constructor hands it to the base class and SetChargeLayout searches it again for
// its layout rows.
const DriverTable &tnaTable()
{
    static const DriverTable table(QStringLiteral("TNA"), data::TnaDriverTable, data::TnaDriverTableSize);
    return table;
}

DriverProfile tnaProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseTNAClass");
    profile.classAfterSetSchemaCache = true;
    profile.version = QStringLiteral("1.3");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.dataThrough = false;
    profile.guardedSend = false;
    // An answer or an action the switch does not take still runs the keep
    // step; it keeps nothing, as nothing was sent.
    profile.keepUnhandled = true;
    return profile;
}

bool realValue(const QString &value)
{
    return HasValue(Variant(value)) && HasRealValue(Variant(value));
}

// The position and length of "pos,len"; zeros for "-".
std::pair<qint32, qint32> field(const QString &cell)
{
    // "6,5" gives 6 and 5. For "-" both parts come out as 0, because toInt returns 0 for text that
    // is no number and the part after a missing comma is empty.
    return {cell.section(u',', 0, 0).toInt(), cell.section(u',', 1, 1).toInt()};
}

// The option is compared with these values but not checked against them: a number such as 5
// matches neither one-way mode and so leaves both directions open.
enum PortMode : qint32 { SendAndReceive = 0, ReceiveOnly = 1, SendOnly = 2 };

} // namespace

// The charge format is still 0 here, so the object holds the layout of row "0" until initOptions
// has read the real format.
ParseTNAClass::ParseTNAClass(QObject *parent) : DeviceDriverClass(tnaProfile(), tnaTable(), parent)
{
    SetChargeLayout();
}

ParseTNAClass::~ParseTNAClass() = default;

void ParseTNAClass::initOptions()
{
    m_portMode = numberOption(QStringLiteral("_PortMode"), std::nullopt);
    // Only the number 10 selects the ten-character record; a missing option or another number
    // gives nine.
    m_sendLength = numberOption(QStringLiteral("_SendLength"), std::nullopt) == 10 ? 10 : 9;
    m_chargeFormat = numberOption(QStringLiteral("_ChargeFormat"), std::nullopt);
    // This has to follow the reading of the charge format, since the layout row is chosen by it.
    SetChargeLayout();
}

// Takes the first "layout" row whose first cell is the wanted format. If there is no such row,
// m_layout stays as it was.
void ParseTNAClass::SetChargeLayout()
{
    const QString format = m_chargeFormat >= 1 && m_chargeFormat <= 7 ? QString::number(m_chargeFormat)
                                                                       : QStringLiteral("0");
    for (const QStringList &row : tnaTable().rows(QStringLiteral("layout"))) {
        if (row.value(0) != format)
            continue;
        ChargeLayout layout;
        // Cell 1 is the record length, cells 2 to 5 are "pos,len" pairs, cells 6 to 8 the
        // positions of year, month and day, and cells 9 to 11 those of hour, minute and second. A
        // missing cell reads as 0, which marks a date or time part as absent.
        layout.length = row.value(1).toInt();
        std::tie(layout.roomPos, layout.roomLen) = field(row.value(2));
        std::tie(layout.digitsPos, layout.digitsLen) = field(row.value(3));
        std::tie(layout.meterPos, layout.meterLen) = field(row.value(4));
        std::tie(layout.durationPos, layout.durationLen) = field(row.value(5));
        for (int i = 0; i < 3; ++i) {
            layout.date[i] = row.value(6 + i).toInt();
            layout.time[i] = row.value(9 + i).toInt();
        }
        m_layout = layout;
        return;
    }
}

// Room 123 switched on with function "01" gives "0100123010", switched off "0100123020". A send
// length of 9 drops the closing zero, which leaves "010012301" or "010012302"; the on or off digit
// is the ninth character and survives both lengths.
QString ParseTNAClass::lineRecord(const char *function, const QString &roomNum, bool on) const
{
    const QString record = QLatin1String(function) + AlignRight(roomNum, QStringLiteral("0"), 5, true)
                           + (on ? QStringLiteral("010") : QStringLiteral("020"));
    return record.left(m_sendLength);
}

// Returns false for the three actions below when the port only receives, which marks them as not
// taken. Their record is otherwise sent with the outcome in piResult.
bool ParseTNAClass::sendAction(const QString &action, qint32 &piResult)
{
    const bool sends = m_portMode != ReceiveOnly;
    const QString roomNum = attr(QStringLiteral("RoomNum"));
    if (action == QLatin1String("GuestIn")) {
        if (!sends)
            return false;
        outAction(action);
        sendRecord(lineRecord("01", roomNum, true), piResult);
    } else if (action == QLatin1String("GuestOut")) {
        if (!sends)
            return false;
        outAction(action);
        // A share flag other than "N" means that no record goes out, yet the action still counts
        // as handled.
        const QString share = attr(QStringLiteral("GuestShareflag"));
        if (share.isEmpty() || share == QLatin1String("N"))
            sendRecord(lineRecord("01", roomNum, false), piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        if (!sends)
            return false;
        outAction(action);
        const QString cos = attr(QStringLiteral("ClassofService"));
        if (realValue(cos)) {
            // A class of 0 writes the off record and another number the on record. The value is
            // converted before the delivery test, so a class that is no number is noticed even
            // when the record is then held back.
            const QString record = lineRecord("01", roomNum, flagNumberOrMismatch(cos, QStringLiteral("ClassofService")) != 0);
            if (!LinkRecordParking::undelivered(piResult))
                sendRecord(record, piResult);
        }
        const QString dnd = attr(QStringLiteral("DoNotdisturb"));
        if (realValue(dnd)) {
            // Unlike the class of service, only the value 1 means on here. A class record that was
            // not delivered holds this one back as well.
            const QString record = lineRecord("03", roomNum, flagNumberOrMismatch(dnd, QStringLiteral("DoNotdisturb")) == 1);
            if (!LinkRecordParking::undelivered(piResult))
                sendRecord(record, piResult);
        }
    }
    // Every other action sends nothing but runs the keep step.
    return true;
}

void ParseTNAClass::receiveRecord(const QString &record)
{
    if (m_portMode == SendOnly)
        return;
    const QString code = record.left(2);
    // Formats without room-status records (0, 1, 2 and 6) treat every record as a charge, whatever
    // its first two characters are.
    if (!readsRoomStatus() || code == QLatin1String("02")) {
        receiveCharge(record);
    } else if (code == QLatin1String("04")) {
        ActionRecord a = inAction(QStringLiteral("RoomEquipment"));
        a.setMember(QStringLiteral("RoomNum"), GetField(record, 3, 5, true));
        a.setMember(QStringLiteral("RoomStatus"), GetFieldEx(record, 8, 2, true, true));
        raiseAction(a);
    } else {
        monitor(MonMessLvl2, QStringLiteral("Record type not supported"));
    }
}

void ParseTNAClass::receiveCharge(const QString &record)
{
    const ChargeLayout &l = m_layout;
    // The fields are cut at fixed positions, so a record of another length would yield shifted
    // values. The check comes before the action is created, so nothing is raised for it.
    if (record.size() != l.length)
        throw RaisedError(Parse_Global, QString(), QStringLiteral("Invalid length of charge record"));
    ActionRecord a = inAction(QStringLiteral("PostSimple"));
    QString duration;
    // "0065" is read as 65 seconds. Text that is no number, or a negative one, leaves the duration
    // empty, but the member is still set.
    if (l.durationPos > 0) {
        bool numeric = false;
        const qint32 seconds = GetField(record, l.durationPos, l.durationLen).toInt(&numeric);
        if (numeric && seconds >= 0)
            duration = SecToTime(seconds, false);
    }
    a.setMember(QStringLiteral("Duration"), duration);
    a.setMember(QStringLiteral("DialedDigits"), GetField(record, l.digitsPos, l.digitsLen));
    a.setMember(QStringLiteral("RoomNum"), GetField(record, l.roomPos, l.roomLen, true));
    // The parts the format carries replace those of today and now.
    QString date = GetDateYymmdd();
    QString time = GetTimeHhnnss();
    // Part i covers the two characters from index 2 * i. With today as "240315" and only a day
    // position given, a "07" in the record changes index 4 and 5 and gives "240307". Layout
    // positions count from 1 and mid from 0, hence the minus 1.
    for (int i = 0; i < 3; ++i) {
        if (l.date[i] > 0)
            date.replace(2 * i, 2, record.mid(l.date[i] - 1, 2));
        if (l.time[i] > 0)
            time.replace(2 * i, 2, record.mid(l.time[i] - 1, 2));
    }
    a.setMember(QStringLiteral("Date"), date);
    a.setMember(QStringLiteral("Time"), time);
    // Leading zeros go, so "0012" becomes "12"; a field with nothing left after that is posted as
    // "0".
    a.setMember(QStringLiteral("MeterPulse"),
                DefaultIfEmpty(TrimLeadZeros(GetField(record, l.meterPos, l.meterLen)), QStringLiteral("0")));
    a.setMember(QStringLiteral("PostType"), QStringLiteral("T"));
    raiseAction(a);
}

} // namespace qor
