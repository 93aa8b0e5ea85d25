// The driver of the IFX guest-fax systems. Check-ins and check-outs become
// the fax system's room records, each sent under a wait for its "AK" with
// one repetition; one that stays unanswered can be kept in the
// configuration and end the link, so that it goes again at the next link
// start. The fax system's charges become postings, acknowledged once the
// PMS accepted them; a repeated charge is acknowledged again without being
// posted twice; a resynchronisation request is refused.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

#include <QPointer>

namespace qor {

class TimerControl;

class ParseIFXClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    enum SendState : qint32 { Idle = 0, StartAgain = 1, Waiting = 2, Closed = 3 };

    explicit ParseIFXClass(QObject *parent = nullptr);
    ~ParseIFXClass() override;

    void Send(const QString &psXmlOut, qint32 &piResult) override;

    // The room records and the refusal of a resynchronisation request.
    static QString CheckInRecord(const QString &room);
    static QString CheckOutRecord(const QString &room);
    static QString RefusalRecord(const QString &requestNum);

    SendState sendState() const { return m_state; }
    qint32 lastSequence() const { return m_lastSequence; }

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void closeLinkStart(qint32 &piResult) override;

private:
    // Sends the room record, waits for its "AK" (once more after a
    // time-out) and, when it stays unanswered, keeps the document and ends
    // the link as the setting says.
    void sendCycle(const QString &doc, const QString &record, qint32 &piResult);
    void keepAndEnd(const QString &doc, qint32 piResult);
    void moSendTimeout_Timer();
    void receiveCharge(const QString &record, bool fax);
    void SendOutByQueue(const QString &record);

    QString m_reInitOnLnkErr = QStringLiteral("Y");
    qint32 m_commandTimeout = 20;
    qint32 m_lastSequence = -1;
    SendState m_state = Idle;
    qint32 m_sendCount = 0;
    QPointer<TimerControl> m_sendTimeout;
    // The document of the Send under way (another may come in while a
    // record waits for its answer).
    QString m_currentDoc;
};

} // namespace qor
