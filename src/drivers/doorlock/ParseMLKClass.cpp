// The Marlok door-lock driver.
#include "drivers/doorlock/ParseMLKClass.h"

#include "actions/XmlLogicModule.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/doorlock/KeyReplies.h"
#include "embedded/MlkDriverTable.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

namespace qor {

namespace {

const DriverTable &mlkTable()
{
    static const DriverTable table(QStringLiteral("MLK"), data::MlkDriverTable, data::MlkDriverTableSize);
    return table;
}

DriverProfile mlkProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseMLKClass");
    profile.version = QStringLiteral("1.6");
    profile.interfaceFamily = QStringLiteral("DL");
    profile.dataThrough = false;
    profile.keepUndelivered = false;
    profile.linkRequestType = 128;
    return profile;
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

ParseMLKClass::ParseMLKClass(QObject *parent)
    : DeviceDriverClass(mlkProfile(), mlkTable(), parent)
    , m_pool([this](const KeyEncoderPool::Request &request) { return sendWaiting(request); })
{
    // One command on the line at a time, whatever its key coder.
    m_pool.setSingleThread(true);
}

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

void ParseMLKClass::Send(const QString &psXmlOut, qint32 &piResult)
{
    ++m_sendDepth;
    DeviceDriverClass::Send(psXmlOut, piResult);
    --m_sendDepth;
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
    const QString coder = Coder(attr(QStringLiteral("KeyCoder"))).trimmed();
    switch (m_pool.take({coder, m_xmlOut.Xml(false)})) {
    case KeyEncoderPool::Take::SendNow:
        m_pending = coder;
        sendRecord(recordOf(action), piResult);
        break;
    case KeyEncoderPool::Take::Queued:
        monitor(MonMessLvl4, QStringLiteral("Key encoder busy, the request waits its turn"));
        break;
    case KeyEncoderPool::Take::PoolFull:
    case KeyEncoderPool::Take::QueueFull: {
        const QString text = QStringLiteral("Key encoder busy, too many requests waiting");
        monitor(MonErrMsg, text);
        answer(action, QStringLiteral("BY"), text);
        break;
    }
    }
}

bool ParseMLKClass::sendWaiting(const KeyEncoderPool::Request &request)
{
    if (m_sendDepth > 0)
        return false;
    qint32 result = 0;
    try {
        const QString action = loadXmlOut(request.document);
        m_pending = request.encoder;
        sendRecord(recordOf(action), result);
    } catch (const RaisedError &error) {
        reportError(error, QStringLiteral("Send"));
    }
    return true;
}

void ParseMLKClass::answer(const QString &action, const QString &status, const QString &text)
{
    ActionRecord reply = KeyReplyOf(outAction(action, false), QStringLiteral("KeyAnswer"));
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
    // The answer names the key coder of its command; a bare NAK is for the
    // command that waits.
    const QString coder = record.size() > 3 ? record.left(3).trimmed() : m_pending;
    KeyEncoderPool::Request request;
    if (m_pool.answer(coder, request) != KeyEncoderPool::Answer::Found) {
        monitor(MonMessLvl2,
                QStringLiteral("Warning: Received answer for key coder \"%1\" without a pending request").arg(coder));
        return;
    }
    m_pending.clear();
    answer(loadXmlOut(request.document), status);
}

} // namespace qor
