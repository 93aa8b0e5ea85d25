// The frame of the door-lock drivers with a key-encoder pool.
#include "drivers/doorlock/EncoderLockDriver.h"

#include "actions/XmlLogicModule.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/Rounding.h"
#include "drivers/doorlock/KeyReplies.h"
#include "monitor/ActionTextMasking.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

#include <cmath>

namespace qor {

namespace {

bool IsKeyData(const QString &name)
{
    return name == QLatin1String("Track1") || name == QLatin1String("Track2") || name == QLatin1String("Track3");
}

} // namespace

EncoderLockDriver::EncoderLockDriver(DriverProfile profile, const DriverTable &table, QObject *parent)
    : DeviceDriverClass(std::move(profile), table, parent)
    , m_pool([this](const KeyEncoderPool::Request &request) { return sendWaiting(request); })
    , m_lockTable(table)
{
    showAddedEncoders(false);
    // The encoders' time-out until the PMS sends its own.
    if (const QStringList row = flowRow(QStringLiteral("timeout"), QStringLiteral("start")); !row.isEmpty())
        m_pool.setTimeOutSeconds(row.value(0).toInt());
    m_pool.setTickExpiry(!flowRow(QStringLiteral("timeout"), QStringLiteral("ticks")).isEmpty());
    m_pool.setZeroWaits(flowRow(QStringLiteral("timeout"), QStringLiteral("zero")).value(0) == QLatin1String("waits"));
    m_pool.setLateAnswers(flowRow(QStringLiteral("late")).value(0) == QLatin1String("answer"));
}

void EncoderLockDriver::startTimeOuts(const QString &when)
{
    if (flowRow(QStringLiteral("timeout"), QStringLiteral("ticks")).value(0) == when)
        m_pool.setTicking(true);
}

void EncoderLockDriver::linkStarted()
{
    DeviceDriverClass::linkStarted();
    startTimeOuts(QStringLiteral("linkstart"));
}

void EncoderLockDriver::linkEnded()
{
    DeviceDriverClass::linkEnded();
    // Until the next link start only an answer or a cancel frees an encoder.
    if (flowRow(QStringLiteral("timeout"), QStringLiteral("linkend")).value(0) == QLatin1String("stop"))
        m_pool.setTicking(false);
}

void EncoderLockDriver::showAddedEncoders(bool signBlanks, const QString &firstSlot)
{
    m_pool.setAddedLine([this](const QString &line) { monitor(MonMessLvl2, line); }, signBlanks, firstSlot);
}

EncoderLockDriver::~EncoderLockDriver() = default;

void EncoderLockDriver::readPoolOptions()
{
    m_pool.setSingleThread(plainOption(QStringLiteral("SingleThread")) == QLatin1String("Y"));
    // The most encoders the pool keeps; a site with more may set more.
    bool numeric = false;
    const qsizetype most
        = ReadConf(m_driverPath, QStringLiteral("KeyEncoderPoolSize"), true).trimmed().toLongLong(&numeric);
    m_pool.setMaxEncoders(numeric && most > 0 ? most : KeyEncoderPool::DefaultMaxEncoders);
}

bool EncoderLockDriver::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("KeyRequest")) {
        if (keyTypeServed() && takeEncoder(requestEncoder()))
            sendTaken(piResult);
    } else if (action == QLatin1String("CancelRequest")) {
        cancelEncoder(requestEncoder());
    } else if (action == QLatin1String("LinkPmsConf")) {
        takePmsConf();
    } else {
        return false;
    }
    return true;
}

QString EncoderLockDriver::requestEncoder() const
{
    return attr(QStringLiteral("KeyCoder"));
}

QStringList EncoderLockDriver::flowRow(const QString &step, const QString &which) const
{
    for (const QStringList &row : m_lockTable.rows(QStringLiteral("keyflow"))) {
        if (row.value(0) == step && (which.isEmpty() || row.value(1) == which))
            return row.mid(which.isEmpty() ? 1 : 2);
    }
    return {};
}

void EncoderLockDriver::takePmsConf()
{
    const QString value = attr(QStringLiteral("DefRef1")).trimmed();
    // A number by the regional settings.
    const Variant seconds(value);
    if (!HasNumber(seconds, true))
        return;
    const QStringList row = flowRow(QStringLiteral("timeout"), QStringLiteral("range"));
    const double lowest = row.isEmpty() ? -32768 : row.value(0).toDouble();
    const double highest = row.isEmpty() ? 32767 : row.value(1).toDouble();
    // Converted to the whole number first, as the lock stores it.
    const std::optional<qint32> whole = RoundToInteger<qint32>(seconds);
    if (!whole || *whole < lowest || *whole > highest)
        throw RaisedError(System_Overflow, QString(),
                          QStringLiteral("Invalid encoder time-out in DefRef1:\"%1\"").arg(value));
    m_pool.setTimeOutSeconds(*whole);
}

