// The IPX voicemail driver.
#include "drivers/voicemail/ParseIPXClass.h"

#include "actions/XmlLogicModule.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/energy/RoomOccupancy.h"
#include "drivers/voicemail/VoicemailProfile.h"
#include "embedded/IpxDriverTable.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

// Translates guest actions into CIN, COUT and RMOV records and reads the device's MWI, DBS and DBO
// records. Outgoing fields are filled to fixed widths, and field and word put this FS character
// behind each. sendAction decides from the share flags whether a room is checked in, moved or
// checked out, while the three Send methods only build and send the record. receiveRecord goes by
// the first three characters and raises room equipment or a resynchronisation request.
const QChar FieldSep(0x1C);

const DriverTable &ipxTable()
{
    static const DriverTable table(QStringLiteral("IPX"), data::IpxDriverTable, data::IpxDriverTableSize);
    return table;
}

DriverProfile ipxProfile()
{
    DriverProfile profile = VoicemailProfile(QStringLiteral("ParseIPXClass"), QStringLiteral("1.0"));
    // Every record is passed on, and every action (also one without a
    // handler) may be kept when undelivered.
    profile.guardedSend = false;
    profile.keepUnhandled = true;
    return profile;
}

QString text(const ActionRecord &record, const QString &name)
{
    return GetRecAttr(record, name).toString();
}

QString valueOr(const QString &value, const QString &fallback)
{
    return HasValue(Variant(value)) ? value : fallback;
}

// A field of the length followed by the separator.
QString field(const QString &value, qint32 length, bool trim)
{
    return AlignLeft(value, QStringLiteral(" "), length, trim) + FieldSep;
}

QString word(const char *value)
{
    return QString::fromLatin1(value) + FieldSep;
}

} // namespace

ParseIPXClass::ParseIPXClass(QObject *parent) : DeviceDriverClass(ipxProfile(), ipxTable(), parent)
{
    m_fktLogo = QStringLiteral("IPX");
}

ParseIPXClass::~ParseIPXClass() = default;

void ParseIPXClass::SendCinRecord(const ActionRecord &guest, qint32 &piResult)
{
    const QString name = text(guest, QStringLiteral("GuestName"));
    const QString title = text(guest, QStringLiteral("GuestTitle"));
    const QString first = text(guest, QStringLiteral("GuestFirstname"));
    QString shown = QStringLiteral(" ");
    // The name is followed by the title or, without one, by the first name; with neither, the
    // comma and blank still stand behind it. Without a name, title and first name are left out and
    // a blank is sent.
    if (HasText(Variant(name)))
        shown = name + QStringLiteral(", ")
                + (HasText(Variant(title))   ? title
                   : HasText(Variant(first)) ? first
                                             : QString());
    // Room 6, name 30, blank 7, language 2 and blank 10 characters follow CIN. The blank fields
    // must stay, because they hold their place in the order of the fields.
    sendRecord(word("CIN") + field(text(guest, QStringLiteral("RoomNum")), 6, true) + field(shown, 30, false)
                   + field(QString(), 7, false)
                   + field(langCode(text(guest, QStringLiteral("GuestLanguage"))), 2, false)
                   + field(QString(), 10, false),
               piResult);
}

void ParseIPXClass::SendCoutRecord(const QString &room, qint32 &piResult)
{
    sendRecord(word("COUT") + field(room, 6, true), piResult);
}

void ParseIPXClass::SendRmovRecord(const QString &oldRoom, const QString &newRoom, qint32 &piResult)
{
    sendRecord(word("RMOV") + field(oldRoom, 6, true) + field(newRoom, 6, true), piResult);
}

bool ParseIPXClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("GuestIn")) {
        SendCinRecord(outAction(action), piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        const ActionRecord guest = outAction(action);
        const QString room = text(guest, QStringLiteral("RoomNum"));
        const QString oldRoom = text(guest, QStringLiteral("RoomOldNum"));
        // Without an old room the guest stayed put, so a new CIN carries the changed data to the
        // same room.
        if (!HasText(Variant(oldRoom))) {
            SendCinRecord(guest, piResult);
            return true;
        }
        // A missing share flag counts as N, a guest alone. Alone before and after, the room is
        // moved. Alone only in the new room, that one is checked in and the old one stays for
        // whoever remains. Alone only in the old room, that one is checked out. Shared in both,
        // nothing is sent, yet the action counts as handled.
        const bool aloneNew
            = valueOr(text(guest, QStringLiteral("GuestShareflag")), QStringLiteral("N")) == QLatin1String("N");
        const bool aloneOld
            = valueOr(text(guest, QStringLiteral("GuestShareflagOld")), QStringLiteral("N")) == QLatin1String("N");
        if (aloneNew && aloneOld)
            SendRmovRecord(oldRoom, room, piResult);
        else if (aloneNew)
            SendCinRecord(guest, piResult);
        else if (aloneOld)
            SendCoutRecord(oldRoom, piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const ActionRecord guest = outAction(action);
        // A guest who shared the room leaves it checked in for the others, unless SwapFlag is Y.
        if (valueOr(text(guest, QStringLiteral("GuestShareflag")), QStringLiteral("N")) == QLatin1String("N")
            || valueOr(text(guest, QStringLiteral("SwapFlag")), QStringLiteral("N")) == QLatin1String("Y"))
            SendCoutRecord(text(guest, QStringLiteral("RoomNum")), piResult);
    } else {
        return false;
    }
    return true;
}

void ParseIPXClass::receiveRecord(const QString &record)
{
    const QString prefix = record.left(3);
    if (prefix == QLatin1String("MWI")) {
        // MWI and a separator take positions 1 to 4, the room 5 to 10 and a separator 11, so the
        // status is character 12, index 11 for mid. A shorter record gives an empty status and is
        // refused below.
        const QString status = record.mid(11, 1);
        if (status != QLatin1String("0") && status != QLatin1String("1")) {
            monitor(MonMessLvl4, QStringLiteral("Unsupported voice mail status: ") + status);
            return;
        }
        ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
        action.setMember(QStringLiteral("RoomNum"), GetField(record, 5, 6));
        action.setMember(QStringLiteral("VoiceMail"),
                         status == QLatin1String("1") ? QStringLiteral("Y") : QStringLiteral("N"));
        raiseAction(action);
    } else if (prefix == QLatin1String("DBS")) {
        // Check-in and check-out state only: message lamps stay with the
        // voicemail system.
        raiseAction(DataResyncRequest(264));
    } else if (prefix != QLatin1String("DBO")) {
        // DBO is left out of this message: it is a known record that needs no action.
        monitor(MonMessLvl4, QStringLiteral("Recordtype not supported: ") + prefix);
    }
}

} // namespace qor
