// The GFX driver.
#include "drivers/pbx/ParseGFXClass.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/common/LinkRecordParking.h"
#include "layers/FramingSupport.h"
#include "layers/SendResult.h"
#include "monitor/MonLineTags.h"
#include "embedded/GfxDriverTable.h"

namespace qor {

namespace {

// The three bits add up to 296, and a resynchronisation request carries that sum as the decimal
// text "296".
constexpr qint32 ResyncRequestType = 8 | 32 | 256;
// The timer ticks every second, but an entry is due only once 30 seconds have passed since its
// last record, so a repeat goes out up to about a second late.
constexpr int TimerMs = 1000;
constexpr qint64 RepeatAfterMs = 30000;
// Repeats of one step, by the timer or asked by the switch's refusals,
// before the sequence is given up.
constexpr qint32 MaxRepeats = 3;
constexpr qint32 QueuePriority = 4;

// The table is built at the first call and lives until the program ends, so the reference handed
// to the base class stays valid for as long as a driver exists.
const DriverTable &gfxTable()
{
    static const DriverTable table(QStringLiteral("GFX"), data::GfxDriverTable, data::GfxDriverTableSize);
    return table;
}

DriverProfile gfxProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseGFXClass");
    profile.version = QStringLiteral("1.3");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.linkFktLogo = QStringLiteral("GFX");
    profile.linkRecordsInXmlIn = true;
    return profile;
}

// Brings an extension to the four columns that follow the two-digit code. Everything after it
// relies on this width: in a reply the result digit is read at index 6, which is 2 + 4.
QString ext(const QString &room)
{
    return AlignRight(room, QStringLiteral(" "), 4, true);
}

// Takes an option over only when the trimmed text is a whole number. An empty or malformed option
// leaves the member as it was, so the member's present value acts as the default.
void takeNumber(const QString &text, qint32 &into)
{
    bool numeric = false;
    const qint32 v = text.trimmed().toInt(&numeric);
    if (numeric)
        into = v;
}

} // namespace

ParseGFXClass::ParseGFXClass(QObject *parent) : DeviceDriverClass(gfxProfile(), gfxTable(), parent) {}

ParseGFXClass::~ParseGFXClass()
{
    // The timer's callback holds a bare pointer to this object, so the timer is stopped before the
    // members go.
    if (m_sendTimeout)
        m_sendTimeout->setEnabled(false);
}

void ParseGFXClass::initOptions()
{
    // The timer is created once. A second call of this method only resets its interval and stops
    // it again.
    if (m_col && !m_sendTimeout) {
        m_sendTimeout = FramingTimer(*m_col, QStringLiteral("Parse"), this, m_className + QStringLiteral("/Init/"),
                                     [this] { moSendTimeout_Timer(); });
    }
    if (m_sendTimeout) {
        m_sendTimeout->setInterval(TimerMs);
        // It stays off until linkStarted, so entries are neither repeated nor given up before the
        // first link start.
        m_sendTimeout->setEnabled(false);
    }
    // _Namedisplay_Mode and _Rec67_Mode decide which records follow the first one of a check-in or
    // check-out. acknowledged and the timer both read them when they run, not when the sequence
    // starts, so both must choose the same record for a step.
    takeNumber(option(QStringLiteral("_Namedisplay_Mode")), m_namedisplayMode);
    takeNumber(option(QStringLiteral("_Swap_Mode")), m_swapMode);
    takeNumber(option(QStringLiteral("_Rec67_Mode")), m_rec67Mode);
    takeNumber(option(QStringLiteral("_Wakeup_Mode")), m_wakeupMode);
    m_rec41Flag = option(QStringLiteral("_Rec41_Flag"));
}

void ParseGFXClass::linkStarted()
{
    if (m_sendTimeout)
        m_sendTimeout->setEnabled(true);
}

void ParseGFXClass::keepUndelivered(const QString &psXmlOut, qint32 piResult)
{
    // An action that sendAction dropped on purpose must not be kept for later delivery. Other
    // undelivered actions take the base class's course.
    if (!m_endedEarly)
        DeviceDriverClass::keepUndelivered(psXmlOut, piResult);
}

