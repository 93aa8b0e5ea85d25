// The driver of the TIG and SRL call-accounting systems. Towards them it
// writes line records (check-in, check-out, class of service), room data
// records with the guest number and name, direct-dial numbers assigned and
// released, room transfers, do-not-disturb, message lamp and wake-up
// records, in three protocol variants (the third with sharing guests);
// from them it takes call charges, minibar postings, room status and
// voicemail state.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseTIGClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseTIGClass(QObject *parent = nullptr);
    ~ParseTIGClass() override;

    // The room data record ("SR", "SS" for a sharer with protocol 2) of
    // the action record.
    void TIG_SendNameChange(const ActionRecord &record, qint32 &piResult);

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void keepUndelivered(const QString &psXmlOut, qint32 piResult) override;

private:
    static QString memberOf(const ActionRecord &record, const QString &name);
    QString value(const QString &name) const { return m_action ? memberOf(*m_action, name) : QString(); }
    QString guestField(const QString &guestNum) const;
    QString lang16(const QString &language) const;
    QString lang2(const QString &language) const;
    QString GetNameField(const QString &first, const QString &second) const;
    QString nameTail(const QString &first, const QString &second) const;
    void SendLineRecord(const QString &room, const QString &state, qint32 &piResult);
    void sendDid(const QString &room, bool assign, const QString &pool, const QString &number, qint32 &piResult);
    void walkDids(const QString &prefix, const QString &room, qint32 &piResult,
                  const std::function<std::optional<bool>(qint32 status)> &assignFor);
    void sendGuestIn(qint32 &piResult);
    void sendGuestdataChange(qint32 &piResult);
    void sendGuestOut(qint32 &piResult);
    void sendRoomEquipment(qint32 &piResult);

    std::optional<ActionRecord> m_action;
    qint32 m_protocol = 2;
    bool m_useNamedisplay = true;
    bool m_useDoNotDisturb = true;
    bool m_adjustNameLength = true;
    QString m_messageOffCharacter = QStringLiteral("2");
    bool m_endedEarly = false;
};

} // namespace qor
