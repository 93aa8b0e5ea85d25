// The AVC voicemail driver.
#include "drivers/voicemail/ParseAVCClass.h"

#include "actions/XmlLogicModule.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/energy/RoomOccupancy.h"
#include "drivers/voicemail/VoicemailProfile.h"
#include "embedded/AvcDriverTable.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

// Turns PMS actions into plain-text voicemail records, each a type character followed by
// fixed-width fields, and reads the type character of incoming records to raise actions or write
// monitor lines. sendAction chooses the records and leaves the room and guest ones to
// sendRoomRecord and sendGuestRecords. The flags read in initOptions, above all m_encore, decide
// which records go out and how long they are, so they must be set before the first action is sent.
// Received holds back empty records, which receiveRecord relies on.
const DriverTable &avcTable()
{
    static const DriverTable table(QStringLiteral("AVC"), data::AvcDriverTable, data::AvcDriverTableSize);
    return table;
}

QString text(const ActionRecord &record, const QString &name)
{
    return GetRecAttr(record, name).toString();
}

QString valueOr(const QString &value, const QString &fallback)
{
    return HasValue(Variant(value)) ? value : fallback;
}

// Room, language and name fields pass through here, because the receiver can find a field only by
// its position; "101" with length 6 becomes "101   ".
QString field(const QString &value, qint32 length)
{
    return AlignLeft(value, QStringLiteral(" "), length, true);
}

} // namespace

ParseAVCClass::ParseAVCClass(QObject *parent)
    : DeviceDriverClass(VoicemailProfile(QStringLiteral("ParseAVCClass"), QStringLiteral("1.8")), avcTable(), parent)
{
    m_fktLogo = QStringLiteral("AVC");
}

ParseAVCClass::~ParseAVCClass() = default;

// Reads the options that shape the records once, into members. m_fktLogo must have its final value
// by then, since it can switch Encore on regardless of the option.
void ParseAVCClass::initOptions()
{
    // The Criterian type speaks only the Encore protocol.
    m_encore = option(QStringLiteral("_EncoreMode")) == QLatin1String("Y") || m_fktLogo == QLatin1String("CTG_CTN");
    m_sendLanguage = option(QStringLiteral("_SendLanguageRecord")) == QLatin1String("Y");
    m_sendName = option(QStringLiteral("_SendGuestnameRecord")) == QLatin1String("Y");
    m_dbSwapOption = numberOption(QStringLiteral("_DBSwap_Option"), std::nullopt);
}

// Only the condition "Encore" depends on the settings; every other name counts as fulfilled.
bool ParseAVCClass::schemaCondition(const QString &name) const
{
    return name == QLatin1String("Encore") ? m_encore : true;
}

// Gives the filler that brings an Encore record to its full length, and nothing in the other mode.
// A type, a six-character room and blanks(6) make 13 characters with Encore and 7 without.
QString ParseAVCClass::blanks(qint32 count) const
{
    return m_encore ? QString(count, u' ') : QString();
}

// The class itself is not sent; it only selects the type, '3' for exactly the text "0" and '2' for
// anything else. Callers therefore strip a star first, as "0" is compared as text. Room 101 with
// class "0" starts with "3101   ".
void ParseAVCClass::sendRoomRecord(const QString &room, const QString &classOfService, qint32 &piResult)
{
    const QChar type = classOfService == QLatin1String("0") ? u'3' : u'2';
    sendRecord(type + field(room, 6) + blanks(6), piResult);
}

void ParseAVCClass::sendGuestRecords(const ActionRecord &guest, qint32 &piResult)
{
    const QString room = text(guest, QStringLiteral("RoomNum"));
    // A missing class becomes "3", which is not "0", so the guest gets a record of type '2'.
    const QString service = valueOr(text(guest, QStringLiteral("ClassofService")), QStringLiteral("3"));
    sendRoomRecord(room, StripStar(Variant(service)).toString(), piResult);
    if (m_sendLanguage) {
        const QString lang = field(langCode(text(guest, QStringLiteral("GuestLanguage"))).trimmed(), 2);
        // Encore always has the four blanks, which bring the record to 1 + 6 + 2 + 4 = 13
        // characters. Otherwise they are left out only when the option is exactly "N", so an unset
        // option keeps them.
        const bool trailing = m_encore || option(QStringLiteral("_LangRecSendTrailingBlanks")) != QLatin1String("N");
        sendRecord(u'8' + field(room, 6) + lang + (trailing ? QString(4, u' ') : QString()), piResult);
    }
    if (m_sendName) {
        const QString formatted = text(guest, QStringLiteral("GuestFormattedname"));
        const QString name = text(guest, QStringLiteral("GuestName"));
        const QString shown = HasValue(Variant(formatted)) ? formatted
                              : HasValue(Variant(name))    ? name
                                                           : QStringLiteral(" ");
        // The name is fitted to six characters, so this record has 13 characters in both modes.
        sendRecord(u'D' + field(room, 6) + field(shown, 6), piResult);
    }
}

