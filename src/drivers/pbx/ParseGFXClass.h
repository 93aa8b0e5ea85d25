// The driver of the GFX telephone switches. Check-in, check-out, guest
// data and room equipment are acknowledged sequences of records for one
// extension (line status, name display, message lamp and the records 61
// and 67 of some system modes), kept in a table of ten extensions: the
// first record goes from Send, the switch's acknowledgements move the
// sequence on, and a step left unacknowledged for 30 s is repeated. The
// switch's call charges, minibar postings, room status, voicemail state,
// wake-up records and resynchronisation requests go to the PMS side, the
// first three acknowledged.
#pragma once

#include "drivers/common/DeviceDriverClass.h"
#include "core/TimerControl.h"

#include <QPointer>
#include <array>

namespace qor {

class ParseGFXClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseGFXClass(QObject *parent = nullptr);
    ~ParseGFXClass() override;

    // One sequence of one extension.
    struct ExtensionEntry
    {
        QString Extension = QStringLiteral("-1");
        QString ActionName;
        qint64 sentMs = 0;
        bool Busy = false;
        qint32 Step = 0;
        qint32 Retries = 0;
        // Repeats asked by refusals of the switch.
        qint32 refusals = 0;
        std::optional<ActionRecord> ActionRec;
        // The action document, kept when the sequence is given up.
        QString actionXml;
    };
    static constexpr int TableSize = 10;

    // The entry (1 to 10) of the extension: the one that has it, else with
    // getFree the first free one, else 1; -1 without getFree.
    qint32 GetExtensionIndex(const QString &extension, bool getFree) const;
    const ExtensionEntry &entry(qint32 index) const { return m_entries.at(index - 1); }

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void linkStarted() override;
    void keepUndelivered(const QString &psXmlOut, qint32 piResult) override;

private:
    QString value(const QString &name) const;
    static QString memberOf(const ActionRecord &record, const QString &name);
    // Writes the record at once, or through the send queue.
    void write(const QString &record, bool queue, qint32 &piResult);
    void SendStatusRec(const QString &room, const QString &code, const QString &status, bool queue, qint32 &piResult);
    void SendNameRec(const ActionRecord &record, bool withName, bool queue, qint32 &piResult);
    void SendClassRec(const ActionRecord &record, bool queue, qint32 &piResult);
    void SendLampRec(const ActionRecord &record, bool queue, qint32 &piResult);
    void startSequence(const QString &actionName, qint32 step, const QString &psXmlOut, qint32 &piResult,
                       const std::function<void(const ActionRecord &, qint32 &)> &first);
    void freeEntry(ExtensionEntry &e);
    void advance(ExtensionEntry &e, qint32 step, const std::function<void(const ActionRecord &)> &record);
    void repeatAfterRefusal(ExtensionEntry &e, const std::function<void(const ActionRecord &)> &record);
    void giveUp(ExtensionEntry &e);
    void acknowledged(const QString &code, const QString &record);
    void moSendTimeout_Timer();
    void answer(const QString &record, bool passedOn);
    void receiveCharge(const QString &record);
    void receiveMinibar(const QString &record);
    void receiveWakeup72(const QString &record);

    std::array<ExtensionEntry, TableSize> m_entries;
    std::optional<ActionRecord> m_action;
    QString m_sendingXml;
    QPointer<TimerControl> m_sendTimeout;
    qint32 m_namedisplayMode = 0;
    qint32 m_swapMode = 0;
    qint32 m_rec67Mode = 0;
    qint32 m_wakeupMode = 0;
    QString m_rec41Flag = QStringLiteral("1");
    bool m_endedEarly = false;
};

} // namespace qor
