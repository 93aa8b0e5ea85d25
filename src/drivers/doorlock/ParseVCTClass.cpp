// The VCT door-lock driver.
#include "drivers/doorlock/ParseVCTClass.h"

#include "actions/XmlLogicModule.h"
#include "core/CryptMethods.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/doorlock/DoorLockProfile.h"
#include "drivers/doorlock/KeyReplies.h"
#include "embedded/VctDriverTable.h"
#include "layers/DriverHost.h"
#include "monitor/LinkStateNames.h"
#include "monitor/Masking.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

#include <optional>

namespace qor {

namespace {

const DriverTable &vctTable()
{
    static const DriverTable table(QStringLiteral("VCT"), data::VctDriverTable, data::VctDriverTableSize);
    return table;
}

DriverProfile vctProfile()
{
    DriverProfile profile = DoorLockProfile(QStringLiteral("ParseVCTClass"), QStringLiteral("3.3"));
    profile.classAfterSetSchemaCache = true;
    return profile;
}

const QChar Nul(0);
const QChar Rs(30);
constexpr qsizetype BlockLength = 514;
const QString ClientName = QStringLiteral("Z/M Qor 5");
const QString CardTypeError
    = QStringLiteral("Invalid RequestType or track1 missing or invalid - Request will be aborted");
// The tags whose values are card data.
const QString TrackTags = QStringLiteral("123SJV");

// The value in a fixed field: trimmed, filled on the right and cut.
QString Fixed(const QString &value, qint32 width, QChar fill = Nul)
{
    return AlignLeft(value.trimmed(), QString(fill), width, true);
}

QString Tag(QChar tag, const QString &value)
{
    return QString(Rs) + tag + value;
}

QString WithoutNul(QString text)
{
    return text.remove(Nul);
}

QString TrimmedRight(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == u' ')
        --end;
    return text.left(end);
}

} // namespace

ParseVCTClass::ParseVCTClass(QObject *parent)
    : EncoderLockDriver(vctProfile(), vctTable(), parent)
{
    showAddedEncoders(false, QString());
}

ParseVCTClass::~ParseVCTClass() = default;

void ParseVCTClass::initOptions()
{
    const auto number = [this](const QString &key) {
        const QString value = option(key).trimmed();
        bool numeric = false;
        const qint32 n = value.toInt(&numeric);
        if (!numeric)
            throw RaisedError(Config_InvValue, QString(),
                              QStringLiteral("Invalid value of %1%2:\"%3\"").arg(m_fktLogo, key, value));
        return n;
    };
    m_mode = number(QStringLiteral("_Mode"));
    bool numeric = false;
    const qint32 format = option(QStringLiteral("_RecordFormat")).trimmed().toInt(&numeric);
    m_recordFormat = numeric ? format : 2;
    m_cardType = number(QStringLiteral("_CardType"));
    m_hotelId = number(QStringLiteral("_HotelIdFieldOption")) == 1;
    m_pmsId = number(QStringLiteral("_PMS_ID_FieldOption")) == 1;
    m_printField = number(QStringLiteral("_PrintFieldOption")) == 1 && m_recordFormat != 0;
    m_sendKeyDelete = option(QStringLiteral("_Send_Key_Delete")) == QLatin1String("Y");
    m_diagInfo = option(QStringLiteral("_AddDiagInfo")) == QLatin1String("Y");
    m_binaryData = option(QStringLiteral("_BinaryData")) == QLatin1String("Y");
    m_useTrack1 = plainOption(QStringLiteral("Use_Track1")) == QLatin1String("Y");
    m_useTrack2 = plainOption(QStringLiteral("Use_Track2")) == QLatin1String("Y");
    // The card type decides which tracks a request may carry.
    if (m_cardType == 1) {
        m_useTrack1 = m_useTrack2 = false;
    } else if (m_cardType == 2) {
        m_useTrack1 = true;
        m_useTrack2 = false;
    } else if (m_cardType == 3) {
        m_useTrack2 = false;
    }
    readPoolOptions();

    // The licence code is kept enciphered; one typed in clear is enciphered
    // in place.
    const QString key = m_fktLogo + QStringLiteral("_LicenseCode");
    const QString stored = option(QStringLiteral("_LicenseCode"));
    if (IsCrypted(Variant(stored))) {
        m_licence = DecryptText(stored, GetDefCryptParam());
    } else {
        m_licence = stored;
        WriteConf(m_driverPath, key, true, EncryptText(stored, GetDefCryptParam(), 2));
        if (DriverHost *h = host())
            h->RefreshConfNode(m_driverPath);
    }
}

