// The YAL door-lock driver.
#include "drivers/doorlock/ParseYALClass.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "drivers/doorlock/DoorLockProfile.h"
#include "embedded/YalDriverTable.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

namespace qor {

namespace {

const DriverTable &yalTable()
{
    static const DriverTable table(QStringLiteral("YAL"), data::YalDriverTable, data::YalDriverTableSize);
    return table;
}

const FixedRecordTable &yalRecords()
{
    static const FixedRecordTable records(yalTable());
    return records;
}

DriverProfile yalProfile()
{
    return DoorLockProfile(QStringLiteral("ParseYALClass"), QStringLiteral("2.1"));
}

} // namespace

ParseYALClass::ParseYALClass(QObject *parent) : EncoderLockDriver(yalProfile(), yalTable(), parent) {}

ParseYALClass::~ParseYALClass() = default;

void ParseYALClass::initOptions()
{
    readPoolOptions();
    m_defaultValidity = option(QStringLiteral("_DefaultValidity")) == QLatin1String("Y");
    m_cardId = AlignRight(option(QStringLiteral("_CardID")), QStringLiteral("0"), 2, true);
    m_hotelCode = AlignRight(option(QStringLiteral("_HotelCode")), QStringLiteral("0"), 5, true);
    m_userName = option(QStringLiteral("_UserName"));
    const QString wait = option(QStringLiteral("_WaitForOperatorTimeout"));
    bool numeric = false;
    const int seconds = wait.trimmed().toInt(&numeric);
    if (!numeric || seconds < -32768 || seconds > 32767)
        throw RaisedError(Config_InvValue, QString(), QStringLiteral("Invalid operator time-out:\"%1\"").arg(wait));
    m_operatorWait = qint16(seconds);
}

QString ParseYALClass::encoderOf(const QString &keyCoder)
{
    return keyCoder.isEmpty() ? QStringLiteral("1") : keyCoder.left(1);
}

QString ParseYALClass::userName(const QString &pmsUserId) const
{
    try {
        const QString id
            = ExtractChars(pmsUserId, QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"),
                           false)
                  .trimmed();
        const QString node = m_driverPath + QStringLiteral("/UserNames");
        const QString key = m_fktLogo + QStringLiteral("_UserID_") + id;
        if (!id.isEmpty() && ConfExist(node, key))
            return ReadConf(node, key);
    } catch (const RaisedError &) {
    }
    return m_userName;
}

bool ParseYALClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("KeyDelete")) {
        outAction(action);
        answerRequest(QStringLiteral("KeyAnswer"), QStringLiteral("OK"), QString(), true);
        return true;
    }
    if (action == QLatin1String("KeyRequest") || action == QLatin1String("CancelRequest"))
        outAction(action);
    EncoderLockDriver::sendAction(action, piResult);
    return true;
}

QString ParseYALClass::requestEncoder() const
{
    return encoderOf(attr(QStringLiteral("KeyCoder")));
}

void ParseYALClass::sendTaken(qint32 &piResult)
{
    const QString keyType = attr(QStringLiteral("KeyType"));
    const QString departure = attr(QStringLiteral("GuestDeparture"));
    QString validity = QStringLiteral("999");
    if (!m_defaultValidity && keyType == QLatin1String("O")) {
        validity = QStringLiteral("001");
    } else if (!m_defaultValidity && !departure.isEmpty()) {
        const int nights = GetDayCount(GetDateYymmdd(), departure, true).toInt();
        validity = QString::number(qMax(0, nights));
    }
    const QHash<QString, QString> values{
        {QStringLiteral("Encoder"), encoderOf(attr(QStringLiteral("KeyCoder")))},
        {QStringLiteral("Command"), keyType == QLatin1String("D") ? QStringLiteral("3") : QStringLiteral("2")},
        {QStringLiteral("UserName"), userName(attr(QStringLiteral("UserID")))},
        {QStringLiteral("RoomNum"), TrimLeadZeros(attr(QStringLiteral("RoomNum")).trimmed())},
        {QStringLiteral("Kind"), keyType == QLatin1String("O") ? QStringLiteral("O") : QStringLiteral("G")},
        {QStringLiteral("Validity"), validity},
        {QStringLiteral("GuestNum"), attr(QStringLiteral("GuestNum"))},
    };
    sendRecord(yalRecords().write(QStringLiteral("Key"), values, 0), piResult);
}

void ParseYALClass::receiveRecord(const QString &record)
{
    const QString encoder = record.mid(1, 1);
    const QString status = record.mid(2, 1);
    const auto [answer, text] = statusText(QStringLiteral("status"), status);
    if (status.isEmpty() || answer.isEmpty())
        return;
    if (takeAnswered(encoder, true) != KeyEncoderPool::Answer::Found) {
        monitor(MonErrMsg, QStringLiteral("Warning: Received command for unexpected encoder"));
        return;
    }
    // The operator takes the card out before the encoder serves the next.
    m_pool.hold(encoder, m_operatorWait * 1000);
    if (!text.isEmpty())
        monitor(MonErrMsg, text);
    ActionRecord keyAnswer = replyTo(QStringLiteral("KeyAnswer"), answer, QString());
    if (answer == QLatin1String("OK") && attr(QStringLiteral("KeyType")) != QLatin1String("O"))
        SetRecAttr(keyAnswer, QStringLiteral("Track2"),
                   m_cardId + m_hotelCode + AlignRight(attr(QStringLiteral("GuestNum")), QStringLiteral("0"), 8, true));
    raiseAction(keyAnswer);
}

} // namespace qor
