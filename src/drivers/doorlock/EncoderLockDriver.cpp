// The frame of the door-lock drivers with a key-encoder pool.
#include "drivers/doorlock/EncoderLockDriver.h"

#include "actions/XmlLogicModule.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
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

void EncoderLockDriver::takePmsConf()
{
    const QString value = attr(QStringLiteral("DefRef1")).trimmed();
    bool numeric = false;
    const double seconds = value.toDouble(&numeric);
    if (!numeric)
        return;
    if (seconds < -32768 || seconds > 32767)
        throw RaisedError(Parse_InvAttrValue, QString(),
                          QStringLiteral("Invalid encoder time-out in DefRef1:\"%1\"").arg(value));
    m_pool.setTimeOutSeconds(qint32(std::lround(seconds)));
}

void EncoderLockDriver::cancelEncoder(const QString &encoder, qint32 monType)
{
    if (!m_pool.cancel(encoder))
        monitor(monType, EncoderIndexError());
}

bool EncoderLockDriver::takeEncoder(const QString &encoder, const QString &answerAction, bool refuseBusy)
{
    if (refuseBusy && m_pool.knows(encoder) && m_pool.busy(encoder)) {
        const QString text = QStringLiteral("Encoder currently in use");
        monitor(MonMessLvl2, text);
        answerRequest(answerAction, QStringLiteral("BY"), text);
        return false;
    }
    switch (m_pool.take({encoder, m_xmlOut.Xml(false)})) {
    case KeyEncoderPool::Take::SendNow:
        return true;
    case KeyEncoderPool::Take::Queued:
        monitor(MonMessLvl4, QStringLiteral("Key encoder %1 busy, the request waits its turn").arg(encoder));
        return false;
    case KeyEncoderPool::Take::PoolFull:
        monitor(MonErrMsg, EncoderIndexError());
        answerRequest(answerAction, QStringLiteral("UR"), EncoderIndexError());
        return false;
    case KeyEncoderPool::Take::QueueFull: {
        const QString text = QStringLiteral("Key encoder %1 busy, too many requests waiting").arg(encoder);
        monitor(MonErrMsg, text);
        answerRequest(answerAction, QStringLiteral("UR"), text);
        return false;
    }
    }
    return false;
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
