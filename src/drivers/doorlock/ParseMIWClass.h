// The driver of the AL4H key-card encoders behind one serial line: a key
// record of 97 characters per key request, carrying the encoder and a
// sequence number that survives restarts in the user's settings; the
// encoder's answer names both and answers the request outstanding there. A
// request for a busy encoder waits its turn in the key-encoder pool.
#pragma once

#include "drivers/doorlock/EncoderLockDriver.h"

#include <QHash>

namespace qor {

class ParseMIWClass : public EncoderLockDriver
{
    Q_OBJECT
public:
    explicit ParseMIWClass(QObject *parent = nullptr);
    ~ParseMIWClass() override;

protected:
    void initOptions() override;
    void receiveRecord(const QString &record) override;
    void sendTaken(qint32 &piResult) override;
    bool schemaCondition(const QString &name) const override;

private:
    // The two-digit encoder of the KeyCoder in m_xmlOut.
    QString requestEncoder() const override;
    void storeSequenceNumber() const;

    qint32 m_sequence = 0;
    QString m_settingsName = QStringLiteral("Qor5_Settings\\MIW\\1");
    // The sequence number sent to each busy encoder.
    QHash<QString, QString> m_sequenceOf;
};

} // namespace qor
