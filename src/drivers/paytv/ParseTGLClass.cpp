// The Guestlink pay-TV driver and, in its Grundig form, the Grundig driver.
#include "drivers/paytv/ParseTGLClass.h"

#include "actions/XmlLogicModule.h"
#include "core/AmountFormat.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/TextLayout.h"
#include "core/ValueTests.h"
#include "drivers/paytv/PayTvProfile.h"
#include "embedded/TglDriverTable.h"
#include "layers/BillDisplayChecks.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

#include <cmath>

namespace qor {

namespace {

// The priority of the acknowledgements and refusals the driver puts into
// its own send road.
constexpr qint32 AnswerPriority = 4;
// The mark of a single record and of the last record of an answer.
const QString LastMark = QStringLiteral("9999");
// Request types of the guest inquiries and of the resynchronisation.
constexpr qint32 BillInquiry = 224;
constexpr qint32 RoomInquiry = 208;
constexpr qint32 MaximumGuests = 6;
constexpr qint32 GuestlinkResync = 296;
constexpr qint32 GrundigResync = 288;
// Width of the text blocks of a message.
constexpr qint32 MessageBlockWidth = 64;

const DriverTable &tglTable()
{
    static const DriverTable table(QStringLiteral("TGL"), data::TglDriverTable, data::TglDriverTableSize);
    return table;
}

DriverProfile tglProfile(bool grundig)
{
    DriverProfile profile = grundig ? PayTvProfile(QStringLiteral("ParseGASClass"), QStringLiteral("2.5"), false)
                                    : PayTvProfile(QStringLiteral("ParseTGLClass"), QStringLiteral("3.1"), false);
    // Acknowledgements and refusals come back through the send road.
    profile.dataThrough = true;
    return profile;
}

QString Text(const ActionRecord &record, const char *name)
{
    return GetRecAttr(record, QString::fromLatin1(name)).toString();
}

Variant Value(const ActionRecord &record, const char *name)
{
    return GetRecAttr(record, QString::fromLatin1(name));
}

QString Unstarred(const ActionRecord &record, const char *name)
{
    return StripStar(Value(record, name)).toString();
}

QString Left(const QString &text, qint32 width, const QString &fill = QStringLiteral(" "))
{
    return AlignLeft(text, fill, width, true);
}

QString Right(const QString &text, qint32 width, const QString &fill = QStringLiteral(" "))
{
    return AlignRight(text, fill, width, true);
}

QString Mark(qint32 counter)
{
    return Right(QString::number(counter), 4, QStringLiteral("0"));
}

double NumberOf(const QString &text)
{
    QString t = text.trimmed();
    t.replace(u',', u'.');
    return t.toDouble();
}

// The whole-number value of an option that holds one; otherwise the member
// keeps what it has.
void TakeNumber(const QString &text, qint32 &member)
{
    bool numeric = false;
    const qint32 value = text.trimmed().toInt(&numeric);
    if (numeric)
        member = value;
}

QString LampFlag(const ActionRecord &record)
{
    return Unstarred(record, "MessageLightstatus") == QLatin1String("1") ? QStringLiteral("Y") : QStringLiteral("N");
}

QString ErrBody(const QString &code)
{
    return QStringLiteral("ERR ") + Right(code, 2);
}

} // namespace

ParseTGLClass::ParseTGLClass(QObject *parent) : ParseTGLClass(false, parent) {}

ParseTGLClass::ParseTGLClass(bool grundig, QObject *parent)
    : DeviceDriverClass(tglProfile(grundig), tglTable(), parent), m_grundig(grundig)
{}

ParseTGLClass::~ParseTGLClass() = default;

bool ParseTGLClass::Init(ObjPropertyCol &poComm)
{
    if (!DeviceDriverClass::Init(poComm))
        return false;
    if (m_grundig) {
        monitor(MonMessLvl3, QStringLiteral("AccountNumberLength: ") + QString::number(m_accountNumberLength));
        monitor(MonMessLvl3, QStringLiteral("GuestNameLength:     ") + QString::number(m_guestNameLength));
        monitor(MonMessLvl3, QStringLiteral("GroupNameLength:     ") + QString::number(m_groupNameLength));
        monitor(MonMessLvl3, QStringLiteral("MessageNumberLength: ") + QString::number(m_messageNumberLength));
    }
    return true;
}

void ParseTGLClass::initOptions()
{
    const QString rightsPath = m_parsePath + QStringLiteral("/TVRights");
    m_tvNoRights = ReadConf(rightsPath, QStringLiteral("TVRights_NoRights"));
    m_tvNoPayTv = ReadConf(rightsPath, QStringLiteral("TVRights_NoPayTV"));
    m_tvNoAdult = ReadConf(rightsPath, QStringLiteral("TVRights_NoAdult"));
    m_tvAll = ReadConf(rightsPath, QStringLiteral("TVRights_All"));
    m_tvDefault = ReadConf(rightsPath, QStringLiteral("TVRights_Default"));
    if (m_grundig) {
        TakeNumber(option(QStringLiteral("_AccountNumber_Length")), m_accountNumberLength);
        TakeNumber(option(QStringLiteral("_GuestName_Length")), m_guestNameLength);
        TakeNumber(option(QStringLiteral("_GroupName_Length")), m_groupNameLength);
        TakeNumber(option(QStringLiteral("_MessageNumber_Length")), m_messageNumberLength);
    }
    m_welcomeDisplayFlag = option(QStringLiteral("_Welcome_Display_Flag"));
    m_billDisplayUseDc = option(QStringLiteral("_Bill_Display_Use_DC"));
    if (!m_grundig)
        m_sendGuestGroupNum = option(QStringLiteral("_Send_GuestGroupNum"));
    TakeNumber(option(QStringLiteral("_Message_Display_Page_Length")), m_messPageLength);
    TakeNumber(option(QStringLiteral("_Message_Display_Page_Width")), m_messPageWidth);
    // The page is counted in 16 bits on the device's side: a larger page is
    // a configuration fault, not a wrapped number.
    const qint64 page = qint64(m_messPageLength) * m_messPageWidth;
    if (page > 32767 || page < -32768)
        throw RaisedError(Parse_Global, QString(),
                          QStringLiteral("Overflow: message page of ") + QString::number(page) + QStringLiteral(" characters"));
    m_messMaxBlocks = qint32(std::nearbyint(double(page) / MessageBlockWidth + 1));
    const QString multiply = plainOption(QStringLiteral("BillViewMultiply"));
    m_billViewMultiply = HasNumber(multiply, false) ? NumberOf(multiply) : AmountToMinor(1);
    ReadConfList(rightsPath, m_tvRights, QStringLiteral("TVRights"), m_tvDefault, 4);
    if (!m_grundig) {
        m_guestNumPad = m_fktLogo == QLatin1String("TGL_MDS") ? QStringLiteral(" ") : QStringLiteral("0");
        if (m_fktLogo == QLatin1String("TGL_OTT")) {
            const QString text = option(QStringLiteral("_Additional_INFO_Fields"));
            bool numeric = false;
            m_additionalInfoFields = text.trimmed().toInt(&numeric);
            if (!numeric)
                throw RaisedError(Parse_Global, QString(),
                                  m_fktLogo + QStringLiteral("_Additional_INFO_Fields is no number: \"") + text + u'"');
        }
    }
}

bool ParseTGLClass::schemaCondition(const QString &name) const
{
    if (name == QLatin1String("Grundig"))
        return m_grundig;
    if (name == QLatin1String("WakeupOrders"))
        return m_grundig || m_fktLogo != QLatin1String("TGL_MDS");
    if (name == QLatin1String("InfoFields"))
        return !m_grundig && m_additionalInfoFields == 1;
    return false;
}

QString ParseTGLClass::GetRecHeader(const QString &record)
{
    return AlignLeft(record, QStringLiteral(" "), 18);
}

// The number of the next record the driver starts itself: 0000 to 9999,
// shared by every record type, wrapping after 9999.
QString ParseTGLClass::nextSeqNum() const
{
    const QString text = Mark(m_seqNum);
    m_seqNum = m_seqNum >= 9999 ? 0 : m_seqNum + 1;
    return text;
}

// The start record of a link start; the link is alive once it went
// through. A repeat while the framing starts again carries the same
// number.
QString ParseTGLClass::linkStartProbe() const
{
    return nextSeqNum() + LastMark + QStringLiteral("STRT");
}

void ParseTGLClass::sendDeviceRec(const QString &body, const QString &recNum, const QString &seqMark, qint32 &piResult)
{
    sendRecord(Right(recNum, 4, QStringLiteral("0")) + Right(seqMark.isEmpty() ? LastMark : seqMark, 4, QStringLiteral("0"))
                   + body,
               piResult);
}

void ParseTGLClass::queueReply(const QString &recNum, const QString &tail)
{
    queueRecord(Right(recNum, 4, QStringLiteral("0")) + LastMark + tail, AnswerPriority, false);
}

void ParseTGLClass::sendErrRec(const QString &code, const QString &recNum)
{
    queueReply(recNum, ErrBody(code));
}

void ParseTGLClass::sendVerRec(const QString &recNum)
{
    queueReply(recNum, QStringLiteral("VER "));
}

QString ParseTGLClass::guestNumField(const QString &guestNum) const
{
    if (m_grundig)
        return Right(guestNum, m_accountNumberLength);
    return Right(guestNum, 6, m_guestNumPad);
}

QString ParseTGLClass::nameField(const ActionRecord &guest, qint32 width) const
{
    QString name;
    if (HasValue(Value(guest, "GuestFormattedname")))
        name = Text(guest, "GuestFormattedname");
    else if (HasValue(Value(guest, "GuestName")))
        name = Text(guest, "GuestName");
    return Left(name, width);
}

bool ParseTGLClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("GuestIn")) {
        sendGuestIn(outAction(action, false), false, piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        sendGuestIn(outAction(action, false), true, piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const ActionRecord guest = outAction(action, false);
        if (DefaultIfEmpty(Text(guest, "GuestShareflag"), QStringLiteral("N")) == QLatin1String("N"))
            sendOwnRec(QStringLiteral("CHKO") + Left(Text(guest, "RoomNum"), 6), piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        const ActionRecord room = outAction(action, false);
        if (HasRealValue(Value(room, "MessageLightstatus"))) {
            const QString number = nextSeqNum();
            sendDeviceRec(QStringLiteral("MSGW") + Left(Text(room, "RoomNum"), 6) + LampFlag(room), number, QString(),
                          piResult);
        }
    } else if (action == QLatin1String("PostList")) {
        sendPostList(piResult);
    } else if (action == QLatin1String("PostAnswer")) {
        sendPostAnswer(piResult);
    } else if (action == QLatin1String("GuestBillBalance")) {
        sendBill(piResult);
    } else if (action == QLatin1String("GuestRemoteChko")) {
        sendRemoteCheckout(piResult);
    } else if (action == QLatin1String("GuestMessText")) {
        sendMessages(piResult);
    } else if (action == QLatin1String("WakeupSet") || action == QLatin1String("WakeupClear")) {
        const ActionRecord wakeup = outAction(action, false);
        const QString date = Text(wakeup, "Date");
        const QString time = Text(wakeup, "Time");
        if (HasValue(Value(wakeup, "Date")) && HasValue(Value(wakeup, "Time")) && time.size() > 3 && date.size() > 5) {
            const QString zero = QStringLiteral("0");
            sendOwnRec(QStringLiteral("WKOD") + Left(Text(wakeup, "RoomNum"), 6) + Right(time.mid(0, 2), 2, zero)
                           + Right(time.mid(2, 2), 2, zero) + Right(date.mid(2, 2), 2, zero)
                           + Right(date.mid(4, 2), 2, zero) + Right(date.mid(0, 2), 2, zero)
                           + (action == QLatin1String("WakeupSet") ? u'O' : u'C'),
                       piResult);
        }
    } else {
        return false;
    }
    return true;
}

void ParseTGLClass::sendGuestIn(const ActionRecord &guest, bool change, qint32 &piResult)
{
    if (!m_grundig && m_fktLogo == QLatin1String("TGL_MDS")) {
        // The movie system takes no check-in of a guest without pay TV.
        const Variant tvright = Value(guest, "Tvright");
        const QString right = StripStar(tvright).toString();
        const bool noPayTv = right == QLatin1String("1") || right == QLatin1String("0");
        if (HasValue(tvright) && noPayTv && (!change || !HasRealValue(tvright)))
            return;
    }
    if (m_grundig && change && HasText(Value(guest, "RoomOldNum"))) {
        sendOwnRec(QStringLiteral("MOVE") + Left(Text(guest, "GuestNum"), m_accountNumberLength)
                       + Left(Text(guest, "RoomNum"), 6),
                   piResult);
        return;
    }
    sendOwnRec(QStringLiteral("CHKI") + Left(Text(guest, "RoomNum"), 6), piResult);
}

void ParseTGLClass::sendPostList(qint32 &piResult)
{
    const ActionRecord list = outAction(QStringLiteral("PostList"), true);
    const QString postNum = Text(list, "PostNum");
    const QString recNum = postNum.left(4);
    const QString type = postNum.mid(8, 4).trimmed();
    const QString room = postNum.mid(12, 6).trimmed();
    const QList<ActionRecord> items = list.itemList(QStringLiteral("PostListItem")).value_or(QList<ActionRecord>());
    const bool names = type == QLatin1String("DISP") || type == QLatin1String("LOOK");
    if (!names && type != QLatin1String("STAT")) {
        monitor(MonErrMsg, m_className + QStringLiteral("/Send/ - error parsing PostList"));
        return;
    }
    const qint32 nameWidth = m_grundig ? m_guestNameLength : 20;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const ActionRecord &item = items.at(i);
        // The bill records end a DISP exchange, so its names never do.
        const bool last = i + 1 == items.size() && type != QLatin1String("DISP");
        const QString mark = last ? LastMark : Mark(qint32(i));
        if (names)
            sendDeviceRec(QStringLiteral("NAME") + Left(room, 6) + guestNumField(Text(item, "GuestNum"))
                              + nameField(item, nameWidth) + LampFlag(item),
                          recNum, mark, piResult);
        else
            sendDeviceRec(infoBody(item, room), recNum, mark, piResult);
    }
}

QString ParseTGLClass::tvRightsText(const Variant &tvright) const
{
    if (!HasValue(tvright))
        return QString();
    const QString value = StripStar(tvright).toString();
    if (value == QLatin1String("0"))
        return m_tvNoRights;
    if (value == QLatin1String("1"))
        return m_tvNoPayTv;
    if (value == QLatin1String("2"))
        return m_tvNoAdult;
    if (value == QLatin1String("3"))
        return m_tvAll;
    return GetArrayValue(value, m_tvRights, m_tvDefault);
}

QString ParseTGLClass::infoBody(const ActionRecord &item, const QString &room) const
{
    QString group;
    if (m_grundig)
        group = QString(m_groupNameLength, u'0');
    else if (m_sendGuestGroupNum == QLatin1String("Y") && HasText(Value(item, "GuestGroupNum")))
        group = Left(Text(item, "GuestGroupNum").trimmed().right(5), 5);
    else
        group = QStringLiteral("00000");

    QString video = QStringLiteral("  ");
    if (HasValue(Value(item, "VideoRight"))) {
        const QString v = Unstarred(item, "VideoRight");
        video = QString(v == QLatin1String("1") || v == QLatin1String("2") ? u'Y' : u'N')
                + QChar(v == QLatin1String("2") ? u'Y' : u'N');
    }
    const QString language
        = HasValue(Value(item, "GuestLanguage")) ? Left(langCode(Text(item, "GuestLanguage")), 1) : QStringLiteral(" ");
    QString welcome = QStringLiteral(" ");
    if (m_welcomeDisplayFlag == QLatin1String("1"))
        welcome = QStringLiteral("Y");
    else if (m_welcomeDisplayFlag == QLatin1String("2"))
        welcome = QStringLiteral("N");
    else if (m_welcomeDisplayFlag == QLatin1String("3"))
        welcome = HasValue(Value(item, "DefRef1")) && Text(item, "DefRef1") == QLatin1String("0") ? QStringLiteral("Y")
                                                                                                 : QStringLiteral("N");
    QString body = QStringLiteral("INFO") + Left(room, 6) + guestNumField(Text(item, "GuestNum"))
                   + nameField(item, m_grundig ? m_guestNameLength : 20) + LampFlag(item) + group + video + language
                   + welcome + AlignRight(tvRightsText(Value(item, "Tvright")), QStringLiteral(" "), 3);
    if (!m_grundig && m_additionalInfoFields == 1)
        body += AlignLeft(HasValue(Value(item, "DefRef2")) ? Text(item, "DefRef2") : QStringLiteral(" "),
                          QStringLiteral(" "), 3);
    return body;
}

void ParseTGLClass::sendPostAnswer(qint32 &piResult)
{
    const ActionRecord answer = outAction(QStringLiteral("PostAnswer"), false);
    const QString postNum = Text(answer, "PostNum");
    const QString recNum = postNum.left(4);
    const QString type = postNum.mid(8, 4).trimmed();
    const QString status = Text(answer, "AnswerStat");
    const bool ok = status == QLatin1String("OK");
    if (type == QLatin1String("STAT") || type == QLatin1String("LOOK")) {
        if (!ok)
            sendDeviceRec(ErrBody(status == QLatin1String("IA")   ? QStringLiteral("2")
                                  : status == QLatin1String("NG") ? QStringLiteral("3")
                                                                  : QStringLiteral("0")),
                          recNum, LastMark, piResult);
    } else if (type == QLatin1String("DISP")) {
        if (!ok)
            sendDeviceRec(ErrBody(QStringLiteral("4")), recNum, LastMark, piResult);
    } else if (type == QLatin1String("POST")) {
        // A charge the program could not book ("RY": try again) is not
        // acknowledged as taken, or it would be gone; one the PMS refused is.
        if (status == QLatin1String("RY"))
            sendDeviceRec(ErrBody(QStringLiteral("0")), recNum, LastMark, piResult);
        else
            sendDeviceRec(QStringLiteral("VER "), recNum, LastMark, piResult);
        if (!ok)
            monitor(MonErrMsg, m_className + QStringLiteral("/Send/ - Unsuccessfull Posting"));
    } else {
        monitor(MonErrMsg, m_className + QStringLiteral("/Send/ - Unexpected PostAnswer"));
    }
}

void ParseTGLClass::sendBill(qint32 &piResult)
{
    const ActionRecord bill = outAction(QStringLiteral("GuestBillBalance"), true);
    const QString recNum = Text(bill, "PostNum").left(4);
    QString status = Text(bill, "AnswerStat");
    if (!m_grundig && !HasValue(Value(bill, "AnswerStat")))
        status = QStringLiteral("OK");
    if (status != QLatin1String("OK")) {
        sendDeviceRec(ErrBody(QStringLiteral("4")), recNum, LastMark, piResult);
        return;
    }
    if (CheckBillAmountLen(bill, 7, 8, m_billViewMultiply, false, true, 0, false, false)) {
        monitor(MonMessLvl2, QStringLiteral("Bill display not possible - maximum amount exceeded."));
        sendDeviceRec(ErrBody(QStringLiteral("0")), recNum, LastMark, piResult);
        return;
    }
    qint32 counter = 1;
    qint64 total = 0;
    const QList<ActionRecord> items = bill.itemList(QStringLiteral("GuestBillItem")).value_or(QList<ActionRecord>());
    for (const ActionRecord &item : items) {
        const Variant amount = Value(item, "ItemAmount");
        if (!HasValue(amount) || NumberOf(Text(item, "ItemdisplayFlag")) != 1.0)
            continue;
        const QString mark = Mark(counter++);
        QString text = amount.toString();
        if (HasNumber(amount, false))
            text = QString::number(std::round(NumberOf(text) * m_billViewMultiply * 100.0) / 100.0, 'f', 2);
        QString digits;
        AmountToField(text, digits, 29, 2, false);
        const qint64 value = digits.toLongLong();
        total += value;
        const QString description
            = m_billDisplayUseDc == QLatin1String("Y") ? Text(item, "DepartmentCode") : Text(item, "ItemDescription");
        sendDeviceRec(QStringLiteral("ITEM") + AlignLeft(Text(item, "Date").mid(2, 4), QStringLiteral("0"), 4)
                          + Left(description, 12) + (value < 0 ? QStringLiteral("CR") : QStringLiteral("  "))
                          + Right(QString::number(std::llabs(value)), 7,
                                  m_grundig ? QStringLiteral("0") : QStringLiteral(" ")),
                      recNum, mark, piResult);
    }
    QString balance;
    if (!m_grundig)
        balance = Right(QString::number(total), 8);
    else if (total < 0)
        balance = u'-' + Right(QString::number(-total), 7, QStringLiteral("0"));
    else
        balance = Right(QString::number(total), 8, QStringLiteral("0"));
    sendDeviceRec(QStringLiteral("BAL ") + balance, recNum, LastMark, piResult);
}

void ParseTGLClass::sendRemoteCheckout(qint32 &piResult)
{
    const ActionRecord answer = outAction(QStringLiteral("GuestRemoteChko"), false);
    const QString status = Text(answer, "AnswerStat");
    QString body = ErrBody(QStringLiteral("0"));
    if (status == QLatin1String("OK"))
        body = QStringLiteral("VER ");
    else if (status == QLatin1String("NG"))
        body = ErrBody(QStringLiteral("5"));
    else if (status == QLatin1String("BM"))
        body = ErrBody(QStringLiteral("7"));
    else if (status == QLatin1String("FX"))
        body = ErrBody(QStringLiteral("6"));
    else if (status == QLatin1String("IA"))
        body = ErrBody(QStringLiteral("4"));
    sendDeviceRec(body, Text(answer, "PostNum").left(4), LastMark, piResult);
}

void ParseTGLClass::sendMessages(qint32 &piResult)
{
    const ActionRecord messages = outAction(QStringLiteral("GuestMessText"), true);
    const QString recNum = Text(messages, "PostNum").left(4);
    const QList<ActionRecord> items
        = messages.itemList(QStringLiteral("GuestMessTextItem")).value_or(QList<ActionRecord>());
    if (items.isEmpty() || (items.size() == 1 && !HasValue(Value(items.first(), "MessageText")))) {
        sendDeviceRec(ErrBody(QStringLiteral("11")), recNum, LastMark, piResult);
        return;
    }
    const qint32 idWidth = m_grundig ? m_messageNumberLength : 6;
    const QString guest = guestNumField(Text(messages, "GuestNum"));
    const QString name = nameField(messages, 24);
    qint32 counter = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const ActionRecord &item = items.at(i);
        const QString id = Right(Text(item, "MessageId"), idWidth);
        const QString date = Text(item, "Date");
        const QString header = QStringLiteral("MHDR") + guest + id
                               + Left(date.mid(2, 2) + date.mid(4, 2) + date.left(2), 6)
                               + AlignLeft(Text(item, "Time"), QStringLiteral("0"), 6, true) + name
                               + QStringLiteral("NNNNNN");
        QString pending = header;
        QString pendingMark = Mark(counter++);
        if (!m_grundig) {
            sendDeviceRec(header, recNum, pendingMark, piResult);
            pending = QStringLiteral("MCLR") + Right(Text(item, "MessageId"), 6) + QString(72, u' ');
            pendingMark = Mark(counter++);
        }
        QStringList blocks;
        const qint16 count
            = PackLines(WrapText(Text(item, "MessageText"), qint16(m_messPageWidth), 0, true, true), blocks,
                        MessageBlockWidth, qint16(m_messPageWidth), m_grundig);
        if (count < 0)
            throw RaisedError(Parse_Global, QString(),
                              QStringLiteral("Invalid message page width: ") + QString::number(m_messPageWidth));
        const qint32 shown = qMin(qint32(count), m_messMaxBlocks);
        for (qint32 j = 0; j < shown; ++j) {
            sendDeviceRec(pending, recNum, pendingMark, piResult);
            pending = QStringLiteral("MTXT") + id + AlignLeft(blocks.value(j), QStringLiteral(" "), MessageBlockWidth);
            pendingMark = Mark(counter++);
        }
        if (i + 1 == items.size())
            pendingMark = LastMark;
        sendDeviceRec(pending, recNum, pendingMark, piResult);
    }
}