void EncoderLockDriver::cancelEncoder(const QString &encoder)
{
    const QStringList row = flowRow(QStringLiteral("cancel"));
    if (!m_pool.cancel(encoder) && row.value(0) != QLatin1String("none"))
        monitor(row.isEmpty() ? qint32(MonErrMsg) : row.value(0).toInt(), EncoderIndexError());
}

void EncoderLockDriver::refuse(const QString &which, const Refusal &byDefault, const QString &encoder,
                               const QString &answerAction)
{
    Refusal refusal = byDefault;
    // A row for the request's own action before the row for every action.
    m_xmlOut.SelectRootElement();
    QStringList row = flowRow(QStringLiteral("refuse"), which + u' ' + m_xmlOut.GetElementName());
    if (row.isEmpty())
        row = flowRow(QStringLiteral("refuse"), which);
    if (!row.isEmpty())
        refusal = {row.value(0).toInt(), row.value(1), row.value(2), row.value(3),
                   row.value(4) == QLatin1String("codepage")};
    if (!refusal.shown.isEmpty())
        monitor(refusal.monType, refusal.shown.replace(QStringLiteral("%1"), encoder));
    // A refusal the lock's driver only shows.
    if (refusal.status.isEmpty())
        return;
    const QString text = refusal.text.replace(QStringLiteral("%1"), encoder);
    const ActionRecord reply = flowRow(QStringLiteral("reply")).value(0) == QLatin1String("copy")
                                   ? keyReply(refusal.status, text, answerAction)
                                   : replyTo(answerAction, refusal.status, text);
    // A refusal the driver answers in its node's code page, as it does the
    // lock's own answers; the others are raised as they stand.
    if (refusal.withCodePage)
        raiseAction(reply, QString(), true);
    else
        raiseLocalAnswer(reply);
}

bool EncoderLockDriver::keyTypeServed()
{
    const QStringList row = flowRow(QStringLiteral("keytypes"));
    if (row.isEmpty() || row.value(0).split(u' ', Qt::SkipEmptyParts).contains(attr(QStringLiteral("KeyType"))))
        return true;
    const QString text = QStringLiteral("Unsupported Key Type, command cancelled");
    refuse(QStringLiteral("KeyType"), {MonRecReceived, text, QStringLiteral("UR"), text}, QString(),
           QStringLiteral("KeyAnswer"));
    return false;
}

bool EncoderLockDriver::takeEncoder(const QString &encoder, const QString &answerAction, bool refuseBusy)
{
    if (refuseBusy && m_pool.slotBusy(encoder)) {
        const QString text = QStringLiteral("Encoder currently in use");
        refuse(QStringLiteral("Busy"), {MonMessLvl2, text, QStringLiteral("BY"), text}, encoder, answerAction);
        return false;
    }
    switch (m_pool.take({encoder, m_xmlOut.Xml(false)})) {
    case KeyEncoderPool::Take::SendNow:
        return true;
    case KeyEncoderPool::Take::Queued: {
        const QStringList row = flowRow(QStringLiteral("queued"));
        monitor(row.isEmpty() ? qint32(MonMessLvl4) : row.value(0).toInt(),
                QString(row.isEmpty() ? QStringLiteral("Key encoder %1 busy, the request waits its turn") : row.value(1))
                    .replace(QStringLiteral("%1"), encoder));
        return false;
    }
    case KeyEncoderPool::Take::PoolFull:
        refuse(QStringLiteral("PoolFull"), {MonErrMsg, EncoderIndexError(), QStringLiteral("UR"), EncoderIndexError()},
               encoder, answerAction);
        return false;
    case KeyEncoderPool::Take::QueueFull: {
        const QString text = QStringLiteral("Key encoder %1 busy, too many requests waiting");
        refuse(QStringLiteral("QueueFull"), {MonErrMsg, text, QStringLiteral("UR"), text}, encoder, answerAction);
        return false;
    }
    }
    return false;
}

ActionRecord EncoderLockDriver::keyReply(const QString &status, const QString &text, const QString &replyAction)
{
    m_xmlOut.SelectRootElement();
    ActionRecord reply = KeyReplyOf(outAction(m_xmlOut.GetElementName()), replyAction);
    SetRecAttr(reply, QStringLiteral("AnswerStat"), status);
    if (!text.isEmpty())
        SetRecAttr(reply, QStringLiteral("ClearText"), text);
    return reply;
}

