// The UQY door-lock driver.
#include "drivers/doorlock/ParseUQYClass.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/doorlock/DoorLockProfile.h"
#include "drivers/doorlock/KeyReplies.h"
#include "embedded/UqyDriverTable.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

namespace qor {

namespace {

const DriverTable &uqyTable()
{
    static const DriverTable table(QStringLiteral("UQY"), data::UqyDriverTable, data::UqyDriverTableSize);
    return table;
}

DriverProfile uqyProfile()
{
    DriverProfile profile = DoorLockProfile(QStringLiteral("ParseUQYClass"), QStringLiteral("1.1"));
    profile.linkFktLogo = QStringLiteral("UQY");
    profile.startRequestInXmlIn = true;
    return profile;
}

const QString Unsupported = QStringLiteral("Unsupported Key Type, command cancelled");
// The terminal has no time-out: its request stays pending until it is
// answered. Only a request that waits behind it bounds that, so that an
// answer the terminal never sends cannot hold every later key for good.
constexpr int WaitBoundMs = 10000;

} // namespace

ParseUQYClass::ParseUQYClass(QObject *parent)
    : DeviceDriverClass(uqyProfile(), uqyTable(), parent)
    , m_pool([this](const KeyEncoderPool::Request &request) { return sendWaiting(request); })
{
    // The terminal takes one request at a time, for as long as it takes.
    m_pool.setSingleThread(true);
    m_pool.setZeroWaits(true);
    m_pool.setTimeOutSeconds(0);
    m_pool.setWaitBoundMs(WaitBoundMs);
    m_pool.setDropped(
        [this](const KeyEncoderPool::Request &request) { monitor(MonMessLvl2, DroppedRequestLine(request.document)); });
}

ParseUQYClass::~ParseUQYClass() = default;

void ParseUQYClass::initOptions()
{
    m_useTrack2 = plainOption(QStringLiteral("Use_Track2")) == QLatin1String("Y");
    m_noKeyAnswer = option(QStringLiteral("_KeyAnswer")) == QLatin1String("N");
    m_pending = false;
}

bool ParseUQYClass::schemaCondition(const QString &name) const
{
    // Before Init (the definitions asking for the schemas) the declared
    // defaults hold.
    const auto item = [this](const QString &key) {
        return m_driverPath.isEmpty() ? QStringLiteral("Y") : ReadConf(m_driverPath, key, true);
    };
    const bool track2 = item(QStringLiteral("Use_Track2")) == QLatin1String("Y");
    const bool answers = item(m_fktLogo + QStringLiteral("_KeyAnswer")) != QLatin1String("N");
    if (name == QLatin1String("Track2"))
        return track2;
    if (name == QLatin1String("Names"))
        return !track2;
    if (name == QLatin1String("Count"))
        return !answers;
    if (name == QLatin1String("Answers"))
        return answers;
    return true;
}

void ParseUQYClass::Send(const QString &psXmlOut, qint32 &piResult)
{
    ++m_sendDepth;
    DeviceDriverClass::Send(psXmlOut, piResult);
    --m_sendDepth;
}

QString ParseUQYClass::keyRecord() const
{
    const auto has = [this](const char *name) { return HasValue(m_xmlOut.GetAttrNameVal(QString::fromLatin1(name))); };
    const auto value = [this](const char *name) { return attr(QString::fromLatin1(name)); };
    const QString blank = QStringLiteral(" ");
    QString count = QStringLiteral("1");
    if (m_noKeyAnswer && HasNumber(m_xmlOut.GetAttrNameVal(QStringLiteral("KeyCount")), false))
        count = value("KeyCount").trimmed();
    QString text;
    if (m_useTrack2) {
        if (HasText(m_xmlOut.GetAttrNameVal(QStringLiteral("Track2"))))
            text = value("Track2");
    } else if (has("GuestFormattedname")) {
        text = value("GuestFormattedname");
    } else if (has("GuestName")) {
        text = value("GuestName");
    }
    return AlignRight(value("RoomNum"), blank, 5, true) + AlignRight(count, blank, 2, true)
           + AlignLeft(has("GuestArrival") ? value("GuestArrival") : GetDateYymmdd(), blank, 6, true)
           + AlignLeft(has("GuestDeparture") ? value("GuestDeparture") : GetDateYymmdd(), blank, 6, true)
           + QStringLiteral("1") + AlignLeft(text, blank, 22, true)
           + AlignRight(value("GuestNum"), QStringLiteral("0"), 7, true) + QStringLiteral("QOR")
           + AlignRight(value("KeyCoder"), QStringLiteral("0"), 2, true);
}

bool ParseUQYClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("LinkPmsConf")) {
        m_pool.setRequestTimeOut(attr(QStringLiteral("DefRef1")));
        return true;
    }
    if (action != QLatin1String("KeyRequest"))
        return false;
    const QString keyType = attr(QStringLiteral("KeyType"));
    if (keyType != QLatin1String("D") && keyType != QLatin1String("N")) {
        monitor(MonErrMsg, Unsupported);
        if (!m_noKeyAnswer)
            answer(QStringLiteral("UR"), Unsupported);
        return true;
    }
    if (m_noKeyAnswer) {
        // Nothing comes back: nothing waits.
        sendRecord(keyRecord(), piResult);
        return true;
    }
    const QString coder = attr(QStringLiteral("KeyCoder")).trimmed();
    switch (m_pool.take({coder, m_xmlOut.Xml(false)})) {
    case KeyEncoderPool::Take::SendNow:
        m_pending = true;
        m_pendingCoder = coder;
        m_pendingRequest = m_xmlOut.Xml(false);
        sendRecord(keyRecord(), piResult);
        break;
    case KeyEncoderPool::Take::Queued:
        monitor(MonMessLvl4, QStringLiteral("Key terminal busy, the request waits its turn"));
        break;
    case KeyEncoderPool::Take::PoolFull:
    case KeyEncoderPool::Take::QueueFull: {
        const QString text = QStringLiteral("Error: encoder busy");
        monitor(MonErrMsg, text);
        answer(QStringLiteral("BY"), text);
        break;
    }
    }
    return true;
}