bool ParseVCTClass::schemaCondition(const QString &name) const
{
    // Before Init (the definitions asking for the schemas) the declared
    // defaults hold.
    const auto item = [this](const QString &key, const QString &otherwise) {
        return m_driverPath.isEmpty() ? otherwise : ReadConf(m_driverPath, key, true).trimmed();
    };
    const QString cardType = item(m_fktLogo + QStringLiteral("_CardType"), QStringLiteral("0"));
    if (name == QLatin1String("Track1") || name == QLatin1String("Track2")) {
        if (cardType == QLatin1String("1") || (cardType == QLatin1String("2") && name == QLatin1String("Track2"))
            || (cardType == QLatin1String("3") && name == QLatin1String("Track2")))
            return false;
        if (cardType == QLatin1String("2"))
            return true;
        return item(QStringLiteral("Use_") + name, QStringLiteral("Y")) == QLatin1String("Y");
    }
    if (name == QLatin1String("PrintField"))
        return item(m_fktLogo + QStringLiteral("_PrintFieldOption"), QStringLiteral("0")) == QLatin1String("1")
               && item(m_fktLogo + QStringLiteral("_RecordFormat"), QStringLiteral("2")) != QLatin1String("0");
    if (name == QLatin1String("HotelId"))
        return item(m_fktLogo + QStringLiteral("_HotelIdFieldOption"), QStringLiteral("0")) == QLatin1String("1");
    if (name == QLatin1String("SerialCard"))
        return cardType == QLatin1String("1");
    if (name == QLatin1String("TrackCard"))
        return cardType != QLatin1String("1");
    const bool firstName = item(m_fktLogo + QStringLiteral("_RecordFormat"), QStringLiteral("2")) == QLatin1String("2");
    if (name == QLatin1String("FirstName"))
        return firstName;
    if (name == QLatin1String("GuestNum"))
        return !firstName;
    return true;
}

QString ParseVCTClass::loginRecord() const
{
    return QStringLiteral("1") + Fixed(m_licence, personaMode() ? 50 : 20) + Fixed(ClientName, 20) + QString(4, Nul);
}

void ParseVCTClass::closeLinkStart(qint32 &piResult)
{
    // The link is alive once the server answers the login.
    const QString record = loginRecord();
    OnSend(record, piResult, masked(record));
}

void ParseVCTClass::linkEnded()
{
    EncoderLockDriver::linkEnded();
    qint32 result = 0;
    OnSend(QStringLiteral("2") + QString(4, Nul), result);
}

bool ParseVCTClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("KeyRequest")) {
        takeRequest(Kind::Request, piResult);
    } else if (action == QLatin1String("KeyDelete")) {
        if (!m_sendKeyDelete)
            reply(Kind::Delete, QStringLiteral("OK"), QString(), true);
        else
            takeRequest(Kind::Delete, piResult);
    } else if (action == QLatin1String("KeyRead")) {
        QString coder = attr(QStringLiteral("KeyCoder"));
        if (coder.isEmpty())
            coder = QStringLiteral("x");
        if (!IsDigits(coder.trimmed())) {
            monitor(MonRecReceived, QStringLiteral("Invalid KeyCoder, only numeric values are allowed"));
            return true;
        }
        takeRequest(Kind::Read, piResult);
    } else if (action == QLatin1String("CancelRequest")) {
        cancelEncoder(attr(QStringLiteral("KeyCoder")));
    } else if (action == QLatin1String("LinkPmsConf")) {
        takePmsConf();
    } else {
        return false;
    }
    return true;
}

