// The SLK door-lock driver.
#include "drivers/doorlock/ParseSLKClass.h"

#include "actions/XmlLogicModule.h"
#include "core/CryptMethods.h"
#include "core/DateTimeFormat.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/Timer.h"
#include "core/ValueTests.h"
#include "drivers/doorlock/DoorLockProfile.h"
#include "embedded/SlkDriverTable.h"
#include "layers/DriverHost.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

namespace qor {

namespace {

const DriverTable &slkTable()
{
    static const DriverTable table(QStringLiteral("SLK"), data::SlkDriverTable, data::SlkDriverTableSize);
    return table;
}

const FixedRecordTable &slkRecords()
{
    static const FixedRecordTable records(slkTable());
    return records;
}

DriverProfile slkProfile()
{
    // DataThrough stays off: it carries the driver's own records and its
    // init request.
    return DoorLockProfile(QStringLiteral("ParseSLKClass"), QStringLiteral("2.9"));
}

// The password the definitions declare until the site sets its own.
const QString Placeholder = QStringLiteral("[Jsuzo Lmitxepe]");
const QString InitRecord = QStringLiteral("100000000FE");
const QString InitRequest = QStringLiteral("SendInitRecord");
constexpr int InitRepeatMs = 20000;
constexpr int AliveDelayMs = 4000;
constexpr qsizetype PasswordAt = 12;
constexpr qsizetype PasswordWidth = 7;

qint16 ShortOf(const QString &text, const QString &key)
{
    bool numeric = false;
    const int value = text.trimmed().toInt(&numeric);
    if (!numeric || value < -32768 || value > 32767)
        throw RaisedError(Config_InvValue, QString(), QStringLiteral("Invalid value of %1:\"%2\"").arg(key, text));
    return qint16(value);
}

// A block of the key record: its letter, its length in two digits, its text.
QString Block(QChar letter, const QString &text)
{
    return letter + AlignRight(QString::number(text.size()), QStringLiteral("0"), 2) + text;
}

// The row of the table's "text" rows of that kind and code, else its "*".
QStringList TextRow(const QString &kind, const QString &code)
{
    const QList<QStringList> rows = slkTable().rows(QStringLiteral("text"));
    for (const QString &match : {code, QStringLiteral("*")}) {
        for (const QStringList &row : rows) {
            if (row.value(0) == kind && row.value(1) == match)
                return row;
        }
    }
    return {};
}

} // namespace

ParseSLKClass::ParseSLKClass(QObject *parent)
    : EncoderLockDriver(slkProfile(), slkTable(), parent)
    , m_initTimer(EventLoop::current().createTimer())
    , m_aliveTimer(EventLoop::current().createTimer())
{
    m_initTimer->setInterval(InitRepeatMs);
    m_initTimer->setTickHandler([this] {
        m_initTimer->setEnabled(false);
        queueRecord(InitRequest, 4);
        m_initTimer->setEnabled(true);
    });
    m_aliveTimer->setInterval(AliveDelayMs);
    m_aliveTimer->setTickHandler([this] {
        m_aliveTimer->setEnabled(false);
        CreateLinkXml(m_xmlIn, QStringLiteral("LinkAlive"));
        OnReceived(&m_xmlIn);
        // The encoder time-out runs once the link is alive.
        startTimeOuts(QStringLiteral("alive"));
    });
}

ParseSLKClass::~ParseSLKClass() = default;

void ParseSLKClass::initOptions()
{
    m_variant = m_fktLogo == QLatin1String("SL6")   ? Variant4::SL6
                : m_fktLogo == QLatin1String("SL4") ? Variant4::SL4
                                                    : Variant4::SLK;
    m_initTimer->setEnabled(false);
    m_aliveTimer->setEnabled(false);
    readPoolOptions();
    m_sendKeyDelete = option(QStringLiteral("_SendKeyDelete"));
    readPassword();
    m_pwdOption = option(QStringLiteral("_PwdOption"));
    m_keyLevel = option(QStringLiteral("_Keylevel"));
    m_coTime = plainOption(QStringLiteral("CO_Time_Default"));
    m_keyOptionsDefault = option(QStringLiteral("_KeyOptions_Default"));
    m_passNumberOption = 1;
    if (m_variant != Variant4::SL4)
        m_passNumberOption = ShortOf(option(QStringLiteral("_PassNumberOption")), QStringLiteral("PassNumberOption"));
    m_useTrack2 = plainOption(QStringLiteral("Use_Track2"));
    if (m_variant == Variant4::SL6) {
        m_useTrack1 = plainOption(QStringLiteral("Use_Track1"));
        m_suiteHandling = ShortOf(option(QStringLiteral("_SuiteHandling")), QStringLiteral("SuiteHandling"));
    }
}

void ParseSLKClass::readPassword()
{
    // A password typed in clear is stored enciphered at the first start;
    // the declared placeholder (or none) leaves it not configured, and no
    // key record is written with it.
    const QString key = m_fktLogo + QStringLiteral("_Password");
    const QString stored = option(QStringLiteral("_Password"));
    const bool crypted = IsCrypted(Variant(stored));
    const QString plain = crypted ? DecryptText(stored, GetDefCryptParam()) : stored;
    const bool valid = !plain.trimmed().isEmpty() && plain != Placeholder;
    m_password = valid ? plain : QString();
    if (valid && !crypted) {
        WriteConf(m_driverPath, key, true, EncryptText(plain, GetDefCryptParam(), 2));
        if (DriverHost *h = host())
            h->RefreshConfNode(m_driverPath);
    }
    if (!valid)
        monitor(MonErrMsg,
                QStringLiteral("Error: the password for KSS (") + key + QStringLiteral(") is not configured"));
}

QString ParseSLKClass::password(const QString &userId) const
{
    bool numeric = false;
    const double choice = m_pwdOption.trimmed().toDouble(&numeric);
    if (numeric && choice == 1 && !userId.isEmpty())
        return userId;
    return m_password;
}

bool ParseSLKClass::isSendKeyDelete() const
{
    return m_sendKeyDelete == QLatin1String("Y")
           || (m_sendKeyDelete == QLatin1String("I") && m_variant == Variant4::SL6);
}

bool ParseSLKClass::schemaCondition(const QString &name) const
{
    if (name == QLatin1String("Track1"))
        return m_variant == Variant4::SL6 && m_useTrack1 == QLatin1String("Y");
    if (name == QLatin1String("Suite"))
        return m_variant == Variant4::SL6 && m_suiteHandling > 0;
    if (name == QLatin1String("KeyDelete"))
        return isSendKeyDelete();
    return true;
}

QString ParseSLKClass::encoderOf(const QString &keyCoder)
{
    return AlignRight(keyCoder.isEmpty() ? QStringLiteral("1") : keyCoder, QStringLiteral("0"), 3, true);
}

QString ParseSLKClass::keyLevel(const QString &room, const QString &suiteInfo) const
{
    QString level = m_keyLevel;
    if (m_variant != Variant4::SL6 || m_suiteHandling == 0 || suiteInfo.trimmed().isEmpty())
        return level;
    const QStringList items = suiteInfo.split(u'|');
    for (qsizetype d = items.size() - 1; d >= 0; --d) {
        const QString &item = items.at(d);
        if (!item.trimmed().isEmpty()) {
            if (!room.trimmed().isEmpty() && room != item)
                level = QStringLiteral("2");
            if (m_suiteHandling == 1) {
                for (qsizetype i = d - 1; i >= 0; --i) {
                    if (items.at(i) == item)
                        continue;
                    if (level == QLatin1String("2")) {
                        level = QStringLiteral("3");
                        break;
                    }
                    level = QStringLiteral("2");
                }
            }
        }
        if ((level == QLatin1String("3") && m_suiteHandling == 1)
            || (level == QLatin1String("2") && m_suiteHandling == 2))
            break;
    }
    return level;
}

QString ParseSLKClass::roomNum() const
{
    const QString room = attr(QStringLiteral("RoomNum"));
    return option(QStringLiteral("_RoomNum_LeadingZeros")) == QLatin1String("Y") ? TrimLeadZeros(room) : room;
}

QHash<QString, QString> ParseSLKClass::linkValues() const
{
    return {{QStringLiteral("Link1"), m_link1}, {QStringLiteral("Link2"), m_link2}};
}

QString ParseSLKClass::shownRecord(const QString &record, const QStringList &keyData) const
{
    QString shown = record;
    if (shown.size() > PasswordAt)
        shown.replace(PasswordAt, PasswordWidth, QString(PasswordWidth, u'*'));
    QList<std::pair<QString, QString>> values;
    for (const QString &value : keyData)
        values.append({QStringLiteral("Track2"), value});
    return maskedRecord(shown, values);
}

bool ParseSLKClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("KeyDelete")) {
        keyDelete(piResult);
    } else if (action == QLatin1String("DataThrough")) {
        outAction(action);
        const QString record = attr(QStringLiteral("Cryptogram"));
        if (record == InitRequest)
            sendInitRecord(piResult);
        else if (!record.isEmpty())
            sendRecord(record, piResult);
    } else {
        if (action == QLatin1String("KeyRequest") || action == QLatin1String("CancelRequest"))
            outAction(action);
        EncoderLockDriver::sendAction(action, piResult);
    }
    return true;
}

