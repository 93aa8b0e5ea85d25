// The key-card rows of the interface server.
#include "server/SvrKeyCards.h"

#include "actions/ActionNames.h"
#include "actions/XmlLogicModule.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "layers/CommMainClass.h"
#include "server/ParseSvrClass.h"
#include "server/SqlParamList.h"
#include "server/SvrHandlerContext.h"

#include <QDateTime>

namespace qor {

namespace {

using Ctx = SvrHandlerContext;

QDateTime NowToTheSecond()
{
    const QDateTime now = EventLoop::current().now();
    return now.addMSecs(-now.time().msec());
}

// A card's sequence number runs 0 to 999 within its destination: one
// request makes at most as many cards as there are numbers, so no two of
// them share one.
constexpr qint32 MaxCardsPerRequest = 1000;

qint32 NextSeq(qint32 seq)
{
    return (seq % MaxCardsPerRequest + 1) % MaxCardsPerRequest;
}

} // namespace

bool SvrKeyCards::run(const QString &sql, const Variant &params) const
{
    CommMainClass *comm = m_context.transport();
    return comm && comm->Query(sql, 0, 0, params);
}

bool SvrKeyCards::InsertIcrd(ActionValue &rec, const Variant &destType, const Variant &destId, qint32 active,
                             const QString &answerStat)
{
    CommMainClass *comm = m_context.transport();
    if (!comm)
        return false;
    // The count comes with the request: one beyond the numbers a card can
    // have is refused before any row is written.
    const Variant asked = Ctx::attr(rec, QStringLiteral("KeyCount"));
    if (Ctx::switchNumber(asked) > MaxCardsPerRequest)
        throw RaisedError(Parse_InvAttrValue, QString(),
                          QStringLiteral("Invalid KeyCount=\"%1\" (at most %2 cards in one request)")
                              .arg(asked.toString())
                              .arg(MaxCardsPerRequest));
    const QDateTime now = NowToTheSecond();
    Ctx::setAttr(rec, QStringLiteral("Date"), Variant(now.toString(QStringLiteral("yyMMdd"))));
    Ctx::setAttr(rec, QStringLiteral("Time"), Variant(now.toString(QStringLiteral("HHmmss"))));
    const QString n = QString::number(m_context.qorNum());
    const Variant guest = Ctx::attr(rec, QStringLiteral("GuestNum"));
    const Variant profile = Ctx::attr(rec, QStringLiteral("DefRef0"));

    QString sql = QStringLiteral("SELECT MAX(ICRD_SEQ_NUM) SEQ FROM ICRD WHERE ICRD_ICFG_ID = ") + n
                  + QStringLiteral(" AND ICRD_DEST_TYPE = :DestType AND ICRD_DEST_ID = :DestId AND ICRD_ACTIVE = 1");
    Variant params = AddSqlParam(QStringLiteral("DestType"), destType, 3);
    params = AddSqlParam(QStringLiteral("DestId"), destId, 3, params);
    XmlDocClass &toDevices = m_context.towardsDevices();
    if (SchemaHasAttr(toDevices, QStringLiteral("KeyRequestSchema_O"), QStringLiteral("GuestNum")) && HasValue(guest)) {
        sql += QStringLiteral(" AND ICRD_YRES_ID = :GuestNum");
        params = AddSqlParam(QStringLiteral("GuestNum"), guest, 3, params);
    }
    if (SchemaHasAttr(toDevices, QStringLiteral("KeyRequestSchema_O"), QStringLiteral("DefRef0")) && HasValue(profile)) {
        sql += QStringLiteral(" AND ICRD_XCMS_ID = :Profile");
        params = AddSqlParam(QStringLiteral("Profile"), profile, 3, params);
    }
    qint32 seq = 0;
    if (run(sql, params)) {
        const Variant highest = comm->ReadField(Variant(QStringLiteral("SEQ")));
        // The last three digits of the highest number as it stands (a
        // stored number beyond 32 bits counts on from its own digits).
        if (const std::optional<qint64> top = RoundToInteger<qint64>(highest))
            seq = NextSeq(qint32(*top % 1000));
    }
    const bool withTrack2 = !(Ctx::flags(rec, QStringLiteral("RequestType")) == 4
                              && GetActionName(rec) == QLatin1String("KeyRequest"));
    if (!Ctx::has(rec, QStringLiteral("GuestFormattedname")))
        Ctx::setAttr(rec, QStringLiteral("GuestFormattedname"), Ctx::attr(rec, QStringLiteral("GuestName")));
    const qint32 count = Ctx::flags(rec, QStringLiteral("KeyCount"));
    bool result = false;
    for (qint32 card = 0; card < count; ++card) {
        Variant id;
        if (!comm->GetNextId(QStringLiteral("ICRD"), id))
            return false;
        QStringList columns = {QStringLiteral("ICRD_ID"),      QStringLiteral("ICRD_ICFG_ID"),  QStringLiteral("ICRD_ANSWERSTAT"),
                               QStringLiteral("ICRD_DEST_TYPE"), QStringLiteral("ICRD_DEST_ID"), QStringLiteral("ICRD_USERID"),
                               QStringLiteral("ICRD_WSNUM"),   QStringLiteral("ICRD_KEYTYPE"),  QStringLiteral("ICRD_KEYOPTIONS"),
                               QStringLiteral("ICRD_SUITEINFO"), QStringLiteral("ICRD_TRACK1"), QStringLiteral("ICRD_TRACK3"),
                               QStringLiteral("ICRD_TRACK3_CHAR"), QStringLiteral("ICRD_SEQ_NUM"), QStringLiteral("ICRD_DATE"),
                               QStringLiteral("ICRD_GN_FRM"),  QStringLiteral("ICRD_ACTIVE")};
        const QString track3 = Ctx::attr(rec, QStringLiteral("Track3")).toString();
        QList<QPair<Variant, qint32>> values = {
            {id, 3},
            {Variant(m_context.qorNum()), 3},
            {Variant(answerStat), 5},
            {destType, 3},
            {destId, 3},
            {Ctx::attr(rec, QStringLiteral("UserID")), 5},
            {Ctx::attr(rec, QStringLiteral("WSNum")), 5},
            {card == 0 ? Ctx::attr(rec, QStringLiteral("KeyType")) : Variant(QStringLiteral("D")), 5},
            {Ctx::attr(rec, QStringLiteral("KeyOptions")), 5},
            {Ctx::attr(rec, QStringLiteral("SuiteInfo")), 5},
            {Ctx::attr(rec, QStringLiteral("Track1")), 5},
            {Variant(track3), 5},
            {Variant(track3.left(256)), 5},
            {Variant(seq), 3},
            {Variant::fromDateTime(now), 7},
            {Variant(Ctx::attr(rec, QStringLiteral("GuestFormattedname")).toString().left(64)), 5},
            {Variant(active), 3}};
        if (HasValue(guest)) {
            columns << QStringLiteral("ICRD_YRES_ID");
            values.append({guest, 3});
        }
        if (HasValue(profile)) {
            columns << QStringLiteral("ICRD_XCMS_ID");
            values.append({profile, 3});
        }
        if (withTrack2) {
            columns << QStringLiteral("ICRD_TRACK2");
            values.append({Ctx::attr(rec, QStringLiteral("Track2")), 5});
        }
        Variant insertParams;
        QStringList names;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const QString name = QStringLiteral("P%1").arg(i);
            names << u':' + name;
            insertParams = AddSqlParam(name, values.at(i).first, values.at(i).second, insertParams);
        }
        result = run(QStringLiteral("INSERT INTO ICRD (") + columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                         + names.join(QStringLiteral(", ")) + u')',
                     insertParams);
        seq = NextSeq(seq);
    }
    return result;
}

