// The NC1 point-of-sale driver.
#include "drivers/pos/ParseNC1Class.h"

#include "actions/DataTable.h"
#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/pos/PosProfile.h"
#include "embedded/Nc1DriverTable.h"
#include "embedded/Nc1PositionTable.h"
#include "monitor/MonLineTags.h"

#include <array>
#include <stdexcept>

namespace qor {

namespace {

// Handles a register whose records are told apart by their eleventh character and whose field
// positions depend on the model. receiveRecord dispatches on that character to room records
// (inquireRoom, roomPosting) or account records (accountRecord), and both kinds of posting are
// completed and raised by post. Each action carries the whole record in PostNum; answerList and
// answerPosting take the type and the echoed fields back from it, so nothing is held between
// request and answer. Options are read by initOptions, and the list of room payment methods is
// replaced when LinkPmsConf arrives.
const DriverTable &nc1Table()
{
    static const DriverTable table(QStringLiteral("NC1"), data::Nc1DriverTable, data::Nc1DriverTableSize);
    return table;
}

using PositionRows = QHash<QString, std::array<qint32, 3>>;

const PositionRows &positions()
{
    // Parsed once, on first use. Each row has a name and one number for each of three model
    // columns.
    static const PositionRows rows = [] {
        PositionRows made;
        for (const QStringList &cells : ReadDataTable(data::Nc1PositionTable, data::Nc1PositionTableSize)) {
            std::array<qint32, 3> row{};
            for (int m = 0; m < 3; ++m) {
                bool ok = false;
                // A missing cell reads as an empty text, so a short row fails the number test just
                // like a wrong one and stops with an error instead of yielding position 0.
                row[std::size_t(m)] = cells.value(m + 1).toInt(&ok);
                if (!ok)
                    throw std::logic_error("NC1Positions: bad row " + cells.join(u' ').toStdString());
            }
            made.insert(cells.value(0), row);
        }
        return made;
    }();
    return rows;
}

DriverProfile nc1Profile()
{
    DriverProfile profile = PosProfile(QStringLiteral("ParseNC1Class"), QStringLiteral("2.0"), true);
    profile.linkRequestType = 1;
    return profile;
}

// Writes over the text at a position counted from 1 without shifting what follows: "106" at 19
// takes positions 19 to 21. A reply that is too short is first filled with blanks, since replace
// would otherwise not reach the position.
void putAt(QString &reply, qint32 position, const QString &text)
{
    if (reply.size() < position - 1 + text.size())
        reply = reply.leftJustified(position - 1 + text.size(), u' ');
    reply.replace(position - 1, text.size(), text);
}

// An amount of the register: its leading zeros removed, signed when the
// posting is negative; empty for zeros.
QString signedAmount(const QString &field, bool negative)
{
    // On a negative posting the sign is turned round, not just added: "000150" becomes "-150", and
    // "-150" becomes "150". Leaving out the check for an existing sign would give "--150".
    QString amount = TrimLeadZeros(field.trimmed());
    if (amount.isEmpty() || !negative)
        return amount;
    return amount.startsWith(u'-') ? amount.mid(1) : u'-' + amount;
}

} // namespace

ParseNC1Class::ParseNC1Class(QObject *parent) : DeviceDriverClass(nc1Profile(), nc1Table(), parent) {}

ParseNC1Class::~ParseNC1Class() = default;

void ParseNC1Class::initOptions()
{
    m_modelOption = numberOption(QStringLiteral("_ModelSelection"), std::nullopt);
    // The option is used as an index into the three columns of a position row, so anything outside
    // 0 to 2 falls back to the first.
    if (m_modelOption < 0 || m_modelOption > 2)
        m_modelOption = 0;
    m_creditLimitOverride = option(QStringLiteral("_CreditLimitOverride"));
    numberOption(QStringLiteral("_SalesItemizer"), std::nullopt);
    m_guestSelectorLength = numberOption(QStringLiteral("_GuestSelectorLength"), std::nullopt);
    // The guest list is the default; only the value 1 turns it off, and a posting without a guest
    // is then refused.
    m_guestListOnPosting = numberOption(QStringLiteral("_PostRequest_GuestList"), std::nullopt) != 1;
    m_totalAmountField = numberOption(QStringLiteral("_TotalAmount_Field"), std::nullopt);
    // On unless the option is exactly "N"; the upper-case names below work the same way.
    m_accountPostings = option(QStringLiteral("_AccountPostings")) != QLatin1String("N");
    m_roomPaymethod = option(QStringLiteral("_RoomPaymethod"));
    m_requestType = option(QStringLiteral("_RequestType")).trimmed();
    m_cutRoomZeros = option(QStringLiteral("_RoomNum_LeadingZeros")) == QLatin1String("R");
    m_upperNames = option(QStringLiteral("_SendNameUppercase")) != QLatin1String("N");
    // A placeholder until LinkPmsConf brings the PMS's list. Its one empty item matches nothing,
    // as isRoomPayMethod turns empty numbers away first.
    m_roomPayList = QStringList{QString()};
}

QString ParseNC1Class::interfaceFamily() const
{
    return m_fktLogo == QLatin1String("NC1_DMB") ? QStringLiteral("MB") : QStringLiteral("PO");
}

bool ParseNC1Class::nc7() const
{
    return m_fktLogo == QLatin1String("NC1_NC7");
}

bool ParseNC1Class::schemaCondition(const QString &name) const
{
    if (name == QLatin1String("NC7"))
        return nc7();
    if (name == QLatin1String("NotNC7"))
        return !nc7();
    return true;
}

// Looks up a position or width by name. An NC7 register uses the middle column whatever model is
// configured. A name that the table lacks gives 0 and raises no error, so a misspelt name goes
// unnoticed here.
qint32 ParseNC1Class::at(const char *name) const
{
    const std::array<qint32, 3> row = positions().value(QString::fromLatin1(name));
    return row[std::size_t(nc7() ? 1 : m_modelOption)];
}

QString ParseNC1Class::field(const QString &record, const char *name, qint32 length) const
{
    // Table positions count from 1 and mid from 0. A record that ends early gives a shorter or
    // empty field.
    return record.mid(at(name) - 1, length);
}

QString ParseNC1Class::roomNumber(const QString &record, const char *name, bool cutZeros) const
{
    // " 0101" gives "0101", or "101" when zeros are cut.
    const QString room = field(record, name, 5).trimmed();
    return cutZeros ? TrimLeadZeros(room) : room;
}

// The value for postings and the base for inquiries, which add 8: 4, 16 and 20 become 12, 24 and
// 28.
qint32 ParseNC1Class::requestType() const
{
    if (m_requestType == QLatin1String("2"))
        return 16;
    if (m_requestType == QLatin1String("3"))
        return 20;
    return 4;
}

// Compares texts, not numbers. The caller has already removed leading zeros, so a method
// configured as "05" does not match the register's "05", which arrives here as "5".
bool ParseNC1Class::isRoomPayMethod(const QString &payment) const
{
    const QString number = payment.trimmed();
    if (number.isEmpty())
        return false;
    if (!m_roomPaymethod.trimmed().isEmpty() && number == m_roomPaymethod.trimmed())
        return true;
    for (const QString &item : m_roomPayList)
        if (item.trimmed() == number)
            return true;
    return false;
}

// Starts a reply as 100 blanks and copies positions 2 to 5 and position 18 of the request into the
// same places. The callers fill in the rest and shorten the reply at the end.
QString ParseNC1Class::replyTo(const QString &record)
{
    QString reply(100, u' ');
    putAt(reply, 2, record.mid(1, 4).leftJustified(4, u' '));
    putAt(reply, 18, record.mid(17, 1).leftJustified(1, u' '));
    return reply;
}

qint32 ParseNC1Class::replyLength() const
{
    // Names start at position 34, so the shorter form leaves 24 characters for them and the longer
    // one 39.
    return m_modelOption == 1 ? 72 : 57;
}

QString ParseNC1Class::cut(const QString &reply) const
{
    return reply.left(replyLength());
}

QString ParseNC1Class::refusal(const QString &record, const QString &code) const
{
    QString reply = replyTo(record);
    putAt(reply, 11, QStringLiteral("1"));
    putAt(reply, 19, code);
    // The code occupies positions 19 to 21, so a refusal can end right behind it; an NC7 register
    // gets the full length instead.
    return reply.left(nc7() ? replyLength() : 21);
}

QString ParseNC1Class::shownName(const QString &name) const
{
    return m_upperNames ? name.toUpper() : name;
}

// ---- From the register ----

void ParseNC1Class::receiveRecord(const QString &record)
{
    // A record of fewer than eleven characters gets a null type and ends in the default branch.
    // The handlers may therefore rely on index 10 being there.
    const QChar type = record.size() >= 11 ? record.at(10) : QChar();
    switch (type.unicode()) {
    case u'\'':
    case u'(':
        inquireRoom(record);
        return;
    case u')':
    case u'*':
        roomPosting(record);
        return;
    case u'+':
    case u',':
    case u'-':
        accountRecord(record, type);
        return;
    case u'"':
    case u'p':
    case u'q':
    case u'r':
        // These types never become an action. With account postings switched off they are refused,
        // otherwise they are passed over without a reply.
        if (!m_accountPostings)
            queueRefusal(record, "111");
        return;
    default:
        monitor(MonMessLvl3, QStringLiteral("Received unexpected record"));
        return;
    }
}

// Queued because the refusal answers the register directly and no PMS action is being sent at this
// point.
void ParseNC1Class::queueRefusal(const QString &record, const char *code)
{
    queueRecord(refusal(record, QString::fromLatin1(code)), 4);
}

// Also called by roomPosting for a posting without a guest. PostNum then still holds the posting's
// own type, which makes answerList send the room's whole list, not the single guest it confirms
// for "(".
void ParseNC1Class::inquireRoom(const QString &record)
{
    ActionRecord inquiry = inAction(QStringLiteral("PostInquiry"));
    SetRecAttr(inquiry, QStringLiteral("PostInformation"), roomNumber(record, "RoomNum", m_cutRoomZeros));
    SetRecAttr(inquiry, QStringLiteral("WSNum"), field(record, "WSNum", 1).trimmed());
    SetRecAttr(inquiry, QStringLiteral("PostNum"), record);
    SetRecAttr(inquiry, QStringLiteral("RequestType"), Variant(requestType() + 8));
    SetRecAttr(inquiry, QStringLiteral("MaximumGuestsNum"), Variant(qint16(6)));
    raiseAction(inquiry);
}

void ParseNC1Class::roomPosting(const QString &record)
{
    // A repeated posting is dropped before anything is raised, so it cannot reach the PMS a second
    // time; the register gets no reply.
    if (field(record, "RePosting", 1) == QLatin1String("3")) {
        monitor(MonMessLvl2, QStringLiteral("Re-Posting, record will be ignored"));
        return;
    }
    const QString selector = field(record, "GuestSelector", 1);
    // Guests 1 to 6 are valid, in line with the six that inquireRoom asks for. The character "4"
    // gives 4; a blank, another character or a record that ends early gives 0, meaning no guest
    // chosen.
    const qint32 guest = selector.size() == 1 && selector.at(0) >= u'1' && selector.at(0) <= u'6'
                             ? selector.at(0).unicode() - u'0'
                             : 0;
    if (guest == 0) {
        if (!m_guestListOnPosting) {
            queueRefusal(record, "106");
            return;
        }
        // No guest chosen: the register gets the room's guest list instead.
        inquireRoom(record);
        return;
    }
    ActionRecord posting = inAction(QStringLiteral("PostRequest"));
    SetRecAttr(posting, QStringLiteral("PostInformation"), roomNumber(record, "RoomNum", m_cutRoomZeros));
    SetRecAttr(posting, QStringLiteral("WSNum"), field(record, "WSNum", 1).trimmed());
    SetRecAttr(posting, QStringLiteral("PostListItemNum"), QString::number(guest));
    SetRecAttr(posting, QStringLiteral("PaymentMethod"),
               m_roomPaymethod.trimmed().isEmpty() ? QStringLiteral("ROOM") : m_roomPaymethod);
    // "*" is the negative form of ")".
    post(record, posting, record.at(10) == u'*');
}

// Serves three types: "+" is an inquiry, "," a posting and "-" a negative posting. The payment
// number decides whether the account is a room, and with it which fields the action gets.
void ParseNC1Class::accountRecord(const QString &record, QChar type)
{
    if (!m_accountPostings) {
        queueRefusal(record, "111");
        return;
    }
    const QString number = field(record, "Payment", 2);
    if (number.trimmed().isEmpty()) {
        monitor(MonMessLvl2, QStringLiteral("Record ignored, account information is missing."));
        return;
    }
    // "05" becomes "5", the form in which both the room methods and the override list are
    // compared.
    const QString payment = TrimLeadZeros(number.trimmed());
    const bool room = isRoomPayMethod(payment);
    const bool inquiry = type == u'+';
    ActionRecord action = inAction(inquiry ? QStringLiteral("PostInquiry") : QStringLiteral("PostRequest"));
    SetRecAttr(action, QStringLiteral("PaymentMethod"), payment);
    SetRecAttr(action, QStringLiteral("WSNum"), field(record, "WSNum", 1).trimmed());
    // The room sits in another field than in room records, and its zeros are cut here regardless
    // of the room number option.
    if (room)
        SetRecAttr(action, QStringLiteral("PostInformation"), roomNumber(record, "AccountRoomNum", true));
    if (inquiry) {
        SetRecAttr(action, QStringLiteral("PostNum"), record);
        SetRecAttr(action, QStringLiteral("MaximumGuestsNum"), Variant(qint16(6)));
        SetRecAttr(action, QStringLiteral("RequestType"), Variant(room ? requestType() + 8 : qint32(1)));
        raiseAction(action);
        return;
    }
    const QStringList overrides = m_creditLimitOverride.split(u',');
    bool override = false;
    // Empty items are skipped because an unset option splits into one empty item, which would
    // otherwise match a payment number of zeros, as that is trimmed to nothing too.
    for (const QString &item : overrides)
        override = override || (!item.trimmed().isEmpty() && item.trimmed() == payment);
    SetRecAttr(action, QStringLiteral("CreditlimitOverride"), override ? QStringLiteral("Y") : QStringLiteral("N"));
    // There is no guest selector in this branch, so the first guest is named. This fits the
    // inquiry, where answerList accepts a room with exactly one guest.
    if (room)
        SetRecAttr(action, QStringLiteral("PostListItemNum"), QStringLiteral("1"));
    post(record, action, type == u'-');
}

// Completes a posting begun by roomPosting or accountRecord with the fields common to both, then
// raises it. The caller must have set payment, room and guest before, since nothing can be added
// afterwards.
void ParseNC1Class::post(const QString &record, ActionRecord &posting, bool negative)
{
    const qint32 totalWidth = at("TotalWidth");
    const qint32 amountWidth = at("AmountWidth");
    const qint32 first = at("FirstAmount");
    SetRecAttr(posting, QStringLiteral("CheckNum"), field(record, "CheckNum", 6).trimmed());
    SetRecAttr(posting, QStringLiteral("CrossReference1"), field(record, "CrossReference1", 4).trimmed());
    SetRecAttr(posting, QStringLiteral("SalesOutlet"), field(record, "SalesOutlet", 4).trimmed());
    SetRecAttr(posting, QStringLiteral("ServingTime"), field(record, "ServingTime", 2).trimmed());
    SetRecAttr(posting, QStringLiteral("PostType"), QStringLiteral("C"));
    SetRecAttr(posting, QStringLiteral("PostNum"), record);
    SetRecAttr(posting, QStringLiteral("Date"), GetDateYymmdd());
    SetRecAttr(posting, QStringLiteral("Time"), GetTimeHhnnss());
    SetRecAttr(posting, QStringLiteral("TotalAmount"),
               signedAmount(field(record, "TotalAmount", totalWidth), negative));
    // A record that ends before the first amount keeps the total set above and goes out without
    // tip, taxes, subtotals, user and covers.
    if (record.size() >= first) {
        // Amounts are numbered from 1 and adjoin: with the first at 80 and a width of 8, the third
        // starts at 96, index 95. The sign is captured by reference, so a change to it below
        // affects the calls that follow.
        const auto amount = [&](qint32 k) {
            return signedAmount(record.mid(first + (k - 1) * amountWidth - 1, amountWidth), negative);
        };
        // A configured amount may replace the total. This has to stay ahead of the sign change
        // below, or the replaced total would lose its minus.
        if (m_totalAmountField > 0)
            SetRecAttr(posting, QStringLiteral("TotalAmount"), amount(m_totalAmountField));
        SetRecAttr(posting, QStringLiteral("UserID"), field(record, "UserID", 3).trimmed());
        SetRecAttr(posting, QStringLiteral("Covers"), field(record, "Covers", 3).trimmed());
        // This register signs the total alone.
        if (m_fktLogo == QLatin1String("NC1_SPS"))
            negative = false;
        SetRecAttr(posting, QStringLiteral("Tip"), amount(1));
        // The same run of amounts is divided differently. After the tip, an NC7 register has taxes
        // in 2 to 5 and subtotals in 6 to 13; the others have one tax in 2, subtotals in 3 to 6
        // and discounts in 7 and 8.
        if (nc7()) {
            for (int i = 1; i <= 4; ++i)
                SetRecAttr(posting, QStringLiteral("Tax%1").arg(i), amount(1 + i));
            for (int i = 1; i <= 8; ++i)
                SetRecAttr(posting, QStringLiteral("Subtotal%1").arg(i), amount(5 + i));
        } else {
            SetRecAttr(posting, QStringLiteral("Tax1"), amount(2));
            for (int i = 1; i <= 4; ++i)
                SetRecAttr(posting, QStringLiteral("Subtotal%1").arg(i), amount(2 + i));
            SetRecAttr(posting, QStringLiteral("Discount1"), amount(7));
            SetRecAttr(posting, QStringLiteral("Discount2"), amount(8));
        }
    }
    raiseAction(posting);
}

// ---- Towards the register ----

bool ParseNC1Class::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("LinkPmsConf")) {
        const QString methods = attr(QStringLiteral("RoomPayMethod"));
        // An empty attribute keeps the list known so far.
        if (!methods.isEmpty())
            m_roomPayList = methods.split(u',');
    } else if (action == QLatin1String("PostList")) {
        answerList(piResult);
    } else if (action == QLatin1String("PostAnswer")) {
        answerPosting(piResult);
    } else {
        monitor(MonMessLvl3, m_className + QStringLiteral("/Send/ Parser is not configured to send this record"));
    }
    return true;
}

