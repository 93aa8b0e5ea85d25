// The driver of the ITC guest-room control system. Check-ins, room moves,
// check-outs and message lamps become the controller's keyword records
// (items "KEY=\"value\"" joined by ":"); its room states, do-not-disturb
// changes, alarms and status requests become RoomEquipment and DataResync
// actions, its minibar transactions PostSimple actions acknowledged once
// complete. On the night audit the minibar article list can go to the
// controller, one article a second; only one record is on its way to the
// controller at a time.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

#include <memory>

namespace qor {

class Timer;

class ParseITCClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseITCClass(QObject *parent = nullptr);
    ~ParseITCClass() override;

    // The identifier of a record (the text before the first "=" of its
    // first item) and that item's value after its last "=", trimmed; false
    // when the first item is empty.
    static bool GetITCRecordID(const QString &psRec, QString &psId, QString &psValue);
    // The value of the first item "psKey=value" (one "=" only), trimmed and
    // without double quotes; false when no item matches.
    static bool GetITCField(const QString &psRec, const QString &psKey, QString &psValue);

    const QString &articleList() const { return m_articleList; }
    bool articleSwapRunning() const;
    bool isSendLocked() const;

protected:
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void initOptions() override;

private:
    // One record to the controller under the send lock.
    void sendLocked(const QString &record, qint32 &piResult);
    void SendCheckinBlock(const QString &room, const QString &formattedName, const QString &name,
                          const QString &language, qint32 &piResult);
    void SendCheckoutRecord(const QString &room, qint32 &piResult);
    void SendTransferRecord(const QString &room, const QString &language, qint32 &piResult);
    void SendVacancyRecord(const QString &room, bool unrented, qint32 &piResult);
    void SendMsgWaitRecord(const QString &room, const QString &lampStatus, qint32 &piResult);
    bool roomHasText(const QString &room);
    void StartDBSwap();
    void raiseRoomEquipment(const QString &room, const QString &member, const QString &value);
    void raiseAlarm(const QString &room, const QString &msg);

    void receiveMinibar(const QString &id, const QString &record);
    void readMbSession(const QString &record);
    void readMbData(const QString &record);
    void ResetMbTransaction();
    void SendMbAck(qint64 transNum);
    void StartArticleSwap();
    void moArticleSwapTimer_Timer();

    QString m_articleList;
    qsizetype m_articleIndex = 0;
    qint64 m_mbTransNum = 0;
    qint64 m_mbItemCount = 0;
    qint64 m_mbLastItem = 0;
    QString m_mbRoom, m_mbUserID, m_mbDate, m_mbTime;
    std::unique_ptr<Timer> m_articleSwapTimer;
    std::unique_ptr<Timer> m_pendingRecordTimer;
};

} // namespace qor
