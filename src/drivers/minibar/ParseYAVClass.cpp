// The Yale vending driver.
#include "drivers/minibar/ParseYAVClass.h"

#include "actions/CodeTexts.h"
#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/minibar/MinibarProfile.h"
#include "embedded/YavDriverTable.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

// RequestType of the guest inquiry.
constexpr qint32 GuestInquiry = 2;
// Message codes of the machine's records.
constexpr QChar InquiryCode(u'1');
constexpr QChar SaleCode(u'3');

const DriverTable &yavTable()
{
    static const DriverTable table(QStringLiteral("YAV"), data::YavDriverTable, data::YavDriverTableSize);
    return table;
}

DriverProfile yavProfile()
{
    DriverProfile profile = MinibarProfile(QStringLiteral("ParseYAVClass"), QStringLiteral("1.0"), false);
    profile.linkRecordsInXmlIn = true;
    return profile;
}

QString Text(const ActionRecord &record, const char *name)
{
    const std::optional<Variant> value = record.member(QString::fromLatin1(name));
    return value ? value->toString() : QString();
}

// The reply to an inquiry: its machine and guest code, and whether the
// guest may buy.
QString Reply(const QString &echo, bool mayBuy)
{
    // For a full echo the answer has 20 characters: the first 18 go back with only the third
    // changed to "2", and two digits follow. For machine "07" that is "072", the 15 characters of
    // the guest code, then "01" to allow the purchase or "00" to refuse it.
    return echo.left(2) + u'2' + echo.mid(3, 15) + u'0' + (mayBuy ? u'1' : u'0');
}

// The message code of the machine's record that an answer carries back.
QChar CodeOf(const QString &postNum)
{
    // A text of fewer than three characters gives the null character, which equals neither message
    // code, so such an answer leads to no reply and no posting.
    return postNum.size() > 2 ? postNum.at(2) : QChar();
}

} // namespace

ParseYAVClass::ParseYAVClass(QObject *parent) : DeviceDriverClass(yavProfile(), yavTable(), parent) {}

ParseYAVClass::~ParseYAVClass() = default;

void ParseYAVClass::initOptions()
{
    // With no guest remembered, the first sale has to go through an inquiry.
    clearInquiry();
}

void ParseYAVClass::clearInquiry()
{
    m_inqGuestCode.clear();
    m_inqRoomNum.clear();
    m_inqGuestNum.clear();
    m_inqPathId.clear();
}

void ParseYAVClass::sendInquiry(const QString &record, const QString &machine, const QString &guestCode)
{
    // The previous guest is forgotten before the PMS is asked, so an answer without guests leaves
    // nobody remembered for a later sale to be charged to.
    clearInquiry();
    ActionRecord inquiry = inAction(QStringLiteral("PostInquiry"));
    SetRecAttr(inquiry, QStringLiteral("PostInformation"), guestCode);
    SetRecAttr(inquiry, QStringLiteral("RequestType"), QString::number(GuestInquiry));
    // The whole record travels with the inquiry because the driver keeps no copy: for a sale,
    // amount and product are read from what the answer brings back.
    SetRecAttr(inquiry, QStringLiteral("PostNum"), record);
    SetRecAttr(inquiry, QStringLiteral("Date"), GetDateYymmdd());
    SetRecAttr(inquiry, QStringLiteral("Time"), GetTimeHhnnss());
    SetRecAttr(inquiry, QStringLiteral("WSNum"), machine);
    raiseAction(inquiry);
}

// Posts the sale on the remembered guest, or on room "0" when the PMS knew
// no guest for its code.
void ParseYAVClass::postSale(const QString &sale, const QString &machine, bool known)
{
    // With known set, room, guest and path come from the remembered fields, so this must run
    // before clearInquiry.
    ActionRecord posting = inAction(QStringLiteral("PostSimple"));
    SetRecAttr(posting, QStringLiteral("RoomNum"), known ? m_inqRoomNum : QStringLiteral("0"));
    if (known) {
        SetRecAttr(posting, QStringLiteral("GuestNum"), m_inqGuestNum);
        SetRecAttr(posting, QStringLiteral("PathId"), m_inqPathId);
    }
    SetRecAttr(posting, QStringLiteral("Date"), GetDateYymmdd());
    SetRecAttr(posting, QStringLiteral("Time"), GetTimeHhnnss());
    SetRecAttr(posting, QStringLiteral("WSNum"), machine);
    SetRecAttr(posting, QStringLiteral("PostNum"), sale);
    // Columns count from 1 here: 19 to 22 hold the amount, 23 and 24 the product.
    SetRecAttr(posting, QStringLiteral("TotalAmount"), GetFieldEx(sale, 19, 4, true, true));
    const QString product = GetFieldEx(sale, 23, 2, true, true);
    SetRecAttr(posting, QStringLiteral("SalesOutlet"), product);
    SetRecAttr(posting, QStringLiteral("ClearText"), product);
    SetRecAttr(posting, QStringLiteral("PostType"), QStringLiteral("C"));
    raiseAction(posting);
}