void ParseSLKClass::closeLinkStart(qint32 &piResult)
{
    // The link is alive once the lock system has answered the init record.
    sendInitRecord(piResult);
}

void ParseSLKClass::sendInitRecord(qint32 &piResult)
{
    m_initTimer->setEnabled(false);
    sendRecord(InitRecord, piResult);
    m_initTimer->setEnabled(true);
}

void ParseSLKClass::linkEnded()
{
    EncoderLockDriver::linkEnded();
    qint32 result = 0;
    sendRecord(slkRecords().write(QStringLiteral("End"), linkValues(), 0), result);
}

QString ParseSLKClass::requestEncoder() const
{
    return encoderOf(attr(QStringLiteral("KeyCoder")));
}

void ParseSLKClass::keyDelete(qint32 &piResult)
{
    if (!isSendKeyDelete()) {
        // Its schema was not announced: answered from what it holds.
        answerRequest(QStringLiteral("KeyAnswer"), QStringLiteral("OK"), QString());
        return;
    }
    outAction(QStringLiteral("KeyDelete"));
    if (takeEncoder(requestEncoder()))
        writeKeyDelete(piResult);
}

void ParseSLKClass::sendTaken(qint32 &piResult)
{
    m_xmlOut.SelectRootElement();
    if (m_xmlOut.GetElementName() == QLatin1String("KeyDelete"))
        writeKeyDelete(piResult);
    else
        writeKeyRequest(piResult);
}