void EncoderLockDriver::answerKey(const QString &status, const QString &text, const QString &replyAction,
                                  bool fromDevice)
{
    const ActionRecord reply = keyReply(status, text, replyAction);
    if (fromDevice)
        raiseAction(reply);
    else
        raiseLocalAnswer(reply);
}

void EncoderLockDriver::Send(const QString &psXmlOut, qint32 &piResult)
{
    ++m_sendDepth;
    DeviceDriverClass::Send(psXmlOut, piResult);
    --m_sendDepth;
}

bool EncoderLockDriver::sendWaiting(const KeyEncoderPool::Request &request)
{
    if (m_sendDepth > 0)
        return false;
    qint32 result = 0;
    ++m_sendDepth;
    try {
        loadXmlOut(request.document);
        sendTaken(result);
    } catch (const RaisedError &error) {
        reportError(error, QStringLiteral("Send"));
    }
    --m_sendDepth;
    return true;
}

KeyEncoderPool::Answer EncoderLockDriver::takeAnswered(const QString &encoder, bool quiet)
{
    KeyEncoderPool::Request request;
    const KeyEncoderPool::Answer found = m_pool.answer(encoder, request);
    if (found == KeyEncoderPool::Answer::Found) {
        m_xmlOut.LoadXml(request.document);
        m_xmlOut.SelectRootElement();
    } else if (!quiet && found == KeyEncoderPool::Answer::Unknown) {
        monitor(MonMessLvl2, QStringLiteral("Warning: Received command for unexpected encoder"));
    } else if (!quiet) {
        // The controller has answered the PMS when the request expired.
        monitor(MonMessLvl2,
                QStringLiteral("Warning: Received answer for encoder %1 without a pending request").arg(encoder));
    }
    return found;
}

ActionRecord EncoderLockDriver::replyTo(const QString &answerAction, const QString &status, const QString &text,
                                        bool withCodePage)
{
    m_xmlOut.SelectRootElement();
    ActionRecord reply = inAction(answerAction);
    std::optional<ActionRecord> request;
    // A request whose schema was not announced is answered from its
    // attributes as they stand.
    if (!m_xmlOut.GetAttrNameVal(QStringLiteral("xmlns")).toString().isEmpty())
        request = outAction(m_xmlOut.GetElementName(), withCodePage);
    for (const QString &name : reply.memberNames()) {
        // The key data the PMS sent is not echoed: answers are shown unmasked.
        if (IsKeyData(name) || name == QLatin1String("AnswerStat") || name == QLatin1String("ClearText"))
            continue;
        if (request) {
            if (const std::optional<Variant> value = request->hasMember(name) ? request->member(name) : std::nullopt)
                reply.setMember(name, *value);
        } else if (const Variant value = m_xmlOut.GetAttrNameVal(name); !value.toString().isEmpty()) {
            reply.setMember(name, value);
        }
    }
    SetRecAttr(reply, QStringLiteral("AnswerStat"), status);
    SetRecAttr(reply, QStringLiteral("ClearText"), text);
    return reply;
}

void EncoderLockDriver::answerRequest(const QString &answerAction, const QString &status, const QString &text,
                                      bool withCodePage)
{
    raiseAction(replyTo(answerAction, status, text, withCodePage));
}

QString EncoderLockDriver::maskedRecord(const QString &record, const QList<std::pair<QString, QString>> &keyValues)
{
    QString shown = record;
    for (const auto &[name, value] : keyValues) {
        if (value.size() < 4)
            continue;
        QString masked = MaskCardFieldValue(name, value);
        if (masked == value)
            masked = QString(value.size(), u'X');
        shown.replace(value, masked);
    }
    return shown;
}

void EncoderLockDriver::sendKeyRecord(const QString &record, const QList<std::pair<QString, QString>> &keyValues,
                                      qint32 &piResult)
{
    const QString shown = maskedRecord(record, keyValues);
    sendRecord(record, piResult, shown == record ? QString() : shown);
}

std::pair<QString, QString> EncoderLockDriver::statusText(const QString &kind, const QString &code,
                                                          const QString &shown) const
{
    const QList<QStringList> rows = m_lockTable.rows(QStringLiteral("text"));
    for (const QString &match : {code, QStringLiteral("*")}) {
        for (const QStringList &row : rows) {
            if (row.value(0) == kind && row.value(1) == match)
                return {row.value(2),
                        QString(row.value(3)).replace(QStringLiteral("%1"), shown.isEmpty() ? code : shown)};
        }
    }
    return {};
}

} // namespace qor
