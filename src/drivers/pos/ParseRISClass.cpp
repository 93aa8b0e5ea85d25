// The RIS 2000 point-of-sale driver.
#include "drivers/pos/ParseRISClass.h"

#include "actions/XmlLogicModule.h"
#include "core/AmountFormat.h"
#include "core/DateTimeFormat.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/pos/PosProfile.h"
#include "embedded/RisDriverTable.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

// Exchanges fixed-width records with the terminal and fills in what they do not carry, such as
// date, time and total. receiveRecord raises an inquiry directly and passes a posting to post.
// PostNum holds the start of an inquiry or the whole of a posting, so its first character tells
// answerPosting which one is being answered. The guest list and the refusal both go through
// guestRecord, which keeps the eight name slots and eight flags in step. initOptions sets which
// guest checks apply.
constexpr int Slots = 8;

const DriverTable &risTable()
{
    static const DriverTable table(QStringLiteral("RIS"), data::RisDriverTable, data::RisDriverTableSize);
    return table;
}

DriverProfile risProfile()
{
    DriverProfile profile = PosProfile(QStringLiteral("ParseRISClass"), QStringLiteral("1.2"), false);
    return profile;
}

QString slot(const QString &name)
{
    return AlignLeft(name, QStringLiteral(" "), 16, true);
}

// The record to the terminal: the inquiry's terminal and room, eight names
// and their flags.
QString guestRecord(const QString &postNum, const QStringList &names, const QString &flags)
{
    // The inquiry's characters 2 to 11, six of terminal and four of room, are padded so that the
    // names start at a fixed place. With eight 16-wide names and eight flags the record has 1 + 10
    // + 128 + 8 = 147 characters.
    QString record = u'2' + AlignLeft(postNum.mid(1, 10), QStringLiteral(" "), 10, true);
    for (int k = 0; k < Slots; ++k)
        record += slot(names.value(k, QStringLiteral(" ")));
    return record + flags;
}

} // namespace

ParseRISClass::ParseRISClass(QObject *parent) : DeviceDriverClass(risProfile(), risTable(), parent) {}

ParseRISClass::~ParseRISClass() = default;

// The two charge checks need an explicit "Y", while the guest selector is on unless the option is
// "N".
void ParseRISClass::initOptions()
{
    m_checkNoPost = option(QStringLiteral("_UseNoPost")) == QLatin1String("Y");
    m_checkCreditLimit = option(QStringLiteral("_UseCreditlimit")) == QLatin1String("Y");
    m_useGuestSelector = option(QStringLiteral("_UseGuestSelector")) != QLatin1String("N");
}

void ParseRISClass::receiveRecord(const QString &record)
{
    // Reads the first character directly, so the record must not be empty.
    const QChar type = record.at(0);
    const QString room = GetFieldEx(record, 8, 4, true, false);
    if (type == u'1') {
        ActionRecord inquiry = inAction(QStringLiteral("PostInquiry"));
        SetRecAttr(inquiry, QStringLiteral("PostInformation"), room);
        // Type, terminal and room; guestRecord cuts the terminal and room out of it again.
        SetRecAttr(inquiry, QStringLiteral("PostNum"), record.left(11));
        SetRecAttr(inquiry, QStringLiteral("WSNum"), record.mid(1, 6));
        SetRecAttr(inquiry, QStringLiteral("RequestType"), Variant(qint32(4)));
        SetRecAttr(inquiry, QStringLiteral("MaximumGuestsNum"), Variant(qint16(8)));
        SetRecAttr(inquiry, QStringLiteral("Date"), GetDateYymmdd());
        SetRecAttr(inquiry, QStringLiteral("Time"), GetTimeHhnnss());
        raiseAction(inquiry);
    } else if (type == u'3') {
        post(record, room);
    } else {
        monitor(MonMessLvl3, QStringLiteral("Received unexpected record type"));
    }
}