void ParseYAVClass::receiveRecord(const QString &record)
{
    const QString code = record.mid(2, 1);
    const QString machine = record.left(2);
    const QString guestCode = GetFieldEx(record, 4, 15, false, false);
    if (code == InquiryCode) {
        sendInquiry(record, machine, guestCode);
    } else if (code == SaleCode) {
        // The text tests keep an empty guest code from matching an empty remembered one. A match
        // posts at once and keeps the guest, so further sales on the same code need no inquiry;
        // any other sale waits for sendPostList to post it.
        if (HasText(m_inqRoomNum) && HasText(m_inqGuestCode) && guestCode == m_inqGuestCode)
            postSale(record, machine, true);
        else
            sendInquiry(record, machine, guestCode);
    } else {
        monitor(MonMessLvl4, QStringLiteral("Record not supported."));
    }
}

bool ParseYAVClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("PostList"))
        sendPostList(piResult);
    else if (action == QLatin1String("PostAnswer"))
        sendPostAnswer(piResult);
    else
        return false;
    return true;
}

// The answer is matched to its machine only through the record it carries
// back; the message code in it tells an inquiry from a sale, whatever the
// machine's number.
void ParseYAVClass::sendPostList(qint32 &piResult)
{
    const ActionRecord list = outAction(QStringLiteral("PostList"));
    const QList<ActionRecord> guests = list.itemList(QStringLiteral("PostListItem")).value_or(QList<ActionRecord>());
    const QString postNum = Text(list, "PostNum");
    // 18 characters cover machine, message code and guest code, all that a reply needs. The amount
    // lies beyond them, so the sale below is posted from postNum.
    const QString echo = AlignLeft(postNum, QStringLiteral(" "), 18);
    bool mayBuy = false;
    // Only the first guest listed counts. An empty list refuses an inquiry and sends a sale to
    // room "0".
    if (!guests.isEmpty()) {
        mayBuy = true;
        const ActionRecord &first = guests.first();
        if (option(QStringLiteral("_CheckNoPostFlag")) == QLatin1String("Y")) {
            const QString noPost = Text(first, "NoPost");
            if (noPost == FlagToYN(1) || noPost == QLatin1String("1"))
                mayBuy = false;
        }
        // The guest is remembered even when the no-post flag refuses the purchase. The code is cut
        // with the same columns and flags as in receiveRecord, so that the two compare equal
        // there.
        m_inqGuestNum = Text(first, "GuestNum");
        m_inqPathId = Text(first, "PathId");
        m_inqRoomNum = Text(first, "RoomNum");
        m_inqGuestCode = GetFieldEx(echo, 4, 15, false, false);
    }
    const QChar code = CodeOf(postNum);
    if (code == InquiryCode) {
        sendRecord(Reply(echo, mayBuy), piResult);
    } else if (code == SaleCode) {
        // The goods are sold: the sale is posted whatever the no-post flag.
        postSale(postNum, echo.left(2), !guests.isEmpty());
        // This follows the posting, which still reads the remembered guest. Afterwards the next
        // sale asks the PMS again, even for the same guest code.
        clearInquiry();
    }
}

void ParseYAVClass::sendPostAnswer(qint32 &piResult)
{
    const ActionRecord answer = outAction(QStringLiteral("PostAnswer"));
    const QString postNum = Text(answer, "PostNum");
    // Only a failed inquiry is answered here, with a refusal. An "OK" sends nothing, and neither
    // does any answer to a sale.
    if (CodeOf(postNum) == InquiryCode && Text(answer, "AnswerStat") != QLatin1String("OK"))
        sendRecord(Reply(AlignLeft(postNum, QStringLiteral(" "), 18), false), piResult);
}

} // namespace qor
