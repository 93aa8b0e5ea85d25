// The ADS point-of-sale driver.
#include "drivers/pos/ParseAD9Class.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/pos/PosProfile.h"
#include "embedded/Ad9DriverTable.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

// Turns fixed-position terminal records into action records and the PMS's answers back into
// fixed-position replies. receiveRecord strips the extra AD6 character, tests the record's start
// and raises a PostInquiry for type 08 or lets charge raise a PostRequest for type 09. Both put
// the stripped record into PostNum, and answerList and answerPosting read it back from there to
// learn terminal, room and guest digit. Both answer through sendReply, which fills the Reply
// layout of the driver table. initOptions must have run first, since m_ad6 decides about the extra
// character in both directions.
const DriverTable &ad9Table()
{
    static const DriverTable table(QStringLiteral("AD9"), data::Ad9DriverTable, data::Ad9DriverTableSize);
    return table;
}

const FixedRecordTable &ad9Records()
{
    // Calling ad9Table() here builds that table first, so it also outlives this object at program
    // end.
    static const FixedRecordTable records(ad9Table());
    return records;
}

DriverProfile ad9Profile()
{
    DriverProfile profile = PosProfile(QStringLiteral("ParseAD9Class"), QStringLiteral("1.5"), false);
    return profile;
}

} // namespace

ParseAD9Class::ParseAD9Class(QObject *parent) : DeviceDriverClass(ad9Profile(), ad9Table(), parent) {}

ParseAD9Class::~ParseAD9Class() = default;

void ParseAD9Class::initOptions()
{
    // Until this has run, m_ad6 is false and records are read without the extra leading character.
    m_ad6 = m_fktLogo == QLatin1String("AD6");
}

QString ParseAD9Class::SampleRecord(const QString &action) const
{
    // The "1" stands where receiveRecord drops a character for AD6, so the sample can be fed back
    // in. An empty sample stays empty rather than becoming a lone "1".
    const QString record = DeviceDriverClass::SampleRecord(action);
    return m_ad6 && !record.isEmpty() ? QStringLiteral("1") + record : record;
}

// Reads seven digits and looks at the character behind them for the sign. "0001250-" gives
// "-1250", and with a blank behind the digits it gives "1250". A record too short to hold the
// sign, a blank field or a non-numeric one gives "0".
QString ParseAD9Class::GetAmountField(const QString &record, qint32 position)
{
    // The sign sits at index position + 6, so at least position + 7 characters are needed: an
    // amount at 23 needs 30.
    if (record.size() < position + 7)
        return QStringLiteral("0");
    const QString digits = TrimLeadZeros(record.mid(position - 1, 7).trimmed());
    bool numeric = false;
    digits.toLongLong(&numeric);
    if (digits.isEmpty() || !numeric)
        return QStringLiteral("0");
    return record.at(position + 6) == u'-' ? u'-' + digits : digits;
}

void ParseAD9Class::receiveRecord(const QString &received)
{
    // From here on both terminal types share the same positions, and PostNum holds the record
    // without the extra character. The answer methods rely on that.
    const QString record = m_ad6 ? received.mid(1) : received;
    if (!record.startsWith(QLatin1String("0309")))
        return;
    const QString type = record.mid(14, 2);
    if (type == QLatin1String("08")) {
        ActionRecord inquiry = inAction(QStringLiteral("PostInquiry"));
        SetRecAttr(inquiry, QStringLiteral("PostInformation"), GetFieldEx(record, 17, 5, true, false));
        SetRecAttr(inquiry, QStringLiteral("PostNum"), record);
        SetRecAttr(inquiry, QStringLiteral("MaximumGuestsNum"), Variant(qint16(4)));
        SetRecAttr(inquiry, QStringLiteral("RequestType"), Variant(qint32(4)));
        SetRecAttr(inquiry, QStringLiteral("Date"), GetDateYymmdd());
        SetRecAttr(inquiry, QStringLiteral("Time"), GetTimeHhnnss());
        raiseAction(inquiry);
    } else if (type == QLatin1String("09")) {
        charge(record);
    } else {
        monitor(MonMessLvl3, QStringLiteral("Received unexpected record type"));
    }
}

