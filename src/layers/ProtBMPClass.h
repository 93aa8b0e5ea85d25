// The BMP block framing ("LLC_BMP"): records between configurable start and
// end sequences with a block check placed before or after the end, optional
// DLE insertion, acknowledgements alone, framed or inside records, NULs
// around control characters, delays around acknowledgements, and a send that
// bids for the line with ENQ and resolves ENQ collisions.
#pragma once

#include "core/RaisedError.h"
#include "layers/ProtBlockClass.h"
#include "monitor/LinkMaskDecision.h"

#include <QList>
#include <QPointer>
#include <optional>

namespace qor {

class TimerControl;

class ProtBMPClass : public ProtBlockClass
{
    Q_OBJECT
public:
    explicit ProtBMPClass(QObject *parent = nullptr);
    ~ProtBMPClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    qint16 ReplyTimeOut() const override;
    void Received(const QString &psBuffer) override;
    // A record handed down while another one waits for its handshake (a
    // driver answering from the events that wait lets run) is kept and goes
    // once the one before it is through; up to MaxQueued records wait so.
    // Those not yet acknowledged when the framing is released are reported
    // then, each as a send that failed.
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

    static constexpr qsizetype MaxQueued = 64;

private:
    struct QueuedRecord
    {
        QString record;
        QString mon;
        // As the monitor and the error texts show it.
        QString shown;
    };
    void reportAtRelease() override;
    bool sendRecord(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer);
    void ReadChar(QChar psChar) override;
    void ReadRec(const QString &psFrame);
    QString buildFrame(const QString &data, bool monitorOnly);
    void sendAck(qint32 &result);
    void sendNak(qint32 &result);
    void sendCtl(char16_t c, qint32 &result);
    void receiveReset();
    bool endsFrame() const;
    QString removeDle(const QString &text) const;
    // The answer wait of a send.
    void answerWait(double seconds, bool stopOnAck, bool stopOnNak, bool stopOnEnq, bool waitWhileEnq);
    void enqWait();
    void collisionWait();
    void bid(qint32 &piResult);
    void raiseBidFailure(const QString &record);
    // The error of a record that a release leaves unsent.
    void reportNotSent(const QString &shown);
    bool collided() const;
    void firstBid(qint32 &piResult);
    void renewedBid(qint32 &piResult);
    void moReadCharTimer_Timer() override;
    void moBlockedByENQTimer_Timer();
    // The settings the road asks for with every record, read at Init and
    // again once the configuration changed.
    void readRoadSettings();
    void refreshRoadSettings();
    qint64 sendRetries();

    QString m_bmpPath;

    // Settings.
    QString m_start, m_end;
    qint64 m_startSelector = 0;
    int m_checkPos = 0;
    bool m_startCovered = false, m_endCovered = true, m_checkIgnored = false;
    qint32 m_minCheckLen = 0;
    int m_dleMode = 0;
    bool m_framedAck = false;
    qint16 m_inRecordAck = 0;
    QString m_enqFirst, m_answerEnqWithNak, m_retriesWithEnq;
    bool m_nakIgnored = false, m_enqIgnoredWhileBidding = false;
    qint16 m_leadingNul = 0, m_trailingNul = 0;
    double m_ackDelay = 0, m_postAckDelay = 0;
    int m_ackStep = 1, m_postAckStep = 1;
    double m_readCharTimeOut = 0.5, m_enqTimeOut = 3, m_ackTimeOut = 3, m_dataTimeOut = 8;
    int m_enqRetries = 4;
    int m_dataIntervalMs = 8000;
    bool m_enqUnlimited = true;
    quint64 m_roadRevision = 0;
    qint64 m_sendRetries = 0;
    // What reading LLC_SendRetries raised; raised again where a send needs it.
    std::optional<RaisedError> m_sendRetriesError;
    bool m_recsIgnoredWhileWaiting = false;

    // Run-time state.
    QString m_checkField;
    bool m_ackReceived = false, m_nakReceived = false, m_enqReceived = false;
    bool m_bidding = false, m_awaitingAck = false, m_restartWait = false;
    qint32 m_deliverWord = 0;
    QPointer<TimerControl> m_blockedByEnqTimer;
    QList<QueuedRecord> m_queued;
    // The shown form of the queued record being sent, while it is.
    std::optional<QString> m_queuedUnderWay;
    LinkMaskDecision m_maskDecision;
};

} // namespace qor
