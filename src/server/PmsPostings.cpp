// The posting component.
#include "server/PmsPostings.h"

#include "core/EventLoop.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "server/DbsGlobalStatus.h"
#include "server/DbsServer.h"
#include "server/PmsMisc.h"

#include <QDateTime>

namespace qor {

// Turns posting calls into YPST rows and reads voucher entries from YSET. PostingSimple,
// PostCheckDetail and two of PostGlobal's functions rearrange their arguments for book, which
// tests them, draws an id from PmsMisc and inserts the row. Refusals travel in the answer with
// failure code 0; a nonzero code means no server or a failed database step. Init must succeed
// first, because the database is reached through the global status it stores.
qint32 PmsPostings::Init(DbsGlobalStatus *globalStatus)
{
    calls.append(QStringLiteral("Init"));
    if (!globalStatus || !globalStatus->server())
        return 1;
    m_globalStatus = globalStatus;
    return 0;
}

// Both tests come before the id is drawn, so a refused posting uses up no id. A refusal sets
// answer alone, "OK" sets answer and postId, and a nonzero return leaves both as the caller passed
// them.
qint32 PmsPostings::book(const QString &function, const Variant &postType, const Variant &destId,
                         const Variant &destType, const Variant &zdcoId, const Variant &psacId, const Variant &amount,
                         const QString &guest, const Variant &article, const Variant &cashier, const QString &check,
                         qint32 icfgId, Variant &answer, Variant &postId)
{
    if (!m_globalStatus || !m_globalStatus->server())
        return 1;
    DbsServer *server = m_globalStatus->server();
    PmsDatabase &db = server->database();
    // An amount without a value passes and is booked as it came; only one that is present but not
    // numeric is refused.
    if (HasValue(amount) && !HasNumber(amount, true)) {
        answer = Variant(QStringLiteral("NG"));
        return 0;
    }
    // Type 0 is the room case. A type with no numeric form becomes -99 and skips the lookup, where
    // a fallback of 0 would demand a room.
    if (destType.numericForm().value_or(-99) == 0) {
        SqlResult room;
        if (!db.run(QStringLiteral("SELECT YRMS_ID FROM YRMS WHERE YRMS_ID = :DestId"),
                    {{QStringLiteral("DestId"), destId}}, room))
            return server->noteFailure();
        if (room.rows.isEmpty()) {
            answer = Variant(QStringLiteral("NF"));
            return 0;
        }
    }
    Variant id;
    if (PmsMisc::NextId(db, QStringLiteral("YPST"), id) != 0)
        return server->noteFailure();
    SqlResult written;
    // Destination and cashier are stored as text whatever type they arrive in. The date is the
    // event loop's clock, so a virtual clock dates the row too.
    const QList<SqlParam> values = {
        {QStringLiteral("Id"), id},           {QStringLiteral("IcfgId"), Variant(icfgId)},
        {QStringLiteral("Func"), Variant(function)}, {QStringLiteral("PostType"), postType},
        {QStringLiteral("DestId"), Variant(destId.toString())}, {QStringLiteral("DestType"), destType},
        {QStringLiteral("ZdcoId"), zdcoId},   {QStringLiteral("PsacId"), psacId},
        {QStringLiteral("Amount"), amount},   {QStringLiteral("Guest"), Variant(guest)},
        {QStringLiteral("Article"), article}, {QStringLiteral("Cashier"), Variant(cashier.toString())},
        {QStringLiteral("CheckNum"), Variant(check)}, {QStringLiteral("Now"), Variant::fromDateTime(EventLoop::current().now())}};
    if (!db.run(QStringLiteral("INSERT INTO YPST (YPST_ID, YPST_ICFG_ID, YPST_FUNC, YPST_POST_TYPE, YPST_DEST_ID, "
                               "YPST_DEST_TYPE, YPST_ZDCO_ID, YPST_PSAC_ID, YPST_AMOUNT, YPST_GUEST, YPST_ARTICLE, "
                               "YPST_CASHIER, YPST_CHECK, YPST_DATE) VALUES (:Id, :IcfgId, :Func, :PostType, :DestId, "
                               ":DestType, :ZdcoId, :PsacId, :Amount, :Guest, :Article, :Cashier, :CheckNum, :Now)"),
                values, written))
        return server->noteFailure();
    answer = Variant(QStringLiteral("OK"));
    postId = id;
    return 0;
}

// The unnamed arguments, the caller's date and time among them, are not booked; the ICFG id is
// fixed at 0.
void PmsPostings::PostingSimple(const Variant &zdcoId, const Variant &amount, const Variant &destId,
                                const Variant &destType, const QString &guest, const Variant &, const Variant &,
                                const Variant &, const Variant &article, const QString &, const Variant &,
                                const Variant &, const Variant &cashier, const QString &check, Variant &answer,
                                Variant &postId, qint32 &failure)
{
    calls.append(QStringLiteral("PostingSimple"));
    failure = book(QStringLiteral("PostingSimple"), Variant(), destId, destType, zdcoId, Variant(), amount, guest,
                   article, cashier, check, 0, answer, postId);
}

// params[0] picks the function and the rest are read by fixed position. value() gives a default
// Variant past the end, so a short list does not fail on access.
void PmsPostings::PostGlobal(const QList<Variant> &params, QList<Variant> &results, qint32 &failure)
{
    const QString function = params.value(0).toString();
    calls.append(QStringLiteral("PostGlobal:") + function + u'/' + QString::number(params.size()));
    failure = 0;
    // Seeding from the incoming results keeps the caller's value where a branch sets none, such as
    // the second entry on "UR" or "NG".
    Variant answer = results.value(0);
    Variant second = results.value(1);
    if (function == QStringLiteral("CheckVoucher")) {
        if (!m_globalStatus || !m_globalStatus->server()) {
            failure = 1;
            return;
        }
        SqlResult row;
        DbsServer *server = m_globalStatus->server();
        // Voucher 1234 is looked up under the key "Voucher:1234".
        if (!server->database().run(QStringLiteral("SELECT YSET_VALUE FROM YSET WHERE YSET_KEY = :VoucherKey"),
                                    {{QStringLiteral("VoucherKey"), Variant(QStringLiteral("Voucher:") +
                                                                           params.value(1).toString())}},
                                    row)) {
            failure = server->noteFailure();
            return;
        }
        answer = Variant(row.rows.isEmpty() ? QStringLiteral("NF") : QStringLiteral("OK"));
        second = row.rows.isEmpty() ? Variant(0) : row.rows[0].value(0);
    } else if (function == QStringLiteral("PostSimple") || function == QStringLiteral("PostVoucher")) {
        // The ICFG id sits at position 25 for PostSimple and 26 for PostVoucher; the other
        // positions are shared. Without a usable number it is 0.
        const qint32 icfg
            = RoundToInteger<qint32>(params.value(function == QStringLiteral("PostSimple") ? 25 : 26)).value_or(0);
        failure = book(function, params.value(1), params.value(2), params.value(3), params.value(12),
                       params.value(13), params.value(14), params.value(4).toString(), params.value(19),
                       params.value(11), params.value(23).toString(), icfg, answer, second);
    } else {
        answer = Variant(QStringLiteral("UR"));
    }
    results = {answer, second};
}

// clearText lands in the article column and checkNum in the check column; the time argument is
// dropped. The new id stays local, as the caller has no parameter for it.
void PmsPostings::PostCheckDetail(const Variant &checkNum, const Variant &clearText, const QDateTime &, Variant &answer,
                                  qint32 &failure)
{
    calls.append(QStringLiteral("PostCheckDetail"));
    Variant id;
    failure = book(QStringLiteral("CheckDetail"), Variant(), Variant(), Variant(), Variant(), Variant(), Variant(),
                   QString(), clearText, Variant(), checkNum.toString(), 0, answer, id);
}

} // namespace qor
