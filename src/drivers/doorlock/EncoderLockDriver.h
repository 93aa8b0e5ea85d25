// The frame of the door-lock drivers whose key encoders each serve one
// request at a time: the key-encoder pool with its options (SingleThread,
// KeyEncoderPoolSize, the encoder time-out from DefRef1 of the PMS's
// LinkPmsConf), the one key-request flow (the key types served, taking the
// encoder, the requests refused, CancelRequest), the turn of a request that
// waited for its encoder, the answers a driver gives itself from a copy of
// the request, and the encoder records shown on the monitor with their key
// data masked. Where the drivers differ (the bounds of the time-out, the
// answer and text of a refusal, the monitor type of a line) their
// "keyflow" rows say so; without a row the frame's own value holds. The
// steps: "keytypes" the key types served; "refuse" a refusal (KeyType,
// Busy, PoolFull, QueueFull; followed by an action, as "PoolFull KeyDelete",
// for that action's requests alone), then its monitor type, line (empty:
// none), answer (empty: none), ClearText (empty: none added) and
// "codepage" when the reply's texts go in the driver node's code page;
// "queued" the monitor type and line of a request that waits; "cancel" the
// monitor type of a cancel for an unknown encoder ("none": no line);
// "timeout start" the time-out's seconds until the PMS sends one; "timeout
// range" the lowest and highest DefRef1 taken; "timeout ticks" followed
// by when the once-a-second check of the time-out starts to run
// ("linkstart": once the driver reports LinkStart; another word: when the
// driver says so, see startTimeOuts), without it each request's time-out
// runs from the request; "timeout linkend stop" a LinkEnd stops that check
// until the next link start; "timeout zero waits" a time-out of 0 never
// frees the encoder (it waits for its answer or a cancel); "late" what an
// answer for an encoder that no longer holds a request gives ("answer":
// answered from the request the encoder last held; "shown" or "drop": the
// lock's own line, nothing answered); "reply copy" refusals answered from
// a copy of the request.
#pragma once

#include "drivers/common/DeviceDriverClass.h"
#include "drivers/doorlock/KeyEncoderPool.h"
#include "monitor/MonLineTags.h"

#include <utility>

namespace qor {

class EncoderLockDriver : public DeviceDriverClass
{
    Q_OBJECT
public:
    ~EncoderLockDriver() override;

    const KeyEncoderPool &pool() const { return m_pool; }
    // Counted, so that a waiting request never goes while a send of the
    // driver still waits for the line.
    void Send(const QString &psXmlOut, qint32 &piResult) override;

protected:
    EncoderLockDriver(DriverProfile profile, const DriverTable &table, QObject *parent);