// ---- Records from the TV system ----

QString ParseTGLClass::accountNumber(const QString &record, qint32 position) const
{
    if (m_grundig)
        return record.mid(position - 1, m_accountNumberLength).trimmed();
    return GetFieldEx(record, position, 6, true, true);
}

QString ParseTGLClass::messageNumber(const QString &record, qint32 position) const
{
    if (m_grundig)
        return record.mid(position - 1, m_messageNumberLength).trimmed();
    return GetFieldEx(record, position, 6, true, true);
}

// Raises the action; when it does not go through, the device is told so.
void ParseTGLClass::raiseOrRefuse(const ActionRecord &action, const QString &recNum, bool withCodePage)
{
    try {
        raiseAction(action, QString(), withCodePage);
    } catch (const RaisedError &) {
        sendErrRec(QStringLiteral("0"), recNum);
        throw;
    }
}

void ParseTGLClass::receiveRecord(const QString &record)
{
    if (record.size() <= 8)
        return;
    const QString recNum = record.left(4);
    const QString type = record.mid(8, 4).trimmed();
    const QString room = record.mid(12, 6).trimmed();
    const QString header = GetRecHeader(record);
    const qint32 account = m_grundig ? m_accountNumberLength : 6;

    static const QStringList roomTypes = {QStringLiteral("DISP"), QStringLiteral("LOOK"), QStringLiteral("STAT"),
                                          QStringLiteral("MSGR"), QStringLiteral("MSGD"), QStringLiteral("POST"),
                                          QStringLiteral("HSKP"), QStringLiteral("WKOD"), QStringLiteral("WKDE"),
                                          QStringLiteral("XCKO")};
    if (roomTypes.contains(type) && !HasText(room)) {
        sendErrRec(QStringLiteral("3"), recNum);
        throw RaisedError(Parse_Global, QString(), QStringLiteral("Invalid room number"));
    }

    if (type == QLatin1String("DISP")) {
        const QString guest = accountNumber(record, 19);
        ActionRecord inquiry = inAction(QStringLiteral("PostInquiry"));
        SetRecAttr(inquiry, QStringLiteral("PostNum"), header);
        SetRecAttr(inquiry, QStringLiteral("PostInformation"), guest);
        SetRecAttr(inquiry, QStringLiteral("RequestType"), QString::number(BillInquiry));
        SetRecAttr(inquiry, QStringLiteral("MaximumGuestsNum"), QString::number(MaximumGuests));
        raiseAction(inquiry, m_grundig ? QStringLiteral("Rec(DISP)") : QString());
        ActionRecord request = inAction(QStringLiteral("GuestBillRequest"));
        SetRecAttr(request, QStringLiteral("RoomNum"), room);
        SetRecAttr(request, QStringLiteral("GuestNum"), guest);
        SetRecAttr(request, QStringLiteral("PostNum"), recNum);
        raiseOrRefuse(request, recNum);
    } else if (type == QLatin1String("LOOK") || type == QLatin1String("STAT")) {
        ActionRecord inquiry = inAction(QStringLiteral("PostInquiry"));
        SetRecAttr(inquiry, QStringLiteral("PostNum"), header);
        SetRecAttr(inquiry, QStringLiteral("PostInformation"), room);
        SetRecAttr(inquiry, QStringLiteral("RequestType"), QString::number(RoomInquiry));
        SetRecAttr(inquiry, QStringLiteral("MaximumGuestsNum"), QString::number(MaximumGuests));
        raiseOrRefuse(inquiry, recNum);
    } else if (type == QLatin1String("MSGR")) {
        ActionRecord request = inAction(QStringLiteral("GuestMessRequest"));
        SetRecAttr(request, QStringLiteral("RoomNum"), room);
        SetRecAttr(request, QStringLiteral("GuestNum"), accountNumber(record, 19));
        SetRecAttr(request, QStringLiteral("PostNum"), recNum);
        SetRecAttr(request, QStringLiteral("RequestType"), QStringLiteral("0"));
        raiseOrRefuse(request, recNum);
    } else if (type == QLatin1String("MSGD")) {
        ActionRecord deleted = inAction(QStringLiteral("GuestMessDelete"));
        SetRecAttr(deleted, QStringLiteral("GuestNum"), accountNumber(record, 13));
        SetRecAttr(deleted, QStringLiteral("MessageId"), messageNumber(record, 13 + account));
        raiseOrRefuse(deleted, recNum);
        sendVerRec(recNum);
    } else if (type == QLatin1String("POST")) {
        ActionRecord posting = inAction(QStringLiteral("PostSimple"));
        SetRecAttr(posting, QStringLiteral("RoomNum"), room);
        SetRecAttr(posting, QStringLiteral("SalesOutlet"), record.mid(18, 2).trimmed());
        SetRecAttr(posting, QStringLiteral("ClearText"), record.mid(20, 12).trimmed());
        SetRecAttr(posting, QStringLiteral("TotalAmount"), GetFieldEx(record, 33, 7, true, true));
        SetRecAttr(posting, QStringLiteral("PostType"), QStringLiteral("C"));
        SetRecAttr(posting, QStringLiteral("PostNum"), header);
        raiseOrRefuse(posting, recNum, true);
    } else if (type == QLatin1String("HSKP")) {
        ActionRecord status = inAction(QStringLiteral("RoomEquipment"));
        SetRecAttr(status, QStringLiteral("RoomNum"), room);
        SetRecAttr(status, QStringLiteral("RoomStatus"), record.mid(18, 2).trimmed());
        raiseOrRefuse(status, recNum);
        sendVerRec(recNum);
    } else if (type == QLatin1String("INIT")) {
        if (m_grundig || option(QStringLiteral("_DBSwap_Option")) == QLatin1String("0")) {
            ActionRecord resync = inAction(QStringLiteral("DataResync"));
            SetRecAttr(resync, QStringLiteral("Date"), GetDateYymmdd());
            SetRecAttr(resync, QStringLiteral("Time"), GetTimeHhnnss());
            SetRecAttr(resync, QStringLiteral("RequestType"),
                       QString::number(m_grundig ? GrundigResync : GuestlinkResync));
            raiseOrRefuse(resync, recNum);
        }
        sendVerRec(recNum);
    } else if (type == QLatin1String("WKOD") || type == QLatin1String("WKDE")) {
        const QString flag = record.mid(28, 1);
        QString action;
        if (type == QLatin1String("WKDE"))
            action = QStringLiteral("WakeupResult");
        else if (flag == QLatin1String("O"))
            action = QStringLiteral("WakeupSet");
        else if (flag == QLatin1String("C"))
            action = QStringLiteral("WakeupClear");
        if (action.isEmpty()) {
            sendErrRec(QStringLiteral("0"), recNum);
            throw RaisedError(Parse_Global, QString(),
                              QStringLiteral("Unknown Wakeup Order Flag - \"Rec(WKOD)\""));
        }
        ActionRecord wakeup = inAction(action);
        SetRecAttr(wakeup, QStringLiteral("RoomNum"), room);
        SetRecAttr(wakeup, QStringLiteral("Date"), ExtractYymmdd(record, 27, 23, 25, true, QString()));
        SetRecAttr(wakeup, QStringLiteral("Time"), ExtractHhnnss(record, 19, 21, 0));
        if (type == QLatin1String("WKDE")) {
            QString status = QStringLiteral("UR");
            if (flag == QLatin1String("D"))
                status = QStringLiteral("OK");
            else if (flag == (m_grundig ? QLatin1String("U") : QLatin1String("T")))
                status = QStringLiteral("NR");
            SetRecAttr(wakeup, QStringLiteral("AnswerStat"), status);
        }
        raiseOrRefuse(wakeup, recNum);
        sendVerRec(recNum);
    } else if (type == QLatin1String("XCKO")) {
        ActionRecord checkout = inAction(QStringLiteral("GuestRemoteChko"));
        SetRecAttr(checkout, QStringLiteral("RoomNum"), room);
        SetRecAttr(checkout, QStringLiteral("GuestNum"), accountNumber(record, 19));
        const QString balance = m_grundig ? record.mid(18 + account, 8).trimmed() : GetFieldEx(record, 25, 8, true, true);
        bool numeric = false;
        const double value = balance.toDouble(&numeric);
        QString digits = QStringLiteral("0");
        if (numeric)
            digits = QString::number(qint64(std::nearbyint(value / m_billViewMultiply)));
        SetRecAttr(checkout, QStringLiteral("BalanceAmount"), DigitsToAmount(digits, 2));
        SetRecAttr(checkout, QStringLiteral("PostNum"), recNum);
        raiseOrRefuse(checkout, recNum);
    } else if (type == QLatin1String("STRT") || type == QLatin1String("TEST")
               || (m_grundig && (type == QLatin1String("DGMD") || type == QLatin1String("MSGS")))) {
        sendVerRec(recNum);
    } else if (m_grundig && (type == QLatin1String("WKST") || type == QLatin1String("ROST"))) {
        sendErrRec(QStringLiteral("0"), recNum);
    } else if (!m_grundig && type == QLatin1String("DISF")) {
        if (m_fktLogo == QLatin1String("TGL_MDS"))
            sendErrRec(QStringLiteral("0"), recNum);
        else
            monitor(MonErrMsg, m_className + QStringLiteral("/Received/ - Unexpected RecordType:") + type);
    } else if (type == QLatin1String("ERR")) {
        monitor(MonErrMsg, QStringLiteral("Received error code:\"") + record.mid(12) + u'"');
    } else if (type != QLatin1String("VER")) {
        monitor(MonMessLvl3, m_className + QStringLiteral("/Received/ - Unexpected RecordType:") + type);
    }
}

} // namespace qor