// Returns true for every action it knows, also when there is nothing to send, and false only for
// an unknown one. A message light status that is no number raises an error instead.
bool ParseAVCClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("GuestIn")) {
        const ActionRecord guest = outAction(action);
        sendGuestRecords(guest, piResult);
        if (text(guest, QStringLiteral("SwapFlag")) == QLatin1String("Y"))
            sendRecord(u'6' + field(text(guest, QStringLiteral("RoomNum")), 6) + blanks(6), piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        const ActionRecord guest = outAction(action);
        const QString oldRoom = text(guest, QStringLiteral("RoomOldNum"));
        if (HasText(Variant(oldRoom))) {
            // The HIS protocol knows no room move: nothing at all is sent.
            if (!m_encore)
                return true;
            const QString room = text(guest, QStringLiteral("RoomNum"));
            // This tests the share flag of the old room, with a missing flag taken as "N". Any
            // other value skips the move, which would also send a type '3' record for the old
            // room, and only the guest records for the new room go out.
            if (valueOr(text(guest, QStringLiteral("GuestShareflagOld")), QStringLiteral("N")) == QLatin1String("N")) {
                // Old room first, then the new one: a move from 101 to 205 gives "7101   205   ".
                // The records that follow treat the two rooms separately, type '3' for the old and
                // type '6' for the new.
                sendRecord(u'7' + field(oldRoom, 6) + field(room, 6), piResult);
                sendRecord(u'3' + field(oldRoom, 6) + QString(6, u' '), piResult);
                sendRecord(u'6' + field(room, 6) + QString(6, u' '), piResult);
                return true;
            }
        }
        sendGuestRecords(guest, piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const ActionRecord guest = outAction(action);
        if (valueOr(text(guest, QStringLiteral("GuestShareflag")), QStringLiteral("N")) == QLatin1String("N"))
            sendRoomRecord(text(guest, QStringLiteral("RoomNum")), QStringLiteral("0"), piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        const ActionRecord equipment = outAction(action);
        const Variant status(text(equipment, QStringLiteral("MessageLightstatus")));
        // Without a status there is nothing to send, and leaving here keeps an empty value from
        // being raised as an error below.
        if (!HasRealValue(status))
            return true;
        const QString digits = StripStar(status).toString().trimmed();
        bool numeric = false;
        const double lamp = digits.toDouble(&numeric);
        if (!numeric)
            throw RaisedError(Parse_InvAttrValue, QString(),
                              QStringLiteral("MessageLightstatus is no number: \"%1\"").arg(status.toString()));
        // Only 1 gives "01"; every other number gives "00". The four blanks do not come from
        // blanks(), so the record has 13 characters in both modes.
        sendRecord(u'9' + field(text(equipment, QStringLiteral("RoomNum")), 6)
                       + (lamp == 1 ? QStringLiteral("01") : QStringLiteral("00")) + QString(4, u' '),
                   piResult);
    } else {
        return false;
    }
    return true;
}

void ParseAVCClass::Received(const QString &psBuffer)
{
    // The frame drops an empty record silently; this device's empty record
    // is an unexpected one.
    if (psBuffer.isEmpty())
        monitor(MonRecSendRepeat, QStringLiteral("Warning: received unexpected record"));
    else
        DeviceDriverClass::Received(psBuffer);
}

void ParseAVCClass::receiveRecord(const QString &record)
{
    // Needs at least one character, as at(0) must not be used on an empty string; Received keeps
    // empty records away.
    const QChar type = record.at(0);
    if (type == u'1') {
        // With any other option value the request is dropped without a monitor line.
        if (m_dbSwapOption == 0)
            raiseAction(DataResyncRequest(296));
    } else if (type == u'4') {
        ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
        action.setMember(QStringLiteral("RoomNum"), TrimLeadZeros(record.mid(1, 6).trimmed()));
        // Two two-character numbers follow the room, at indexes 7 and 9, and one above zero is
        // enough. "4101   0200" gives 2 and 0, so room 101 is reported with "Y"; with "0000" it
        // would be "N".
        const bool waiting = LeadingNumber(record.mid(7, 2)) > 0 || LeadingNumber(record.mid(9, 2)) > 0;
        action.setMember(QStringLiteral("VoiceMail"), waiting ? QStringLiteral("Y") : QStringLiteral("N"));
        raiseAction(action);
    } else if (type == u'5') {
        monitor(MonRecSendRepeat,
                QStringLiteral("Warning: invalid room :") + TrimLeadZeros(record.mid(1, 6).trimmed()));
    } else {
        monitor(MonRecSendRepeat, QStringLiteral("Warning: received unexpected record"));
    }
}

} // namespace qor
