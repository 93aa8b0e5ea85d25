// The Marlok door-lock driver.
#include "drivers/doorlock/ParseMLKClass.h"

#include "actions/XmlLogicModule.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/doorlock/DoorLockProfile.h"
#include "drivers/doorlock/KeyReplies.h"
#include "embedded/MlkDriverTable.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

#include <utility>

namespace qor {

namespace {

const DriverTable &mlkTable()
{
    static const DriverTable table(QStringLiteral("MLK"), data::MlkDriverTable, data::MlkDriverTableSize);
    return table;
}

DriverProfile mlkProfile()
{
    return DoorLockProfile(QStringLiteral("ParseMLKClass"), QStringLiteral("1.6"));
}

constexpr char16_t Ack = 0x06;
constexpr char16_t Nak = 0x15;
const QString Unsupported = QStringLiteral("Unsupported Key Type, command cancelled");
// The text of an "OK" given without the encoder's answer.
const QString NotConfirmed = QStringLiteral("not confirmed");

QString Coder(const QString &keyCoder)
{
    return AlignLeft(keyCoder.trimmed(), QStringLiteral(" "), 3, true);
}

QString Room(const QString &room)
{
    return AlignRight(room.trimmed(), QStringLiteral("0"), 5, true);
}

} // namespace

ParseMLKClass::ParseMLKClass(QObject *parent) : DeviceDriverClass(mlkProfile(), mlkTable(), parent) {}

ParseMLKClass::~ParseMLKClass() = default;

void ParseMLKClass::initOptions()
{
    m_sendKeyDelete = option(QStringLiteral("_Send_Key_Delete"));
    m_waitOption = option(QStringLiteral("_Wait_For_Answer"));
    const QString roomMove = option(QStringLiteral("_RoomMove_Option")).trimmed();
    bool numeric = false;
    const int value = roomMove.toInt(&numeric);
    if (!numeric || value < -32768 || value > 32767)
        throw RaisedError(Config_InvValue, QString(), QStringLiteral("Invalid room move option:\"%1\"").arg(roomMove));
    m_roomMove = qint16(value);
    m_pending.clear();
}

bool ParseMLKClass::schemaCondition(const QString &name) const
{
    if (name == QLatin1String("RoomMove"))
        return !m_driverPath.isEmpty()
               && ReadConf(m_driverPath, m_fktLogo + QStringLiteral("_RoomMove_Option"), true).trimmed().toInt() > 0;
    return true;
}

bool ParseMLKClass::waits(const QString &action) const
{
    if (m_waitOption == QLatin1String("Y"))
        return true;
    if (m_waitOption == QLatin1String("R") || m_waitOption == QLatin1String("O"))
        return action == QLatin1String("KeyRequest");
    return false;
}

QString ParseMLKClass::recordOf(const QString &action) const
{
    const QString coder = Coder(attr(QStringLiteral("KeyCoder")));
    const QString room = Room(attr(QStringLiteral("RoomNum")));
    if (action == QLatin1String("KeyRequest")) {
        const QString keyType = attr(QStringLiteral("KeyType"));
        return coder + (keyType == QLatin1String("D") ? u'3' : u'1') + room;
    }
    if (action == QLatin1String("KeyDelete")) {
        const QString share = attr(QStringLiteral("GuestShareflag"));
        return coder + (share.isEmpty() || share == QLatin1String("N") ? u'0' : u'4') + room;
    }
    return coder + u'7' + Room(attr(QStringLiteral("RoomOldNum"))) + (m_roomMove == 2 ? QStringLiteral(" ") : QString())
           + room;
}

bool ParseMLKClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("KeyRequest")) {
        const QString keyType = attr(QStringLiteral("KeyType"));
        if (keyType != QLatin1String("D") && keyType != QLatin1String("N")) {
            monitor(MonErrMsg, Unsupported);
            answer(action, QStringLiteral("UR"), Unsupported);
            return true;
        }
        command(action, piResult);
    } else if (action == QLatin1String("KeyDelete")) {
        if (m_sendKeyDelete == QLatin1String("N"))
            answer(action, QStringLiteral("OK"));
        else
            command(action, piResult);
    } else if (action == QLatin1String("KeydataChange")) {
        // Only a room move is sent; any other key data change is not.
        if (HasText(m_xmlOut.GetAttrNameVal(QStringLiteral("RoomOldNum"))) && m_roomMove > 0)
            command(action, piResult);
    } else if (action != QLatin1String("LinkPmsConf") && action != QLatin1String("CancelRequest")) {
        return false;
    }
    return true;
}

void ParseMLKClass::command(const QString &action, qint32 &piResult)
{
    if (!waits(action)) {
        sendRecord(recordOf(action), piResult);
        // Answered without the encoder's word.
        answer(action, QStringLiteral("OK"), NotConfirmed);
        return;
    }
    // The Marlok serves one command at a time: a command sent before the
    // last one was answered takes its place, and the next answer is its.
    m_pending = m_xmlOut.Xml(false);
    sendRecord(recordOf(action), piResult);
}

void ParseMLKClass::answer(const QString &action, const QString &status, const QString &text)
{
    ActionRecord reply = KeyReplyOf(outAction(action), QStringLiteral("KeyAnswer"));
    SetRecAttr(reply, QStringLiteral("AnswerStat"), status);
    SetRecAttr(reply, QStringLiteral("ClearText"), text);
    raiseAction(reply);
}

void ParseMLKClass::receiveRecord(const QString &record)
{
    if (m_waitOption == QLatin1String("N"))
        return; // nothing waits
    const bool nak = record.startsWith(QChar(Nak)) || (record.size() > 3 && record.at(3) == QChar(Nak));
    QString status;
    if (nak)
        status = QStringLiteral("RY");
    else if (m_waitOption == QLatin1String("O"))
        status = QStringLiteral("OK"); // any answer but a refusal
    else if (record.startsWith(QChar(Ack)))
        return;
    else if (record.size() > 3 && record.at(3) == QChar(Ack))
        status = QStringLiteral("OK");
    else
        return;
    if (m_pending.isEmpty())
        return; // nothing waits
    const QString request = std::exchange(m_pending, QString());
    answer(loadXmlOut(request), status);
}

} // namespace qor
