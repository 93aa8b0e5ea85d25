// MorAction of the database transport: actions, guest messages and room
// equipment through the action component (a check detail through the
// posting component).
#include "server/CommDbsClass.h"

#include "actions/ActionNames.h"
#include "actions/ActionRecord.h"
#include "actions/ActionValue.h"
#include "actions/AnswerStatus.h"
#include "core/EventLoop.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "core/FileVersion.h"
#include "core/ObjPropertyCol.h"
#include "core/RecordFields.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "server/DbsTexts.h"
#include "server/PmsPostings.h"
#include "server/PmsQorAction.h"
#include "actions/XmlLogicModule.h"

#include <QDateTime>
#include <QDir>
#include <QVersionNumber>

namespace qor {

namespace {

// Carries out one action record against the action component, or the posting component for a check
// detail, and writes the answers back into the same record. MorAction chooses a branch by
// ActionName, and the component's version text decides which calls are made and with which
// arguments. Outcomes travel on two paths: AnswerStat and the lamp attribute tell the device side,
// while a failure code left non-zero after the branch becomes a RaisedError, which is reported and
// makes MorAction return false. A name without a branch changes no attribute and returns true.
Variant attr(const ActionRecord &record, const QString &name)
{
    return record.member(name).value_or(Variant());
}

void setAttr(ActionRecord &record, const QString &name, const Variant &value)
{
    record.setMember(name, value);
}

// The index is counted in the array's own bounds: index 2 is the third element when the lower
// bound is 0 and the second when it is 1. A missing list or an index past its end gives an empty
// Variant.
Variant defRef(const ActionRecord &record, int index)
{
    const Variant list = attr(record, QStringLiteral("DefRef"));
    return list.isArray() ? list.elements().value(index - list.lowerBound()) : Variant();
}

// Changes an existing element and hands the list back to the record. The list is never grown: with
// lower bound 0 and nine elements, a write to index 9 is dropped silently.
void setDefRef(ActionRecord &record, int index, const Variant &value)
{
    Variant list = attr(record, QStringLiteral("DefRef"));
    if (!list.isArray() || index - list.lowerBound() >= list.elements().size())
        return;
    list.elementsRef()[index - list.lowerBound()] = value;
    record.setMember(QStringLiteral("DefRef"), list);
}

// An equal version is not older, so a limit names the first version that has the function.
bool older(const QString &version, const char *limit)
{
    return CompareVersion(version, QString::fromLatin1(limit)) < 0;
}

// A number as the component's whole number; one beyond 64 bits is an
// overflow, anything else passes as it is.
Variant wholeNumber(const Variant &value)
{
    return HasNumber(value, true) ? Variant(RoundToIntegerOrOverflow<qint64>(value)) : value;
}

// The RequestType bits; no number, or one beyond 32 bits, has none.
qint32 flags(const ActionRecord &record)
{
    return RoundToInteger<qint32>(attr(record, QStringLiteral("RequestType"))).value_or(0);
}

// A kind or state of a message list; an empty one reads as 0, anything that
// is no whole number of 64 bits as -1, which matches none.
qint64 listCode(const Variant &value)
{
    return RoundToInteger<qint64>(value.numericForm().value_or(-1)).value_or(-1);
}

} // namespace

// target is written only when the answer is true, so a caller can load it with a fallback first.
// With two results, index 2 is refused and the fallback stays; onlyWithValue treats an empty
// element in the same way.
bool GetResultItem(const QList<Variant> &results, qint32 index, Variant &target, bool onlyWithValue)
{
    if (results.size() - 1 < index || index < 0)
        return false;
    if (onlyWithValue && !HasValue(results.at(index)))
        return false;
    target = results.at(index);
    return true;
}

// True means that no error was raised and failure ended at 0, not that the action succeeded: a
// component that is too old still gives true, with the refusal in AnswerStat. The three Variant
// references are outputs as well, so the caller's values may change.
bool CommDbsClass::MorAction(ActionRecord &rec, qint32 piRcvType, qint32 piMsgType, Variant &psMsgTxtReply,
                             Variant &piYmesIdReply, Variant &piIcfgId)
{
    BusyScope busy(this);
    // The working directory at entry is put back on both ways out, at the normal end and after a
    // RaisedError has been reported.
    const QString savedDir = QDir::currentPath();
    // Taken before the branches run, because the locator branch rewrites the ActionName attribute;
    // the comparisons and the error text need the incoming name.
    const QString actionName = attr(rec, QStringLiteral("ActionName")).toString();
    show(MonDbAction, QStringLiteral("MorAction:\"") + actionName + u'"');
    try {
        // An empty number is replaced in the caller's own variable, so the default remains visible
        // after the call.
        if (!HasValue(piIcfgId))
            piIcfgId = Variant(mlQorNum);
        const QVersionNumber own = QVersionNumber::fromString(QStringLiteral(QOR_VERSION_TEXT));
        QList<Variant> params = {Variant(QStringLiteral("8.%1.%2.%3").arg(own.majorVersion()).arg(own.minorVersion())
                                             .arg(own.microVersion())),
                                 Variant(GetActionName(ActionValue(rec))), piIcfgId};
        // The component's version as the property collection holds it, empty without a collection.
        // The version checks below and the messages use this text.
        const QString v = m_col ? m_col->value(QStringLiteral("MorQorActionInfo")).toString() : QString();
        QString source;
        qint32 failure = 0;
        // Leaves failure at 0, so an unsupported function is answered with status 10 and does not
        // raise an error.
        const auto notAvailable = [&](const QString &text) {
            show(MonMessLvl2, text + v);
            setAttr(rec, QStringLiteral("AnswerStat"), Variant(AnswerStatusToStr(10)));
        };
        // Has to run before the component is used: it raises while the pointer is null and sets
        // the source that the error at the end of MorAction carries.
        const auto needAction = [&]() {
            if (!moQorAction)
                throw RaisedError(DataBase_Global, QStringLiteral("MorQorAction"),
                                  QStringLiteral("The action component is not created"));
            source = DbsTypeName(moQorAction);
        };
        // The result tells only whether AnswerStat is empty. OK gives false without a message,
        // another text gives false with a message, and an empty one gives true with a message.
        const auto unsuccessful = [&]() {
            const Variant answer = attr(rec, QStringLiteral("AnswerStat"));
            if (!HasValue(answer) || answer.toString() != QStringLiteral("OK"))
                show(MonMessLvl2, QStringLiteral("Unsuccessful MorPmsAction call for ") + GetActionName(ActionValue(rec)) +
                                      QStringLiteral(", AnswerStat=\"") + answer.toString() + u'"');
            return !HasValue(answer);
        };
        // Whether a guest's messages still wait (states 5, 0, 3, 2).
        const auto hasWaiting = [&](const Variant &room, const Variant &guest) -> Variant {
            Variant ids, kinds, states, texts, answer;
            // A separate code, so that a failed lookup reads as nothing waiting and does not make
            // the whole action fail.
            qint32 code = 0;
            moQorAction->GetGuestMessages(room, guest, Variant(), ids, kinds, states, texts, answer, code);
            if (answer.toString() == QStringLiteral("OK") && states.isArray()) {
                for (const Variant &s : states.elements()) {
                    const qint64 n = listCode(s);
                    if (n == 5 || n == 0 || n == 3 || n == 2)
                        return Variant(1);
                }
            }
            return Variant(0);
        };

        if (actionName == QStringLiteral("Qor_In_Action_RoomAssignment")) {
            needAction();
            if (older(v, "8.5.0.0")) {
                notAvailable(QStringLiteral("Function \"AddRoomAssignment\" not available in MorvaneQorAction.Dll V"));
            } else if (HasValue(attr(rec, QStringLiteral("EquipmentNumber"))) &&
                       HasValue(attr(rec, QStringLiteral("AnswerStat")))) {
                for (const char *name : {"GuestPin", "AnswerStat", "ClearText", "RoomNum", "WSNum", "EquipmentStatus"}) {
                    if (!HasValue(attr(rec, QString::fromLatin1(name))))
                        setAttr(rec, QString::fromLatin1(name), Variant());
                }
                // The mark is removed before it may be added, so a repeated record does not
                // collect two: 4|SWAP stays 4|SWAP with SwapFlag Y and becomes 4 without it.
                QString ws = attr(rec, QStringLiteral("WSNum")).toString().remove(QStringLiteral("|SWAP"));
                if (attr(rec, QStringLiteral("SwapFlag")).toString() == QStringLiteral("Y"))
                    ws += QStringLiteral("|SWAP");
                setAttr(rec, QStringLiteral("WSNum"), Variant(ws));
                Variant answer = attr(rec, QStringLiteral("AnswerStat"));
                moQorAction->AddRoomAssignment(attr(rec, QStringLiteral("EquipmentNumber")),
                                               attr(rec, QStringLiteral("EquipmentPoolId")),
                                               attr(rec, QStringLiteral("GuestPin")), answer,
                                               attr(rec, QStringLiteral("ClearText")), attr(rec, QStringLiteral("RoomNum")),
                                               Variant(ws), attr(rec, QStringLiteral("EquipmentStatus")), failure);
                // A failure code outweighs whatever answer the component gave. It also stays set,
                // so the record carries status 11 and MorAction still returns false.
                setAttr(rec, QStringLiteral("AnswerStat"), failure != 0 ? Variant(AnswerStatusToStr(11)) : answer);
            } else {
                show(MonMessLvl2, QStringLiteral("Insufficient information in RoomAssignment for \"AddRoomAssignment\" "
                                                 "function"));
                setAttr(rec, QStringLiteral("AnswerStat"), Variant(AnswerStatusToStr(18)));
            }
        } else if (actionName == QStringLiteral("Qor_Out_Action_GuestRemoteChko")) {
            if (older(v, "8.8.4.0")) {
                notAvailable(QStringLiteral("Function \"GuestRemoteChko\" not available in MorvaneQorAction.Dll V"));
            } else {
                if (!moQorAction)
                    throw RaisedError(DataBase_Global, QString(), QStringLiteral("The action component is not created"));
                // Versions below this limit get room, guest and balance as further positional
                // arguments; from it on, just the three leading ones are sent.
                if (older(v, "8.999.999.999"))
                    params << attr(rec, QStringLiteral("RoomNum")) << attr(rec, QStringLiteral("GuestNum"))
                           << attr(rec, QStringLiteral("BalanceAmount"));
                QList<Variant> results;
                moQorAction->MorPmsAction(params, results, failure);
                // Both start from the record's present values, so a short or partly empty result
                // list leaves them as they were.
                Variant answer = attr(rec, QStringLiteral("AnswerStat"));
                Variant balance = attr(rec, QStringLiteral("BalanceAmount"));
                GetResultItem(results, 1, answer, true);
                GetResultItem(results, 2, balance, true);
                setAttr(rec, QStringLiteral("AnswerStat"), answer);
                setAttr(rec, QStringLiteral("BalanceAmount"), balance);
                // An answer that is still empty after the call becomes status 18; a refusal that
                // came with a text is kept.
                if (unsuccessful())
                    setAttr(rec, QStringLiteral("AnswerStat"), Variant(AnswerStatusToStr(18)));
            }
        } else if (actionName == QStringLiteral("Qor_Out_Action_CcCourtesy")) {
            // Without a numeric RequestType there is nothing to do, and the component need not
            // even exist.
            if (HasNumber(attr(rec, QStringLiteral("RequestType")))) {
                needAction();
                if (older(v, "8.3.8.0")) {
                    notAvailable(QStringLiteral("Function \"AddMembershipCard\" not available in MorvaneQorAction.Dll V"));
                } else if (HasValue(attr(rec, QStringLiteral("Track2"))) && HasValue(defRef(rec, 0))) {
                    moQorAction->AddMembershipCard(defRef(rec, 0), attr(rec, QStringLiteral("Track2")), failure);
                    setAttr(rec, QStringLiteral("AnswerStat"),
                            Variant(AnswerStatusToStr(failure == 0 ? 0 : 11)));
                } else {
                    show(MonMessLvl2, QStringLiteral("Insufficient information in CcCourtesy for \"AddMembershipCard\" "
                                                     "function"));
                    setAttr(rec, QStringLiteral("AnswerStat"), Variant(AnswerStatusToStr(18)));
                }
            }
        } else if (actionName == QStringLiteral("LinkPmsConf")) {
            needAction();
            const qint32 request = flags(rec);
            // Reports the component's version back in element 2, provided the request is numeric.
            if (HasNumber(attr(rec, QStringLiteral("RequestType"))))
                setDefRef(rec, 2, Variant(v));
            // 130 is 128 + 2: bit 2 asks for the first time-out, bit 128 for the second.
            if ((request & 130) > 0) {
                Variant timeOut = defRef(rec, 1);
                // The call starts from the value already in element 1. Older components cannot be
                // asked, so both halves become 0.
                if (!older(v, "8.2.0.38")) {
                    if (request & 130)
                        moQorAction->GetCCTimeOut(timeOut, failure);
                } else {
                    show(MonMessLvl2, QStringLiteral("Function \"GetCCTimeOut\" not available in MorvaneQorAction.Dll V") + v);
                    timeOut = Variant(QStringLiteral("0|0"));
                }
                QString text = timeOut.toString();
                QStringList items = text.split(u'|');
                // A single value serves for both halves: 45 becomes 45|45. This also guarantees
                // the two items that the code below indexes.
                if (items.size() < 2) {
                    text = text + u'|' + text;
                    items = text.split(u'|');
                }
                // A half that is no number falls back to 90, so 45|x becomes 45|90 and an empty
                // text 90|90.
                for (int i = 0; i < 2; ++i) {
                    if (!HasNumber(Variant(items[i])))
                        items[i] = QStringLiteral("90");
                }
                // Returns just the halves asked for. From 30|60, request 2 gives 30, request 128
                // gives 60 and request 130 gives 30|60.
                if (!(request & 128))
                    text = items[0];
                else if (!(request & 2))
                    text = items[1];
                else
                    text = items[0] + u'|' + items[1];
                setDefRef(rec, 1, Variant(text));
            }
            if ((request & 1024) == 1024
                && ((!older(v, "8.13.11.0") && older(v, "8.14.0.0")) || !older(v, "8.14.9.0"))) {
                Variant psd2;
                // Kept apart from failure, so trouble with this extra item does not fail the
                // configuration request; without a value, element 9 stays as it is.
                qint32 ignored = 0;
                moQorAction->GetEftPsd2(psd2, ignored);
                if (HasValue(psd2))
                    setDefRef(rec, 9, Variant(AddListItem(defRef(rec, 9).toString(),
                                                          QStringLiteral("EftPsd2:") + psd2.toString(),
                                                          QStringLiteral("|"))));
            }
        } else if (actionName == QStringLiteral("Qor_In_Action_RoomEquipment")) {
            needAction();
            const Variant room = attr(rec, QStringLiteral("RoomNum"));
            const Variant status = attr(rec, QStringLiteral("RoomStatus"));
            // The second state value travels in WSNum, which no device fills.
            const Variant second = attr(rec, QStringLiteral("WSNum"));
            if (HasValue(status) || HasValue(second)) {
                const Variant state = older(v, "8.6.0.0") ? status
                                                           : Variant(status.toString() + u'|' + second.toString());
                Variant unused;
                moQorAction->SetRoomEquipment(room, state, attr(rec, QStringLiteral("UserID")), unused,
                                              older(v, "8.4.0.0") ? Variant(0) : wholeNumber(piIcfgId), failure);
            }
            Variant voiceMail = attr(rec, QStringLiteral("VoiceMail"));
            // Skipped when the equipment call failed, so that its code is not overwritten before
            // the end of MorAction raises it.
            if (failure == 0 && HasValue(voiceMail)) {
                const QString first = GetListItem(voiceMail.toString(), 0, QStringLiteral("|"));
                // Only the first item of the list decides, and just N and 0 switch off; Y|2 counts
                // as on, and so does an empty first item.
                const bool present = first != QStringLiteral("N") && first != QStringLiteral("0");
                const Variant guest = wholeNumber(attr(rec, QStringLiteral("GuestNum")));
                // Below this version the component gets the first item alone, with Y and N as 1
                // and 0: Y|2 becomes 1. Later versions get the whole text unchanged.
                if (older(v, "8.99.99.99")) {
                    voiceMail = Variant(first == QStringLiteral("Y") ? QStringLiteral("1")
                                        : first == QStringLiteral("N") ? QStringLiteral("0") : first);
                }
                Variant answer;
                bool handedBack = false;
                // Before a new voice message is set, one that is already there (kind 1, state 5)
                // is looked for, so that its id and text can be handed back instead.
                if (present) {
                    Variant ids, kinds, states, texts;
                    moQorAction->GetGuestMessages(room, guest, Variant(), ids, kinds, states, texts, answer, failure);
                    if (answer.toString() == QStringLiteral("OK") && kinds.isArray()) {
                        for (qsizetype i = 0; i < kinds.elements().size(); ++i) {
                            // The lists run in parallel but may differ in length. A missing or
                            // unreadable state becomes -1 or another value than 5 and does not
                            // match.
                            if (kinds.elements()[i].numericForm().value_or(-1) == 1
                                && states.elements().value(i).numericForm().value_or(-1) == 5) {
                                piYmesIdReply = ids.elements()[i];
                                psMsgTxtReply = texts.elements().value(i);
                                // The starred form is used just for a message found again; a newly
                                // set one gets a plain 1 further down.
                                setAttr(rec, QStringLiteral("MessageLightstatus"), Variant(QStringLiteral("*1")));
                                handedBack = true;
                                break;
                            }
                        }
                    }
                }
                // A failed lookup also ends here, since setting a message then could add a second
                // one. Old reply values are cleared so that none from the caller goes into the
                // call.
                if (!handedBack && failure == 0) {
                    answer = Variant();
                    psMsgTxtReply = Variant();
                    piYmesIdReply = Variant();
                    moQorAction->SetVoiceMail(piIcfgId, room, guest, voiceMail, piRcvType, piYmesIdReply, psMsgTxtReply,
                                              answer, failure);
                    // Switching on lights the lamp without asking. Switching off must ask, because
                    // other messages of the guest may still wait.
                    setAttr(rec, QStringLiteral("MessageLightstatus"),
                            present ? Variant(1) : hasWaiting(room, attr(rec, QStringLiteral("GuestNum"))));
                }
            }
        } else if (actionName == QStringLiteral("Qor_In_Action_GuestMess")) {
            needAction();
            // The room number is the first message value, as in the
            // component's other message members.
            Variant answer;
            piYmesIdReply = Variant();
            moQorAction->AddGuestMessage(piIcfgId, attr(rec, QStringLiteral("RoomNum")),
                                         wholeNumber(attr(rec, QStringLiteral("GuestNum"))), piMsgType,
                                         attr(rec, QStringLiteral("MessageText")), piRcvType, piYmesIdReply, answer,
                                         failure);
            // The lamp follows the component's answer, whereas the return value of MorAction
            // follows failure; an answer other than OK leaves the lamp attribute alone.
            if (answer.toString() == QStringLiteral("OK"))
                setAttr(rec, QStringLiteral("MessageLightstatus"), Variant(1));
        } else if (actionName == QStringLiteral("Qor_In_Action_GuestMessDelete")
                   || actionName == QStringLiteral("Qor_Out_Action_GuestMessText")) {
            needAction();
            const bool textReply = actionName == QStringLiteral("Qor_Out_Action_GuestMessText");
            const qint32 request = flags(rec);
            const Variant room = attr(rec, QStringLiteral("RoomNum"));
            const Variant guest = attr(rec, QStringLiteral("GuestNum"));
            QList<ActionRecord> items = rec.itemList(QStringLiteral("GuestMessTextItem")).value_or(QList<ActionRecord>());
            // A text request names its message in its first item, a delete request in the record
            // itself. With no id, an empty Variant goes to the lookup.
            const Variant id = textReply ? (items.isEmpty() ? Variant() : attr(items[0], QStringLiteral("MessageId")))
                                         : attr(rec, QStringLiteral("MessageId"));
            Variant ids, kinds, states, texts, answer;
            moQorAction->GetGuestMessages(room, guest, HasValue(id) ? wholeNumber(id) : Variant(), ids, kinds, states,
                                          texts, answer, failure);
            const bool listed = answer.toString() == QStringLiteral("OK") && ids.isArray();
            if (listed) {
                // Copied before items grows, because appending can move the elements.
                const ActionRecord firstItem = items.isEmpty() ? ActionRecord() : items[0];
                // Stops at the first state change that fails, so the messages after it are neither
                // changed nor added to the reply.
                for (qsizetype i = 0; i < ids.elements().size() && failure == 0; ++i) {
                    // A kind or state missing from a shorter list arrives as an empty Variant and
                    // therefore counts as 0.
                    const qint64 kind = listCode(kinds.elements().value(i));
                    const qint64 state = listCode(states.elements().value(i));
                    // Bit 8 selects texts (kind 0) and bit 4 voice messages (kind 1); a request of
                    // 12 takes both.
                    const bool text = kind == 0 && (request & 8);
                    const bool voice = kind == 1 && (request & 4);
                    if (!text && !voice)
                        continue;
                    qint64 newState = 0;
                    if (textReply) {
                        const QString itemType = rec.itemTypeOf(QStringLiteral("GuestMessTextItem"));
                        // Items keep the index of their message. If message 0 is skipped and
                        // message 1 fits, the list grows to two and item 0 stays as it came or
                        // blank.
                        while (items.size() <= i)
                            items.append(ActionRecord::create(itemType).value_or(ActionRecord()));
                        ActionRecord &item = items[i];
                        item.setMember(QStringLiteral("MessageId"), ids.elements()[i]);
                        item.setMember(QStringLiteral("MessageText"), texts.elements().value(i));
                        // Later items take date and time from the request's first item; item 0
                        // already has its own.
                        if (i > 0 && firstItem.isValid()) {
                            item.setMember(QStringLiteral("Date"), attr(firstItem, QStringLiteral("Date")));
                            item.setMember(QStringLiteral("Time"), attr(firstItem, QStringLiteral("Time")));
                        }
                        // Bit 1 decides whether reading also finishes the message. Request 9 moves
                        // a text to 4 and request 8 to 3, which still counts as waiting; a voice
                        // message goes to 6 with bit 1 and otherwise keeps its state.
                        newState = text ? ((request & 1) ? 4 : 3) : ((request & 1) ? 6 : state);
                    } else {
                        // Neither 4 nor 6 is a state that hasWaiting counts, so a deleted message
                        // no longer keeps the lamp on.
                        newState = text ? 4 : 6;
                    }
                    // A message already in the wanted state costs no call to the component.
                    if (newState != state)
                        moQorAction->SetMessageState(ids.elements()[i], qint32(newState), failure);
                }
                if (textReply) {
                    // items is a list of its own, so the filled items reach the record only
                    // through this call.
                    rec.setItemList(QStringLiteral("GuestMessTextItem"), items);
                    // Asked after the state changes, so the lamp reflects them, and for both
                    // kinds, even if the request covered one.
                    setAttr(rec, QStringLiteral("MessageLightstatus"), hasWaiting(room, guest));
                }
            }
            if (!textReply) {
                // With one id, or with just one of the bits 4 and 8, other messages may remain and
                // have to be looked up. Without an id and with both bits the request covers both
                // kinds, so the lamp is set to 0 directly.
                if (HasValue(id) || (request & 12) != 12)
                    setAttr(rec, QStringLiteral("MessageLightstatus"), hasWaiting(room, guest));
                else
                    setAttr(rec, QStringLiteral("MessageLightstatus"), Variant(0));
            }
        } else if (actionName == QStringLiteral("Qor_In_Action_GuestCheckdetail")) {
            if (!moPostings)
                throw RaisedError(DataBase_Global, QStringLiteral("MorPostings"),
                                  QStringLiteral("The posting component is not created"));
            source = DbsTypeName(moPostings);
            // Checked before the posting, so that no detail is sent without its check number.
            if (!HasValue(attr(rec, QStringLiteral("CheckNum"))))
                throw RaisedError(qint32(0x80040068u), source, QStringLiteral("Invalid attribute value \"CheckNum\""));
            Variant answer;
            // The component's answer is not copied to the record; the failure code alone decides
            // the outcome.
            moPostings->PostCheckDetail(attr(rec, QStringLiteral("CheckNum")), attr(rec, QStringLiteral("ClearText")),
                                        XmlToDateTime(attr(rec, QStringLiteral("Date")).toString(),
                                                      attr(rec, QStringLiteral("Time")).toString()),
                                        answer, failure);
        } else if (actionName == QStringLiteral("Qor_In_Action_LocatorRetrieve")
                   || actionName == QStringLiteral("Qor_In_Action_LocatorOn")
                   || actionName == QStringLiteral("Qor_In_Action_LocatorOff")) {
            needAction();
            Variant expiry;
            if (actionName == QStringLiteral("Qor_In_Action_LocatorRetrieve")) {
                // The record becomes the reply to the request. params was built earlier and still
                // carries the incoming name. Status 18 stands unless the component returns another
                // or is too old.
                setAttr(rec, QStringLiteral("ActionName"), Variant(QStringLiteral("Qor_Out_Action_LocatorRetrieve")));
                setAttr(rec, QStringLiteral("AnswerStat"), Variant(AnswerStatusToStr(18)));
            } else if (actionName == QStringLiteral("Qor_In_Action_LocatorOn")) {
                QDateTime when = XmlToDateTime(QString(), attr(rec, QStringLiteral("LocatorExpiry")).toString());
                // A moment that has already passed moves on by one day: at 22:00, an expiry read
                // as 06:00 of the same day becomes 06:00 the next morning.
                if (when < EventLoop::current().now())
                    when = when.addDays(1);
                expiry = Variant::fromDateTime(when);
            }
            if (older(v, "8.7.0.0")) {
                notAvailable(QStringLiteral("\"Locator\" functions not available in MorvaneQorAction.Dll V"));
            } else {
                // expiry has a value only for LocatorOn, yet it is still appended, so the number
                // of arguments is the same for the three locator actions.
                if (older(v, "8.999.999.999"))
                    params << attr(rec, QStringLiteral("RoomNum")) << wholeNumber(attr(rec, QStringLiteral("GuestNum")))
                           << wholeNumber(defRef(rec, 0)) << attr(rec, QStringLiteral("ClearText")) << expiry;
                QList<Variant> results;
                moQorAction->MorPmsAction(params, results, failure);
                Variant value;
                // The order differs from the remote checkout: text at 0, expiry at 1, status at 2.
                // An item that is missing or empty leaves its attribute alone.
                if (GetResultItem(results, 1, value, true))
                    setAttr(rec, QStringLiteral("LocatorExpiry"), TimeToXml(value));
                if (GetResultItem(results, 0, value, true))
                    setAttr(rec, QStringLiteral("ClearText"), value);
                if (GetResultItem(results, 2, value, true))
                    setAttr(rec, QStringLiteral("AnswerStat"), value);
                // Called for its message alone; an empty status is not replaced here.
                unsuccessful();
            }
        }
        // The common end of the branches. What they wrote into the record stays, so a caller that
        // gets false can still find an AnswerStat there.
        if (failure != 0)
            throw RaisedError(DataBase_Global, source, morErr());
        QDir::setCurrent(savedDir);
        return true;
    } catch (const RaisedError &error) {
        // The member's path goes in front of the source and the incoming action name behind the
        // text, so the report tells which action failed.
        report(error.number(), QStringLiteral("CommDbs/MorAction/") + error.source(),
               error.description() + QStringLiteral(" on MorAction:\"") + actionName + u'"');
        QDir::setCurrent(savedDir);
        return false;
    }
}

} // namespace qor
