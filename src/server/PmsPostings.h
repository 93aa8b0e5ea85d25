// The posting component: books postings into the ledger table YPST and
// answers with a two-letter status and the posting id. A room destination
// that is no room of the PMS is refused ("NF"), an amount that is no number
// too ("NG"); a voucher's balance comes from the settings table YSET.
// Every member ends with a failure code (0 success); calls() lists the
// members called, in order.
#pragma once

#include "core/Variant.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

namespace qor {

class DbsGlobalStatus;

class PmsPostings : public QObject
{
    Q_OBJECT
public:
    explicit PmsPostings(QObject *parent = nullptr) : QObject(parent) {}

    qint32 Init(DbsGlobalStatus *globalStatus);
    void PostingSimple(const Variant &zdcoId, const Variant &amount, const Variant &destId, const Variant &destType,
                       const QString &guest, const Variant &guestName, const Variant &dateTime, const Variant &artNum,
                       const Variant &article, const QString &covers, const Variant &supplementTel,
                       const Variant &supplementDef, const Variant &cashier, const QString &check, Variant &answer,
                       Variant &postId, qint32 &failure);
    void PostGlobal(const QList<Variant> &params, QList<Variant> &results, qint32 &failure);
    void PostCheckDetail(const Variant &checkNum, const Variant &clearText, const QDateTime &when, Variant &answer,
                         qint32 &failure);

    QStringList calls;

private:
    // Books one line; the answer and the new id, or a failure code.
    qint32 book(const QString &function, const Variant &postType, const Variant &destId, const Variant &destType,
                const Variant &zdcoId, const Variant &psacId, const Variant &amount, const QString &guest,
                const Variant &article, const Variant &cashier, const QString &check, qint32 icfgId, Variant &answer,
                Variant &postId);

    QPointer<DbsGlobalStatus> m_globalStatus;
};

} // namespace qor