void ParseAD9Class::charge(const QString &record)
{
    const qint32 format = numberOption(QStringLiteral("_ChargeRecordFormat"), std::nullopt);
    // The offset shifts the tip, serving time and check number. Format 1 reads the tip at 16 + 31
    // = 47 and the check number from index 55 to 62, hence 63 characters; format 2 ends at index
    // 86, hence 87. With offset 0, as for a record that is too short, the charge is still posted,
    // but without these fields.
    qint32 offset = 0;
    if (format == 1 && record.size() >= 63)
        offset = 16;
    else if (format == 2 && record.size() >= 87)
        offset = 40;
    else if (format == 1 || format == 2)
        monitor(MonErrMsg, QStringLiteral("Error: Record too short for selected protocol."));
    const QString room = GetFieldEx(record, 17, 5, true, false);
    const QString guest = record.mid(21, 1);
    ActionRecord posting = inAction(QStringLiteral("PostRequest"));
    SetRecAttr(posting, QStringLiteral("PostType"), QStringLiteral("C"));
    SetRecAttr(posting, QStringLiteral("Date"), GetDateYymmdd());
    SetRecAttr(posting, QStringLiteral("Time"), GetTimeHhnnss());
    SetRecAttr(posting, QStringLiteral("PostNum"), record);
    SetRecAttr(posting, QStringLiteral("RoomNum"), room);
    SetRecAttr(posting, QStringLiteral("PostInformation"), room);
    // Guest digits 1 to 4 pass through. Anything else, including "0" and a record without that
    // character, selects the first guest.
    SetRecAttr(posting, QStringLiteral("PostListItemNum"),
               guest > QLatin1String("0") && guest <= QLatin1String("4") ? guest : QStringLiteral("1"));
    const QString total = GetAmountField(record, 23);
    SetRecAttr(posting, QStringLiteral("TotalAmount"), total);
    SetRecAttr(posting, QStringLiteral("SalesOutlet"), record.mid(4, 4));
    if (offset > 0) {
        const QString tip = GetAmountField(record, offset + 31);
        SetRecAttr(posting, QStringLiteral("ServingTime"), record.mid(offset + 38, 1));
        SetRecAttr(posting, QStringLiteral("CheckNum"), record.mid(offset + 39, 8));
        SetRecAttr(posting, QStringLiteral("Tip"), tip);
        if (offset == 40) {
            // The five subtotals stand 8 characters apart, at 31, 39, 47, 55 and 63. The last one
            // ends right before the tip at 71.
            for (int i = 0; i < 5; ++i)
                SetRecAttr(posting, QStringLiteral("Subtotal%1").arg(i + 1), GetAmountField(record, 31 + i * 8));
        } else {
            // This format carries no subtotals, so the one subtotal is the total less the tip:
            // 5000 with a tip of 500 gives 4500.
            bool totalOk = false, tipOk = false;
            const qint64 t = total.toLongLong(&totalOk);
            const qint64 p = tip.toLongLong(&tipOk);
            if (totalOk && tipOk)
                SetRecAttr(posting, QStringLiteral("Subtotal1"), QString::number(t - p));
        }
    }
    raiseAction(posting);
}

// Returns true even for an action it does not send; such an action leaves just a monitor line, and
// LinkPmsConf not even that.
bool ParseAD9Class::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("PostList"))
        answerList(piResult);
    else if (action == QLatin1String("PostAnswer"))
        answerPosting(piResult);
    else if (action != QLatin1String("LinkPmsConf"))
        monitor(MonMessLvl3, QStringLiteral("AD9-Parser is not configured to send this record"));
    return true;
}

// Terminal, room and guest digit are copied from the original request, so request must be the
// record from PostNum. An AD6 reply gets "0" in front.
void ParseAD9Class::sendReply(const QString &request, const QString &code, const QString &shown, qint32 &piResult)
{
    const QHash<QString, QString> values{{QStringLiteral("Terminal"), request.mid(4, 4)},
                                         {QStringLiteral("Code"), code},
                                         {QStringLiteral("RoomGuest"), request.mid(16, 6)},
                                         {QStringLiteral("Text"), shown}};
    const QString reply = ad9Records().write(QStringLiteral("Reply"), values, 0);
    sendRecord(m_ad6 ? u'0' + reply : reply, piResult);
}

void ParseAD9Class::answerList(qint32 &piResult)
{
    const ActionRecord list = outAction(QStringLiteral("PostList"));
    const QString request = PosText(list, "PostNum");
    const QList<ActionRecord> items = list.itemList(QStringLiteral("PostListItem")).value_or(QList<ActionRecord>());
    const QString g = request.mid(21, 1);
    bool numeric = false;
    const int digit = g.toInt(&numeric);
    // Digits count from 1 and "0" also means the first guest: "0" and "1" give index 0, "3" gives
    // 2. A missing or non-numeric digit gives -1 and is refused like a guest beyond the list.
    const qsizetype index = numeric ? qMax(digit, 1) - 1 : -1;
    if (index < 0 || index >= items.size()) {
        sendReply(request, QStringLiteral("03"), QStringLiteral("Guest not found"), piResult);
        return;
    }
    const ActionRecord &item = items.at(index);
    QString name = PosText(item, "GuestFormattedname");
    if (name.isEmpty())
        name = PosText(item, "GuestName");
    if (name.isEmpty())
        name = QStringLiteral("-");
    // Asked for the room as a whole: the first guest and how many more.
    if (!m_ad6 && g == QLatin1String("0") && items.size() > 1)
        name = AlignLeft(name, QStringLiteral(" "), 12, true) + QStringLiteral("(+") + QString::number(items.size() - 1)
               + u')';
    // Code 14 tells that the room has several guests, even when a particular one was asked for; 04
    // tells that there is one.
    sendReply(request, items.size() > 1 ? QStringLiteral("14") : QStringLiteral("04"), name, piResult);
}

void ParseAD9Class::answerPosting(qint32 &piResult)
{
    const ActionRecord answer = outAction(QStringLiteral("PostAnswer"));
    const QString request = PosText(answer, "PostNum");
    const QString type = request.mid(14, 2);
    const bool accepted = PosText(answer, "AnswerStat") == QLatin1String("OK");
    // An accepted inquiry gets no reply here, because its reply is sent by answerList when the
    // PostList comes.
    if (type == QLatin1String("08")) {
        if (!accepted)
            sendReply(request, QStringLiteral("03"), PosText(answer, "ClearText"), piResult);
    } else if (type == QLatin1String("09")) {
        // A charge the PMS refuses is refused to the terminal.
        if (!accepted) {
            sendReply(request, QStringLiteral("03"), PosText(answer, "ClearText"), piResult);
            return;
        }
        // The reply text falls back from the guest's name to the room number and then to "-", so
        // it is not left empty.
        QString name = PosText(answer, "GuestName");
        if (name.isEmpty())
            name = PosText(answer, "RoomNum");
        if (name.isEmpty())
            name = QStringLiteral("-");
        sendReply(request, QStringLiteral("05"), name, piResult);
    } else {
        monitor(MonErrMsg, QStringLiteral("AD9-Parser - error parsing send record"));
    }
}

} // namespace qor