void ParseVCTClass::takeRequest(Kind kind, qint32 &piResult)
{
    if (kind == Kind::Request && !keyTypeServed())
        return;
    const QString encoder = attr(QStringLiteral("KeyCoder"));
    if (m_pool.slotBusy(encoder)) {
        // Declared only for several encoders on the line, yet read in
        // single-thread mode too: without the item the request fails.
        if (option(QStringLiteral("_Blocked_Encoder_Option")) != QLatin1String("L")) {
            monitor(MonMessLvl2, QStringLiteral("Encoder currently in use"));
            reply(kind, QStringLiteral("BY"));
            return;
        }
    }
    // A request refused after it took its encoder keeps the encoder busy
    // until an answer, a cancel or the time-out frees it.
    if (takeEncoder(encoder, kind == Kind::Read ? QStringLiteral("KeyRead") : QStringLiteral("KeyAnswer")))
        sendRequest(kind, piResult);
}

void ParseVCTClass::sendTaken(qint32 &piResult)
{
    m_xmlOut.SelectRootElement();
    const QString action = m_xmlOut.GetElementName();
    const Kind kind = action == QLatin1String("KeyDelete") ? Kind::Delete
                      : action == QLatin1String("KeyRead") ? Kind::Read
                                                           : Kind::Request;
    sendRequest(kind, piResult);
}

void ParseVCTClass::sendRequest(Kind kind, qint32 &piResult)
{
    QString block;
    bool withUser = true;
    QString user = attr(QStringLiteral("UserID"));
    if (kind == Kind::Request) {
        bool valid = true;
        block = keyRequestBlock(valid);
        if (!valid) {
            monitor(MonMessLvl2, CardTypeError);
            reply(kind, QStringLiteral("UR"), CardTypeError);
            return;
        }
    } else if (kind == Kind::Delete) {
        block = keyDeleteBlock();
    } else {
        block = keyReadBlock();
        withUser = false;
    }
    if (user.isEmpty())
        user = QStringLiteral(" ");
    block = (block + QString(BlockLength, Nul)).left(BlockLength);
    const QString record = block + tail(block.left(1), withUser);
    OnSend(record, piResult, masked(record));
}

QString ParseVCTClass::tail(const QString &command, bool withUser)
{
    QString coder = attr(QStringLiteral("KeyCoder"));
    if (coder.isEmpty())
        coder = QStringLiteral("0");
    const QString workstation = attr(QStringLiteral("WSNum"));
    QString user = withUser ? attr(QStringLiteral("UserID")) : workstation;
    if (withUser && user.isEmpty())
        user = QStringLiteral(" ");
    QString tail;
    if (command == QLatin1String("3") || command == QLatin1String("4"))
        tail += Fixed(coder, 3) + Fixed(coder, 3);
    return tail + QString(4, Nul) + Fixed(coder, 10) + Fixed(workstation, 16) + Fixed(user, 16);
}

std::pair<QString, bool> ParseVCTClass::checkInTime()
{
    const QString rule = plainOption(QStringLiteral("CI_Time_Default"));
    const QString now = GetTimeHhnnss().left(4);
    if (rule == QLatin1String("0"))
        return {QStringLiteral("0000"), false};
    if (rule == QLatin1String("1"))
        return {now, false};
    if (rule == QLatin1String("2"))
        return {QStringLiteral("0000"), true};
    if (rule == QLatin1String("3"))
        return {now, true};
    if (rule.size() == 4 && IsDigits(rule) && rule.left(2).toInt() < 24 && rule.mid(2).toInt() < 60)
        return {rule, true};
    monitor(MonErrMsg, QStringLiteral("Invalid CI_Time_Default parameter (") + rule
                           + QStringLiteral(") - used current time instead"));
    return {now, false};
}

QString ParseVCTClass::roomType(const QString &code) const
{
    const QString node = m_driverPath + QStringLiteral("/RoomTypes");
    const QString name = m_fktLogo + QStringLiteral("_RoomType_") + code.trimmed();
    if (ConfExist(node, name))
        return ReadConf(node, name, true);
    return option(QStringLiteral("_RoomType_Default"));
}