// Finds the entry of an extension and returns its index counted from 1, so callers subtract 1
// before using the array. A match wins even if that entry is free or busy. That keeps two
// sequences for one room from running side by side, because the second finds the first one's entry
// and waits for it. Without getFree an unknown extension gives -1.
qint32 ParseGFXClass::GetExtensionIndex(const QString &extension, bool getFree) const
{
    for (int i = 0; i < TableSize; ++i)
        if (m_entries[i].Extension == extension)
            return i + 1;
    if (!getFree)
        return -1;
    for (int i = 0; i < TableSize; ++i)
        if (!m_entries[i].Busy)
            return i + 1;
    // With all entries busy the first one is named. The caller sees that it is busy, waits and
    // asks again, so this is not a promise of a free entry.
    return 1;
}

QString ParseGFXClass::memberOf(const ActionRecord &record, const QString &name)
{
    // A missing member and an empty one both come back as an empty string, so callers need no
    // separate test.
    const std::optional<Variant> member = record.member(name);
    return member ? member->toString() : QString();
}

QString ParseGFXClass::value(const QString &name) const
{
    return m_action ? memberOf(*m_action, name) : QString();
}

void ParseGFXClass::write(const QString &record, bool queue, qint32 &piResult)
{
    // A queued record leaves piResult untouched. First records of a sequence are therefore sent
    // directly, so that the caller gets their result, while follow-ups and repeats go through the
    // queue.
    if (queue)
        queueRecord(record, QueuePriority);
    else
        sendRecord(record, piResult);
}

void ParseGFXClass::SendStatusRec(const QString &room, const QString &code, const QString &status, bool queue,
                                  qint32 &piResult)
{
    // The common layout is code, four columns of extension, then the status. Code 60 with status 7
    // gives seven characters, for example.
    write(code + ext(room) + status, queue, piResult);
}

// Builds record 41 with the guest's name, or with blanks that clear it when withName is false. The
// formatted name is preferred, then the plain one, then a single space.
void ParseGFXClass::SendNameRec(const ActionRecord &record, bool withName, bool queue, qint32 &piResult)
{
    QString name = memberOf(record, QStringLiteral("GuestFormattedname"));
    if (!HasValue(Variant(name)))
        name = memberOf(record, QStringLiteral("GuestName"));
    if (!HasValue(Variant(name)))
        name = QStringLiteral(" ");
    // Each of these characters is swapped for one space, so the name keeps its length.
    for (const QChar c : {u'*', u'#', u'/', u'\\'})
        name.replace(c, u' ');
    // With a one-character _Rec41_Flag the record is 2 + 4 + 1 + 16 = 23 characters long. In mode
    // 3 a language letter and a space come before the name, which makes 25, and the cut to 23
    // below leaves 14 characters of the name.
    QString text = QStringLiteral("41") + ext(memberOf(record, QStringLiteral("RoomNum"))) + m_rec41Flag;
    if (m_namedisplayMode == 3)
        text += langCode(memberOf(record, QStringLiteral("GuestLanguage"))).left(1) + u' ';
    text += withName ? AlignLeft(name, QStringLiteral(" "), 16, true) : QString(16, u' ');
    write(text.left(23), queue, piResult);
}

// Reduces the class of service to the two values that check-out and check-in also send with code
// 60: 0 stays "0", and other numbers become "7".
void ParseGFXClass::SendClassRec(const ActionRecord &record, bool queue, qint32 &piResult)
{
    SendStatusRec(memberOf(record, QStringLiteral("RoomNum")), QStringLiteral("60"),
                  flagNumberIfAny(memberOf(record, QStringLiteral("ClassofService"))) == 0 ? QStringLiteral("0")
                                                                                : QStringLiteral("7"),
                  queue, piResult);
}

// Only the number 1 lights the lamp. Other values send "0".
void ParseGFXClass::SendLampRec(const ActionRecord &record, bool queue, qint32 &piResult)
{
    SendStatusRec(memberOf(record, QStringLiteral("RoomNum")), QStringLiteral("80"),
                  flagNumberIfAny(memberOf(record, QStringLiteral("MessageLightstatus"))) == 1 ? QStringLiteral("1")
                                                                                    : QStringLiteral("0"),
                  queue, piResult);
}