// The type in the returned record sets the form of the reply: "(" confirms one chosen guest, "+"
// needs a list of exactly one, and the other types get every guest, one record each.
void ParseNC1Class::answerList(qint32 &piResult)
{
    const ActionRecord list = outAction(QStringLiteral("PostList"));
    const QString r = PosText(list, "PostNum");
    const QChar type = r.size() >= 11 ? r.at(10) : QChar();
    const QList<ActionRecord> items = list.itemList(QStringLiteral("PostListItem")).value_or(QList<ActionRecord>());
    const qsizetype n = items.size();
    qsizetype selected = 0;
    if (type == u'(') {
        const QString c = field(r, "GuestSelector", 1);
        if (c.size() == 1 && c.at(0).isDigit() && c != QLatin1String("0"))
            selected = c.at(0).digitValue();
        // A choice beyond the list counts as none: guest 4 of a room with three guests is refused
        // with 106.
        if (selected < 1 || selected > 6 || selected > n)
            selected = 0;
        if (selected == 0) {
            sendRecord(refusal(r, QStringLiteral("106")), piResult);
            return;
        }
    } else if (type == u'+' && n != 1) {
        sendRecord(refusal(r, QStringLiteral("111")), piResult);
        return;
    }
    const bool dometic = m_fktLogo == QLatin1String("NC1_DMB");
    // With a selector length of 2, guest 2 is shown as "02", otherwise as a blank and "2". The DMB
    // variant moves the number further to the right.
    QString prefix = m_guestSelectorLength == 2 ? QStringLiteral("0") : QStringLiteral(" ");
    if (dometic)
        prefix = m_guestSelectorLength == 2 ? QStringLiteral("    0") : QStringLiteral("    ");
    for (qsizetype i = 1; i <= n; ++i) {
        if (type == u'(' && i != selected)
            continue;
        const ActionRecord &item = items.at(i - 1);
        QString name = PosText(item, "GuestFormattedname");
        if (name.isEmpty())
            name = PosText(item, "GuestName");
        QString line = replyTo(r);
        putAt(line, 11, QStringLiteral("3"));
        // 102 marks the last record and 000 announces more: three guests give 000, 000, 102. A
        // guest confirmed for "(" is sent alone and so carries 102 at once.
        putAt(line, 19, type == u'(' || i == n ? QStringLiteral("102") : QStringLiteral("000"));
        // Filled to 22 characters from position 34, the text ends at 55, inside both reply
        // lengths.
        putAt(line, 34, AlignLeft(prefix + QString::number(i) + u' ' + shownName(name), QStringLiteral(" "), 22));
        sendRecord(cut(line), piResult);
    }
}

