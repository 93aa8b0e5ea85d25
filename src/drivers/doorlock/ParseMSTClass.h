// The driver of the Messerschmitt key encoders: KeyRequest and KeyDelete
// become fixed-width records ended by a carriage return; the encoder's
// "22" answer becomes the KeyAnswer of the last request sent while its
// encoder matches, one request on the line at a time with the rest waiting
// their turn. The
// lock system's time request is answered with the date and time, and its
// room states and minibar charges become RoomEquipment and PostSimple.
#pragma once

#include "drivers/doorlock/EncoderLockDriver.h"

namespace qor {

class ParseMSTClass : public EncoderLockDriver
{
    Q_OBJECT
public:
    explicit ParseMSTClass(QObject *parent = nullptr);
    ~ParseMSTClass() override;
    QString GetMonMask(const Variant &psBuffer) override;

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    bool schemaCondition(const QString &name) const override;
    void sendTaken(qint32 &piResult) override;

private:
    static QString encoderOf(const QString &keyCoder);
    void keyRequest(qint32 &piResult);
    void keyDelete(qint32 &piResult);
    void keyAnswer(const QString &record);
    void posting(const QString &room, const QString &article, const QString &stamp);

    QString m_coTime = QStringLiteral("12");
    qint32 m_startPosition = 17;
    QString m_keyOptionsDefault;
    bool m_keyAnswers = true;
    bool m_guestNums = true;
    // The request whose answer is awaited with its encoder (none once it
    // was answered).
    QString m_pendingCoder;
    QString m_pendingRequest;
};

} // namespace qor
