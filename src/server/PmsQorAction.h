// The action component: room assignments (YRMA), remote check-outs over the
// reservations and the ledger, membership cards (YMBC, the card track kept
// only as a hash), the link's time-outs and flags (YSET), room equipment
// (YEQP) and guest messages (YMES: kind 0 text, 1 voice mail; the states are
// those the transport uses, 5 new and waiting). Every member ends with a
// failure code (0 success); calls() lists the members called, in order.
#pragma once

#include "core/Variant.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

namespace qor {

class DbsGlobalStatus;
class PmsDatabase;

class PmsQorAction : public QObject
{
    Q_OBJECT
public:
    explicit PmsQorAction(QObject *parent = nullptr) : QObject(parent) {}

    qint32 Init(DbsGlobalStatus *globalStatus);
    void AddRoomAssignment(const Variant &equipmentNumber, const Variant &poolId, const Variant &guestPin,
                           Variant &answerStat, const Variant &clearText, const Variant &roomNum, const Variant &wsNum,
                           const Variant &equipmentStatus, qint32 &failure);
    void MorPmsAction(const QList<Variant> &params, QList<Variant> &results, qint32 &failure);
    void AddMembershipCard(const Variant &reference, const Variant &track2, qint32 &failure);
    void GetCCTimeOut(Variant &timeOut, qint32 &failure);
    void GetEftPsd2(Variant &value, qint32 &failure);
    void SetRoomEquipment(const Variant &roomNum, const Variant &state, const Variant &userId, Variant &unused,
                          const Variant &icfgId, qint32 &failure);
    void AddGuestMessage(const Variant &icfgId, const Variant &roomNum, const Variant &guestNum, qint32 msgType,
                         const Variant &text, qint32 rcvType, Variant &messageId, Variant &answerStat, qint32 &failure);
    void SetVoiceMail(const Variant &icfgId, const Variant &roomNum, const Variant &guestNum, const Variant &voiceMail,
                      qint32 rcvType, Variant &messageId, Variant &messageText, Variant &answerStat, qint32 &failure);
    // The messages of a guest (or the one with the id): four parallel lists.
    void GetGuestMessages(const Variant &roomNum, const Variant &guestNum, const Variant &messageId, Variant &ids,
                          Variant &kinds, Variant &states, Variant &texts, Variant &answerStat, qint32 &failure);
    void SetMessageState(const Variant &messageId, qint32 state, qint32 &failure);

    QStringList calls;

private:
    PmsDatabase *db() const;
    qint32 failed() const;
    QString setting(const QString &key, bool &ok) const;

    QPointer<DbsGlobalStatus> m_globalStatus;
};

} // namespace qor
