// The HT24 door-lock driver.
#include "drivers/doorlock/ParseHT24Class.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "drivers/doorlock/DoorLockProfile.h"
#include "embedded/Ht24DriverTable.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

namespace qor {

namespace {

// Built on the first call and kept until the program ends, so the reference handed to the base
// class stays valid for each driver object.
const DriverTable &ht24Table()
{
    static const DriverTable table(QStringLiteral("HT24"), data::Ht24DriverTable, data::Ht24DriverTableSize);
    return table;
}

DriverProfile ht24Profile()
{
    // DataThrough stays off: the driver sends those records itself, their
    // key data masked.
    return DoorLockProfile(QStringLiteral("ParseHT24Class"), QStringLiteral("2.3"));
}

// The track's place in keyRecord's list, counted from 1 with the command as field 1; the empty
// strings there hold places 10 and 13. keyDataField relies on it, so a field added to or taken
// from that list before the track must move this number too.
constexpr int KeyTrackField = 14;

// One error for both ways charge rejects a record: a field that is absent, and a field 5 that does
// not start with "0".
RaisedError ChargeError()
{
    return RaisedError(Parse_Global, QString(), QStringLiteral("Error parsing charge record"));
}

} // namespace

ParseHT24Class::ParseHT24Class(QObject *parent) : TwoStepLockDriver(ht24Profile(), ht24Table(), parent) {}

ParseHT24Class::~ParseHT24Class() = default;

void ParseHT24Class::initOptions()
{
    m_coHour = plainOption(QStringLiteral("CO_Time_Default"));
    m_useTrack2 = plainOption(QStringLiteral("Use_Track2"));
    m_sendKeyDelete = option(QStringLiteral("_Send_Key_Delete"));
    readPoolOptions();
    readOperatorWait();
    m_grantedDefault = option(QStringLiteral("_KeyOptions_Default"));
    m_deniedDefault = option(QStringLiteral("_DeniedOptions_Default"));
}

// Only the exact value "N" takes KeyDelete out. An empty option keeps it, and so does the member's
// initial "Y" before initOptions has run.
bool ParseHT24Class::schemaCondition(const QString &name) const
{
    if (name == QLatin1String("KeyDelete"))
        return m_sendKeyDelete != QLatin1String("N");
    return true;
}

bool ParseHT24Class::cardDataMode() const
{
    // The request type as a 16-bit number, by the regional settings and
    // rounded; one beyond 16 bits is the overflow error.
    const Variant type(attr(QStringLiteral("RequestType")).trimmed());
    // Tests one bit, not equality: 4, 5 (binary 101) and 6 (110) turn the mode on, 3 (011) and 8
    // (1000) do not. The number test comes first so that the conversion is not tried on a value
    // without a number.
    return HasNumber(type, true) && (RoundToIntegerOrOverflow<qint16>(type) & 4) != 0;
}

// Card-data requests wait under "0" whatever their KeyCoder says, because cardData looks for its
// request under that same name; the two must stay alike.
QString ParseHT24Class::requestEncoder() const
{
    return cardDataMode() ? QStringLiteral("0") : attr(QStringLiteral("KeyCoder"));
}

QString ParseHT24Class::announcement(const QString &encoder) const
{
    // An empty announcement means there is no "EX" to wait for. Both tests are needed: an ordinary
    // request whose KeyCoder is "0" still announces itself.
    if (encoder == QLatin1String("0") && cardDataMode())
        return QString();
    return joined({QStringLiteral("EX"), attr(QStringLiteral("KeyCoder"))});
}

QString ParseHT24Class::keyRecord(const QString &encoder)
{
    const QString keyType = attr(QStringLiteral("KeyType"));
    // Any type but "D" and "O", an empty one included, gives "CN". With the "1" added below, "D"
    // on encoder 3 becomes "CC1", "O" there stays "CA", and an empty type on encoder "0" stays
    // "CN".
    QString command = keyType == QLatin1String("D")   ? QStringLiteral("CC")
                      : keyType == QLatin1String("O") ? QStringLiteral("CA")
                                                      : QStringLiteral("CN");
    if (keyType != QLatin1String("O") && encoder != QLatin1String("0"))
        command += u'1';
    const QString suite = attr(QStringLiteral("SuiteInfo"));
    // The record has three suite fields in any case; an item that is missing or empty goes out as
    // one blank, and items after the third are not sent.
    QStringList suiteItems;
    for (int i = 0; i < 3; ++i) {
        const QString item = suite.trimmed().isEmpty() ? QString() : GetListItem(suite, i, QStringLiteral("|"));
        suiteItems.append(item.isEmpty() ? QStringLiteral(" ") : item);
    }
    const QString keyOptions = attr(QStringLiteral("KeyOptions"));
    QString granted = keyOptions.trimmed().isEmpty() ? m_grantedDefault : keyOptions;
    granted.remove(u' ');
    QString denied;
    if (!m_deniedDefault.trimmed().isEmpty()) {
        // What the request grants wins over the default denials: with "13" granted and a default
        // of "1 2 3 4", the denied field becomes "24".
        for (const QChar c : m_deniedDefault) {
            if (c != u' ' && !granted.contains(c))
                denied += c;
        }
    }
    const QString departureTime = attr(QStringLiteral("DepartureTime"));
    // The hour goes in front of the date in one field, hhddmmyy. GuestDeparture comes as yymmdd
    // and is turned round below; without one the card ends today.
    const QString hour = AlignLeft(departureTime.isEmpty() ? m_coHour : departureTime, QStringLiteral("0"), 2, true);
    const QString departure = attr(QStringLiteral("GuestDeparture"));
    const QString date = departure.isEmpty()
                             ? GetDateYymmdd().mid(4, 2) + GetDateYymmdd().mid(2, 2) + GetDateYymmdd().left(2)
                             : departure.mid(4, 2) + departure.mid(2, 2) + departure.left(2);
    const QString track2 = attr(QStringLiteral("Track2"));
    // The order is the record's layout. Unused fields are sent empty rather than left out, and a
    // track that is switched off leaves its field empty too, so the places of the others do not
    // move.
    return joined({command, encoder, QStringLiteral("E"), attr(QStringLiteral("RoomNum")), suiteItems[0], suiteItems[1],
                   suiteItems[2], granted.trimmed(), denied, QString(), hour + date, attr(QStringLiteral("UserID")),
                   QString(), m_useTrack2 == QLatin1String("Y") ? track2 : QString()});
}

int ParseHT24Class::keyDataField(const QString &record) const
{
    // The key record's track, and the data of a card the encoder read.
    const QString type = field(record, 1).value_or(QString());
    // "CO" also starts with "C" but ends after the room and has no track, so it must be excepted
    // here.
    if (type.startsWith(u'C') && type != QLatin1String("CO"))
        return KeyTrackField;
    if (type.startsWith(u'4') || type.startsWith(u'5') || type.startsWith(u'6'))
        return 2;
    return 0;
}

// The request is answered "OK" before anything is sent, so the answer says nothing about the lock
// system's outcome; the "CO" that comes back is dropped in receiveRecord. A share flag other than
// empty or "N" sends no check-out for the room.
void ParseHT24Class::keyDelete(qint32 &piResult)
{
    outAction(QStringLiteral("KeyDelete"));
    answerRequest(QStringLiteral("KeyAnswer"), QStringLiteral("OK"), QString());
    if (m_sendKeyDelete == QLatin1String("N"))
        return;
    const QString share = attr(QStringLiteral("GuestShareflag"));
    if (share.isEmpty() || share == QLatin1String("N"))
        sendRecord(joined({QStringLiteral("CO"), QStringLiteral("0"), attr(QStringLiteral("RoomNum"))}), piResult);
}

void ParseHT24Class::receiveRecord(const QString &record)
{
    const QString type = field(record, 1).value_or(QString());
    const QString second = field(record, 1) ? field(record, 2).value_or(QString()) : QString();
    // The order of the tests matters. Whatever no branch claims is taken as an encoder's answer
    // with field 2 as its encoder, so the types to be ignored need their own empty branch below.
    if (type == QLatin1String("WN") || type == QLatin1String("WF")) {
        charge(record);
    } else if (type == QLatin1String("WR")) {
        monitor(MonMessLvl2, QStringLiteral("Warning - Charge retransmission "));
    } else if (type == QLatin1String("WI")) {
        monitor(MonMessLvl2, QStringLiteral("Warning - Encoder offline: ") + second);
    } else if (type == QLatin1String("WE") || type == QLatin1String("WO") || type == QLatin1String("P2")
               || type == QLatin1String("CO")) {
    } else if (type == QLatin1String("EX")) {
        encoderAnnounced(second, QStringLiteral("Warning: Received EX-Record for unused encoder"));
    } else if (type.startsWith(u'4') || type.startsWith(u'5') || type.startsWith(u'6')) {
        cardData(type, second.left(512));
    } else {
        // The status is looked up by the first two characters, so "CN1" and "CN" share one entry.
        const auto [status, text] = statusText(QStringLiteral("answer"), type.left(2), type);
        encoderAnswered(second, type, status, text);
    }
}

// Completes the request waiting under "0". The record's second field holds the card's data, not an
// encoder, so the name is fixed here. Data without a waiting request is reported or dropped and
// raises no action.
void ParseHT24Class::cardData(const QString &type, const QString &data)
{
    const QString encoder = QStringLiteral("0");
    if (!m_pool.knows(encoder)) {
        monitor(MonMessLvl2, QStringLiteral("Warning: Received command for unexpected encoder"));
        return;
    }
    if (!m_pool.busy(encoder)) {
        monitor(MonMessLvl2,
                QStringLiteral("Warning: Received ") + type + QStringLiteral("-Record for unused encoder"));
        return;
    }
    if (takeAnswered(encoder) != KeyEncoderPool::Answer::Found)
        return;
    ActionRecord answer = replyTo(QStringLiteral("KeyAnswer"), QStringLiteral("OK"), QString());
    QString track = data;
    // Only blanks at the end are cut, those in front stay part of the track; data of nothing but
    // blanks becomes an empty Track3.
    while (track.endsWith(u' '))
        track.chop(1);
    SetRecAttr(answer, QStringLiteral("Track3"), track);
    raiseAction(answer);
}

void ParseHT24Class::charge(const QString &record)
{
    QStringList fields;
    // Field n lands at index n - 2, so the room, field 7, is fields[5] and the "0" of field 5 is
    // fields[3]. All seven are checked before the action is built; a short record therefore posts
    // nothing.
    for (int n = 2; n <= 8; ++n) {
        const std::optional<QString> value = field(record, n);
        if (!value)
            throw ChargeError();
        fields.append(*value);
    }
    // Fields 2 to 8: article, dd/mm, hh:mm, a "0", one unused, room, one more.
    if (!fields[3].startsWith(u'0'))
        throw ChargeError();
    ActionRecord post = inAction(QStringLiteral("PostSimple"));
    SetRecAttr(post, QStringLiteral("MinibarArticle"), TrimLeadZeros(fields[0].trimmed()));
    // The record has day and month only, so the year is today's; dd/mm becomes yymmdd.
    SetRecAttr(post, QStringLiteral("Date"), GetDateYymmdd().left(2) + fields[1].mid(3, 2) + fields[1].left(2));
    // Seconds are not reported and are set to zero: "14:05" becomes "140500".
    SetRecAttr(post, QStringLiteral("Time"), fields[2].left(2) + fields[2].mid(3, 2) + QStringLiteral("00"));
    SetRecAttr(post, QStringLiteral("RoomNum"), TrimLeadZeros(fields[5].trimmed()));
    SetRecAttr(post, QStringLiteral("PostType"), QStringLiteral("M"));
    SetRecAttr(post, QStringLiteral("MinibarArtNum"), QStringLiteral("1"));
    raiseAction(post);
}

} // namespace qor
