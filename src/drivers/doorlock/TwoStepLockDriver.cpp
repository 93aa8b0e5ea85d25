// The frame of the two-step door-lock drivers.
#include "drivers/doorlock/TwoStepLockDriver.h"

#include "actions/XmlLogicModule.h"
#include "core/RaisedError.h"
#include "monitor/MonLineTags.h"

#include <limits>

namespace qor {

const QChar TwoStepLockDriver::Separator(0x00B3);

TwoStepLockDriver::TwoStepLockDriver(DriverProfile profile, const DriverTable &table, QObject *parent)
    : EncoderLockDriver(std::move(profile), table, parent)
{
    m_operatorWaits = std::make_unique<OutstandingRequests>(
        std::numeric_limits<qsizetype>::max(),
        [this](const OutstandingRequests::Request &wait, OutstandingRequests::End) { answerAfterWait(wait.key); });
}

TwoStepLockDriver::~TwoStepLockDriver() = default;

QString TwoStepLockDriver::joined(const QStringList &fields)
{
    return Separator + fields.join(Separator) + Separator;
}

std::optional<QString> TwoStepLockDriver::field(const QString &record, int n)
{
    // The first character is taken for the leading separator.
    const QStringList pieces = record.mid(1).split(Separator);
    if (n < 1 || n >= pieces.size() || pieces.at(n - 1).isEmpty())
        return std::nullopt;
    return pieces.at(n - 1);
}

void TwoStepLockDriver::readOperatorWait()
{
    bool numeric = false;
    const int seconds = option(QStringLiteral("_WaitForOperatorTimeout")).trimmed().toInt(&numeric);
    if (numeric && seconds >= -32768 && seconds <= 32767)
        m_operatorWait = seconds;
}

bool TwoStepLockDriver::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("KeyRequest") || action == QLatin1String("CancelRequest")
        || action == QLatin1String("DataThrough"))
        outAction(action);
    if (action == QLatin1String("KeyDelete"))
        keyDelete(piResult);
    else if (action == QLatin1String("DataThrough"))
        sendThrough(piResult);
    else
        EncoderLockDriver::sendAction(action, piResult);
    return true;
}

void TwoStepLockDriver::sendTaken(qint32 &piResult)
{
    const QString encoder = requestEncoder();
    m_pending.insert(encoder, m_xmlOut.Xml(false));
    const QString first = announcement(encoder);
    if (!first.isEmpty()) {
        sendRecord(first, piResult);
        return;
    }
    const QString key = keyRecord(encoder);
    const int at = keyDataField(key);
    const std::optional<QString> keyData = at > 0 ? field(key, at) : std::nullopt;
    sendKeyRecord(key,
                  keyData ? QList<std::pair<QString, QString>>{{QStringLiteral("Track2"), *keyData}}
                          : QList<std::pair<QString, QString>>{},
                  piResult);
}

void TwoStepLockDriver::encoderAnnounced(const QString &encoder, const QString &unusedWarning)
{
    if (!m_pool.knows(encoder)) {
        monitor(MonMessLvl2, QStringLiteral("Warning: Received command for unexpected encoder"));
        return;
    }
    if (!m_pool.busy(encoder) || m_pool.isAnswering(encoder) || !m_pending.contains(encoder)) {
        monitor(MonMessLvl2, unusedWarning);
        return;
    }
    // The key record is a new exchange: the encoder's time-out runs anew.
    m_pool.restart(encoder);
    m_xmlOut.LoadXml(m_pending.value(encoder));
    m_xmlOut.SelectRootElement();
    const QString key = keyRecord(encoder);
    const int at = keyDataField(key);
    const QString shown
        = at > 0 && field(key, at) ? maskedRecord(key, {{QStringLiteral("Track2"), *field(key, at)}}) : key;
    monitor(MonMessLvl4, QStringLiteral("Write to send queue: ") + shown);
    queueRecord(key, 4, false);
}

void TwoStepLockDriver::encoderAnswered(const QString &encoder, const QString &type, const QString &status,
                                        const QString &text)
{
    if (!m_pool.knows(encoder)) {
        monitor(MonMessLvl2, QStringLiteral("Warning: Received command for unexpected encoder"));
        return;
    }
    KeyEncoderPool::Request request;
    if (!m_pool.busy(encoder) || !m_pool.answering(encoder, request)) {
        monitor(MonMessLvl2,
                QStringLiteral("Warning: Received ") + type + QStringLiteral("-Record for unused encoder"));
        return;
    }
    // The encoder stays busy while the operator takes the card out, and the
    // answer is made from this request whatever happens to the encoder
    // meanwhile (a cancel frees it for the next request).
    const QString wait = QString::number(++m_waitCount);
    m_answers.insert(wait, {encoder, status, text, request.document});
    m_answeringWait.insert(encoder, wait);
    if (m_operatorWait <= 0)
        answerAfterWait(wait);
    else
        m_operatorWaits->add(wait, QString(), m_operatorWait * 1000);
}

void TwoStepLockDriver::answerAfterWait(const QString &wait)
{
    const WaitingAnswer answer = m_answers.take(wait);
    // Freed here unless a cancel freed it during the wait (and the next
    // request may hold it now).
    if (m_answeringWait.value(answer.encoder) == wait) {
        m_answeringWait.remove(answer.encoder);
        KeyEncoderPool::Request taken;
        if (m_pool.isAnswering(answer.encoder) && m_pool.answer(answer.encoder, taken) == KeyEncoderPool::Answer::Found)
            m_pending.remove(answer.encoder);
    }
    try {
        m_xmlOut.LoadXml(answer.document);
        m_xmlOut.SelectRootElement();
        if (!answer.text.isEmpty())
            monitor(MonMessLvl2, answer.text);
        answerRequest(QStringLiteral("KeyAnswer"), answer.status, QString());
    } catch (const RaisedError &error) {
        reportError(error, QStringLiteral("Received"));
    }
}

void TwoStepLockDriver::sendThrough(qint32 &piResult)
{
    const QString record = attr(QStringLiteral("Cryptogram"));
    if (record.isEmpty())
        return;
    const int at = keyDataField(record);
    const std::optional<QString> keyData = at > 0 ? field(record, at) : std::nullopt;
    sendKeyRecord(record,
                  keyData ? QList<std::pair<QString, QString>>{{QStringLiteral("Track2"), *keyData}}
                          : QList<std::pair<QString, QString>>{},
                  piResult);
}

QString TwoStepLockDriver::GetMonMask(const Variant &psBuffer)
{
    const QString text = DeviceDriverClass::GetMonMask(psBuffer);
    const int at = keyDataField(text);
    const std::optional<QString> keyData = at > 0 ? field(text, at) : std::nullopt;
    return keyData ? maskedRecord(text, {{QStringLiteral("Track2"), *keyData}}) : text;
}

} // namespace qor
