// The FDS 200 point-of-sale driver.
#include "drivers/pos/ParseFDSClass.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/pos/PosProfile.h"
#include "embedded/FdsDriverTable.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

// Turns the terminal's numbered text records into PMS actions and the PMS's answers back into
// records. receiveRecord holds the opening record of a transaction (11, 12 or 14) with its
// terminal and raises a PostInquiry; after 11 or 14, a 13 from the same terminal makes post build
// the PostRequest out of the held record. sendAction passes PostList and PostAnswer on while a
// transaction is held, and both replies go to the held terminal. The held fields must therefore
// outlive the guest list; the posting answer or a 15 clears them, and another opening record
// replaces them.
const DriverTable &fdsTable()
{
    static const DriverTable table(QStringLiteral("FDS"), data::FdsDriverTable, data::FdsDriverTableSize);
    return table;
}

DriverProfile fdsProfile()
{
    DriverProfile profile = PosProfile(QStringLiteral("ParseFDSClass"), QStringLiteral("1.3"), false);
    return profile;
}

QString guestName(const ActionRecord &item)
{
    // The formatted name wins and the plain one stands in for it. A guest with neither gets "-",
    // so the numbered line on the terminal does not end up without a text.
    QString name = PosText(item, "GuestFormattedname");
    if (name.isEmpty())
        name = PosText(item, "GuestName");
    return name.isEmpty() ? QStringLiteral("-") : name;
}

} // namespace

ParseFDSClass::ParseFDSClass(QObject *parent) : DeviceDriverClass(fdsProfile(), fdsTable(), parent) {}

ParseFDSClass::~ParseFDSClass() = default;

QString ParseFDSClass::GetAmount(const QString &record, qint32 position, qint32 length, bool negative)
{
    if (position >= record.size())
        return QString();
    // The position counts from 1 and mid from 0, hence the minus one. "000150" becomes "150" here,
    // and "-150" for a negative charge.
    QString digits = TrimLeadZeros(record.mid(position - 1, length).trimmed());
    if (negative)
        digits.prepend(u'-');
    // The test runs after the sign is added, so a field of blanks or zeros, by now "" or "-",
    // comes back empty just like one with letters in it.
    bool numeric = false;
    digits.toLongLong(&numeric);
    return numeric ? digits : QString();
}

void ParseFDSClass::clearPending()
{
    m_pending = false;
    m_terminal.clear();
    m_request.clear();
}

void ParseFDSClass::receiveRecord(const QString &record)
{
    if (!record.startsWith(u'1'))
        return;
    const QString type = record.left(2);
    const QString terminal = record.mid(2, 2);
    if (type == QLatin1String("11") || type == QLatin1String("12") || type == QLatin1String("14")) {
        // Set before the action is raised, because sendAction drops a PMS answer while nothing is
        // pending. Whatever was held before is overwritten.
        m_pending = true;
        m_terminal = terminal;
        m_request = record;
        ActionRecord inquiry = inAction(QStringLiteral("PostInquiry"));
        SetRecAttr(inquiry, QStringLiteral("PostInformation"), GetFieldEx(record, 5, 9, true, false));
        SetRecAttr(inquiry, QStringLiteral("PostNum"), type);
        SetRecAttr(inquiry, QStringLiteral("RequestType"), Variant(qint32(12)));
        SetRecAttr(inquiry, QStringLiteral("MaximumGuestsNum"), Variant(qint16(6)));
        SetRecAttr(inquiry, QStringLiteral("Date"), GetDateYymmdd());
        SetRecAttr(inquiry, QStringLiteral("Time"), GetTimeHhnnss());
        raiseAction(inquiry);
    } else if (type == QLatin1String("13")) {
        // A selection counts for a held charge alone: a 12 asks for names and has no amounts to
        // post, and a 13 from another terminal would book that terminal's choice against this
        // one's amounts.
        if (m_pending && !m_request.startsWith(QLatin1String("12")) && terminal == m_terminal)
            post(record);
    } else if (type == QLatin1String("15")) {
        clearPending();
    } else {
        monitor(MonMessLvl3, QStringLiteral("Received unexpected record type"));
    }
}