// Unpacks terminal, selector, check number and four 9-wide amounts at 18, 27, 36 and 45. The total
// is computed here from those amounts.
void ParseRISClass::post(const QString &record, const QString &room)
{
    ActionRecord posting = inAction(QStringLiteral("PostSimple"));
    SetRecAttr(posting, QStringLiteral("PostNum"), record);
    SetRecAttr(posting, QStringLiteral("RoomNum"), room);
    SetRecAttr(posting, QStringLiteral("RequestType"), Variant(qint32(4)));
    SetRecAttr(posting, QStringLiteral("WSNum"), record.mid(1, 6));
    SetRecAttr(posting, QStringLiteral("PostType"), QStringLiteral("C"));
    SetRecAttr(posting, QStringLiteral("Date"), GetDateYymmdd());
    SetRecAttr(posting, QStringLiteral("Time"), GetTimeHhnnss());
    const QString selector = record.mid(11, 1).trimmed();
    // A text comparison: a blank or "0" selects no guest, "1" to "9" do. Without a guest the item
    // number and PostInformation stay empty and the room goes out in RoomNum alone.
    const bool toGuest = m_useGuestSelector && selector > QLatin1String("0");
    SetRecAttr(posting, QStringLiteral("PostListItemNum"), toGuest ? selector : QString());
    SetRecAttr(posting, QStringLiteral("PostInformation"), toGuest ? room : QString());
    SetRecAttr(posting, QStringLiteral("SalesOutlet"), record.mid(1, 2).trimmed());
    SetRecAttr(posting, QStringLiteral("UserID"), record.mid(3, 4).trimmed());
    SetRecAttr(posting, QStringLiteral("CheckNum"), record.mid(12, 5).trimmed());
    qint64 total = 0;
    for (int i = 0; i < 4; ++i) {
        const qint32 position = 18 + i * 9;
        // At least six characters of the field must be there, or it counts as 0: the first amount
        // needs a record of 23 characters or more. A short record thus gives fewer subtotals, not
        // an error.
        const qint64 amount = position + 4 < record.size() ? ParseAmount(record.mid(position - 1, 9).trimmed()) : 0;
        total += amount;
        // A zero subtotal is sent empty, whereas the total is written even when it is 0.
        SetRecAttr(posting, QStringLiteral("Subtotal%1").arg(i + 1), amount != 0 ? CurToCents(amount) : QString());
    }
    SetRecAttr(posting, QStringLiteral("TotalAmount"), CurToCents(total));
    raiseAction(posting);
}

// LinkPmsConf is accepted without effect, and other unknown actions are reported; the result is
// true in each case.
bool ParseRISClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("PostList"))
        answerList(piResult);
    else if (action == QLatin1String("PostAnswer"))
        answerPosting(piResult);
    else if (action != QLatin1String("LinkPmsConf"))
        monitor(MonMessLvl3, QStringLiteral("RIS-Parser is not configured to send this record"));
    return true;
}

// Fills names and flags slot by slot. Guests past the eighth are dropped, and free slots get flag
// 0, with their blank names added by guestRecord.
void ParseRISClass::answerList(qint32 &piResult)
{
    const ActionRecord list = outAction(QStringLiteral("PostList"));
    const QList<ActionRecord> items = list.itemList(QStringLiteral("PostListItem")).value_or(QList<ActionRecord>());
    QStringList names;
    QString flags;
    for (int k = 0; k < Slots; ++k) {
        if (k >= items.size()) {
            flags += u'0';
            continue;
        }
        const ActionRecord &item = items.at(k);
        QString name = PosText(item, "GuestFormattedname");
        if (name.isEmpty())
            name = PosText(item, "GuestName");
        // A guest without a name still takes a slot; skipping it would move later names away from
        // their flags.
        names.append(name.isEmpty() ? QStringLiteral(" ") : name);
        bool chargeable = true;
        const QString noPost = PosText(item, "NoPost");
        if (m_checkNoPost && (noPost == QLatin1String("1") || noPost == QLatin1String("Y")))
            chargeable = false;
        const Variant limit = GetRecAttr(item, QStringLiteral("CreditLimit"));
        // An absent limit does not block the guest; a limit of 0 or below does. Either check alone
        // is enough to set the flag to 0.
        if (m_checkCreditLimit && HasValue(limit) && AmountToMinor(limit) <= 0)
            chargeable = false;
        flags += chargeable ? u'1' : u'0';
    }
    sendRecord(guestRecord(PosText(list, "PostNum"), names, flags), piResult);
}

void ParseRISClass::answerPosting(qint32 &piResult)
{
    const ActionRecord answer = outAction(QStringLiteral("PostAnswer"));
    const QString postNum = PosText(answer, "PostNum");
    // The refusal text takes the first name slot and the eight zero flags keep any slot from being
    // charged. An accepted inquiry is answered by answerList, and a posting's PostNum begins with
    // "3", so neither sends anything here.
    if (postNum.startsWith(u'1') && PosText(answer, "AnswerStat") != QLatin1String("OK"))
        sendRecord(guestRecord(postNum, {PosText(answer, "ClearText")}, QString(Slots, u'0')), piResult);
}

} // namespace qor