// Reserves the table entry for the action's room, fills it and sends the first record. From then
// on acknowledged and the timer carry the sequence forward, working from the copy of the action
// kept in the entry. m_action must be set before the call.
void ParseGFXClass::startSequence(const QString &actionName, qint32 step, const QString &psXmlOut, qint32 &piResult,
                                  const std::function<void(const ActionRecord &, qint32 &)> &first)
{
    // What the sequence needs is taken before the wait: the send queue
    // reuses the outgoing document meanwhile.
    const ActionRecord action = *m_action;
    const QString room = memberOf(action, QStringLiteral("RoomNum"));
    qint32 index = GetExtensionIndex(room, true);
    // The acknowledgements and the timer free the entry; every step ends
    // after its last repeat, so the wait is bounded. Before the first link
    // start the timer does not run and only an acknowledgement could free
    // the entry: the newcomer then takes it over once its step has gone
    // unanswered for as long as the timer would wait before a repeat.
    while (m_entries[index - 1].Busy && !isReleased()) {
        if (!(m_sendTimeout && m_sendTimeout->isEnabled())
            && EventLoop::current().monotonicMs() - m_entries[index - 1].sentMs >= RepeatAfterMs)
            break;
        // Pumping lets the replies and the timer run, and these free entries. The lookup is
        // repeated afterwards because the room's own entry, or another free one, may have become
        // available meanwhile.
        EventLoop::current().pump(50);
        index = GetExtensionIndex(room, true);
    }
    ExtensionEntry &e = m_entries[index - 1];
    // The entry is complete before the record goes out, so a quick reply already finds it busy,
    // with the right step and action name.
    e.Busy = true;
    e.Step = step;
    e.Retries = 1;
    e.refusals = 0;
    e.ActionRec = action;
    e.actionXml = psXmlOut;
    e.sentMs = EventLoop::current().monotonicMs();
    e.Extension = room;
    e.ActionName = actionName;
    first(action, piResult);
}

bool ParseGFXClass::sendAction(const QString &action, qint32 &piResult)
{
    // The flag belongs to one action. Left over from an earlier one, it would keep this action
    // from being stored when its delivery fails.
    m_endedEarly = false;
    const QString psXmlOut = m_xmlOut.Xml(false);
    // The text of the member goes out unchanged as a record, with no entry and no repeats.
    if (action == QLatin1String("DataThrough")) {
        m_action = outAction(action);
        const QString record = value(QStringLiteral("Cryptogram"));
        if (HasValue(Variant(record)))
            sendRecord(record, piResult);
    } else if (action == QLatin1String("GuestIn") || action == QLatin1String("GuestOut")) {
        m_action = outAction(action);
        // Unless _Swap_Mode is at least 1, a check-in or check-out that is part of a swap counts
        // as handled without sending anything.
        if (value(QStringLiteral("SwapFlag")) == QLatin1String("Y") && m_swapMode < 1) {
            m_endedEarly = true;
            return true;
        }
        const bool in = action == QLatin1String("GuestIn");
        if (!in) {
            // A check-out whose share flag is neither empty nor "N" sends nothing, so the
            // extension keeps its class and its name.
            const QString share = value(QStringLiteral("GuestShareflag"));
            if (!share.isEmpty() && share != QLatin1String("N")) {
                m_endedEarly = true;
                return true;
            }
        }
        // Step 1 is the class of service, open or closed. The name and the later records follow
        // only from the replies.
        startSequence(action, 1, psXmlOut, piResult, [this, in](const ActionRecord &rec, qint32 &result) {
            SendStatusRec(memberOf(rec, QStringLiteral("RoomNum")), QStringLiteral("60"),
                          in ? QStringLiteral("7") : QStringLiteral("0"), false, result);
        });
    } else if (action == QLatin1String("GuestdataChange")) {
        m_action = outAction(action);
        startSequence(action, 1, psXmlOut, piResult,
                      [this](const ActionRecord &rec, qint32 &result) { SendNameRec(rec, true, false, result); });
    } else if (action == QLatin1String("RoomEquipment")) {
        m_action = outAction(action);
        // Both values may be present in one action. The lamp's sequence uses the same room's
        // entry, so it waits until the class sequence has been acknowledged or given up. Step 2
        // marks the lamp, and the timer uses it to tell which of the two records to repeat.
        const bool cos = HasRealValue(Variant(value(QStringLiteral("ClassofService"))));
        const bool lamp = HasRealValue(Variant(value(QStringLiteral("MessageLightstatus"))));
        if (cos)
            startSequence(action, 1, psXmlOut, piResult,
                          [this](const ActionRecord &rec, qint32 &result) { SendClassRec(rec, false, result); });
        if (lamp)
            startSequence(action, 2, psXmlOut, piResult,
                          [this](const ActionRecord &rec, qint32 &result) { SendLampRec(rec, false, result); });
    } else if (action == QLatin1String("WakeupSet")) {
        // Wake-up records are sent once and get no table entry, so they are not repeated by the
        // timer.
        m_action = outAction(action);
        const QString room = ext(value(QStringLiteral("RoomNum")));
        // Mode 1 sends function 2 of record 71 with an eight-digit date, made of "20" and the six
        // digits of the member, and a four-digit time. Other modes send record 70 with the
        // extension alone.
        if (m_wakeupMode == 1)
            sendRecord(QStringLiteral("712") + room + QStringLiteral("20")
                           + AlignLeft(value(QStringLiteral("Date")), QStringLiteral(" "), 6, true)
                           + AlignLeft(value(QStringLiteral("Time")), QStringLiteral(" "), 4, true),
                       piResult);
        else
            sendRecord(QStringLiteral("70") + room, piResult);
    } else if (action == QLatin1String("WakeupClear")) {
        m_action = outAction(action);
        // Function 0 clears the call and carries the present date and time. In other modes the
        // action is taken as handled without a record.
        if (m_wakeupMode == 1)
            sendRecord(QStringLiteral("710") + ext(value(QStringLiteral("RoomNum"))) + QStringLiteral("20")
                           + GetDateYymmdd() + GetTimeHhnnss().left(4),
                       piResult);
    } else {
        return false;
    }
    return true;
}