QString ParseVCTClass::userGroup(const QString &code) const
{
    const QString node = m_driverPath + QStringLiteral("/UserGroups");
    const QString name = m_fktLogo + QStringLiteral("_UserGroup_") + code.trimmed();
    if (ConfExist(node, name))
        return ReadConf(node, name, true);
    return option(QStringLiteral("_UserGroup_Default"));
}

QString ParseVCTClass::keyRequestBlock(bool &valid)
{
    const auto has = [this](const char *name) { return HasValue(m_xmlOut.GetAttrNameVal(QString::fromLatin1(name))); };
    const auto hasText
        = [this](const char *name) { return HasText(m_xmlOut.GetAttrNameVal(QString::fromLatin1(name))); };
    const auto value = [this](const char *name) { return attr(QString::fromLatin1(name)); };
    const QString firstName = has("GuestFirstname") ? value("GuestFirstname") : QStringLiteral(" ");
    const QString guestNum = has("GuestNum") ? value("GuestNum") : QStringLiteral(" ");
    const QString requestType = value("RequestType").isEmpty() ? QStringLiteral("0") : value("RequestType");
    bool numeric = false;
    const qint64 typeBits = requestType.trimmed().toLongLong(&numeric);
    const bool trackThree = numeric && (typeBits & 4);
    const QString keyOptions = value("KeyOptions");
    const QString track1 = value("Track1");

    QString command = personaMode() ? QStringLiteral("3") : trackThree ? QStringLiteral("5") : QStringLiteral("4");
    const auto [checkIn, fixedCheckIn] = checkInTime();
    QString function = fixedCheckIn                             ? QStringLiteral("G")
                       : value("KeyType") == QLatin1String("D") ? QStringLiteral("H")
                                                                : QStringLiteral("I");
    QString block = command + function;
    block += Tag(u'R', value("RoomNum").trimmed());
    block += Tag(
        personaMode() ? u'B' : u'T',
        (hasText("KeyOptions") ? roomType(keyOptions.left(1)) : option(QStringLiteral("_RoomType_Default"))).trimmed());
    block += Tag(u'N', has("GuestFormattedname") ? value("GuestFormattedname") : value("GuestName"));
    block += Tag(u'F', m_recordFormat == 2 ? firstName.trimmed() : guestNum.trimmed());
    if (m_recordFormat == 0) {
        QString cruise;
        for (const char *key : {"_CruiseNum", "_ShipName", "_SailFrom", "_SailTo"})
            cruise += AlignLeft(option(QString::fromLatin1(key)).trimmed(), QStringLiteral(" "), 32, true);
        block += Tag(u'I', cruise);
    }
    if (m_pmsId && HasValue(Variant(guestNum)))
        block += Tag(u'P', guestNum.left(15));
    if (m_useTrack1 && hasText("Track1") && m_cardType != 2)
        block += Tag(u'1', track1);
    if (m_useTrack2 && has("Track2"))
        block += Tag(u'2', value("Track2"));
    block += Tag(
        u'U', (keyOptions.size() > 1 ? userGroup(keyOptions.mid(1, 1)) : option(QStringLiteral("_UserGroup_Default")))
                  .trimmed());
    if (m_cardType == 1) {
        block += Tag(u'S', QString());
    } else if (m_cardType == 2) {
        if (!hasText("Track1") || GetListCount(track1, QStringLiteral("|")) < 3 || !trackThree) {
            valid = false;
            return QString();
        }
        block += Tag(u'S', GetListItem(track1, 0, QStringLiteral("|")));
        block += Tag(u'J', GetListItem(track1, 1, QStringLiteral("|")));
        block += Tag(u'V', GetListItem(track1, 2, QStringLiteral("|")));
    }
    if (!personaMode() && m_hotelId && has("CrossReference0"))
        block += Tag(u'B', value("CrossReference0").left(40));
    const auto dateOf
        = [&](const char *name) { return has(name) ? GetCentury() + value(name).trimmed() : GetDateYyyymmdd(); };
    const QString departureTime
        = has("DepartureTime") ? value("DepartureTime") : plainOption(QStringLiteral("CO_Time_Default"));
    block += Tag(u'O', dateOf("GuestDeparture") + AlignLeft(departureTime, QStringLiteral("0"), 4, true));
    block += Tag(u'D', dateOf("GuestArrival") + checkIn);
    if (m_printField && has("DefRef1"))
        block += Tag(u'I', value("DefRef1").left(128));
    if (personaMode())
        block += Tag(
            u'A', (keyOptions.size() > 2 ? keyOptions.mid(2) : option(QStringLiteral("_KeyOptions_Default"))).left(80));
    return block;
}

