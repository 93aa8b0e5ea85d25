// The driver of the voicemail systems on the one-line CTG record protocol
// (the CTG types): check-ins, guest-data changes, room moves, check-outs and
// message lamps become short room records; message-waiting reports and
// database-swap requests come back as room equipment and resynchronisation
// requests. Two protocol variants: Encore (trailing blanks, room moves) and
// HIS.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseAVCClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseAVCClass(QObject *parent = nullptr);
    ~ParseAVCClass() override;

    void Received(const QString &psBuffer) override;

protected:
    void initOptions() override;
    bool schemaCondition(const QString &name) const override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    void sendRoomRecord(const QString &room, const QString &classOfService, qint32 &piResult);
    void sendGuestRecords(const ActionRecord &guest, qint32 &piResult);
    QString blanks(qint32 count) const;

    bool m_encore = true;
    bool m_sendLanguage = false;
    bool m_sendName = false;
    qint32 m_dbSwapOption = 1;
};

} // namespace qor