// ------------------------------------------------------------- sequences

void ParseGFXClass::freeEntry(ExtensionEntry &e)
{
    // Extension, ActionRec and actionXml stay in place. The next action for the room finds the
    // same entry again, and giveUp can still report and store the action after freeing it. Late
    // replies are ignored because the entry is no longer busy.
    e.Busy = false;
    e.Step = 0;
}

void ParseGFXClass::advance(ExtensionEntry &e, qint32 step, const std::function<void(const ActionRecord &)> &record)
{
    // The step changes before its record is queued, and both counters start afresh, so trouble
    // with an earlier step does not shorten the tries of this one.
    e.Step = step;
    e.Retries = 0;
    e.refusals = 0;
    e.sentMs = EventLoop::current().monotonicMs();
    if (e.ActionRec)
        record(*e.ActionRec);
}

void ParseGFXClass::repeatAfterRefusal(ExtensionEntry &e, const std::function<void(const ActionRecord &)> &record)
{
    // A switch that keeps refusing a step must not hold the extension for
    // ever: the refusals count like the timer's repeats.
    if (++e.refusals > MaxRepeats) {
        // With MaxRepeats at 3, refusals one to three repeat the record and the fourth ends the
        // sequence.
        giveUp(e);
        return;
    }
    // The repeat restarts the 30 seconds. Otherwise the timer could send the same record again
    // right after it.
    e.sentMs = EventLoop::current().monotonicMs();
    if (e.ActionRec)
        record(*e.ActionRec);
}

void ParseGFXClass::giveUp(ExtensionEntry &e)
{
    // Freed first, so the extension is open to the next action whatever the error report does.
    freeEntry(e);
    OnError(Prot_ExpEnq, m_className + QStringLiteral("/Sequence/"),
            QStringLiteral("Send retries expired: \"") + e.ActionName + QStringLiteral("\" for extension \"")
                + e.Extension + u'"',
            QString(), -1);
    // The action did not get through: it is kept and sent again at the
    // next link start.
    if (!e.actionXml.isEmpty())
        LinkRecordParking::park(m_objName, e.actionXml, SendEnqExpired);
}

