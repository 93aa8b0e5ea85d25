// The driver of the Saflok lock systems (types SL4, SLK and SL6). At link
// start it sends the init record every 20 seconds until the lock system
// answers with its link numbers; the link is reported alive 4 seconds
// later. KeyRequest and KeyDelete become fixed-position "20" records for
// their encoder; the lock system's "62" answers become KeyAnswers, with
// follow-up records for some statuses put into the object's send road.
// The password of the key service is read enciphered; the declared
// placeholder is never sent.
#pragma once

#include "drivers/doorlock/EncoderLockDriver.h"

#include <memory>

namespace qor {

class Timer;

class ParseSLKClass : public EncoderLockDriver
{
    Q_OBJECT
public:
    explicit ParseSLKClass(QObject *parent = nullptr);
    ~ParseSLKClass() override;

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    bool schemaCondition(const QString &name) const override;
    void sendTaken(qint32 &piResult) override;
    void closeLinkStart(qint32 &piResult) override;
    void linkEnded() override;

private:
    enum class Variant4 { SL4, SLK, SL6 };

    static QString encoderOf(const QString &keyCoder);
    QString requestEncoder() const override;
    bool isSendKeyDelete() const;
    void readPassword();
    // The password of a record; empty when none is configured.
    QString password(const QString &userId) const;
    // The password of the request in m_xmlOut; without one the encoder is
    // freed and the request refused "UR", and the password is empty.
    QString passwordOrRefusal(const QString &encoder);
    QString keyLevel(const QString &roomNum, const QString &suiteInfo) const;
    QString roomNum() const;
    void keyDelete(qint32 &piResult);
    void writeKeyRequest(qint32 &piResult);
    void writeKeyDelete(qint32 &piResult);
    void sendInitRecord(qint32 &piResult);
    void keyAnswer(const QString &record);
    QString stationStatus(const QString &record) const;
    QHash<QString, QString> linkValues() const;
    // The record with its password and track data masked, for the monitor.
    QString shownRecord(const QString &record, const QStringList &keyData) const;

    Variant4 m_variant = Variant4::SLK;
    QString m_sendKeyDelete = QStringLiteral("N");
    QString m_password;
    QString m_pwdOption;
    QString m_keyLevel = QStringLiteral("1");
    QString m_coTime = QStringLiteral("1200");
    QString m_keyOptionsDefault;
    qint16 m_passNumberOption = 1;
    QString m_useTrack2 = QStringLiteral("Y");
    QString m_useTrack1 = QStringLiteral("Y");
    qint16 m_suiteHandling = 0;
    QString m_link1 = QStringLiteral("01");
    QString m_link2 = QStringLiteral("01");
    std::unique_ptr<Timer> m_initTimer;
    std::unique_ptr<Timer> m_aliveTimer;
};

} // namespace qor
