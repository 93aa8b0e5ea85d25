// The TIG driver.
#include "drivers/pbx/ParseTIGClass.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "layers/FramingSupport.h"
#include "embedded/TigDriverTable.h"

#include <cmath>

namespace qor {

namespace {

// Follows the two-letter code in the outgoing records, except in the room transfers "TR" and "TS",
// which have a blank there.
const QString Stx = QString(QChar(Ctl::STX));

const DriverTable &tigTable()
{
    static const DriverTable table(QStringLiteral("TIG"), data::TigDriverTable, data::TigDriverTableSize);
    return table;
}

DriverProfile tigProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseTIGClass");
    profile.version = QStringLiteral("2.3");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.linkRecordsInXmlIn = true;
    profile.dataThrough = false;
    profile.didPoolTypes = true;
    return profile;
}

// Pads the room with zeros on the left: room 12 becomes "00012". Direct-dial and do-not-disturb
// records use other widths and don't go through here.
QString room5(const QString &room)
{
    return AlignRight(room, QStringLiteral("0"), 5, true);
}

// The value without a leading "*" as a whole number, halves to even;
// raises for text that is no number.
qint32 numeric(const QString &name, const QString &text)
{
    // "*3" gives 3, and "2.5" gives 2 where "3.5" gives 4. Empty text fails the conversion and
    // raises, so callers test that the attribute has a value first.
    const QString value = StripStar(Variant(text)).toString().trimmed();
    bool ok = false;
    const double number = value.toDouble(&ok);
    // The error leaves the running action at once; records already sent for it stay sent.
    if (!ok)
        throw RaisedError(Parse_Global, QString(), name + QStringLiteral(" is no number: \"") + value + u'"');
    return RoundToIntegerOrOverflow<qint32>(number);
}

// A missing flag counts as "N", so the handlers can compare with "N" and "Y" without a case for
// empty text.
QString orN(const QString &flag)
{
    return flag.isEmpty() ? QStringLiteral("N") : flag;
}

} // namespace

ParseTIGClass::ParseTIGClass(QObject *parent) : DeviceDriverClass(tigProfile(), tigTable(), parent) {}

ParseTIGClass::~ParseTIGClass() = default;

void ParseTIGClass::initOptions()
{
    bool ok = false;
    // Text that is no whole number leaves the protocol as it was, which is 2 in a new object.
    const qint32 protocol = option(QStringLiteral("_Protocol")).trimmed().toInt(&ok);
    if (ok)
        m_protocol = protocol;
    // These three flags start as true in the header, but after this call they are true only for an
    // exact "Y".
    m_useDoNotDisturb = option(QStringLiteral("_UseDoNotDisturb")) == QLatin1String("Y");
    m_useNamedisplay = option(QStringLiteral("_UseNamedisplay")) == QLatin1String("Y");
    m_adjustNameLength = option(QStringLiteral("_AdjustNameLength")) == QLatin1String("Y");
    // Replaces the initial "2" with whatever the option holds; sendRoomEquipment writes it
    // unchanged as the state of a lamp that is off.
    m_messageOffCharacter = option(QStringLiteral("_MessageOffCharacter"));
}

// An action that a handler broke off on purpose, because the protocol has no record for it, is not
// passed on to be kept. Handlers must set m_endedEarly before such a return.
void ParseTIGClass::keepUndelivered(const QString &psXmlOut, qint32 piResult)
{
    if (!m_endedEarly)
        DeviceDriverClass::keepUndelivered(psXmlOut, piResult);
}

// A missing member and an empty one both come back as empty text, so callers can't tell them
// apart.
QString ParseTIGClass::memberOf(const ActionRecord &record, const QString &name)
{
    const std::optional<Variant> member = record.member(name);
    return member ? member->toString() : QString();
}

QString ParseTIGClass::guestField(const QString &guestNum) const
{
    // Padded with blanks on the left to six places for protocol 1 and eight for the others: guest
    // 123 gets three blanks or five in front.
    return AlignRight(guestNum, QStringLiteral(" "), m_protocol == 1 ? 6 : 8, true);
}

QString ParseTIGClass::lang16(const QString &language) const
{
    // Moves the first two characters to the end of the 16-place field. A code "EN" is first padded
    // with 14 blanks behind it and comes out as 14 blanks followed by "EN".
    const QString l = AlignLeft(langCode(language), QStringLiteral(" "), 16, true);
    return l.mid(2, 14) + l.left(2);
}