// Moves a sequence on when the switch replies. The code says which record is being answered, and
// the entry's action name and step together with the name display mode choose between the next
// record, a repeat and the end. In mode 1, for instance, a check-in goes from 60 with result 1 to
// the name record 41, and result 0 for that one frees the entry.
void ParseGFXClass::acknowledged(const QString &code, const QString &record)
{
    // GetField counts positions from 1 and mid from 0: the extension fills positions 3 to 6, and
    // the result digit after it is index 6.
    const QString extension = GetField(record, 3, 4, true);
    const QString result = record.mid(6, 1);
    const qint32 index = GetExtensionIndex(extension, false);
    // Replies for an unknown extension or a finished sequence have nothing to move on and are
    // dropped.
    if (index <= 0 || !m_entries[index - 1].Busy)
        return;
    ExtensionEntry &e = m_entries[index - 1];
    // Only serves as the result parameter of the queued sends. The lambdas below hold it by
    // reference, so they must run before this method returns, as they do in advance and
    // repeatAfterRefusal.
    qint32 word = 0;
    const auto status60 = [this, &word](const QString &status) {
        return [this, &word, status](const ActionRecord &rec) {
            SendStatusRec(memberOf(rec, QStringLiteral("RoomNum")), QStringLiteral("60"), status, true, word);
        };
    };
    const auto name = [this, &word](bool withName) {
        return [this, &word, withName](const ActionRecord &rec) { SendNameRec(rec, withName, true, word); };
    };
    const auto rec61 = [this, &word](const ActionRecord &rec) {
        SendStatusRec(memberOf(rec, QStringLiteral("RoomNum")), QStringLiteral("61"), QStringLiteral("1"), true, word);
    };
    const auto rec67 = [this, &word](const ActionRecord &rec) {
        SendStatusRec(memberOf(rec, QStringLiteral("RoomNum")), QStringLiteral("67"), QStringLiteral("00000"), true,
                      word);
    };
    const bool in = e.ActionName == QLatin1String("GuestIn");
    const bool out = e.ActionName == QLatin1String("GuestOut");
    const bool with67 = m_rec67Mode == 2 || m_rec67Mode == 3;
    const qint32 mode = m_namedisplayMode;
    if (code == QLatin1String("60")) {
        // Results 3 and 4 end the sequence whatever the action, with no repeat and no follow-up.
        if (result == QLatin1String("3") || result == QLatin1String("4")) {
            freeEntry(e);
        } else if (in) {
            const bool ok = result == QLatin1String("1") || result == QLatin1String("2");
            // Mode 3 does not look for a positive result here: other results than 3 and 4 also
            // lead from step 1 to the name.
            if (mode == 3)
                e.Step == 1 ? advance(e, 2, name(true)) : freeEntry(e);
            else if (mode == 1)
                ok ? advance(e, 2, name(true)) : repeatAfterRefusal(e, status60(QStringLiteral("7")));
            else
                ok ? freeEntry(e) : repeatAfterRefusal(e, status60(QStringLiteral("7")));
        } else if (out) {
            const bool ok = result == QLatin1String("1");
            // The longest path is 60, then a blank name with 41, then 67 if _Rec67_Mode is 2 or 3.
            // A reply to 60 or to 41 can make the move from step 2 to step 3.
            if (mode == 3) {
                if (e.Step == 1)
                    advance(e, 2, name(false));
                else if (e.Step == 2 && with67)
                    advance(e, 3, rec67);
                else
                    freeEntry(e);
            } else if (mode == 1) {
                ok ? advance(e, 2, name(false)) : repeatAfterRefusal(e, status60(QStringLiteral("0")));
            } else if (mode == 2) {
                // Mode 2 sends record 61 in place of a blank name, and its reply is handled under
                // code 61 below.
                ok ? advance(e, 2, rec61) : repeatAfterRefusal(e, status60(QStringLiteral("0")));
            } else {
                ok ? freeEntry(e) : repeatAfterRefusal(e, status60(QStringLiteral("0")));
            }
        } else if (e.ActionName == QLatin1String("RoomEquipment")) {
            if (result == QLatin1String("1") || result == QLatin1String("2"))
                freeEntry(e);
            else
                repeatAfterRefusal(e, [this, &word](const ActionRecord &rec) { SendClassRec(rec, true, word); });
        }
    } else if (code == QLatin1String("41")) {
        // Success is digit 0 for record 41, whereas record 60 reports it with 1 or, for some
        // actions, 2.
        const bool ok = result == QLatin1String("0");
        if (in) {
            if (mode == 1 || mode == 3)
                ok ? freeEntry(e) : repeatAfterRefusal(e, name(true));
            else
                freeEntry(e);
        } else if (out) {
            if (mode == 1)
                ok ? freeEntry(e) : repeatAfterRefusal(e, name(false));
            else if (mode == 2)
                ok ? freeEntry(e) : repeatAfterRefusal(e, rec61);
            else if (mode == 3)
                e.Step == 2 && with67 ? advance(e, 3, rec67) : freeEntry(e);
            else
                freeEntry(e);
        } else if (e.ActionName == QLatin1String("GuestdataChange")) {
            ok ? freeEntry(e) : repeatAfterRefusal(e, name(true));
        }
    } else if (code == QLatin1String("61")) {
        // Result 3 ends a sequence at any step. In mode 2 any other result ends it too once step 2
        // is reached, since no record follows 61.
        if (result == QLatin1String("3") || ((in || out) && mode == 2 && e.Step == 2))
            freeEntry(e);
    } else if (code == QLatin1String("67")) {
        // Record 67 is the last step of a mode 3 check-out, so its reply frees the entry whatever
        // the result.
        if (result == QLatin1String("3") || (mode == 3 && e.Step == 3))
            freeEntry(e);
    } else if (code == QLatin1String("80")) {
        // The lamp is not repeated on a refusal: any reply to record 80 frees the entry.
        if (e.ActionName == QLatin1String("RoomEquipment"))
            freeEntry(e);
    }
}

