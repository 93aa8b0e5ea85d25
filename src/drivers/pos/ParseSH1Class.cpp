// The Schultes cash-register driver.
#include "drivers/pos/ParseSH1Class.h"

#include "actions/XmlLogicModule.h"
#include "core/CodePage.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/Timer.h"
#include "core/ValueTests.h"
#include "drivers/pos/PosProfile.h"
#include "embedded/Sh1DriverTable.h"
#include "monitor/MonLineTags.h"

#include <algorithm>

namespace qor {

namespace {

// Runs a session with one cash register over binary blocks and translates between it and the PMS's
// actions. A login opens the session, an inquiry stores its data, and the posting that follows
// merely selects a guest, the check being read from the stored inquiry. Guest lists and posting
// replies keep one order: stop the timer, set Replying, send or queue, then call afterReplySent,
// which makes the session Active and starts the timer. The first character of PostNum, 0 for an
// inquiry and 1 for a posting, tells answerPosting what is being answered.
constexpr int SessionMs = 20000;
constexpr qint32 ReplyPriority = 4;

const DriverTable &sh1Table()
{
    static const DriverTable table(QStringLiteral("SH1"), data::Sh1DriverTable, data::Sh1DriverTableSize);
    return table;
}

DriverProfile sh1Profile()
{
    DriverProfile profile = PosProfile(QStringLiteral("ParseSH1Class"), QStringLiteral("1.2"), true);
    return profile;
}

// Records are device strings: one character a byte, by the ANSI code page.
QString bytes(std::initializer_list<int> codes)
{
    QString text;
    for (int code : codes)
        text += CharOfByte(quint8(code));
    return text;
}

// The byte at the position (from 1); -1 past the end.
int byteAt(const QString &record, qsizetype position)
{
    return position <= record.size() ? ByteOfChar(record.at(position - 1)) : -1;
}

QString reversed(QString text)
{
    std::reverse(text.begin(), text.end());
    return text;
}

QString packedDigits(const QString &record, qint32 position, qint32 length)
{
    // The position counts from 1. Callers cut leading zeros themselves where they are unwanted, as
    // for PostInformation.
    return UnpackDigitsRev(record.mid(position - 1, length), 2);
}

} // namespace

ParseSH1Class::ParseSH1Class(QObject *parent)
    : DeviceDriverClass(sh1Profile(), sh1Table(), parent)
    , m_sessionTimer(EventLoop::current().createTimer())
{
    m_sessionTimer->setInterval(SessionMs);
    // The timer measures the silence after a reply, so it stays off until afterReplySent starts
    // it.
    m_sessionTimer->setEnabled(false);
    m_sessionTimer->setTickHandler([this] { sessionTimedOut(); });
    resetSession();
}

// Defined here and not in the header because the unique_ptr needs the complete Timer type to
// delete it, and the header just declares that class.
ParseSH1Class::~ParseSH1Class() = default;

QString ParseSH1Class::PackedAmountToText(const QString &packed)
{
    const QString digits = UnpackDigitsRev(packed, 2);
    bool numeric = false;
    qint64 value = digits.toLongLong(&numeric);
    if (digits.isEmpty() || !numeric)
        return QString();
    if (digits.startsWith(u'9') && value > 0) {
        // With n digits a leading 9 means the value minus 10 to the power n: 99999900 has eight
        // digits and gives 99999900 - 100000000 = -100. Four bytes therefore reach 89999999 as the
        // highest positive amount.
        qint64 power = 1;
        for (qsizetype i = 0; i < digits.size(); ++i)
            power *= 10;
        value -= power;
    }
    // Going through a number drops leading zeros: 00001250 gives "1250", and all zeros give "0",
    // not an empty text.
    return QString::number(value);
}

void ParseSH1Class::initOptions()
{
    const QString type = option(QStringLiteral("_RequestType")).trimmed();
    m_requestType = type == QLatin1String("2") ? 16 : (type == QLatin1String("3") ? 20 : 4);
    // Reading the options drops a running session and a pending inquiry: the register has to log
    // in again, and outgoing block numbers restart at 0.
    resetSession();
    m_sessionTimer->setInterval(SessionMs);
    m_sessionTimer->setEnabled(false);
}

void ParseSH1Class::resetSession()
{
    m_session = NoSession;
    m_blockCounter = 0;
    m_lastBlock = 0xFF;
    m_address.clear();
    m_inquiryPending = false;
    m_inquiryData.clear();
}

QChar ParseSH1Class::nextBlockNumber()
{
    const QChar number = CharOfByte(quint8(m_blockCounter));
    // Runs from 0 to 255 and back to 0, to fit one byte. Building a head takes a number, so a
    // record that is built but not sent leaves a gap in the sequence.
    m_blockCounter = (m_blockCounter + 1) % 256;
    return number;
}

// Moves the session on once a reply has been handed over; callers run it right after sending or
// queueing, without waiting for a confirmation. A link start or a logout in progress ends in
// NoSession, a plain reply in Active.
void ParseSH1Class::afterReplySent()
{
    if (m_session == LinkStarting || m_session == Closing) {
        m_session = NoSession;
    } else if (m_session == Replying) {
        m_session = Active;
        // A timer still running (a refused second login) runs on.
        if (!m_sessionTimer->isEnabled())
            m_sessionTimer->setEnabled(true);
    }
}

void ParseSH1Class::sessionTimedOut()
{
    if (m_session == Active) {
        m_session = NoSession;
        monitor(MonMessLvl3, QStringLiteral("Session timed out."));
    } else if (m_session == Closing) {
        m_session = NoSession;
        monitor(MonMessLvl3, QStringLiteral("Session closing."));
    }
    // Switching off matters for the next session: afterReplySent starts the timer just when it
    // finds it off.
    m_sessionTimer->setEnabled(false);
}

// The length counts the bytes after itself. Address, three fixed bytes and block number make 5, so
// a login reply with one status byte has 6. A guest list has 5 + 6 + 1 + 32 = 44 (0x2C), a posting
// reply 5 + 6 + 1 + 16 = 28 (0x1C). Whoever changes a record's body must change the length passed
// here.
QString ParseSH1Class::head(qint32 length, QChar address)
{
    QString record = bytes({0x55, 0x00, length});
    if (!address.isNull())
        record += address;
    return record + bytes({0x11, 0x4B, 0x0C}) + nextBlockNumber();
}

QString ParseSH1Class::displayText(const QString &text, qint32 width) const
{
    QString shown = AlignLeft(text, QStringLiteral(" "), width, true);
    if (option(QStringLiteral("_SendNameUppercase")) == QLatin1String("Y"))
        shown = shown.toUpper();
    return shown;
}

void ParseSH1Class::closeLinkStart(qint32 &piResult)
{
    DeviceDriverClass::closeLinkStart(piResult);
    // afterReplySent turns LinkStarting into NoSession, so a register has to log in after each
    // link start. The block sent here has no head and uses up no block number.
    m_session = LinkStarting;
    sendRecord(bytes({0x77, 0x4B, 0x0C}), piResult);
    afterReplySent();
}

// ---------------------------------------------------------- from the register

void ParseSH1Class::receiveRecord(const QString &record)
{
    // Nine bytes are the least: the block number in byte 8 and the kind in byte 9 are read below,
    // and login takes the address from byte 6 without a check of its own.
    if (record.size() <= 8) {
        monitor(MonMessLvl3, QStringLiteral("Record will be ignored: too short"));
        return;
    }
    if (byteAt(record, 1) != 0x55) {
        monitor(MonMessLvl3, QStringLiteral("Record will be ignored: not a data transfer"));
        return;
    }
    if (byteAt(record, 8) == m_lastBlock) {
        monitor(MonMessLvl3, QStringLiteral("Record will be ignored: already received this block"));
        return;
    }
    // Remembered before the dispatch, so a block that is ignored further on, such as an inquiry
    // without a login, counts as received as well. Just the latest number is kept; a repeat after
    // another block passes.
    m_lastBlock = byteAt(record, 8);
    switch (byteAt(record, 9)) {
    case 0x02:
        login(record);
        break;
    case 0x04:
        inquiryOrPosting(record);
        break;
    case 0x80:
        if (m_session == Active) {
            m_sessionTimer->setEnabled(false);
            monitor(MonMessLvl3, QStringLiteral("Logout from cash register."));
            m_session = NoSession;
        } else if (m_session == Replying) {
            monitor(MonMessLvl3, QStringLiteral("Unexpected logout."));
            // A reply is still under way, so the session cannot end at once: Closing makes
            // afterReplySent finish in NoSession instead of Active.
            m_session = Closing;
        }
        break;
    default:
        monitor(MonMessLvl2, QStringLiteral("Received unsupported record."));
    }
}

void ParseSH1Class::login(const QString &record)
{
    if (m_session == NoSession) {
        monitor(MonMessLvl3, QStringLiteral("Login from cash register accepted."));
        // Byte 6 is the address. Later blocks are compared with it and replies are sent to it, so
        // it changes just with an accepted login.
        m_address = record.mid(5, 1);
        const QString reply = head(0x06, m_address.at(0)) + bytes({0x40});
        m_session = Replying;
        queueRecord(reply, ReplyPriority);
        afterReplySent();
        return;
    }
    // Reached in any state but NoSession, even when the register already logged in asks again.
    // Unless the session is Active, the refusal is noted in the monitor but not sent.
    monitor(MonMessLvl3, QStringLiteral("Login from cash register NOT accepted."));
    if (m_session != Active)
        return;
    // Refused to the register that asked; the session with the other stays.
    const QString reply = head(0x06, record.at(5)) + bytes({0x20});
    m_session = Replying;
    queueRecord(reply, ReplyPriority);
    afterReplySent();
}

void ParseSH1Class::inquiryOrPosting(const QString &record)
{
    if (m_session != Active) {
        monitor(MonMessLvl3, QStringLiteral("Inquiry/Posting will be ignored: cash register not logged in."));
        return;
    }
    if (record.mid(5, 1) != m_address) {
        monitor(MonMessLvl3, QStringLiteral("Inquiry/Posting will be ignored: wrong cash register address."));
        return;
    }
    // A record too short to have byte 11 gives -1, matches neither kind and is dropped without a
    // message.
    const int kind = byteAt(record, 11);
    if (kind == 0x00)
        inquiry(record);
    else if (kind == 0x01)
        posting(record);
}

void ParseSH1Class::inquiry(const QString &record)
{
    const qint32 length = byteAt(record, 13);
    m_inquiryLength = length;
    // The long form has 12 bytes more, which posting allows for when it reads the check number. A
    // record that ends before byte 13 gives -1 and is refused here too.
    if (length != 32 && length != 44) {
        monitor(MonMessLvl3, QStringLiteral("Inquiry will be ignored: invalid data length."));
        return;
    }
    m_inquiryPending = true;
    // Kept because the posting block is read for the guest choice alone. The data start at byte 14
    // of the block, which becomes position 1 here.
    m_inquiryData = record.mid(13);
    ActionRecord inquiry = inAction(QStringLiteral("PostInquiry"));
    SetRecAttr(inquiry, QStringLiteral("PostInformation"), TrimLeadZeros(packedDigits(m_inquiryData, 1, 5)));
    SetRecAttr(inquiry, QStringLiteral("PostNum"), QStringLiteral("0"));
    SetRecAttr(inquiry, QStringLiteral("WSNum"), m_address);
    SetRecAttr(inquiry, QStringLiteral("RequestType"), Variant(m_requestType));
    // Three guests are the most that answerList can show on two rows; it drops a longer list.
    SetRecAttr(inquiry, QStringLiteral("MaximumGuestsNum"), Variant(qint32(3)));
    raiseAction(inquiry);
}

void ParseSH1Class::posting(const QString &record)
{
    qint32 result = 0;
    const QString selection = record.mid(13, 1);
    QString guest;
    // The low half of the byte has one bit for each guest: 2, 4 and 8 select guests 1, 2 and 3, as
    // in the mask sent by answerList, and 1 reports a timeout. Two bits at once, such as 6, are
    // invalid, and so is a missing byte, whose -1 becomes 15.
    switch (byteAt(record, 14) & 0x0F) {
    case 1:
        sendPostReply(false, QStringLiteral("Timeout occured."), QString(), true, result);
        return;
    case 2:
        guest = QStringLiteral("1");
        break;
    case 4:
        guest = QStringLiteral("2");
        break;
    case 8:
        guest = QStringLiteral("3");
        break;
    default:
        sendPostReply(false, QStringLiteral("Invalid entry."), QString(), true, result);
        return;
    }
    if (!m_inquiryPending) {
        sendPostReply(false, QStringLiteral("Inquiry missing."), QString(), true, result);
        return;
    }
    // One inquiry serves one posting, so a second posting gets "Inquiry missing." A timeout or an
    // invalid entry has returned earlier and leaves the inquiry pending for another choice.
    m_inquiryPending = false;
    const QString &data = m_inquiryData;
    ActionRecord posting = inAction(QStringLiteral("PostRequest"));
    SetRecAttr(posting, QStringLiteral("PostInformation"), TrimLeadZeros(packedDigits(data, 1, 5)));
    SetRecAttr(posting, QStringLiteral("PostListItemNum"), guest);
    // The raw selection byte rides along behind the 1 so that the reply can return the same guest
    // bit.
    SetRecAttr(posting, QStringLiteral("PostNum"), QStringLiteral("1") + selection);
    SetRecAttr(posting, QStringLiteral("TotalAmount"), PackedAmountToText(data.mid(9, 4)));
    SetRecAttr(posting, QStringLiteral("SalesOutlet"), packedDigits(data, 8, 2));
    // The check number lies 12 bytes further on in the long form: 44 - 32 = 12 and 26 + 12 = 38.
    SetRecAttr(posting, QStringLiteral("CheckNum"), packedDigits(data, m_inquiryLength == 44 ? 38 : 26, 2));
    SetRecAttr(posting, QStringLiteral("UserID"), packedDigits(data, 7, 1));
    SetRecAttr(posting, QStringLiteral("WSNum"), m_address);
    raiseAction(posting);
}

// ---------------------------------------------------------- from the PMS

bool ParseSH1Class::sendAction(const QString &action, qint32 &piResult)
{
    // The result is true for unknown actions as well; they just leave a line in the monitor.
    if (action == QLatin1String("PostList"))
        answerList(piResult);
    else if (action == QLatin1String("PostAnswer"))
        answerPosting(piResult);
    else if (action != QLatin1String("LinkPmsConf"))
        monitor(MonMessLvl4, m_className + QStringLiteral("/Send/ Parser is not configured to send this record"));
    return true;
}

void ParseSH1Class::answerList(qint32 &piResult)
{
    const ActionRecord list = outAction(QStringLiteral("PostList"));
    const QList<ActionRecord> items = list.itemList(QStringLiteral("PostListItem")).value_or(QList<ActionRecord>());
    const qsizetype n = items.size();
    // With a wrong count no reply goes out, and session and timer stay as they are.
    if (n < 1 || n > 3) {
        monitor(MonMessLvl3, QStringLiteral("Error in PostList: wrong number of guests in PostListItem"));
        return;
    }
    QStringList entries;
    for (qsizetype i = 0; i < n; ++i) {
        const QString name
            = guestShownName(PosText(items.at(i), "GuestFormattedname"), PosText(items.at(i), "GuestName")).trimmed();
        // The letter is what the guest is chosen by on the display: the second entry reads "B "
        // and the name. Letter and blank count towards the 16 characters.
        entries.append(displayText(QString(QChar(char16_t(u'A' + i))) + u' ' + name, 16));
    }
    QString row1, row2;
    QString mask;
    if (n == 1) {
        // The mask adds up the bits of the guests on offer: 2 for one guest, 2 + 4 = 6 for two, 2
        // + 4 + 8 = 14 (0x0E) for three. posting expects one of these bits back.
        mask = bytes({0x02});
        row1 = entries.at(0);
        row2 = QString(16, u' ');
    } else if (n == 2) {
        mask = bytes({0x06});
        row1 = entries.at(0);
        row2 = QStringLiteral("  ") + AlignLeft(entries.at(1), QStringLiteral(" "), 14, true);
    } else {
        mask = bytes({0x0E});
        // The second guest is split between the rows: 11 + 5 = 16 characters on the first, 2 + 6 +
        // 8 = 16 on the second. A changed width must keep both sums at 16, or the length in the
        // head no longer fits.
        const QString a = AlignLeft(entries.at(0), QStringLiteral(" "), 10, true) + u' ';
        const QString b = AlignLeft(entries.at(1), QStringLiteral(" "), 10, true) + u' ';
        const QString c = AlignLeft(entries.at(2), QStringLiteral(" "), 8, true);
        row1 = a + b.left(5);
        row2 = QStringLiteral("  ") + b.mid(5) + c;
    }
    const QString record = head(0x2C, m_address.isEmpty() ? QChar() : m_address.at(0))
                           + bytes({0x48, 0x30, 0x00, 0x88, 0x00, 0x21}) + mask + reversed(row1) + reversed(row2);
    // Stopped before sending so that the session does not time out meanwhile, and so that
    // afterReplySent starts a full 20 seconds; a timer left running would keep its old period.
    m_sessionTimer->setEnabled(false);
    m_session = Replying;
    sendRecord(record, piResult);
    afterReplySent();
}

void ParseSH1Class::answerPosting(qint32 &piResult)
{
    const ActionRecord answer = outAction(QStringLiteral("PostAnswer"));
    const QString postNum = PosText(answer, "PostNum");
    const bool accepted = PosText(answer, "AnswerStat") == QLatin1String("OK");
    if (postNum.startsWith(u'0')) {
        // The guests of an accepted inquiry go out through answerList, so there is nothing to send
        // here.
        if (accepted)
            return;
        // A refused inquiry uses the form of a guest list, but its mask of 1 offers no guest. The
        // PMS's text fills the first row; the second is blank and needs no reversing.
        const QString record = head(0x2C, m_address.isEmpty() ? QChar() : m_address.at(0))
                               + bytes({0x48, 0x30, 0x00, 0x88, 0x00, 0x21, 0x01})
                               + reversed(displayText(PosText(answer, "ClearText"), 16)) + QString(16, u' ');
        m_sessionTimer->setEnabled(false);
        m_session = Replying;
        sendRecord(record, piResult);
        afterReplySent();
    } else if (postNum.startsWith(u'1')) {
        if (!accepted) {
            // A posting the PMS refused is refused at the register.
            sendPostReply(false, PosText(answer, "ClearText"), QStringLiteral("1"), false, piResult);
        } else {
            // Without the selection byte there is no guest bit to return, so an error is raised
            // before a reply is built.
            if (postNum.size() < 2)
                throw RaisedError(Parse_InvAttrValue, QString(),
                                  QStringLiteral("PostNum without guest selection:\"%1\"").arg(postNum));
            sendPostReply(true, PosText(answer, "GuestName"), postNum.mid(1, 1), false, piResult);
        }
    } else {
        monitor(MonErrMsg, m_className + QStringLiteral("/Send/ - error parsing send record"));
    }
}

void ParseSH1Class::sendPostReply(bool accepted, const QString &text, const QString &selection, bool queued,
                                  qint32 &piResult)
{
    // An accepted posting returns the guest's bit from the low half of the selection byte: "2" is
    // 0x32 and gives 2. A refusal returns 1 without reading the selection, which may then be
    // empty.
    const QString mark = bytes({accepted ? byteAt(selection, 1) & 0x0F : 1});
    const QString record = head(0x1C, m_address.isEmpty() ? QChar() : m_address.at(0))
                           + bytes({0x48, 0x30, 0x01, 0x88, 0x00, 0x11}) + mark + reversed(displayText(text, 16));
    m_sessionTimer->setEnabled(false);
    m_session = Replying;
    // Replies the driver gives by itself while receiving are queued and leave piResult untouched;
    // answers to the PMS are sent at once and report through it.
    if (queued)
        queueRecord(record, ReplyPriority);
    else
        sendRecord(record, piResult);
    afterReplySent();
}

} // namespace qor
