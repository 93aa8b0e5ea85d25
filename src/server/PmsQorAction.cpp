// The action component.
#include "server/PmsQorAction.h"

#include "core/ValueTests.h"
#include "server/DbsGlobalStatus.h"
#include "server/DbsServer.h"
#include "server/PmsMisc.h"
#include "server/SqlNumber.h"

#include <QCryptographicHash>

namespace qor {

// Carries out hotel actions as direct statements on the PMS database: room assignments, equipment
// states, membership cards, guest messages, voice mail, settings and remote check-out queries. The
// methods record their call, reach the database through db(), and report trouble through failed().
// Those that add a numbered row draw its id from PmsMisc first. Init must store a global status
// with a server beforehand; without one the actions end with failure 1. Message rows in YMES are
// shared by AddGuestMessage, SetVoiceMail, GetGuestMessages and SetMessageState.
qint32 PmsQorAction::Init(DbsGlobalStatus *globalStatus)
{
    calls.append(QStringLiteral("Init"));
    if (!globalStatus || !globalStatus->server())
        return 1;
    m_globalStatus = globalStatus;
    return 0;
}

// Looks the server up anew on each call and gives null when there is none, so callers test the
// result before they use it.
PmsDatabase *PmsQorAction::db() const
{
    return m_globalStatus && m_globalStatus->server() ? &m_globalStatus->server()->database() : nullptr;
}

// Gives the failure code for both cases the callers lump together: the server's own code after a
// database error, or 1 when there is no server to ask.
qint32 PmsQorAction::failed() const
{
    return m_globalStatus && m_globalStatus->server() ? m_globalStatus->server()->noteFailure() : 1;
}

// ok tells a failed query from an absent key: an absent key gives an empty string with ok true,
// while a failed query or no database gives an empty string with ok false.
QString PmsQorAction::setting(const QString &key, bool &ok) const
{
    SqlResult row;
    ok = db() && db()->run(QStringLiteral("SELECT YSET_VALUE FROM YSET WHERE YSET_KEY = :SettingKey"),
                           {{QStringLiteral("SettingKey"), Variant(key)}}, row);
    return ok && !row.rows.isEmpty() ? row.rows[0].value(0).toString() : QString();
}

void PmsQorAction::AddRoomAssignment(const Variant &equipmentNumber, const Variant &poolId, const Variant &,
                                     Variant &answerStat, const Variant &, const Variant &roomNum, const Variant &wsNum,
                                     const Variant &equipmentStatus, qint32 &failure)
{
    calls.append(QStringLiteral("AddRoomAssignment:") + wsNum.toString());
    Variant id;
    SqlResult done;
    // The order of the || chain matters: the database is tested before it is dereferenced, and the
    // INSERT runs only once id is filled. Any step that fails skips the rest and leaves answerStat
    // untouched.
    if (!db() || PmsMisc::NextId(*db(), QStringLiteral("YRMA"), id) != 0
        || !db()->run(QStringLiteral("INSERT INTO YRMA (YRMA_ID, YRMA_EQUIP_NUM, YRMA_POOL_ID, YRMA_ROOM, YRMA_WSNUM, "
                                     "YRMA_STATUS) VALUES (:Id, :Equip, :Pool, :Room, :WsNum, :Status)"),
                      {{QStringLiteral("Id"), id},
                       {QStringLiteral("Equip"), Variant(equipmentNumber.toString())},
                       {QStringLiteral("Pool"), Variant(poolId.toString())},
                       {QStringLiteral("Room"), Variant(roomNum.toString())},
                       {QStringLiteral("WsNum"), Variant(wsNum.toString())},
                       {QStringLiteral("Status"), Variant(equipmentStatus.toString())}},
                      done)) {
        failure = failed();
        return;
    }
    answerStat = Variant(QStringLiteral("OK"));
    failure = 0;
}

// The action name is params[1], not params[0]. The status position depends on the action:
// results[1] for check-out and unknown actions, results[2] for the Locator ones. An unknown action
// answers "UR" with failure 0, and a failure leaves results as they came.
void PmsQorAction::MorPmsAction(const QList<Variant> &params, QList<Variant> &results, qint32 &failure)
{
    const QString action = params.value(1).toString();
    calls.append(QStringLiteral("MorPmsAction:") + action + u'/' + QString::number(params.size()));
    failure = 0;
    if (!db()) {
        failure = 1;
        return;
    }
    if (action == QStringLiteral("GuestRemoteChko")) {
        SqlResult guest;
        // The guest number is compared as it came: 5001.4 is no guest 5001.
        const Variant guestNum = SqlBoundNumber(params.value(4), Variant(qint64(-1)));
        // YPST_GUEST holds text, hence TO_CHAR around the reservation id. Only a reservation in
        // status 1 is found; one in another status answers "NF". Postings of 80 and 40 for guest
        // 5001 give a balance of 120. With no postings SUM is NULL, which the fallback below turns
        // into 0 rather than a missing balance.
        if (!db()->run(
                QStringLiteral("SELECT YRES_ID, (SELECT SUM(YPST_AMOUNT) FROM YPST WHERE YPST_GUEST = "
                               "TO_CHAR(YRES_ID)) BALANCE FROM YRES WHERE YRES_ID = :GuestNum AND YRES_STATUS = 1"),
                {{QStringLiteral("GuestNum"), guestNum}}, guest)) {
            failure = failed();
            return;
        }
        if (guest.rows.isEmpty())
            results = {Variant(), Variant(QStringLiteral("NF"))};
        else
            results = {Variant(), Variant(QStringLiteral("OK")),
                       Variant(guest.rows[0].value(1).numericForm().value_or(0))};
        return;
    }
    // The prefix test takes in any action whose name begins with "Locator". Nothing is written to
    // the database.
    if (action.startsWith(QStringLiteral("Locator"))) {
        // The locator text and its expiry are taken as given.
        results = {params.value(6), params.value(7), Variant(QStringLiteral("OK"))};
        return;
    }
    results = {Variant(), Variant(QStringLiteral("UR"))};
}

void PmsQorAction::AddMembershipCard(const Variant &reference, const Variant &track2, qint32 &failure)
{
    calls.append(QStringLiteral("AddMembershipCard"));
    Variant id;
    SqlResult done;
    // The track data itself is not stored, only the SHA-256 of its UTF-8 bytes as 64 hex digits.
    // Equal tracks give equal hashes, so a change of encoding or algorithm would stop new rows
    // from matching those already stored.
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(track2.toString().toUtf8(), QCryptographicHash::Sha256).toHex());
    if (!db() || PmsMisc::NextId(*db(), QStringLiteral("YMBC"), id) != 0
        || !db()->run(QStringLiteral("INSERT INTO YMBC (YMBC_ID, YMBC_REF, YMBC_TRACK2_HASH) VALUES (:Id, :Ref, :Hash)"),
                      {{QStringLiteral("Id"), id},
                       {QStringLiteral("Ref"), Variant(reference.toString())},
                       {QStringLiteral("Hash"), Variant(hash)}},
                      done)) {
        failure = failed();
        return;
    }
    failure = 0;
}