// Repeats the outstanding record of each entry that has gone unanswered for 30 seconds. It
// rebuilds the record from the stored action and the step, so its choice by mode must match the
// one in acknowledged.
void ParseGFXClass::moSendTimeout_Timer()
{
    try {
        const qint64 now = EventLoop::current().monotonicMs();
        for (ExtensionEntry &e : m_entries) {
            if (!e.Busy || now - e.sentMs < RepeatAfterMs)
                continue;
            // startSequence sets Retries to 1, so an unanswered first step is repeated after about
            // 30, 60 and 90 seconds and given up after about 120.
            if (e.Retries > MaxRepeats) {
                giveUp(e);
                continue;
            }
            // The time is moved on before sending. If the send raises an error, the next tick
            // passes this entry by and reaches those behind it.
            e.sentMs = now;
            ++e.Retries;
            if (!e.ActionRec) {
                freeEntry(e);
                continue;
            }
            const ActionRecord &rec = *e.ActionRec;
            const QString room = memberOf(rec, QStringLiteral("RoomNum"));
            const bool in = e.ActionName == QLatin1String("GuestIn");
            const bool out = e.ActionName == QLatin1String("GuestOut");
            const qint32 mode = m_namedisplayMode;
            qint32 word = 0;
            if (in || out) {
                const QString status = in ? QStringLiteral("7") : QStringLiteral("0");
                // A step that has no record under the present modes cannot be repeated, so the
                // last branch frees the entry instead of holding the room.
                if (e.Step == 1)
                    SendStatusRec(room, QStringLiteral("60"), status, true, word);
                else if (e.Step == 2 && (mode == 1 || mode == 3))
                    SendNameRec(rec, in, true, word);
                else if (e.Step == 2 && out && mode == 2)
                    SendStatusRec(room, QStringLiteral("61"), QStringLiteral("1"), true, word);
                else if (e.Step == 3 && out && mode == 3 && (m_rec67Mode == 2 || m_rec67Mode == 3))
                    SendStatusRec(room, QStringLiteral("67"), QStringLiteral("00000"), true, word);
                else
                    freeEntry(e);
            } else if (e.ActionName == QLatin1String("GuestdataChange")) {
                SendNameRec(rec, true, true, word);
            } else if (e.ActionName == QLatin1String("RoomEquipment")) {
                e.Step == 2 ? SendLampRec(rec, true, word) : SendClassRec(rec, true, word);
            } else {
                freeEntry(e);
            }
        }
    } catch (const RaisedError &error) {
        // An error ends this pass over the table but does not leave the timer callback. Entries
        // not yet reached are looked at on the next tick.
        reportError(error, QStringLiteral("moSendTimeout_Timer"));
    }
}

// ----------------------------------------------------------- from the switch

void ParseGFXClass::answer(const QString &record, bool passedOn)
{
    // The answer repeats the first seven characters of the record and adds 1 when it was passed
    // on, 2 when it was not.
    queueRecord(record.left(7) + (passedOn ? u'1' : u'2'), QueuePriority);
}