QString ParseVCTClass::keyDeleteBlock()
{
    const auto has = [this](const char *name) { return HasValue(m_xmlOut.GetAttrNameVal(QString::fromLatin1(name))); };
    const auto value = [this](const char *name) { return attr(QString::fromLatin1(name)); };
    const QString guestNum = has("GuestNum") ? value("GuestNum") : QStringLiteral(" ");
    const QString share = has("GuestShareflag") ? value("GuestShareflag") : QStringLiteral("N");
    QString block = personaMode() ? QStringLiteral("3B") : QStringLiteral("4B");
    block += Tag(u'R', value("RoomNum").trimmed());
    block += Tag(personaMode() ? u'B' : u'T', option(QStringLiteral("_RoomType_Default")).trimmed());
    if (!personaMode() && m_hotelId && has("CrossReference0"))
        block += Tag(u'B', value("CrossReference0").left(40));
    if (m_pmsId && HasValue(Variant(guestNum)))
        block += Tag(u'P', guestNum.left(15));
    if (share != QLatin1String("N")) {
        const QString name = has("GuestFormattedname") ? value("GuestFormattedname") : value("GuestName");
        block += Tag(u'N', GetListItem(name, 0, QStringLiteral("|")));
        block += Tag(u'F', m_recordFormat == 2 ? GetListItem(value("GuestFirstname"), 0, QStringLiteral("|")).trimmed()
                                               : guestNum.trimmed());
    }
    return block;
}

QString ParseVCTClass::keyReadBlock()
{
    QString block = personaMode() ? QStringLiteral("3E") : QStringLiteral("4E");
    if (m_cardType == 1)
        block += Tag(u'S', QString());
    if (!personaMode() && m_hotelId && HasValue(m_xmlOut.GetAttrNameVal(QStringLiteral("CrossReference0"))))
        block += Tag(u'B', attr(QStringLiteral("CrossReference0")).left(40));
    return block;
}

void ParseVCTClass::reply(Kind kind, const QString &status, const QString &text, bool asTheLocks)
{
    answerKey(status, text, kind == Kind::Read ? QStringLiteral("KeyRead") : QStringLiteral("KeyAnswer"), asTheLocks);
}

void ParseVCTClass::receiveRecord(const QString &record)
{
    if (record.size() < 11)
        return;
    const qint32 type = record.at(10).unicode();
    if (type == 1) {
        const QString status = record.mid(personaMode() ? 88 : 58, 4);
        if (status != QString(4, Nul)) {
            // A refused login leaves the link starting: the server takes no
            // key requests from a client it did not let in.
            monitor(MonErrMsg, QStringLiteral("Login NOT successfull, please check ") + m_fktLogo
                                   + QStringLiteral("_LicenseCode"));
            return;
        }
        if (linkState() != LinkAlive) {
            CreateLinkXml(m_xmlIn, QStringLiteral("LinkAlive"));
            OnReceived(&m_xmlIn);
        }
        return;
    }
    if (type == 2 || (type == 3 && !personaMode()))
        return;
    keyAnswer(record, type);
}

