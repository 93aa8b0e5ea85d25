// What the pay-TV head ends of one record family share: every record is
// wrapped in an envelope of a four-character sequence number, a block number,
// the record type and (mostly) the room. The driver numbers the records it
// starts itself and echoes the number of the request it answers; the head of
// a request travels to the PMS side in PostNum and comes back with its
// answer. The family's options (TV-rights texts, welcome flag, message page,
// bill display) are read here, and so are the answers that follow from them:
// guest lists, bills, messages, remote check-outs, wake-up orders and the
// acknowledgements and refusals of device records. A member of the family
// is this class with its profile, its schema table and the variations that
// its head end asks for.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class PayTvRecordDriver : public DeviceDriverClass
{
    Q_OBJECT
public:
    ~PayTvRecordDriver() override;

    qint32 messMaxBlocks() const { return m_messMaxBlocks; }
    double billViewMultiply() const { return m_billViewMultiply; }
    // The next number NextSeqNum would give, without taking it.
    qint32 seqCounter() const { return m_seqNum; }
    // The first characters of a record (18 unless told), blank-filled.
    static QString RecordHead(const QString &record, qint32 width = 18);

protected:
    PayTvRecordDriver(DriverProfile profile, const DriverTable &table, QObject *parent);

    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    QString linkStartProbe() const override;

    // A member's own options, read after the family's at Init.
    virtual void initMemberOptions() {}
    // Sends one record: the sequence number and the block number in front
    // of the body. wait marks a check-in or check-out, after which a member
    // may wait for the device's acknowledgement.
    virtual void sendEnveloped(const QString &body, const QString &seqNum, const QString &block, qint32 &piResult,
                               bool wait);
    // The acknowledgement of a record the driver sent has come.
    virtual void acknowledged() {}
    // The body of a check-in or guest-data change; empty sends nothing.
    virtual QString checkInBody(const ActionRecord &guest, bool change);
    // Whether an INIT record starts a database resynchronisation now.
    virtual bool resyncOnInit();

    // The next number of a record the driver starts itself.
    QString NextSeqNum();
    // Answers to a device record, through the controller's send road.
    void SendErrRecord(const QString &code, const QString &seqNum);
    void SendVerRecord(const QString &seqNum);
    // The TV-rights text of a Tvright value, right-aligned in three.
    QString tvRightsField(const Variant &tvright) const;

private:
    void sendOwn(const QString &body, qint32 &piResult, bool wait);
    void sendPostList(qint32 &piResult);
    void sendPostAnswer(qint32 &piResult);
    void sendBill(qint32 &piResult);
    void sendRemoteCheckout(qint32 &piResult);
    void sendMessages(qint32 &piResult);
    QString infoBody(const ActionRecord &item, const QString &room) const;
    void raiseOrRefuse(const ActionRecord &action, const QString &seqNum, bool withCodePage = false);

    qint32 m_seqNum = 0;
    QString m_tvNoRights = QStringLiteral(" ");
    QString m_tvNoPayTv = QStringLiteral(" ");
    QString m_tvNoAdult = QStringLiteral(" ");
    QString m_tvAll = QStringLiteral(" ");
    QString m_tvDefault = QStringLiteral(" ");
    Variant m_tvRights;
    QString m_welcomeDisplayFlag = QStringLiteral("0");
    QString m_billDisplayUseDc = QStringLiteral("N");
    qint32 m_messPageWidth = 36;
    qint32 m_messPageLength = 8;
    qint32 m_messMaxBlocks = 5;
    double m_billViewMultiply = 1;
};

} // namespace qor