QString ParseTIGClass::lang2(const QString &language) const
{
    // The padding covers a code shorter than two characters and left(2) cuts a longer one, so the
    // field is two places wide in either case.
    return AlignLeft(langCode(language), QStringLiteral(" "), 2, true).left(2);
}

QString ParseTIGClass::GetNameField(const QString &first, const QString &second) const
{
    if (!m_useNamedisplay)
        return QString();
    // The first name that has a value wins; with neither, a single blank is padded out, so the
    // field keeps its full width.
    QString name = HasValue(Variant(first)) ? first : HasValue(Variant(second)) ? second : QStringLiteral(" ");
    // The widths are 22, 23 and 34 for protocols 0, 1 and 2, or 24, 25 and 36 with the length
    // adjustment. Protocol 2 with the adjustment thus pads the name to 36 places.
    const qint32 width = (m_protocol <= 0 ? 22 : m_protocol == 1 ? 23 : 34) + (m_adjustNameLength ? 2 : 0);
    return AlignLeft(name, QStringLiteral(" "), width, true);
}

QString ParseTIGClass::nameTail(const QString &first, const QString &second) const
{
    // The separating blank belongs to the name field: with the name display off, the record ends
    // without it.
    return m_useNamedisplay ? u' ' + GetNameField(first, second) : QString();
}

// Room 12 with state "0" goes as "LN", STX, "00012 0".
void ParseTIGClass::SendLineRecord(const QString &room, const QString &state, qint32 &piResult)
{
    sendRecord(QStringLiteral("LN") + Stx + room5(room) + u' ' + state, piResult);
}

// The room takes eight places here, so room 12 is "00000012". It is followed by "1" to assign or
// "0" to release and the pool type; the number itself is written for an assignment only.
void ParseTIGClass::sendDid(const QString &room, bool assign, const QString &pool, const QString &number,
                            qint32 &piResult)
{
    QString record = QStringLiteral("VN") + Stx + AlignRight(room, QStringLiteral("0"), 8, true) + u' '
                     + (assign ? u'1' : u'0') + u' ' + poolType(pool);
    if (assign)
        record += u' ' + number.trimmed();
    sendRecord(record, piResult);
}

// Walks the room's direct-dial list and lets assignFor decide on each entry from its status: true
// assigns, false releases, and no value skips the entry. The prefix picks the attributes, so "Old"
// reads EquipmentOldPoolId where an empty prefix reads EquipmentPoolId.
void ParseTIGClass::walkDids(const QString &prefix, const QString &room, qint32 &piResult,
                             const std::function<std::optional<bool>(qint32 status)> &assignFor)
{
    const QString base = QStringLiteral("Equipment") + prefix;
    // The pool list decides whether there is any work; without it, numbers and statuses are not
    // looked at.
    const QString pools = value(base + QStringLiteral("PoolId"));
    if (!HasValue(Variant(pools)))
        return;
    for (const EquipmentEntry &e : equipmentEntries(value(base + QStringLiteral("Number")), pools,
                                                    value(base + QStringLiteral("Status")), true)) {
        if (const std::optional<bool> assign = assignFor(e.status))
            sendDid(room, *assign, e.pool, e.number, piResult);
    }
}

// Reads from the record passed in and not through value(), so a caller may hand over a record
// other than m_action. Missing members get defaults: class of service 3 and lamp 0, which write "
// 0" in both fields.
void ParseTIGClass::TIG_SendNameChange(const ActionRecord &record, qint32 &piResult)
{
    const auto orText
        = [](const QString &v, const char *fallback) { return v.isEmpty() ? QString::fromLatin1(fallback) : v; };
    const QString room = orText(memberOf(record, QStringLiteral("RoomNum")), " ");
    const QString cos = orText(memberOf(record, QStringLiteral("ClassofService")), "3");
    const QString lamp = orText(memberOf(record, QStringLiteral("MessageLightstatus")), "0");
    const QString code = m_protocol == 2 && memberOf(record, QStringLiteral("GuestShareflag")) == QLatin1String("Y")
                             ? QStringLiteral("SS")
                             : QStringLiteral("SR");
    // The fields stand at fixed places, so each one is written even when empty. Class "*0" with
    // lamp "1" gives " 2 1 99" after the language; any class other than 0 gives " 0" first.
    sendRecord(
        code + Stx + room5(room) + u' ' + guestField(memberOf(record, QStringLiteral("GuestNum")))
            + QStringLiteral(" 9999 9999 ") + lang16(memberOf(record, QStringLiteral("GuestLanguage")))
            + (StripStar(Variant(cos)).toString() == QLatin1String("0") ? QStringLiteral(" 2") : QStringLiteral(" 0"))
            + (StripStar(Variant(lamp)).toString() == QLatin1String("0") ? QStringLiteral(" 0") : QStringLiteral(" 1"))
            + QStringLiteral(" 99")
            + nameTail(memberOf(record, QStringLiteral("GuestFormattedname")),
                       memberOf(record, QStringLiteral("GuestName"))),
        piResult);
}