// Joins two records: the guest number comes from the selection, while room, check and amounts come
// from the held request, whose type decides the sign (14 is negative). The request stays held
// afterwards, since answerPosting still needs its type and terminal.
void ParseFDSClass::post(const QString &selection)
{
    const QString &p = m_request;
    const bool negative = p.startsWith(QLatin1String("14"));
    ActionRecord posting = inAction(QStringLiteral("PostRequest"));
    SetRecAttr(posting, QStringLiteral("PostListItemNum"), selection.mid(4, 10).trimmed());
    SetRecAttr(posting, QStringLiteral("PostType"), QStringLiteral("C"));
    SetRecAttr(posting, QStringLiteral("Date"), GetDateYymmdd());
    SetRecAttr(posting, QStringLiteral("Time"), GetTimeHhnnss());
    SetRecAttr(posting, QStringLiteral("PostNum"), QStringLiteral("13"));
    SetRecAttr(posting, QStringLiteral("PostInformation"), GetFieldEx(p, 5, 9, true, false));
    SetRecAttr(posting, QStringLiteral("WSNum"), selection.mid(2, 2));
    SetRecAttr(posting, QStringLiteral("CheckNum"), p.mid(73, 4));
    SetRecAttr(posting, QStringLiteral("UserID"), p.mid(13, 3));
    SetRecAttr(posting, QStringLiteral("Covers"), p.mid(16, 3));
    SetRecAttr(posting, QStringLiteral("SalesOutlet"), p.mid(19, 1));
    SetRecAttr(posting, QStringLiteral("TotalAmount"), GetAmount(p, 67, 7, negative));
    // The four subtotals are six characters wide and adjoin: they start at 21, 27, 33 and 39, and
    // the discount follows at 45.
    for (int i = 0; i < 4; ++i)
        SetRecAttr(posting, QStringLiteral("Subtotal%1").arg(i + 1), GetAmount(p, 21 + i * 6, 6, negative));
    SetRecAttr(posting, QStringLiteral("Discount1"), GetAmount(p, 45, 7, negative));
    SetRecAttr(posting, QStringLiteral("Tax1"), GetAmount(p, 52, 5, negative));
    SetRecAttr(posting, QStringLiteral("Tip"), GetAmount(p, 57, 5, negative));
    SetRecAttr(posting, QStringLiteral("ServiceCharge1"), GetAmount(p, 62, 5, negative));
    raiseAction(posting);
}

bool ParseFDSClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("PostList")) {
        // With no transaction held, for instance after a cancel, there is no terminal to address,
        // so the answer is dropped.
        if (m_pending)
            answerList(piResult);
    } else if (action == QLatin1String("PostAnswer")) {
        if (m_pending)
            answerPosting(piResult);
    } else if (action != QLatin1String("LinkPmsConf")) {
        monitor(MonMessLvl3, QStringLiteral("FDS-Parser is not configured to send this record"));
    }
    return true;
}

void ParseFDSClass::sendDeviceRecord(const QString &type, const QString &shown, qint32 &piResult)
{
    // The limit of 80 applies to the text alone; the type and the two-character terminal come on
    // top. Upper case likewise touches just the text.
    QString body = shown.left(80);
    if (option(QStringLiteral("_SendNameUppercase")) == QLatin1String("Y"))
        body = body.toUpper();
    sendRecord(type + AlignRight(m_terminal, QStringLiteral(" "), 2, true) + body, piResult);
}

void ParseFDSClass::answerList(qint32 &piResult)
{
    const ActionRecord list = outAction(QStringLiteral("PostList"));
    const QList<ActionRecord> items = list.itemList(QStringLiteral("PostListItem")).value_or(QList<ActionRecord>());
    // Type 24 closes the output. An inquiry with three guests sends 23, 23, 24; a charge with
    // three guests sends three 23 records and then a 24 with the prompt. The number before each
    // name, counted from 1, is the one post expects back in the selection.
    const bool inquiry = m_request.startsWith(QLatin1String("12"));
    for (qsizetype i = 0; i < items.size(); ++i) {
        const bool last = i == items.size() - 1;
        sendDeviceRecord(inquiry && last ? QStringLiteral("24") : QStringLiteral("23"),
                         AlignLeft(QString::number(i + 1), QStringLiteral(" "), 2) + guestName(items.at(i)), piResult);
    }
    if (!inquiry)
        sendDeviceRecord(QStringLiteral("24"),
                         QStringLiteral("\r\n\r\n")
                             + (items.size() > 1 ? QStringLiteral("Please select guest")
                                                 : QStringLiteral("Enter 1 if this is the correct guest")),
                         piResult);
}

void ParseFDSClass::answerPosting(qint32 &piResult)
{
    const ActionRecord answer = outAction(QStringLiteral("PostAnswer"));
    const QString type = m_request.left(2);
    const bool accepted = PosText(answer, "AnswerStat") == QLatin1String("OK");
    if (type == QLatin1String("12")) {
        // An accepted inquiry needs no record here, because the guest list was its reply.
        if (!accepted)
            sendDeviceRecord(QStringLiteral("24"), PosText(answer, "ClearText"), piResult);
    } else if (type == QLatin1String("11") || type == QLatin1String("14")) {
        if (accepted) {
            // Room "101", name "Smith" and text "Thanks" give "101/Smith Thanks". A missing room
            // or name becomes one blank, so the slash keeps something on both sides.
            const QString room = PosText(answer, "RoomNum");
            const QString name = PosText(answer, "GuestName");
            sendDeviceRecord(QStringLiteral("21"),
                             (room.isEmpty() ? QStringLiteral(" ") : room) + u'/'
                                 + (name.isEmpty() ? QStringLiteral(" ") : name) + u' '
                                 + PosText(answer, "ClearText").trimmed(),
                             piResult);
        } else {
            // A charge the PMS refuses is refused to the terminal.
            sendDeviceRecord(QStringLiteral("22"), PosText(answer, "ClearText"), piResult);
        }
    } else {
        monitor(MonMessLvl3, QStringLiteral("Error: unable to parse PostAnswer."));
    }
    // Must come last: sendDeviceRecord reads the held terminal and the branches above depend on
    // the held type.
    clearPending();
}

} // namespace qor