// An absent setting is no failure: timeOut then holds an empty string and failure is 0. timeOut is
// overwritten on failure too, so callers look at failure first.
void PmsQorAction::GetCCTimeOut(Variant &timeOut, qint32 &failure)
{
    calls.append(QStringLiteral("GetCCTimeOut"));
    bool ok = false;
    timeOut = Variant(setting(QStringLiteral("CCTimeOut"), ok));
    failure = ok ? 0 : failed();
}

// Follows the same rule as GetCCTimeOut: an absent key gives an empty string and failure 0.
void PmsQorAction::GetEftPsd2(Variant &value, qint32 &failure)
{
    calls.append(QStringLiteral("GetEftPsd2"));
    bool ok = false;
    value = Variant(setting(QStringLiteral("EftPsd2"), ok));
    failure = ok ? 0 : failed();
}

void PmsQorAction::SetRoomEquipment(const Variant &roomNum, const Variant &state, const Variant &userId, Variant &,
                                    const Variant &icfgId, qint32 &failure)
{
    calls.append(QStringLiteral("SetRoomEquipment:") + roomNum.toString() + u'/' + state.toString() + u'/' +
                 icfgId.toString());
    SqlResult done;
    const QList<SqlParam> values = {{QStringLiteral("Room"), Variant(roomNum.toString())},
                                    {QStringLiteral("State"), Variant(state.toString())},
                                    {QStringLiteral("UserId"), Variant(userId.toString())},
                                    {QStringLiteral("IcfgId"), icfgId}};
    // The room's old rows go before the new one is inserted, so the room ends with its latest
    // state only. Both statements share one value list, of which the DELETE names just :Room.
    if (!db() || !db()->run(QStringLiteral("DELETE FROM YEQP WHERE YEQP_ROOM = :Room"), values, done)
        || !db()->run(QStringLiteral("INSERT INTO YEQP (YEQP_ROOM, YEQP_STATE, YEQP_USER, YEQP_ICFG_ID) VALUES "
                                     "(:Room, :State, :UserId, :IcfgId)"),
                      values, done)) {
        failure = failed();
        return;
    }
    failure = 0;
}