void ParseNC1Class::answerPosting(qint32 &piResult)
{
    const ActionRecord answer = outAction(QStringLiteral("PostAnswer"));
    const QString r = PosText(answer, "PostNum");
    const QChar type = r.size() >= 11 ? r.at(10) : QChar();
    // Without a known type the returned record cannot be trusted to hold the fields a reply
    // repeats, so none is sent.
    if (!QStringLiteral("'()*+,-").contains(type) || type.isNull()) {
        monitor(MonErrMsg, m_className + QStringLiteral("/Send/ Parser - error parsing send record"));
        return;
    }
    const QString status = PosText(answer, "AnswerStat");
    QString reply = replyTo(r);
    // The first digit of a three-digit code whose other two follow at 20: FX gives 103, IA and NG
    // give 106, other refusals 111, and an accepted posting 101.
    putAt(reply, 19, QStringLiteral("1"));
    if (status != QLatin1String("OK")) {
        QString code = QStringLiteral("11");
        if (status == QLatin1String("FX"))
            code = QStringLiteral("03");
        else if (status == QLatin1String("IA") || status == QLatin1String("NG"))
            code = QStringLiteral("06");
        putAt(reply, 11, QStringLiteral("1"));
        putAt(reply, 20, code);
        sendRecord(reply.left(nc7() ? replyLength() : 21), piResult);
        return;
    }
    // Accepted inquiries end here, as the guest list was their reply. Refused ones have been
    // answered above.
    if (type == u'\'' || type == u'(' || type == u'+')
        return;
    putAt(reply, 11, QStringLiteral("0"));
    putAt(reply, 20, QStringLiteral("01"));
    // Twelve zeros fill positions 22 to 33, right up to the name.
    putAt(reply, 22, QStringLiteral("000000000000"));
    // Room "101" and guest "Smith" give "101/Smith"; without a room the text starts with the
    // slash. The formatted name is preferred to the plain one.
    QString name = PosText(answer, "RoomNum").trimmed().isEmpty() ? QString() : PosText(answer, "RoomNum");
    const QString formatted = PosText(answer, "GuestFormattedname");
    const QString guest = PosText(answer, "GuestName");
    if (!formatted.trimmed().isEmpty())
        name += u'/' + formatted;
    else if (!guest.trimmed().isEmpty())
        name += u'/' + guest;
    // A long name may run past the reply's length; the cut below removes the excess, so it has to
    // come after this.
    putAt(reply, 34, shownName(name));
    sendRecord(cut(reply), piResult);
}

} // namespace qor