void ParseVCTClass::keyAnswer(const QString &record, qint32 type)
{
    QString encoder;
    if (type == 5) {
        encoder = record.mid(535, 10);
        if (!IsDigits(encoder))
            encoder = encoder.left(6);
    } else if (type == 3) {
        encoder = record.mid(538, 10);
    } else if (type == 4) {
        encoder = record.mid(541, 10);
    }
    encoder = WithoutNul(encoder.trimmed()).trimmed();
    const QString code = record.mid(18, 1);
    QString block = record.mid(19, 512);
    if (type == 5 && m_mode == 2)
        block = record.mid(22, record.size() - 24);
    else if (type == 5 && m_mode == 0 && m_cardType != 2 && m_cardType != 3)
        block = record.mid(21, record.size() - 22);

    auto [status, text] = KeyResultOf(vctTable(), {code});
    if (!text.isEmpty())
        monitor(MonErrMsg, text);

    KeyEncoderPool::Request request;
    // An answer for an encoder without a slot still reaches the PMS: a
    // KeyAnswer that names the encoder, with no request behind it.
    std::optional<ActionRecord> withoutSlot;
    switch (m_pool.answer(encoder, request)) {
    case KeyEncoderPool::Answer::Unknown:
        withoutSlot = inAction(QStringLiteral("KeyAnswer"));
        SetRecAttr(*withoutSlot, QStringLiteral("KeyCoder"), encoder);
        break;
    case KeyEncoderPool::Answer::NotOutstanding:
        // The controller has answered the PMS when the request expired.
        monitor(MonMessLvl2,
                QStringLiteral("Warning: Received answer for encoder %1 without a pending request").arg(encoder));
        return;
    case KeyEncoderPool::Answer::Found:
        break;
    }
    const QString action = withoutSlot ? QString() : loadXmlOut(request.document);
    const bool ok = code == QLatin1String("0");
    QString field;
    if (action == QLatin1String("KeyRead")) {
        ActionRecord reply = KeyReplyOf(outAction(action), QStringLiteral("KeyRead"));
        for (const char *name : {"RoomNum", "GuestNum", "GuestFirstname", "GuestName", "Track2", "GuestDeparture"})
            SetRecAttr(reply, QString::fromLatin1(name), QString());
        SetRecAttr(reply, QStringLiteral("AnswerStat"), status);
        SetRecAttr(reply, QStringLiteral("ClearText"), text);
        if (ok) {
            if (GetFieldByTag(block, u'R', field))
                SetRecAttr(reply, QStringLiteral("RoomNum"), field);
            if (GetFieldByTag(block, u'F', field))
                SetRecAttr(reply, m_recordFormat == 2 ? QStringLiteral("GuestFirstname") : QStringLiteral("GuestNum"),
                           field);
            if (GetFieldByTag(block, u'N', field))
                SetRecAttr(reply, QStringLiteral("GuestName"), field);
            if (GetFieldByTag(block, u'S', field))
                SetRecAttr(reply, QStringLiteral("Track2"), WithoutNul(field).trimmed());
            if (GetFieldByTag(block, u'O', field))
                SetRecAttr(reply, QStringLiteral("GuestDeparture"), field.mid(2, 6));
        }
        raiseAction(reply);
        return;
    }
    ActionRecord reply = withoutSlot ? *withoutSlot : KeyReplyOf(outAction(action), QStringLiteral("KeyAnswer"));
    SetRecAttr(reply, QStringLiteral("AnswerStat"), status);
    SetRecAttr(reply, QStringLiteral("ClearText"), text);
    if (ok) {
        if (m_cardType == 1) {
            if (GetFieldByTag(block, u'S', field))
                SetRecAttr(reply, QStringLiteral("Track2"), WithoutNul(field));
        } else if (m_cardType == 2) {
            if (GetFieldByTag(block, u'3', field))
                SetRecAttr(reply, QStringLiteral("Track3"), TrimmedRight(WithoutNul(field)));
        } else if (type == 5) {
            QString data = block;
            bool hasData = true;
            if (m_cardType == 3 && m_mode == 0) {
                hasData = GetFieldByTag(block, u'3', field);
                data = GetLeadDigits(field);
            }
            QString track3;
            if (!hasData) {
                track3.clear();
            } else if (m_mode == 2) {
                const QString bits = m_binaryData ? data : BitStrToHex(data);
                const QString words = m_diagInfo && m_binaryData ? QStringLiteral(" BELL DIAGS BINARY T3 ")
                                      : m_diagInfo               ? QStringLiteral(" BELL DIAGS T3 ")
                                      : m_binaryData             ? QStringLiteral(" BELL BINARY T3 ")
                                                                 : QStringLiteral(" BELL T3 ");
                track3 = QStringLiteral("! U1 MCE 100 TYPE V") + words + QStringLiteral("05 ")
                         + QString::number(bits.size() + 14) + QStringLiteral("11000000000335") + bits
                         + QStringLiteral("\r\n");
            } else if (m_mode == 0) {
                data = data.left(512);
                track3 = m_binaryData ? (m_cardType == 3 ? data : TrimmedRight(data))
                                      : QString(21, u'0') + BitStrToHex(QStringLiteral("000") + data);
            }
            if (m_mode != 1)
                SetRecAttr(reply, QStringLiteral("Track3"), track3);
        }
    }
    raiseAction(reply);
}

