// The driver of the M11 telephone switches (MD 110 and ASB 150). Towards
// the switch it writes short records of two-character codes, the room and
// further fields between delimiters (check-in, name change, check-out,
// class of service, do-not-disturb, message lamp, wake-up); the codes come
// from one of three built-in sets or a configured one. From the switch it
// takes fixed-position call-charge and room-status records.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseHISClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseHISClass(QObject *parent = nullptr);
    ~ParseHISClass() override;

    // The codes of one record format, by their configuration entry names.
    struct RecordCodeSet
    {
        QString Delimiter, CheckIn_1, CheckIn_2, CheckOut_1, CheckOut_2, CheckOut_3, Unbar_1, Unbar_2_Local,
            Unbar_2_National, Unbar_2_All, Unbar_3, Bar_1, Bar_2, Bar_3, MessageOn_1, MessageOn_2, MessageOff_1,
            MessageOff_2, Wakeup, NameChange, DND;
        bool CompressedFormat = false;
        qint32 Option = 0;
    };
    // The built-in set of the format; any format but 1 and 2 is format 0.
    static RecordCodeSet SetRecordFormat(qint32 format);

protected:
    void initOptions() override;
    bool schemaCondition(const QString &name) const override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    void ReadRecCfg();
    QString value(const QString &name) const;
    QString code(const QString &text) const;
    QString room() const;
    QString codeRecord(const QString &first, const QString &second, const QString &third) const;
    void sendGuest(const QString &firstCode, qint32 &piResult);
    void sendRoomEquipment(qint32 &piResult);

    std::optional<ActionRecord> m_action;
    bool m_processIncomingRecords = true;
    bool m_sendOutgoingRecords = true;
    bool m_chargeDateDdmm = true;
    bool m_ignoreEmptyDuration = false;
    qint32 m_zeroDurationValue = 1;
    qint32 m_unitPosition = 0;
    qint32 m_recordFormat = 0;
    RecordCodeSet m_codes = SetRecordFormat(0);
};

} // namespace qor
