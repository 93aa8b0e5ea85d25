// The frame of the door-lock drivers whose encoders take a key in two
// steps over records of fields between the separator U+00B3 (a separator
// before, between and after the fields): the driver first announces the
// request to the encoder, the encoder answers with its own announcement,
// and only then the key record goes, through the object's own send road.
// The encoder's time-out starts anew when the key record goes. Its answer
// reaches the PMS after the operator has had a few seconds to take the card
// out; the encoder stays busy until then, and no time-out frees it meanwhile
// (a cancel does, and the answer still goes).
#pragma once

#include "drivers/common/OutstandingRequests.h"
#include "drivers/doorlock/EncoderLockDriver.h"

#include <QHash>
#include <memory>
#include <optional>

namespace qor {

class TwoStepLockDriver : public EncoderLockDriver
{
    Q_OBJECT
public:
    ~TwoStepLockDriver() override;
    QString GetMonMask(const Variant &psBuffer) override;

protected:
    TwoStepLockDriver(DriverProfile profile, const DriverTable &table, QObject *parent);

    static const QChar Separator;
    // The record of the fields.
    static QString joined(const QStringList &fields);
    // Field n (from 1) of a record: present only when it has text and a
    // separator follows it.
    static std::optional<QString> field(const QString &record, int n);

    // The operator wait: a number of seconds, else the last value stays.
    void readOperatorWait();
    // The key-request flow of the frame (the first step sent when the
    // encoder is free), KeyDelete and DataThrough; every action is taken.
    bool sendAction(const QString &action, qint32 &piResult) override;
    // Sends the KeyDelete in m_xmlOut.
    virtual void keyDelete(qint32 &piResult) = 0;
    // The first record of the request in m_xmlOut; empty when the key goes
    // at once.
    virtual QString announcement(const QString &encoder) const = 0;
    // The key record of the request in m_xmlOut.
    virtual QString keyRecord(const QString &encoder) = 0;
    // The field of the key records that holds key data (from 1), 0 none.
    virtual int keyDataField(const QString &record) const = 0;
    // The encoder announced itself: its key record goes.
    void encoderAnnounced(const QString &encoder, const QString &unusedWarning);
    // The encoder answered its key: after the operator wait the request is
    // answered with the status (no ClearText), the text shown.
    void encoderAnswered(const QString &encoder, const QString &type, const QString &status, const QString &text);
    // Sends a DataThrough record, its key data masked on the monitor.
    void sendThrough(qint32 &piResult);
    void sendTaken(qint32 &piResult) override;

    qint32 m_operatorWait = 3;

private:
    struct WaitingAnswer
    {
        QString encoder;
        QString status;
        QString text;     // shown when the answer goes
        QString document; // the request it answers
    };
    void answerAfterWait(const QString &wait);

    // The operator waits, by a number of their own: a cancel may free the
    // encoder during one, and its next request be answered meanwhile.
    std::unique_ptr<OutstandingRequests> m_operatorWaits;
    QHash<QString, WaitingAnswer> m_answers;
    qint64 m_waitCount = 0;
    // The wait that holds each encoder busy.
    QHash<QString, QString> m_answeringWait;
    // The request each encoder serves, by encoder, for its key record.
    QHash<QString, QString> m_pending;
};

} // namespace qor
