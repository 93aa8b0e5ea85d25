// The driver of the "PMS Plus" lock systems (types TLP and TLP_VCP) on a
// serial line with the block framing: records of a command and tagged
// fields, each ended by ";". Key requests and key reads go one at a time
// per key encoder (a request for a busy encoder waits its turn in the
// encoder's bounded queue) and are answered by the encoder named in the
// answer's TA field; key data changes and deletes carry a server sequence
// number in TA instead and wait for their answer under it, for the send
// time-out and ten seconds more. Room status reports become RoomEquipment.
#pragma once

#include "drivers/common/OutstandingRequests.h"
#include "drivers/doorlock/EncoderLockDriver.h"

namespace qor {

class ParseTLPClass : public EncoderLockDriver
{
    Q_OBJECT
public:
    explicit ParseTLPClass(QObject *parent = nullptr);
    ~ParseTLPClass() override;

    // The line with the values of the track fields masked.
    QString GetMonMask(const Variant &psBuffer) override;
    static QString MaskedTracks(const QString &record);

    // The value of the first field of the tag; false when the field is
    // missing, unterminated or empty.
    static bool GetTagValue(const QString &record, const QString &tag, QString &value);
    // RC as a number; -1 missing, -2 not numeric.
    static qint32 GetResultCode(const QString &record);
    // "\" doubled, then ";" escaped with "\".
    static QString Escaped(const QString &text);

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    bool schemaCondition(const QString &name) const override;
    // The KeyCoder of the request in m_xmlOut; "0" for a key request
    // without one.
    QString requestEncoder() const override;
    void sendTaken(qint32 &piResult) override;

private:
    void takeRequest(bool read, qint32 &piResult);
    // Builds and sends the CCA or CCB of the request in m_xmlOut, or
    // refuses a key request whose record cannot be built.
    void sendRequest(bool read, qint32 &piResult);
    QString keyRequestRecord(bool &valid);
    QString keyReadRecord();
    void sendByReference(const QString &action, qint32 &piResult);
    void reply(const QString &action, const QString &replyAction, const QString &status,
               const QString &text = QString());
    QString nextServerSequence();
    QString commonRooms(const QString &keyOptions) const;
    QString convertIncomingTrack2(const QString &track2) const;
    // AnswerStat and ClearText of an answer, its text shown with the type.
    std::pair<QString, QString> resultOf(const QString &record, qint32 monType);
    void answerKey(const QString &record, bool read);
    void answerReference(const QString &record);
    void roomStatus(const QString &record);
    void setTracks(ActionRecord &answer, const QString &record) const;
    qint32 intOption(const QString &key) const;

    // Key data changes and deletes by reference, with the KeyAnswer to
    // give once answered.
    OutstandingRequests m_references;
    qint32 m_sendTimeOut = 10;
    qint32 m_sequence = 0;
    bool m_useTrack1 = true;
    bool m_useTrack2 = true;
    qint32 m_duplicateKeys = 0;
    qint32 m_track2Origin = 0;
    qint32 m_incomingTrack2 = 0;
    qint32 m_track3Mode = 0;
};

} // namespace qor
