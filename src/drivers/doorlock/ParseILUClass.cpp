// The ILU door-lock driver.
#include "drivers/doorlock/ParseILUClass.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/doorlock/DoorLockProfile.h"
#include "embedded/IluDriverTable.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

namespace qor {

namespace {

const DriverTable &iluTable()
{
    // One table for the whole program, built when the first driver is constructed, so the base
    // class can hold on to the reference.
    static const DriverTable table(QStringLiteral("ILU"), data::IluDriverTable, data::IluDriverTableSize);
    return table;
}

DriverProfile iluProfile()
{
    DriverProfile profile = DoorLockProfile(QStringLiteral("ParseILUClass"), QStringLiteral("1.7"));
    profile.startRequestInXmlIn = true;
    return profile;
}

constexpr qint32 DefaultTimeOutSeconds = 30;
const QChar Fs(0x1C);
// The one slot of a directly connected encoder.
const QString DirectLine = QStringLiteral("0");

} // namespace

ParseILUClass::ParseILUClass(QObject *parent)
    : EncoderLockDriver(iluProfile(), iluTable(), parent)
{
    // Set here so that a time-out is in place before initOptions reads the pool's options.
    m_pool.setTimeOutSeconds(DefaultTimeOutSeconds);
}

ParseILUClass::~ParseILUClass() = default;

void ParseILUClass::initOptions()
{
    // Read first, because the slot names depend on it here and in requestEncoder, keyRecord and
    // receiveRecord. Any value but "G" means a direct line.
    m_gateway = option(QStringLiteral("_VendorConfiguration")) == QLatin1String("G");
    // Comes before the single-thread setting below, so that on a direct line the driver's own
    // choice is the one that stands.
    readPoolOptions();
    // Directly connected, the one line is the one encoder whatever the item:
    // it is the array's first slot, never added.
    if (!m_gateway)
        m_pool.setSingleThread(false);
    showAddedEncoders(true, m_gateway ? QStringLiteral("-1") : DirectLine);
}


// Behind a gateway "7" becomes "07", the same two digits that receiveRecord cuts from the front of
// an answer; a different width would leave answers without their request.
QString ParseILUClass::requestEncoder() const
{
    return m_gateway ? AlignRight(attr(QStringLiteral("KeyCoder")), QStringLiteral("0"), 2, true) : DirectLine;
}

// Builds the body field by field, each starting with its own mark and closed by Fs, and puts the
// type and length in front at the end, once the size is known. It reads the request in m_xmlOut,
// so that must be the one whose turn it is.
QString ParseILUClass::keyRecord() const
{
    const auto has = [this](const char *name) { return HasValue(m_xmlOut.GetAttrNameVal(QString::fromLatin1(name))); };
    const auto hasText
        = [this](const char *name) { return HasText(m_xmlOut.GetAttrNameVal(QString::fromLatin1(name))); };
    const auto value = [this](const char *name) { return attr(QString::fromLatin1(name)); };
    const QString blank = QStringLiteral(" ");
    const QString name = has("GuestFormattedname") ? value("GuestFormattedname")
                         : has("GuestName")        ? value("GuestName")
                                                   : blank;
    QString body = QStringLiteral(" 2,") + AlignLeft(name, blank, 20, true) + Fs;
    // The rooms: the guest's and the other rooms of the suite, each once.
    const QString room = value("RoomNum");
    QStringList rooms;
    if (hasText("SuiteInfo")) {
        // For a suite the rooms are set to the right in five places, "101" as two blanks and
        // "101"; a room on its own is set to the left in the loop below. A part that is blank or
        // equal to the guest's room is left out.
        rooms.append(AlignRight(room, blank, 5, true));
        for (const QString &part : value("SuiteInfo").split(u'|')) {
            if (HasText(Variant(part)) && part != room)
                rooms.append(AlignRight(part, blank, 5, true));
        }
    } else {
        rooms.append(room);
    }
    for (const QString &entry : rooms) {
        // A blank room produces no field at all, not an empty one.
        if (HasText(Variant(entry)))
            body += u'"' + AlignLeft(entry, blank, 5, true) + Fs;
    }
    const QString date = has("GuestDeparture") ? value("GuestDeparture") : GetDateYymmdd();
    const QString time = has("DepartureTime") ? value("DepartureTime") : plainOption(QStringLiteral("CO_Time_Default"));
    const auto part = [](const QString &text, int from, const QString &fill) {
        return AlignLeft(text.mid(from, 2), fill, 2, true);
    };
    // Gives yyyy/mm/dd hh:mm from a yymmdd date and an hhmm time. Missing time digits are filled
    // with zeros, so "11" becomes "11:00", while missing date digits become blanks.
    body += u'$' + GetCentury() + part(date, 0, blank) + u'/' + part(date, 2, blank) + u'/' + part(date, 4, blank)
            + u' ' + part(time, 0, QStringLiteral("0")) + u':' + part(time, 2, QStringLiteral("0")) + Fs;
    body += u'%' + QString(value("KeyType") == QLatin1String("D") ? u'1' : u'0') + Fs;
    body += QStringLiteral("&1") + Fs;
    QString options;
    if (hasText("KeyOptions")) {
        QStringList digits;
        // Keeps the digits 1 to 8 and drops all else, the filling zeros too: "1305" is filled to
        // "13050000" and becomes "1,3,5". The configured default below is used as it stands.
        for (const QChar c : AlignLeft(value("KeyOptions"), QStringLiteral("0"), 8, false)) {
            if (c > u'0' && c < u'9')
                digits.append(QString(c));
        }
        options = digits.join(u',');
    } else {
        options = option(QStringLiteral("_KeyOptions_Default"));
    }
    // Fifteen places are just enough for eight digits and the seven commas between them.
    body += u')' + AlignLeft(options, blank, 15, true) + Fs;
    body += u',' + AlignLeft(value("GuestNum"), blank, 8, true) + Fs;
    if (plainOption(QStringLiteral("Use_Track2")) == QLatin1String("Y") && hasText("Track2"))
        body += QStringLiteral("F202") + value("Track2") + Fs;
    const QString authorization = option(QStringLiteral("_AuthorizationNumber"));
    // Both a blank option and "N" leave the field out.
    if (HasText(Variant(authorization)) && authorization != QLatin1String("N"))
        body += u'+' + authorization.trimmed() + Fs;
    // Must follow the last field added to the body. A body of 60 characters gives "0068" on a
    // direct line and "0070" behind a gateway, the difference being the two encoder digits put in
    // front.
    const QString length = AlignRight(QString::number(body.size() + (m_gateway ? 10 : 8)), QStringLiteral("0"), 4);
    return (m_gateway ? requestEncoder() : QString()) + u'1' + length + body;
}

void ParseILUClass::sendTaken(qint32 &piResult)
{
    sendRecord(keyRecord(), piResult);
}

void ParseILUClass::receiveRecord(const QString &buffer)
{
    // With the gateway's two digits taken off, the positions used below are the same for both
    // kinds of connection.
    const QString slot = m_gateway ? buffer.left(2) : DirectLine;
    const QString record = m_gateway ? buffer.mid(2) : buffer;
    // The one line of a directly connected encoder is always defined, even
    // before its first request.
    if (m_gateway && !m_pool.knows(slot)) {
        monitor(MonMessLvl2, QStringLiteral("Warning: Received record for undefined encoder"));
        return;
    }
    // Tested before the record's type, so even an interim record for an idle slot is reported.
    if (!m_pool.busy(slot)) {
        monitor(MonMessLvl2, QStringLiteral("Warning: Received record for unused encoder"));
        return;
    }
    // An empty record gets a null character, which matches no type and ends in the warning below.
    const QChar type = record.isEmpty() ? QChar() : record.at(0);
    // These two do not finish the request: the slot stays busy until a "4" arrives.
    if (type == u'2' || type == u'3')
        return;
    if (type != u'4') {
        monitor(MonMessLvl2, QStringLiteral("Warning: Received unexpected record type"));
        return;
    }
    KeyEncoderPool::Request request;
    if (m_pool.answer(slot, request) != KeyEncoderPool::Answer::Found)
        return;
    // The status stands at index 5 and the encoder's own text from index 6. Only "P" is success; a
    // record too short to have a status gives an empty one and is answered as an error.
    const QString status = record.mid(5, 1);
    QString text;
    if (status != QLatin1String("P")) {
        text = QStringLiteral("Error during key creation (") + status + QStringLiteral("): ") + record.mid(6);
        monitor(MonMessLvl2, text);
    }
    // Other encoders may have been served since this request was sent, so its own document is put
    // back before the answer is made from it.
    loadXmlOut(request.document);
    // The lock's own answer comes in its code page.
    answerKey(text.isEmpty() ? QStringLiteral("OK") : QStringLiteral("RY"), text, QStringLiteral("KeyAnswer"), true);
}

} // namespace qor