QString ParseSLKClass::passwordOrRefusal(const QString &encoder)
{
    const QString pass = password(attr(QStringLiteral("UserID")));
    if (pass.isEmpty()) {
        m_pool.cancel(encoder);
        const QString text
            = QStringLiteral("Error: the password for KSS (%1_Password) is not configured").arg(m_fktLogo);
        monitor(MonErrMsg, text);
        answerRequest(QStringLiteral("KeyAnswer"), QStringLiteral("UR"), text);
    }
    return pass;
}

void ParseSLKClass::writeKeyRequest(qint32 &piResult)
{
    const QString encoder = encoderOf(attr(QStringLiteral("KeyCoder")));
    const QString pass = passwordOrRefusal(encoder);
    if (pass.isEmpty())
        return;
    const QString keyType = attr(QStringLiteral("KeyType"));
    const QString departure = attr(QStringLiteral("GuestDeparture"));
    const QString date = departure.size() > 5 ? departure : GetDateYymmdd();
    const QString departureTime = attr(QStringLiteral("DepartureTime"));
    QHash<QString, QString> values = linkValues();
    values.insert({
        {QStringLiteral("Encoder"), encoder},
        {QStringLiteral("Transaction"), keyType == QLatin1String("N") ? QStringLiteral("001")
                                        : m_variant == Variant4::SL4  ? QStringLiteral("004")
                                                                      : QStringLiteral("003")},
        {QStringLiteral("Password"), pass},
        {QStringLiteral("RoomNum"), roomNum()},
        {QStringLiteral("KeyLevel"), keyLevel(attr(QStringLiteral("RoomNum")), attr(QStringLiteral("SuiteInfo")))},
        {QStringLiteral("EncoderTail"), encoder.right(2)},
        {QStringLiteral("Date"), date.mid(2, 2) + date.mid(4, 2) + date.left(2)},
        {QStringLiteral("Time"),
         AlignLeft(departureTime.isEmpty() ? m_coTime : departureTime, QStringLiteral("0"), 4, true)},
    });
    QString record = slkRecords().write(QStringLiteral("Key"), values, 0);
    QStringList keyData;
    if (m_variant == Variant4::SL4) {
        record += u'0';
    } else {
        const QString given = attr(QStringLiteral("KeyOptions"));
        QString options = HasText(Variant(given)) ? given : m_keyOptionsDefault;
        options.replace(u' ', u'0');
        options = AlignLeft(options, QStringLiteral("0"), 12, false);
        values.insert(QStringLiteral("KeyOptions"), options);
        values.insert(QStringLiteral("PassFlag"), options != QLatin1String("000000000000") && m_passNumberOption != 0
                                                      ? QStringLiteral("1")
                                                      : QStringLiteral("0"));
        record += slkRecords().write(QStringLiteral("KeyTail"), values, 0);
        const bool track1 = m_useTrack1 == QLatin1String("Y") && m_variant == Variant4::SL6;
        const bool track2 = m_useTrack2 == QLatin1String("Y");
        if (track1 || track2)
            record += u'*';
        const QString track1Text = attr(QStringLiteral("Track1"));
        if (track1 && HasText(Variant(track1Text))) {
            keyData.append(track1Text.trimmed().left(76));
            record += Block(u'1', keyData.last());
        }
        const QString track2Text = attr(QStringLiteral("Track2"));
        if (track2 && !track2Text.isEmpty()) {
            keyData.append(track2Text.trimmed().left(35));
            record += Block(u'2', keyData.last());
        }
        const QString clearText = attr(QStringLiteral("ClearText"));
        if (track2 && !clearText.isEmpty())
            record += Block(u'4', clearText.left(99));
    }
    sendRecord(record, piResult, shownRecord(record, keyData));
}

