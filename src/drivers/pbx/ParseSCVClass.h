// The driver of the Caracas switches (type SCV) and of the DVS 8818
// connector (type NSG, which speaks the V3 records). Every record has the
// same head: a two-character type, a digit, the extension in 6 characters
// and ten zeros. Towards the switch it writes guest records (V4 or V3),
// direct-dial assignments, language, class of service, message lamp,
// do-not-disturb and wake-up records; from it, it raises call charges,
// minibar postings, room status, voicemail state, wake-up orders and
// results and requests to resynchronise. On its own it keeps the switch's
// clock set with a periodic time record and loads the article list into the
// switch one article a second.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

#include <QPointer>

namespace qor {

class TimerControl;

class ParseSCVClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseSCVClass(QObject *parent = nullptr);
    ~ParseSCVClass() override;

    // The time record for that moment: "0B0", the empty head, "710", the
    // date, the time and the day of the week (1 Monday to 7 Sunday).
    static QString TimeRecord(const QDateTime &now);
    // The start record of an article swap (empty key) or an article record.
    static QString ArticleRecord(const QString &key, const QString &text, bool start);
    void StartArticleSwap();
    const QString &articleList() const { return m_articleList; }
    qint32 articleIndex() const { return m_articleIndex; }
    bool articleTimerRunning() const;

protected:
    void initOptions() override;
    bool schemaCondition(const QString &name) const override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void keepUndelivered(const QString &psXmlOut, qint32 piResult) override;
    QString linkStartProbe() const override;
    void linkStarted() override;

private:
    bool v4() const { return m_versionMode != QLatin1String("0"); }
    // Raises the record unless a record of this action failed already.
    void raise(const QString &record, qint32 &piResult);
    QString guestName() const;
    void sendDids(const QString &prefix, const QString &room, qint32 &piResult,
                  const std::function<QString(qint32 status)> &assignFor);
    QString guestRecordV4(const QString &room, QChar function, const QString &language, const QString &name,
                          const QString &swap, const QString &oldRoom) const;
    QString guestRecordV3(QChar function, const QString &language, const QString &name) const;
    void sendGuestIn(qint32 &piResult);
    void sendGuestdataChange(qint32 &piResult);
    void sendGuestOut(qint32 &piResult);
    void sendRoomEquipment(qint32 &piResult);
    void sendWakeup(bool set, qint32 &piResult);
    void sendDataThrough(qint32 &piResult);

    void receiveCall(const QString &record);
    void receiveMinibar(const QString &type, const QString &record);
    ActionRecord roomAction(const QString &action, const QString &record) const;

    void moSendTimer_Timer();
    void moArticleSwapTimer_Timer();
    bool linkAboveCommOff() const;

    QString m_versionMode = QStringLiteral("1");
    QString m_wakeupMode = QStringLiteral("1");
    QString m_sendBindOnStartup = QStringLiteral("1");
    QString m_amtPin = QStringLiteral("8");
    QString m_messageType = QStringLiteral("3");
    QString m_chargePosition = QStringLiteral("0");
    QString m_useUnits = QStringLiteral("0");
    qint32 m_timeRecordPeriod = 0;
    qint32 m_timeRecordElapsed = 0;
    qint32 m_inRequestType = 528;
    QString m_articleList;
    qint32 m_articleIndex = 0;
    // The action ended before its records: nothing to keep.
    bool m_ended = false;
    QPointer<TimerControl> m_sendTimer;
    QPointer<TimerControl> m_articleSwapTimer;
};

} // namespace qor