    // KeyRequest (when its key type is served and its encoder taken, the
    // driver's record goes: sendTaken), CancelRequest and LinkPmsConf; false
    // for any other action.
    bool sendAction(const QString &action, qint32 &piResult) override;
    // The encoder that serves the request in m_xmlOut: its KeyCoder unless
    // the driver says otherwise.
    virtual QString requestEncoder() const;
    // SingleThread and KeyEncoderPoolSize of the type node.
    void readPoolOptions();
    // How the pool's "Added encoder" line shows the array bounds (see
    // KeyEncoderPool::setAddedLine); without blanks, slot 0 "-1", unless
    // the driver says otherwise.
    void showAddedEncoders(bool signBlanks, const QString &firstSlot = QStringLiteral("-1"));
    // DefRef1 of the LinkPmsConf in m_xmlOut, when numeric, becomes the
    // encoders' time-out in whole seconds; outside the bounds of a 16-bit
    // number, or of the "timeout range" row, it fails the action with a
    // numbered error and the time-out stays (the bounds hold for the whole
    // number it is rounded to). Until then the time-out is the
    // "timeout start" row's, else the pool's own.
    void takePmsConf();
    // Frees the encoder of a CancelRequest; "Error determining
    // KeyEncoder-Index" (of the "cancel" row's monitor type, none for
    // "none") for one the pool does not know.
    void cancelEncoder(const QString &encoder);
    // Whether the KeyType of the request in m_xmlOut is one of the "keytypes"
    // row (any without the row); else the request is refused as its
    // "KeyType" row says.
    bool keyTypeServed();
    // Takes the encoder for the request in m_xmlOut: true when the caller
    // sends it now. A busy encoder refuses it ("Busy") when refuseBusy, else
    // it waits its turn (the "queued" row's monitor type and line); a full
    // pool ("PoolFull") or queue ("QueueFull") refuses it. The refusals are
    // answered as answerAction.
    bool takeEncoder(const QString &encoder, const QString &answerAction = QStringLiteral("KeyAnswer"),
                     bool refuseBusy = false);
    // A reply (KeyAnswer unless said otherwise) made from a copy of the
    // request in m_xmlOut as the PMS sent it, AnswerStat status and
    // ClearText text when there is one. fromDevice raises it as the
    // table's "in" row says for the lock's own answers; without it the
    // reply is a local answer, raised as it stands.
    void answerKey(const QString &status, const QString &text,
                   const QString &replyAction = QStringLiteral("KeyAnswer"), bool fromDevice = false);
    // That reply, not yet raised.
    ActionRecord keyReply(const QString &status, const QString &text,
                          const QString &replyAction = QStringLiteral("KeyAnswer"));
    // Sends the request in m_xmlOut that waited for its encoder.
    virtual void sendTaken(qint32 &piResult) = 0;
    // Loads the request the encoder was busy with into m_xmlOut and frees
    // the encoder; Unknown and NotOutstanding are shown on the monitor
    // unless quiet.
    KeyEncoderPool::Answer takeAnswered(const QString &encoder, bool quiet = false);
    // The reply to the request in m_xmlOut: an incoming record of
    // answerAction with every attribute the request has too (key data
    // left out), AnswerStat and ClearText set.
    ActionRecord replyTo(const QString &answerAction, const QString &status, const QString &text,
                         bool withCodePage = false);
    // Raises the reply to the request in m_xmlOut.
    void answerRequest(const QString &answerAction, const QString &status, const QString &text,
                       bool withCodePage = false);
    // Sends a record whose monitor line shows each of the key values
    // masked as card data.
    void sendKeyRecord(const QString &record, const QList<std::pair<QString, QString>> &keyValues, qint32 &piResult);
    // The record with every key value masked (values shorter than four
    // characters are left).
    static QString maskedRecord(const QString &record, const QList<std::pair<QString, QString>> &keyValues);
    // The answer and text of a device status from the driver's "text" rows
    // (kind, code, answer, text; "*" any other code, "%1" the code, or
    // shown when given).
    std::pair<QString, QString> statusText(const QString &kind, const QString &code,
                                           const QString &shown = QString()) const;

    // Starts the once-a-second time-out check when the "timeout ticks" row
    // names this moment.
    void startTimeOuts(const QString &when);
    void linkStarted() override;
    void linkEnded() override;

    // A send of the driver is under way.
    bool sending() const { return m_sendDepth > 0; }

    KeyEncoderPool m_pool;

private:
    struct Refusal
    {
        qint32 monType;
        QString shown;  // the monitor line, "%1" the encoder
        QString status; // the answer
        QString text;   // its ClearText, "%1" the encoder
        bool withCodePage = false; // the reply's texts in the driver node's code page
    };
    bool sendWaiting(const KeyEncoderPool::Request &request);
    // The driver's "keyflow" row of the step (and case), without the two.
    QStringList flowRow(const QString &step, const QString &which = QString()) const;
    void refuse(const QString &which, const Refusal &byDefault, const QString &encoder, const QString &answerAction);

    const DriverTable &m_lockTable;
    int m_sendDepth = 0;
};

// The message of a negative encoder index.
inline const QString &EncoderIndexError()
{
    static const QString text = QStringLiteral("Error determining KeyEncoder-Index");
    return text;
}

} // namespace qor