void ParseSLKClass::writeKeyDelete(qint32 &piResult)
{
    const QString encoder = encoderOf(attr(QStringLiteral("KeyCoder")));
    const QString pass = passwordOrRefusal(encoder);
    if (pass.isEmpty())
        return;
    QHash<QString, QString> values = linkValues();
    values.insert({
        {QStringLiteral("Encoder"), encoder},
        {QStringLiteral("Transaction"), m_variant == Variant4::SL4 ? QStringLiteral("011") : QStringLiteral("015")},
        {QStringLiteral("Password"), pass},
        {QStringLiteral("RoomNum"), roomNum()},
        {QStringLiteral("KeyLevel"), keyLevel(attr(QStringLiteral("RoomNum")), attr(QStringLiteral("SuiteInfo")))},
    });
    const bool inhibit = m_sendKeyDelete == QLatin1String("I") && m_variant != Variant4::SL4;
    const QString record
        = slkRecords().write(inhibit ? QStringLiteral("Inhibit") : QStringLiteral("Delete"), values, 0);
    sendRecord(record, piResult, shownRecord(record, {}));
}

QString ParseSLKClass::stationStatus(const QString &record) const
{
    for (const QStringList &row : slkTable().rows(QStringLiteral("text"))) {
        if (row.value(0) != QLatin1String("station"))
            continue;
        bool all = true;
        for (const QString &position : row.value(1).split(u',')) {
            const int at = position.toInt();
            if (position == QLatin1String("-"))
                break;
            all = all && at > 0 && record.mid(at - 1, 1) == QLatin1String("1");
        }
        if (all)
            return row.value(3);
    }
    return QStringLiteral("Unknown status");
}

void ParseSLKClass::receiveRecord(const QString &record)
{
    const QString type = record.left(2);
    if (type == QLatin1String("55")) {
        if (record.size() < 6)
            return;
        m_link1 = record.mid(2, 2);
        m_link2 = record.mid(4, 2);
        m_initTimer->setEnabled(false);
        m_aliveTimer->setEnabled(true);
    } else if (type == QLatin1String("56")) {
        monitor(MonMessLvl4, stationStatus(record));
    } else if (type == QLatin1String("58")) {
        const QString text = QStringLiteral("SAFLOK device (ENI) has hardware problems!!");
        monitor(MonMessLvl2, text);
        const QString encoder = record.mid(6, 3);
        if (takeAnswered(encoder) == KeyEncoderPool::Answer::Found)
            answerRequest(QStringLiteral("KeyAnswer"), QStringLiteral("UR"), text);
    } else if (type == QLatin1String("62")) {
        keyAnswer(record);
    } else if (type == QLatin1String("20")) {
        if (m_variant == Variant4::SL6)
            queueRecord(QStringLiteral("62000000000"), 4);
    } else {
        monitor(MonMessLvl4, QStringLiteral("Unexpected record"));
    }
}

void ParseSLKClass::keyAnswer(const QString &record)
{
    const QString encoder = record.mid(6, 3);
    const QString status = record.mid(9, 2);
    const QString detail = record.size() >= 14 ? record.mid(11, 3) : QStringLiteral("-");
    const QStringList row = TextRow(QStringLiteral("grc"), status);
    const QString answer = row.value(2);
    QString text = row.value(3);
    text.replace(QStringLiteral("%1"), status).replace(QStringLiteral("%2"), detail);
    if (text.contains(QLatin1String("%3")))
        text.replace(QStringLiteral("%3"), TextRow(QStringLiteral("detail"), detail).value(3));
    const QString followUp = row.value(4);
    if (!followUp.isEmpty() && !(followUp == QLatin1String("58") && m_variant == Variant4::SL4)) {
        const QString pair = record.mid(4, 2) + record.mid(2, 2);
        queueRecord(followUp + pair + AlignLeft(encoder, QStringLiteral("0"), 3, true)
                        + (followUp == QLatin1String("21") ? QStringLiteral("1") : QString()),
                    4);
    }
    if (!text.isEmpty())
        monitor(MonMessLvl2, text);
    if (takeAnswered(encoder) != KeyEncoderPool::Answer::Found)
        return;
    const QString requestText = attr(QStringLiteral("ClearText"));
    ActionRecord reply = replyTo(QStringLiteral("KeyAnswer"), answer, text.isEmpty() ? requestText : text);
    SetRecAttr(reply, QStringLiteral("Track3"),
               status == QLatin1String("00") && record.size() > 27 ? record.mid(26, 34).trimmed() : QString());
    raiseAction(reply);
}

} // namespace qor