bool ParseTIGClass::sendAction(const QString &action, qint32 &piResult)
{
    // Cleared for each action; otherwise an earlier action that ended early would stop
    // keepUndelivered from keeping a later one.
    m_endedEarly = false;
    if (action == QLatin1String("GuestIn")) {
        // m_action has to be set before the handler runs, since value() reads the attributes from
        // it. The other branches follow the same order.
        m_action = outAction(action);
        sendGuestIn(piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        m_action = outAction(action);
        sendGuestdataChange(piResult);
    } else if (action == QLatin1String("GuestOut")) {
        m_action = outAction(action);
        sendGuestOut(piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        m_action = outAction(action);
        sendRoomEquipment(piResult);
    } else if (action == QLatin1String("WakeupSet")) {
        m_action = outAction(action);
        const QString time = value(QStringLiteral("Time"));
        if (HasValue(Variant(time))) {
            sendRecord(QStringLiteral("WK") + Stx + AlignLeft(time, QStringLiteral("0"), 4, true) + u' '
                           + room5(value(QStringLiteral("RoomNum"))) + u' '
                           + lang2(value(QStringLiteral("GuestLanguage"))) + QStringLiteral(" 1"),
                       piResult);
        } else {
            // Without a time the order cannot go: it is answered as refused.
            ActionRecord answer = inAction(QStringLiteral("WakeupResult"));
            // Room and date are copied from the order to tell which order the refusal belongs to;
            // a copy that fails raises an error instead of answering without them.
            if (!answer.setMember(QStringLiteral("RoomNum"), value(QStringLiteral("RoomNum")))
                || !answer.setMember(QStringLiteral("Date"), value(QStringLiteral("Date"))))
                throw RaisedError(Parse_Global, QString(), QStringLiteral("Error copying actiontype WakeupSet"));
            answer.setMember(QStringLiteral("AnswerStat"), QStringLiteral("UR"));
            answer.setMember(QStringLiteral("ClearText"), QStringLiteral("Invalid date or time"));
            // The refusal is raised as an incoming action, and no record goes to the switch.
            // sendAction still returns true, as the order has been dealt with.
            raiseAction(answer, QStringLiteral("WakeupSet"));
        }
    } else if (action == QLatin1String("WakeupClear")) {
        m_action = outAction(action);
        // Clearing needs just the room: time "0000" and language "NL" are fixed fillers, and the
        // closing "2" stands where a set order has "1".
        sendRecord(QStringLiteral("WK") + Stx + QStringLiteral("0000 ") + room5(value(QStringLiteral("RoomNum")))
                       + QStringLiteral(" NL 2"),
                   piResult);
    } else {
        // Tells the caller that the action was not handled; nothing has been sent and m_action
        // still holds the previous action.
        return false;
    }
    return true;
}

void ParseTIGClass::sendGuestIn(qint32 &piResult)
{
    const QString share = orN(value(QStringLiteral("GuestShareflag")));
    const QString swap = orN(value(QStringLiteral("SwapFlag")));
    const QString cosText = value(QStringLiteral("ClassofService"));
    // A missing class counts as 3, which is treated like any class other than 0. Text that is no
    // number raises here, before the first record goes out.
    const qint32 cos = HasValue(Variant(cosText)) ? numeric(QStringLiteral("ClassofService"), cosText) : 3;
    QString code;
    // Without a swap the record is "LN", or "LS" for a sharer; with one it is "SR", or "SS" for a
    // sharer under protocol 2.
    if (swap == QLatin1String("N")) {
        // Protocols 0 and 1 have no check-in record for a sharer, so nothing is sent, not even the
        // direct-dial numbers.
        if (share == QLatin1String("Y") && m_protocol <= 1) {
            m_endedEarly = true;
            return;
        }
        code = share == QLatin1String("Y") ? QStringLiteral("LS") : QStringLiteral("LN");
    } else {
        code = share == QLatin1String("Y") && m_protocol == 2 ? QStringLiteral("SS") : QStringLiteral("SR");
    }
    const bool swapped = swap == QLatin1String("Y");
    const QString lamp = value(QStringLiteral("MessageLightstatus"));
    const QString cosCode = cos == 0 ? QStringLiteral(" 2") : QStringLiteral(" 0");
    // The lamp is converted only when it has a value, because numeric raises on empty text; a
    // missing lamp state is written as off.
    const QString lampCode = HasValue(Variant(lamp)) && numeric(QStringLiteral("MessageLightstatus"), lamp) != 0
                                 ? QStringLiteral(" 1")
                                 : QStringLiteral(" 0");
    const QString language = value(QStringLiteral("GuestLanguage"));
    QString record = code + Stx + room5(value(QStringLiteral("RoomNum"))) + u' ';
    // Protocols from 1 up carry the guest number and the 16-place language. Protocol 0 has
    // neither: a plain check-in of room 12 is "LN", STX, "00012 3" and the name, if names are
    // used.
    if (m_protocol >= 1) {
        if (swap == QLatin1String("N"))
            record += QStringLiteral("3 ");
        record += guestField(value(QStringLiteral("GuestNum")));
        if (swapped)
            record += QStringLiteral(" 9999 9999");
        record += u' ' + lang16(language);
        if (swapped)
            record += cosCode + lampCode + QStringLiteral(" 99");
    } else if (swapped) {
        // The swap form of protocol 0 has the two-letter language and no closing " 99", unlike the
        // form above.
        record += QStringLiteral("9999 9999 ") + lang2(language) + cosCode + lampCode;
    } else {
        record += u'3';
    }
    record += nameTail(value(QStringLiteral("GuestFormattedname")), value(QStringLiteral("GuestName")));
    sendRecord(record, piResult);
    // The numbers follow the check-in record. Statuses 1 to 3 are assigned to the room, and an
    // entry with status 0 is passed over.
    walkDids(QString(), value(QStringLiteral("RoomNum")), piResult, [](qint32 status) -> std::optional<bool> {
        if (status >= 1 && status <= 3)
            return true;
        return std::nullopt;
    });
    // The check-in form used without a swap has no field for the class of service, so class 0
    // needs a second record. The swap form has already carried it in cosCode.
    if (!swapped && cos == 0) {
        if (m_protocol == 0)
            SendLineRecord(value(QStringLiteral("RoomNum")), QStringLiteral("0"), piResult);
        else
            TIG_SendNameChange(*m_action, piResult);
    }
}

void ParseTIGClass::sendGuestdataChange(qint32 &piResult)
{
    const QString share = orN(value(QStringLiteral("GuestShareflag")));
    const QString shareOld = orN(value(QStringLiteral("GuestShareflagOld")));
    const QString room = value(QStringLiteral("RoomNum"));
    const QString oldRoom = value(QStringLiteral("RoomOldNum"));
    // An old room number makes this a room move, which returns from inside this block; without one
    // the guest's data change in the same room.
    if (!oldRoom.trimmed().isEmpty()) {
        // Statuses 0 and 3 are released from the old room, 2 is assigned to it and 1 is skipped.
        // This walk comes before the one for the new room, so a number with status 3 is released
        // here before it is assigned there.
        walkDids(QStringLiteral("Old"), oldRoom, piResult, [](qint32 status) -> std::optional<bool> {
            if (status == 0 || status == 3)
                return false;
            if (status == 2)
                return true;
            return std::nullopt;
        });
        // For a sharer under protocols 0 and 1 the move stops at this point: the old room's number
        // records have gone, but no transfer and no numbers for the new room follow.
        if (m_protocol <= 1 && share == QLatin1String("Y")) {
            m_endedEarly = true;
            return;
        }
        const QString old5 = AlignRight(oldRoom, QStringLiteral("0"), 5, true);
        // The flag of the old stay decides: a guest who shared the old room is moved alone, by
        // guest number, with "TS". Otherwise the room as a whole is moved, from 12 to 15 as "TR
        // 00012 00015".
        if (m_protocol > 1 && shareOld != QLatin1String("N"))
            sendRecord(QStringLiteral("TS ") + old5 + u' '
                           + AlignRight(value(QStringLiteral("GuestNum")), QStringLiteral(" "), 8, true) + u' '
                           + room5(room),
                       piResult);
        else
            sendRecord(QStringLiteral("TR ") + old5 + u' ' + room5(room), piResult);
        walkDids(QString(), room, piResult, [](qint32 status) -> std::optional<bool> {
            if (status >= 1 && status <= 3)
                return true;
            return std::nullopt;
        });
        return;
    }
    // Under protocol 0 a change without a room move sends nothing, and the early end keeps the
    // action from being stored for later.
    if (m_protocol == 0) {
        m_endedEarly = true;
        return;
    }
    TIG_SendNameChange(*m_action, piResult);
    // Without a move, status 0 releases a number and 1 assigns it; 2 and 3, which matter to the
    // walks of a room move, are skipped.
    walkDids(QString(), room, piResult, [](qint32 status) -> std::optional<bool> {
        if (status == 0)
            return false;
        if (status == 1)
            return true;
        return std::nullopt;
    });
}

void ParseTIGClass::sendGuestOut(qint32 &piResult)
{
    const QString share = orN(value(QStringLiteral("GuestShareflag")));
    const QString room = value(QStringLiteral("RoomNum"));
    // The pool list is passed below in place of the number list too, so both have the same number
    // of entries and none is lost for want of a number.
    const QString pools = value(QStringLiteral("EquipmentPoolId"));
    if (HasValue(Variant(pools))) {
        // A release carries no number: the number list is not needed.
        for (const EquipmentEntry &e : equipmentEntries(pools, pools, value(QStringLiteral("EquipmentStatus")), true))
            if (e.status == 0 || e.status == 3)
                sendDid(room, false, e.pool, QString(), piResult);
    }
    QString code = QStringLiteral("LN");
    // Tested after the releases: a sharer's check-out under protocols 0 and 1 still gives back the
    // direct-dial numbers but sends no line record.
    if (share == QLatin1String("Y")) {
        if (m_protocol <= 1) {
            m_endedEarly = true;
            return;
        }
        code = QStringLiteral("LS");
    }
    // State "2" marks the check-out where a check-in has "3": room 12 goes as "LN", STX, "00012
    // 2". Protocols from 1 up add the guest number and a language field made from an empty
    // language.
    QString record = code + Stx + room5(room) + QStringLiteral(" 2");
    if (m_protocol >= 1)
        record += u' ' + guestField(value(QStringLiteral("GuestNum"))) + u' ' + lang16(QString());
    sendRecord(record, piResult);
}

void ParseTIGClass::sendRoomEquipment(qint32 &piResult)
{
    const QString room = value(QStringLiteral("RoomNum"));
    const QString cos = value(QStringLiteral("ClassofService"));
    if (m_protocol == 0 && HasRealValue(Variant(cos)))
        SendLineRecord(room,
                       numeric(QStringLiteral("ClassofService"), cos) == 0 ? QStringLiteral("1") : QStringLiteral("0"),
                       piResult);
    const QString dnd = value(QStringLiteral("DoNotdisturb"));
    // The do-not-disturb record goes only while the object uses it.
    if (m_useDoNotDisturb && HasRealValue(Variant(dnd))) {
        const QDateTime now = EventLoop::current().now();
        // The date goes as day, month, year, so 5 March 2024 is "050324", and the room takes six
        // places here instead of five. A value of 1 writes "1" and any other number "0".
        sendRecord(QStringLiteral("DN") + Stx + now.toString(QStringLiteral("ddMMyy")) + u' '
                       + AlignLeft(GetTimeHhnnss(), QStringLiteral("0"), 4) + u' '
                       + AlignRight(room, QStringLiteral("0"), 6, true) + u' '
                       + (numeric(QStringLiteral("DoNotdisturb"), dnd) == 1 ? u'1' : u'0'),
                   piResult);
    }
    const QString lamp = value(QStringLiteral("MessageLightstatus"));
    // Tested on its own, so one action may send both a do-not-disturb and a lamp record. Lamp
    // value 1 writes "1"; any other number writes the configured off character.
    if (HasRealValue(Variant(lamp)))
        sendRecord(QStringLiteral("MW") + Stx + room5(room) + u' '
                       + (numeric(QStringLiteral("MessageLightstatus"), lamp) == 1 ? QStringLiteral("1")
                                                                                   : m_messageOffCharacter),
                   piResult);
}

// ----------------------------------------------------------- from the switch

void ParseTIGClass::receiveRecord(const QString &record)
{
    // The code picks the branch, and a record with a code not handled below is dropped without
    // raising an action. Room and time are read here at the places "CR" and "RS" use; the other
    // branches replace them where their layout differs.
    const QString code = record.left(2);
    const QString room = GetField(record, 9, 5, true);
    const QString date = GetDateYymmdd();
    const QString time = ExtractHhnnss(record, 4, 6, 0);
    if (code == QLatin1String("CR")) {
        ActionRecord action = inAction(QStringLiteral("PostSimple"));
        action.setMember(QStringLiteral("RoomNum"), room);
        action.setMember(QStringLiteral("PostType"), QStringLiteral("C"));
        action.setMember(QStringLiteral("SalesOutlet"), code);
        action.setMember(QStringLiteral("Date"), date);
        action.setMember(QStringLiteral("Time"), time);
        // A record shorter than 21 characters has neither duration nor dialled digits, and its
        // charge starts at position 15. The longer layouts move this to 39 or 41.
        qint32 chargeAt = 15;
        if (record.size() >= 21) {
            if (numberOption(QStringLiteral("_ChargeRecordFormat"), std::nullopt) != 1) {
                // The record has four digits of duration, minutes and seconds, and "00" fills in
                // the hours: "0325" becomes "000325", 3 minutes 25 seconds. Layout 1 below has all
                // six digits itself.
                action.setMember(QStringLiteral("Duration"),
                                 QStringLiteral("00") + record.mid(14, 2) + record.mid(16, 2));
                action.setMember(QStringLiteral("DialedDigits"), GetField(record, 20, 18));
                chargeAt = 39;
            } else {
                action.setMember(QStringLiteral("Duration"), record.mid(14, 6));
                action.setMember(QStringLiteral("DialedDigits"), GetField(record, 22, 18));
                chargeAt = 41;
            }
        }
        action.setMember(QStringLiteral("TotalAmount"), GetFieldEx(record, chargeAt, 6, true, true));
        raiseAction(action);
    } else if (code == QLatin1String("MB")) {
        ActionRecord action = inAction(QStringLiteral("PostSimple"));
        QString postDate = date;
        QString postTime = time;
        QString postRoom = room;
        // Any mode but 1 posts an amount for one article, with the date of receipt. Mode 1 posts
        // article and quantity without an amount, as type "M".
        if (numberOption(QStringLiteral("_MinibarMode"), std::nullopt) != 1) {
            action.setMember(QStringLiteral("PostType"), QStringLiteral("C"));
            action.setMember(QStringLiteral("MinibarArtNum"), QStringLiteral("1"));
            action.setMember(QStringLiteral("MinibarArticle"), GetFieldEx(record, 15, 3, false, false));
            action.setMember(QStringLiteral("TotalAmount"), GetFieldEx(record, 19, 6, true, true));
        } else {
            action.setMember(QStringLiteral("PostType"), QStringLiteral("M"));
            // The positions are given as year, month, day, while the record has the day first:
            // "050324" from position 4 on becomes "240305". Date, time and room all come from the
            // record in this mode and replace the values read above.
            postDate = ExtractYymmdd(record, 8, 6, 4, true, QString());
            postTime = ExtractHhnnss(record, 11, 13, 0);
            postRoom = GetField(record, 16, 6, true);
            action.setMember(QStringLiteral("MinibarArticle"), GetFieldEx(record, 29, 2, true, true));
            action.setMember(QStringLiteral("MinibarArtNum"), GetFieldEx(record, 32, 3, true, true));
        }
        action.setMember(QStringLiteral("Date"), postDate);
        action.setMember(QStringLiteral("Time"), postTime);
        action.setMember(QStringLiteral("RoomNum"), postRoom);
        action.setMember(QStringLiteral("SalesOutlet"), code);
        raiseAction(action);
    } else if (code == QLatin1String("RS")) {
        ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
        action.setMember(QStringLiteral("RoomNum"), room);
        // The status loses its leading zeros, so "03" is passed on as "3".
        action.setMember(QStringLiteral("RoomStatus"), TrimLeadZeros(GetField(record, 15, 2)));
        raiseAction(action);
    } else if (code == QLatin1String("MW")) {
        // mid counts from 0, so this is position 10, behind the five-digit room at 4 to 8 and one
        // separator: state "5" after room "00012" sets VoiceMail to "1" for that room, and "4"
        // sets it to "0".
        const QString state = record.mid(9, 1);
        // Other states say nothing about voicemail here and are dropped before an action is built.
        if (state != QLatin1String("5") && state != QLatin1String("4"))
            return;
        ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
        action.setMember(QStringLiteral("RoomNum"), GetField(record, 4, 5, true));
        action.setMember(QStringLiteral("VoiceMail"),
                         state == QLatin1String("5") ? QStringLiteral("1") : QStringLiteral("0"));
        raiseAction(action);
    }
}

} // namespace qor
