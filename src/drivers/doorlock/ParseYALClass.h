// The driver of the Yaletronics key encoders: each KeyRequest one key
// record of 29 characters for its encoder (named by one character), the
// encoder's one-letter answer the KeyAnswer of the request it serves. An
// encoder stays busy a few seconds after its answer while the operator
// takes the card out; requests for a busy encoder wait their turn.
#pragma once

#include "drivers/doorlock/EncoderLockDriver.h"

namespace qor {

class ParseYALClass : public EncoderLockDriver
{
    Q_OBJECT
public:
    explicit ParseYALClass(QObject *parent = nullptr);
    ~ParseYALClass() override;

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void sendTaken(qint32 &piResult) override;

private:
    // The encoder character of a KeyCoder: its first, "1" for none.
    static QString encoderOf(const QString &keyCoder);
    QString requestEncoder() const override;
    QString userName(const QString &pmsUserId) const;

    bool m_defaultValidity = false;
    QString m_cardId = QStringLiteral("99");
    QString m_hotelCode = QStringLiteral("00000");
    QString m_userName = QStringLiteral("ZUNDA");
    qint16 m_operatorWait = 3;
};

} // namespace qor
