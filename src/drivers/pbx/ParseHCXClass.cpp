// The HCX driver.
#include "drivers/pbx/ParseHCXClass.h"

#include "actions/XmlLogicModule.h"
#include "core/Checksum.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "embedded/HcxDriverTable.h"

namespace qor {

namespace {

// The DataResync request types GuestIn, RoomEquipment and GuestOut.
constexpr qint32 ResyncRequestType = 8 | 32 | 256;
// The RoomEquipment request type of the switch's reports.
constexpr qint32 ReportRequestType = 16;

const DriverTable &hcxTable()
{
    static const DriverTable table(QStringLiteral("HCX"), data::HcxDriverTable, data::HcxDriverTableSize);
    return table;
}

DriverProfile hcxProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseHCXClass");
    profile.version = QStringLiteral("1.4");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.startRequestInXmlIn = true;
    profile.dataThrough = false;
    return profile;
}

// Both tests must pass before a RoomEquipment member leads to a record.
bool realValue(const QString &value)
{
    return HasValue(Variant(value)) && HasRealValue(Variant(value));
}

} // namespace

ParseHCXClass::ParseHCXClass(QObject *parent) : DeviceDriverClass(hcxProfile(), hcxTable(), parent) {}

ParseHCXClass::~ParseHCXClass() = default;

void ParseHCXClass::initOptions()
{
    // Only model 1 gets guest names, name changes and wake-up records; it also has its own
    // commands for some classes of service.
    m_model = numberOption(QStringLiteral("_Model"), std::nullopt);
    m_sendNameChange = option(QStringLiteral("_SendNameChange")) == QLatin1String("Y");
}

// Room 205 becomes 205 and two blanks. With a five-character command in front, the basic record is
// ten characters long.
QString ParseHCXClass::roomField() const
{
    return AlignLeft(attr(QStringLiteral("RoomNum")), QStringLiteral(" "), 5, true);
}

// The head is 30 columns: 5 for the command, 5 for the room and 20 for the name. Six NUL
// characters and the check value follow.
QString ParseHCXClass::guestRecord(const QString &command) const
{
    QString name = attr(QStringLiteral("GuestFormattedname"));
    if (name.isEmpty())
        name = attr(QStringLiteral("GuestName"));
    if (name.isEmpty())
        name = QStringLiteral(" ");
    const QString head = command + roomField() + AlignLeft(name, QStringLiteral(" "), 20, true);
    // The check value is formed over the STX character 0x02 and the head, although STX is not part
    // of the returned text. The NULs are left out of it, which makes no difference to an XOR. They
    // are built by count because a plain literal would end at the first one.
    return head + QString(6, QChar(0)) + CksXor(QString(QChar(0x02)) + head);
}

// Known actions return true even when the model, an option or the share flag keeps the record
// back; only unknown ones return false.
bool ParseHCXClass::sendAction(const QString &action, qint32 &piResult)
{
    const bool hcx = m_model == 1;
    if (action == QLatin1String("GuestIn")) {
        // Other models get the room alone, without name, filler or check value.
        sendRecord(hcx ? guestRecord(QStringLiteral("CHK1 ")) : QStringLiteral("CHK1 ") + roomField(), piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        if (hcx && m_sendNameChange)
            sendRecord(guestRecord(QStringLiteral("EDT1 ")), piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const QString share = attr(QStringLiteral("GuestShareflag"));
        // A missing share flag counts as N, so the room is checked out.
        if (share.isEmpty() || share == QLatin1String("N"))
            sendRecord(QStringLiteral("CHK0 ") + roomField(), piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        sendRoomEquipment(piResult);
    } else if (action == QLatin1String("WakeupSet")) {
        // Only hours and minutes are sent: 073000 for room 205 gives "WA 1 205  0730".
        if (hcx)
            sendRecord(QStringLiteral("WA 1 ") + roomField() + attr(QStringLiteral("Time")).left(4), piResult);
    } else if (action == QLatin1String("WakeupClear")) {
        if (hcx)
            sendRecord(QStringLiteral("WA 0 ") + roomField() + QStringLiteral("OFF "), piResult);
    } else if (action == QLatin1String("DataresyncStart")) {
        // The blanks bring the command to ten characters, the length of a command with its room
        // field.
        sendRecord(QStringLiteral("GRS       "), piResult);
    } else if (action == QLatin1String("DataresyncEnd")) {
        sendRecord(QStringLiteral("END       "), piResult);
    } else {
        return false;
    }
    return true;
}

// The three members are independent, so one action can write up to three records, in the order
// class, do-not-disturb, lamp.
void ParseHCXClass::sendRoomEquipment(qint32 &piResult)
{
    const bool hcx = m_model == 1;
    const QString room = roomField();
    const QString cos = attr(QStringLiteral("ClassofService"));
    if (realValue(cos)) {
        const double value = flagNumber(cos, QStringLiteral("ClassofService"));
        QString command;
        // Classes 1 and 2 are the same for all models. Class 0 is RST1 on model 1 and CHK0
        // elsewhere; every other number is RST0 or CHK1. Models other than 1 therefore receive the
        // check-out and check-in commands here.
        if (value == 1)
            command = QStringLiteral("RST3");
        else if (value == 2)
            command = QStringLiteral("RST2");
        else if (hcx)
            command = value == 0 ? QStringLiteral("RST1") : QStringLiteral("RST0");
        else
            command = value == 0 ? QStringLiteral("CHK0") : QStringLiteral("CHK1");
        sendRecord(command + u' ' + room, piResult);
    }
    const QString dnd = attr(QStringLiteral("DoNotdisturb"));
    if (realValue(dnd)) {
        sendRecord(QStringLiteral("DND") + (flagNumberIfAny(dnd) == 1 ? u'1' : u'0') + u' ' + room, piResult);
    }
    const QString lamp = attr(QStringLiteral("MessageLightstatus"));
    if (realValue(lamp)) {
        const double value = flagNumber(lamp, QStringLiteral("MessageLightstatus"));
        sendRecord(QStringLiteral("MW ") + (value == 1 ? u'1' : u'0') + u' ' + room, piResult);
    }
}

void ParseHCXClass::receiveRecord(const QString &record)
{
    // Records with other codes are ignored without an answer.
    const QString code = record.left(2);
    if (code == QLatin1String("ST") || code == QLatin1String("MS")) {
        ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
        // Both report types hold the room in columns 6 to 10. The status of ST stands before it at
        // index 3, the voicemail flag of MS directly after it at index 10.
        action.setMember(QStringLiteral("RoomNum"), GetField(record, 6, 5, true));
        if (code == QLatin1String("ST"))
            action.setMember(QStringLiteral("RoomStatus"), record.mid(3, 1));
        else
            action.setMember(QStringLiteral("VoiceMail"),
                             record.mid(10, 1) == QLatin1String("1") ? QStringLiteral("Y") : QStringLiteral("N"));
        action.setMember(QStringLiteral("RequestType"), QString::number(ReportRequestType));
        raiseAction(action);
    } else if (code == QLatin1String("LI") || code == QLatin1String("RQ")) {
        // Both codes ask for the same resynchronisation, with request type 296 and the time of
        // receipt.
        ActionRecord action = inAction(QStringLiteral("DataResync"));
        action.setMember(QStringLiteral("Date"), GetDateYymmdd());
        action.setMember(QStringLiteral("Time"), GetTimeHhnnss());
        action.setMember(QStringLiteral("RequestType"), QString::number(ResyncRequestType));
        raiseAction(action);
    }
}

} // namespace qor