// Stores a text message as kind 0 in state 5; kind 1 is kept for the rows of SetVoiceMail.
// messageId and answerStat are set only after the INSERT has succeeded.
void PmsQorAction::AddGuestMessage(const Variant &icfgId, const Variant &roomNum, const Variant &guestNum, qint32,
                                   const Variant &text, qint32, Variant &messageId, Variant &answerStat,
                                   qint32 &failure)
{
    calls.append(QStringLiteral("AddGuestMessage"));
    Variant id;
    SqlResult done;
    if (!db() || PmsMisc::NextId(*db(), QStringLiteral("YMES"), id) != 0
        || !db()->run(QStringLiteral("INSERT INTO YMES (YMES_ID, YMES_ICFG_ID, YMES_ROOM, YMES_GUEST, YMES_KIND, "
                                     "YMES_STATE, YMES_TEXT) VALUES (:Id, :IcfgId, :Room, :Guest, 0, 5, :MsgText)"),
                      {{QStringLiteral("Id"), id},
                       {QStringLiteral("IcfgId"), icfgId},
                       {QStringLiteral("Room"), Variant(roomNum.toString())},
                       {QStringLiteral("Guest"), guestNum},
                       {QStringLiteral("MsgText"), Variant(text.toString())}},
                      done)) {
        failure = failed();
        return;
    }
    messageId = id;
    answerStat = Variant(QStringLiteral("OK"));
    failure = 0;
}

