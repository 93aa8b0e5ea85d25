// The driver of the Marlok key encoder on a serial line: one short
// fixed-width record per key command (new or duplicate key, key delete,
// room move), answered by the encoder with ACK or NAK in its fourth
// character. By the wait option a command waits for that answer or is
// answered at once ("not confirmed"); a command that waits while another
// one is open waits its turn in a bounded first-in first-out queue, and an
// answer goes to the command of the key coder it names.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseMLKClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseMLKClass(QObject *parent = nullptr);
    ~ParseMLKClass() override;

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    bool schemaCondition(const QString &name) const override;

private:
    // The record of the command in m_xmlOut; empty when there is none.
    QString recordOf(const QString &action) const;
    // Whether the command waits for the encoder's answer.
    bool waits(const QString &action) const;
    void command(const QString &action, qint32 &piResult);
    // Answers the command in m_xmlOut.
    void answer(const QString &action, const QString &status, const QString &text = QString());

    QString m_waitOption = QStringLiteral("Y");
    QString m_sendKeyDelete = QStringLiteral("Y");
    qint16 m_roomMove = 0;
    // The command that waits for the Marlok's answer, as the PMS sent it;
    // a later one takes its place.
    QString m_pending;
};

} // namespace qor