bool ParseVCTClass::GetFieldByTag(const QString &text, QChar tag, QString &value)
{
    for (const QString &item : text.split(Rs)) {
        if (HasText(Variant(item)) && item.at(0) == tag) {
            value = item.mid(1);
            return true;
        }
    }
    value.clear();
    return false;
}

QString ParseVCTClass::BitStrToHex(const QString &bits)
{
    static const char digits[] = "0123456789ABCDEF";
    QString hex;
    for (qsizetype i = 0; i + 4 <= bits.size(); i += 4) {
        int nibble = 0;
        for (int b = 0; b < 4; ++b)
            nibble = nibble * 2 + (bits.at(i + b) == u'1' ? 1 : 0);
        hex += QLatin1Char(digits[nibble]);
    }
    return hex;
}

QString ParseVCTClass::masked(const QString &record) const
{
    QString shown = record;
    QString maskChar = QStringLiteral("*");
    qint32 keepStart = 0;
    qint32 keepEnd = 0;
    if (!record.isEmpty() && record.at(0) == u'1' && !m_licence.trimmed().isEmpty()) {
        // The login record: the licence field.
        const qint32 width = personaMode() ? 50 : 20;
        PutField(shown, MaskField(m_licence, FieldMaskWords, QStringLiteral("D="), maskChar, keepStart, keepEnd), 2,
                 qint16(width), QStringLiteral("*"));
        return shown;
    }
    // Key records: the values of the track fields of the text block.
    QStringList items = shown.left(BlockLength).split(Rs);
    for (qsizetype i = 1; i < items.size(); ++i) {
        QString &item = items[i];
        if (!item.isEmpty() && TrackTags.contains(item.at(0))) {
            const qsizetype end = item.indexOf(Nul);
            const QString value = end < 0 ? item.mid(1) : item.mid(1, end - 1);
            item = item.left(1) + QString(value.size(), u'*') + (end < 0 ? QString() : item.mid(end));
        }
    }
    return items.join(Rs) + shown.mid(BlockLength);
}

QString ParseVCTClass::GetMonMask(const Variant &psBuffer)
{
    const auto [line, record] = monitorLineAndRecord(psBuffer);
    if (record.size() > 10 && record.at(10).unicode() == 1) {
        const QString code = GetFieldEx(record, 19, personaMode() ? 50 : 20, false, false);
        QString shown = line;
        if (!WithoutNul(code).isEmpty()) {
            QString maskChar;
            qint32 keepStart = 0;
            qint32 keepEnd = 0;
            shown.replace(code, MaskField(code, FieldMaskWords, QStringLiteral("D="), maskChar, keepStart, keepEnd));
        }
        return shown;
    }
    // A key answer: its envelope stays, the text block's track fields are
    // masked as in the records sent.
    if (line.size() > 18)
        return line.left(18) + masked(line.mid(18));
    return line;
}

} // namespace qor