bool SvrKeyCards::UpdateIcrd(const ActionValue &rec, const Variant &destType, const Variant &destId, qint32 active,
                             const QString &answerStat, const Variant &oldDestType, const Variant &oldDestId,
                             bool matchTrack2)
{
    const QString action = GetActionName(rec);
    const QString n = QString::number(m_context.qorNum());
    const Variant guest = Ctx::attr(rec, QStringLiteral("GuestNum"));
    const Variant profile = Ctx::attr(rec, QStringLiteral("DefRef0"));
    const Variant track2 = Ctx::attr(rec, QStringLiteral("Track2"));
    const bool keyRequest = action == QLatin1String("KeyRequest");
    const bool change = action == QLatin1String("KeydataChange");
    const bool deletion = action == QLatin1String("KeyDelete");
    const QDateTime requested = XmlToDateTime(Ctx::attr(rec, QStringLiteral("Date")).toString(),
                                              Ctx::attr(rec, QStringLiteral("Time")).toString());

    if (keyRequest && answerStat == QLatin1String("OK")) {
        // A new key ends every older card of the destination, a duplicate
        // only the older cards that were never confirmed.
        QString sql = QStringLiteral("UPDATE ICRD SET ICRD_ACTIVE = 0 WHERE ICRD_ICFG_ID = ") + n
                      + QStringLiteral(" AND ICRD_DEST_TYPE = :DestType AND ICRD_DEST_ID = :DestId AND ICRD_ACTIVE = 1"
                                       " AND ICRD_DATE < :KeyDate");
        Variant params = AddSqlParam(QStringLiteral("DestType"), destType, 3);
        params = AddSqlParam(QStringLiteral("DestId"), destId, 3, params);
        params = AddSqlParam(QStringLiteral("KeyDate"), Variant::fromDateTime(requested), 7, params);
        if (HasValue(guest)) {
            sql += QStringLiteral(" AND ICRD_YRES_ID = :GuestNum");
            params = AddSqlParam(QStringLiteral("GuestNum"), guest, 3, params);
        }
        if (HasValue(profile)
            && SchemaHasAttr(m_context.towardsDevices(), QStringLiteral("KeyRequestSchema_O"), QStringLiteral("DefRef0"))) {
            sql += QStringLiteral(" AND ICRD_XCMS_ID = :Profile");
            params = AddSqlParam(QStringLiteral("Profile"), profile, 3, params);
        }
        if (Ctx::attr(rec, QStringLiteral("KeyType")).toString() != QLatin1String("N"))
            sql += QStringLiteral(" AND ICRD_ANSWERSTAT <> 'OK'");
        run(sql, params);
    }

    // The rows concerned.
    const bool moved = HasValue(oldDestId);
    QString where = QStringLiteral(" WHERE ICRD_ICFG_ID = ") + n
                    + QStringLiteral(" AND ICRD_DEST_TYPE = :WDestType AND ICRD_DEST_ID = :WDestId AND ICRD_ACTIVE = 1");
    Variant params = AddSqlParam(QStringLiteral("WDestType"), moved ? oldDestType : destType, 3);
    params = AddSqlParam(QStringLiteral("WDestId"), moved ? oldDestId : destId, 3, params);
    if (HasValue(guest)) {
        where += QStringLiteral(" AND ICRD_YRES_ID = :WGuestNum");
        params = AddSqlParam(QStringLiteral("WGuestNum"), guest, 3, params);
    }
    if (HasValue(profile)) {
        const QString list = profile.toString();
        QStringList any;
        for (qint32 i = 0; i < qMax(1, GetListCount(list, QStringLiteral("|"))); ++i) {
            const QString name = QStringLiteral("WProfile%1").arg(i);
            any << QStringLiteral("ICRD_XCMS_ID = :") + name;
            params = AddSqlParam(name, Variant(GetListItem(list, i, QStringLiteral("|"))), 3, params);
        }
        where += QStringLiteral(" AND (") + any.join(QStringLiteral(" OR ")) + u')';
    }
    if (matchTrack2 && (change || deletion)) {
        where += QStringLiteral(" AND ICRD_TRACK2 = :WTrack2");
        params = AddSqlParam(QStringLiteral("WTrack2"), track2, 5, params);
    }

    if (keyRequest) {
        QStringList sets = {QStringLiteral("ICRD_ANSWERSTAT = :AnswerStat"), QStringLiteral("ICRD_ACTIVE = :Active")};
        params = AddSqlParam(QStringLiteral("AnswerStat"), Variant(answerStat), 5, params);
        params = AddSqlParam(QStringLiteral("Active"), Variant(active), 3, params);
        for (const char *name : {"Track1", "Track2", "Track3"}) {
            const Variant value = Ctx::attr(rec, QString::fromLatin1(name));
            if (!HasValue(value) || (QLatin1String(name) == QLatin1String("Track2") && Ctx::flags(rec, QStringLiteral("RequestType")) == 4))
                continue;
            sets << QStringLiteral("ICRD_%1 = :%2").arg(QString::fromLatin1(name).toUpper(), QString::fromLatin1(name));
            params = AddSqlParam(QString::fromLatin1(name), value, 5, params);
            if (QLatin1String(name) == QLatin1String("Track3")) {
                sets << QStringLiteral("ICRD_TRACK3_CHAR = :Track3Char");
                params = AddSqlParam(QStringLiteral("Track3Char"), Variant(value.toString().left(256)), 5, params);
            }
        }
        params = AddSqlParam(QStringLiteral("KeyDate"), Variant::fromDateTime(requested), 7, params);
        return run(QStringLiteral("UPDATE ICRD SET ") + sets.join(QStringLiteral(", ")) + where
                       + QStringLiteral(" AND ICRD_DATE = :KeyDate AND ICRD_ANSWERSTAT = 'SV'"),
                   params);
    }
    if (change && answerStat == QLatin1String("SV")) {
        QStringList sets = {QStringLiteral("ICRD_ANSWERSTAT = 'SV'"), QStringLiteral("ICRD_SUITEINFO = :SuiteInfo")};
        params = AddSqlParam(QStringLiteral("SuiteInfo"), Ctx::attr(rec, QStringLiteral("SuiteInfo")), 5, params);
        const QString options = Ctx::attr(rec, QStringLiteral("KeyOptions")).toString();
        if (!options.contains(u'|')) {
            sets << QStringLiteral("ICRD_KEYOPTIONS = :KeyOptions");
            params = AddSqlParam(QStringLiteral("KeyOptions"), Variant(options), 5, params);
        }
        if (moved) {
            sets << QStringLiteral("ICRD_DEST_TYPE = :DestType") << QStringLiteral("ICRD_DEST_ID = :DestId");
            params = AddSqlParam(QStringLiteral("DestType"), destType, 3, params);
            params = AddSqlParam(QStringLiteral("DestId"), destId, 3, params);
        }
        return run(QStringLiteral("UPDATE ICRD SET ") + sets.join(QStringLiteral(", ")) + where
                       + QStringLiteral(" AND ICRD_ANSWERSTAT = 'OK'"),
                   params);
    }
    if (change) {
        params = AddSqlParam(QStringLiteral("Active"), Variant(active), 3, params);
        params = AddSqlParam(QStringLiteral("AnswerStat"), Variant(answerStat), 5, params);
        params = AddSqlParam(QStringLiteral("UserId"), Ctx::attr(rec, QStringLiteral("UserID")), 5, params);
        params = AddSqlParam(QStringLiteral("WsNum"), Ctx::attr(rec, QStringLiteral("WSNum")), 5, params);
        return run(QStringLiteral("UPDATE ICRD SET ICRD_ACTIVE = :Active, ICRD_ANSWERSTAT = :AnswerStat, ICRD_USERID = "
                                  ":UserId, ICRD_WSNUM = :WsNum")
                       + where + QStringLiteral(" AND ICRD_ANSWERSTAT = 'SV'"),
                   params);
    }
    if (deletion && answerStat == QLatin1String("DE")) {
        CommMainClass *comm = m_context.transport();
        // The highest number goes back into the statement as it was read:
        // rounded, a stored 2.6 would be 3 and deactivate the highest card
        // too, a 2.5 would be 2 and leave a 2 active beside it.
        Variant highest(qint32(0));
        if (run(QStringLiteral("SELECT MAX(ICRD_SEQ_NUM) SEQ FROM ICRD") + where, params)) {
            const Variant value = comm->ReadField(Variant(QStringLiteral("SEQ")));
            if (HasNumber(value))
                highest = value;
        }
        params = AddSqlParam(QStringLiteral("Now"), Variant::fromDateTime(NowToTheSecond()), 7, params);
        params = AddSqlParam(QStringLiteral("UserId"), Ctx::attr(rec, QStringLiteral("UserID")), 5, params);
        params = AddSqlParam(QStringLiteral("WsNum"), Ctx::attr(rec, QStringLiteral("WSNum")), 5, params);
        const QString sets = QStringLiteral("UPDATE ICRD SET ICRD_ANSWERSTAT = 'DE', ICRD_DATE = :Now, ICRD_USERID = "
                                            ":UserId, ICRD_WSNUM = :WsNum");
        run(sets + where, params);
        // The rows marked "DE" above are still active: the second statement
        // deactivates all but the highest numbers.
        params = AddSqlParam(QStringLiteral("Active"), Variant(active), 3, params);
        params = AddSqlParam(QStringLiteral("Highest"), highest, 3, params);
        return run(sets + QStringLiteral(", ICRD_ACTIVE = :Active") + where + QStringLiteral(" AND ICRD_SEQ_NUM < :Highest"),
                   params);
    }
    return false;
}

} // namespace qor