// Sorts incoming records by their two-digit code. Charges, room status and minibar postings are
// answered once the action has been raised, replies move the sequences on, and wake-up and
// voicemail records are passed on without an answer.
void ParseGFXClass::receiveRecord(const QString &record)
{
    const QString code = record.left(2);
    static const QStringList ignored
        = {QStringLiteral("33"), QStringLiteral("51"), QStringLiteral("53"), QStringLiteral("71"),
           QStringLiteral("83"), QStringLiteral("85"), QStringLiteral("87"), QStringLiteral("95")};
    static const QStringList acks = {QStringLiteral("41"), QStringLiteral("60"), QStringLiteral("61"),
                                     QStringLiteral("67"), QStringLiteral("80")};
    // The first eight characters go back unchanged.
    if (code == QLatin1String("00")) {
        queueRecord(record.left(8), QueuePriority);
    } else if (code == QLatin1String("10")) {
        receiveCharge(record);
    } else if (code == QLatin1String("20")) {
        ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
        action.setMember(QStringLiteral("RoomNum"), GetField(record, 9, 4, true));
        action.setMember(QStringLiteral("RoomStatus"), record.mid(13, 1));
        // The answer waits for the outcome of the action, so the switch hears of a failure. The
        // error is then passed up as well. Charges and minibar postings follow the same pattern.
        try {
            raiseAction(action);
        } catch (const RaisedError &) {
            answer(record, false);
            throw;
        }
        answer(record, true);
    } else if (code == QLatin1String("40")) {
        receiveMinibar(record);
    } else if (acks.contains(code)) {
        acknowledged(code, record);
    } else if (code == QLatin1String("70")) {
        const QString result = record.mid(6, 1);
        ActionRecord action = inAction(QStringLiteral("WakeupResult"));
        action.setMember(QStringLiteral("RoomNum"), GetField(record, 3, 4, true));
        action.setMember(QStringLiteral("AnswerStat"), result == QLatin1String("1")   ? QStringLiteral("OK")
                                                       : result == QLatin1String("2") ? QStringLiteral("BY")
                                                       : result == QLatin1String("3") ? QStringLiteral("NR")
                                                                                      : QStringLiteral("UR"));
        raiseAction(action);
    } else if (code == QLatin1String("72")) {
        receiveWakeup72(record);
    } else if (code == QLatin1String("81")) {
        const QString state = record.mid(6, 1);
        // Values other than 0 and 1 are dropped without an action, and so is a record too short to
        // hold the digit.
        if (state != QLatin1String("0") && state != QLatin1String("1"))
            return;
        ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
        action.setMember(QStringLiteral("RoomNum"), GetField(record, 3, 4, true));
        action.setMember(QStringLiteral("VoiceMail"), state);
        raiseAction(action, QStringLiteral("Rec(81)") + record);
    } else if (code == QLatin1String("98")) {
        // A resynchronisation request is followed only with _Swap_Mode above 1. Otherwise the
        // record is dropped silently.
        if (m_swapMode > 1) {
            ActionRecord action = inAction(QStringLiteral("DataResync"));
            action.setMember(QStringLiteral("Date"), GetDateYymmdd());
            action.setMember(QStringLiteral("Time"), GetTimeHhnnss());
            action.setMember(QStringLiteral("RequestType"), QString::number(ResyncRequestType));
            raiseAction(action);
        }
    } else if (!ignored.contains(code)) {
        monitor(MonMessLvl2, QStringLiteral("Received unexpected record."));
    }
}

void ParseGFXClass::receiveCharge(const QString &record)
{
    QString room = GetField(record, 9, 4, true);
    // In mode 3, an "8" at position 14 means the room is taken from the six characters at position
    // 81 instead of the four at position 9.
    if (m_namedisplayMode == 3 && record.mid(13, 1) == QLatin1String("8"))
        room = GetField(record, 81, 6, true);
    ActionRecord action = inAction(QStringLiteral("PostSimple"));
    action.setMember(QStringLiteral("RoomNum"), room);
    action.setMember(QStringLiteral("PostType"), QStringLiteral("T"));
    action.setMember(QStringLiteral("Date"), ExtractYymmdd(record, 16, 18, 20, true, QString()));
    action.setMember(QStringLiteral("Time"), ExtractHhnnss(record, 23, 26, 0));
    action.setMember(QStringLiteral("Duration"), ExtractHhnnss(record, 29, 32, 35));
    action.setMember(QStringLiteral("DialedDigits"), GetField(record, 48, 20));
    // Leading zeros go, and a field of nothing but zeros becomes "0": "0000012" gives "12",
    // "0000000" gives "0".
    action.setMember(QStringLiteral("MeterPulse"),
                     DefaultIfEmpty(TrimLeadZeros(GetField(record, 69, 7)), QStringLiteral("0")));
    try {
        raiseAction(action);
    } catch (const RaisedError &) {
        answer(record, false);
        throw;
    }
    answer(record, true);
}