// Voice mail that is present adds a new kind 1 row on each call. Otherwise the guest's kind 1 rows
// move to state 6 and stay in the table; messageId and messageText are then left as they came, and
// the answer is "OK" even when no row matched.
void PmsQorAction::SetVoiceMail(const Variant &icfgId, const Variant &roomNum, const Variant &guestNum,
                                const Variant &voiceMail, qint32, Variant &messageId, Variant &messageText,
                                Variant &answerStat, qint32 &failure)
{
    calls.append(QStringLiteral("SetVoiceMail:") + voiceMail.toString());
    SqlResult done;
    // Only the part before the first '|' decides: "N|3" gives "N" and counts as none, "2|x" gives
    // "2" and counts as present. The comparison is by exact text, so "00" counts as present.
    const QString first = voiceMail.toString().section(u'|', 0, 0);
    const bool present = HasValue(voiceMail) && first != QStringLiteral("N") && first != QStringLiteral("0");
    if (!db()) {
        failure = 1;
        return;
    }
    if (present) {
        Variant id;
        if (PmsMisc::NextId(*db(), QStringLiteral("YMES"), id) != 0
            || !db()->run(QStringLiteral("INSERT INTO YMES (YMES_ID, YMES_ICFG_ID, YMES_ROOM, YMES_GUEST, YMES_KIND, "
                                         "YMES_STATE, YMES_TEXT) VALUES (:Id, :IcfgId, :Room, :Guest, 1, 5, :MsgText)"),
                          {{QStringLiteral("Id"), id},
                           {QStringLiteral("IcfgId"), icfgId},
                           {QStringLiteral("Room"), Variant(roomNum.toString())},
                           {QStringLiteral("Guest"), guestNum},
                           {QStringLiteral("MsgText"), Variant(QStringLiteral("Voice mail"))}},
                          done)) {
            failure = failed();
            return;
        }
        messageId = id;
        messageText = Variant(QStringLiteral("Voice mail"));
    } else if (!db()->run(QStringLiteral("UPDATE YMES SET YMES_STATE = 6 WHERE YMES_GUEST = :Guest AND YMES_KIND = 1"),
                          {{QStringLiteral("Guest"), guestNum}}, done)) {
        failure = failed();
        return;
    }
    answerStat = Variant(QStringLiteral("OK"));
    failure = 0;
}

// Hands the messages back as four parallel arrays in ascending id order: the same index in ids,
// kinds, states and texts belongs to one message.
void PmsQorAction::GetGuestMessages(const Variant &, const Variant &guestNum, const Variant &messageId, Variant &ids,
                                    Variant &kinds, Variant &states, Variant &texts, Variant &answerStat,
                                    qint32 &failure)
{
    calls.append(QStringLiteral("GetGuestMessages:") + messageId.toString());
    SqlResult rows;
    // A message id takes precedence, and the guest number then plays no part in the search.
    const bool byId = HasValue(messageId);
    const bool ok =
        db()
        && db()->run(byId ? QStringLiteral("SELECT YMES_ID, YMES_KIND, YMES_STATE, YMES_TEXT FROM YMES WHERE YMES_ID = "
                                           ":MessageId ORDER BY YMES_ID")
                          : QStringLiteral("SELECT YMES_ID, YMES_KIND, YMES_STATE, YMES_TEXT FROM YMES WHERE "
                                           "YMES_GUEST = :Guest ORDER BY YMES_ID"),
                     {{QStringLiteral("MessageId"), messageId}, {QStringLiteral("Guest"), guestNum}}, rows);
    if (!ok) {
        failure = failed();
        return;
    }
    QList<Variant> i, k, s, t;
    for (const QList<Variant> &row : rows.rows) {
        i.append(row.value(0));
        k.append(row.value(1));
        s.append(row.value(2));
        t.append(row.value(3));
    }
    ids = Variant::array(i);
    kinds = Variant::array(k);
    states = Variant::array(s);
    texts = Variant::array(t);
    // No match is an answer, not a failure: the four arrays are empty, the status is "NF" and
    // failure is 0.
    answerStat = Variant(rows.rows.isEmpty() ? QStringLiteral("NF") : QStringLiteral("OK"));
    failure = 0;
}

// Writes the state as given, with no check of its range or of the row's present state. An id that
// matches no row also ends with failure 0, since the count of changed rows is not read.
void PmsQorAction::SetMessageState(const Variant &messageId, qint32 state, qint32 &failure)
{
    calls.append(QStringLiteral("SetMessageState:") + messageId.toString() + u'=' + QString::number(state));
    SqlResult done;
    if (!db() || !db()->run(QStringLiteral("UPDATE YMES SET YMES_STATE = :State WHERE YMES_ID = :MessageId"),
                            {{QStringLiteral("State"), Variant(state)}, {QStringLiteral("MessageId"), messageId}},
                            done)) {
        failure = failed();
        return;
    }
    failure = 0;
}

} // namespace qor