bool ParseUQYClass::sendWaiting(const KeyEncoderPool::Request &request)
{
    if (m_sendDepth > 0)
        return false;
    qint32 result = 0;
    try {
        loadXmlOut(request.document);
        m_pending = true;
        m_pendingCoder = request.encoder;
        m_pendingRequest = request.document;
        sendRecord(keyRecord(), result);
    } catch (const RaisedError &error) {
        reportError(error, QStringLiteral("Send"));
    }
    return true;
}

void ParseUQYClass::answer(const QString &status, const QString &text)
{
    ActionRecord reply = KeyReplyOf(outAction(QStringLiteral("KeyRequest")), QStringLiteral("KeyAnswer"));
    SetRecAttr(reply, QStringLiteral("AnswerStat"), status);
    SetRecAttr(reply, QStringLiteral("ClearText"), text);
    raiseAction(reply);
}

void ParseUQYClass::receiveRecord(const QString &record)
{
    const auto [status, text] = KeyResultOf(uqyTable(), {record.left(2)});
    if (!text.isEmpty())
        monitor(MonMessLvl3, text);
    if (m_noKeyAnswer)
        return;
    if (!m_pending) {
        // Nothing pending: the answer still goes, with nothing to copy.
        ActionRecord reply = inAction(QStringLiteral("KeyAnswer"));
        SetRecAttr(reply, QStringLiteral("AnswerStat"), status);
        SetRecAttr(reply, QStringLiteral("ClearText"), text);
        raiseAction(reply);
        return;
    }
    KeyEncoderPool::Request request;
    // Freed by the guard, the line may have gone to no newer request yet.
    if (m_pool.answer(m_pendingCoder, request) != KeyEncoderPool::Answer::Found)
        request.document = m_pendingRequest;
    m_pending = false;
    loadXmlOut(request.document);
    answer(status, text);
}

} // namespace qor