void ParseGFXClass::receiveMinibar(const QString &record)
{
    // The three digits at positions 26 to 28 hold two values, the article in the first two and the
    // count in the last. "125" is article 12, taken 5 times.
    const QString article = record.mid(25, 3);
    bool articleNumeric = false;
    article.toInt(&articleNumeric);
    bool countNumeric = false;
    const qint32 count = record.mid(27, 1).toInt(&countNumeric);
    // A short record, a non-numeric field, a count of 0 or anything but a space at position 29 is
    // refused before an action is raised. The size test is needed because mid returns fewer
    // characters at the end of a short record.
    if (!articleNumeric || article.size() < 3 || record.mid(28, 1) != QLatin1String(" ") || !countNumeric
        || count <= 0) {
        answer(record, false);
        return;
    }
    ActionRecord action = inAction(QStringLiteral("PostSimple"));
    action.setMember(QStringLiteral("RoomNum"), GetField(record, 9, 4, true));
    action.setMember(QStringLiteral("PostType"), QStringLiteral("M"));
    action.setMember(QStringLiteral("Date"), ExtractYymmdd(record, 14, 16, 18, true, QString()));
    action.setMember(QStringLiteral("Time"), ExtractHhnnss(record, 20, 23, 0));
    action.setMember(QStringLiteral("MinibarArticle"), GetField(record, 26, 2));
    action.setMember(QStringLiteral("MinibarArtNum"), QString::number(count));
    try {
        raiseAction(action);
    } catch (const RaisedError &) {
        answer(record, false);
        throw;
    }
    answer(record, true);
}

// The character after the code chooses the action: W and A report the outcome of a call, 0 clears
// one, 1 and 2 set one. Other functions raise nothing.
void ParseGFXClass::receiveWakeup72(const QString &record)
{
    const QString function = record.mid(2, 1);
    const QString room = GetField(record, 4, 4, true);
    // The year is read from position 10, so the two characters between the room and the date are
    // skipped.
    const QString date = ExtractYymmdd(record, 10, 12, 14, true, QString());
    const QString time = ExtractHhnnss(record, 16, 18, 0);
    const QString state = record.mid(23, 2);
    const auto wakeup = [&](const char *name, bool withTime) {
        ActionRecord action = inAction(QString::fromLatin1(name));
        action.setMember(QStringLiteral("RoomNum"), room);
        if (withTime) {
            action.setMember(QStringLiteral("Date"), date);
            action.setMember(QStringLiteral("Time"), time);
        }
        raiseAction(action);
    };
    if (function == QLatin1String("W") || function == QLatin1String("A")) {
        ActionRecord action = inAction(QStringLiteral("WakeupResult"));
        action.setMember(QStringLiteral("RoomNum"), room);
        action.setMember(QStringLiteral("Date"), date);
        action.setMember(QStringLiteral("Time"), time);
        // States 71, 72 and 73 match results 1, 2 and 3 of record 70. Anything else becomes "UR",
        // as it does there.
        action.setMember(QStringLiteral("AnswerStat"), state == QLatin1String("71")   ? QStringLiteral("OK")
                                                       : state == QLatin1String("72") ? QStringLiteral("BY")
                                                       : state == QLatin1String("73") ? QStringLiteral("NR")
                                                                                      : QStringLiteral("UR"));
        raiseAction(action);
    } else if (function == QLatin1String("0")) {
        wakeup("WakeupClear", false);
    } else if (function == QLatin1String("1") || function == QLatin1String("2")) {
        // The error state is only written to the monitor, and the actions below are raised all the
        // same.
        if (state == QLatin1String("02"))
            monitor(MonMessLvl2, QStringLiteral("Received w/up set command with error state:\"") + record + u'"');
        // Function 1 replaces: the clear goes first, because after the set it would remove the new
        // call. Function 2 sets without clearing.
        if (function == QLatin1String("1"))
            wakeup("WakeupClear", false);
        wakeup("WakeupSet", true);
    }
}

} // namespace qor
