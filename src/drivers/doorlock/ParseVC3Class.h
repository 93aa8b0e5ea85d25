// The driver of the VC3 key encoders (Vingcard 3000): several encoders
// behind one line, each cutting one key at a time. KeyRequest, KeyDelete
// and KeyRead become tagged encoder records (a five-character header, then
// fields each led by 0x1E and a tag letter); the encoder's answer becomes
// the KeyAnswer or KeyRead reply of the request its encoder was busy with.
// A request for a busy encoder is answered "BY" at once, or with the
// blocked-encoder option "L" waits its turn in the encoder's queue.
#pragma once

#include "drivers/doorlock/EncoderLockDriver.h"

namespace qor {

class ParseVC3Class : public EncoderLockDriver
{
    Q_OBJECT
public:
    explicit ParseVC3Class(QObject *parent = nullptr);
    ~ParseVC3Class() override;

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    bool schemaCondition(const QString &name) const override;
    void sendTaken(qint32 &piResult) override;
    QString GetMonMask(const Variant &psBuffer) override;

private:
    static QString encoderOf(const QString &keyCoder);
    void keyRequest(qint32 &piResult);
    void keyDelete(qint32 &piResult);
    void keyRead(qint32 &piResult);
    // False when a busy encoder lets the request wait (option "L").
    bool refuseBusy(const QString &encoder) const;
    void writeKeyRequest(qint32 &piResult);
    // The configured translation of a one-character code, else the default.
    QString translated(const QString &folder, const QString &key, const QString &code, const QString &fallback) const;
    // The value of the first field of the data that carries the tag.
    static bool taggedField(const QString &data, QChar tag, QString &value);

    qint16 m_recordFormat = 1;
    qint16 m_printField = 0;
    qint16 m_pmsIdField = 1;
    QString m_cruise[4];
    bool m_useTrack1 = true;
    bool m_useTrack2 = true;
    QString m_sendKeyDelete = QStringLiteral("N");
    QString m_coTime = QStringLiteral("1200");
    QString m_userGroup = QStringLiteral("GUEST");
    QString m_roomType = QStringLiteral("SINGLE ROOM");
};

} // namespace qor
