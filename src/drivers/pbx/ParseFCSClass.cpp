// The FCS driver.
#include "drivers/pbx/ParseFCSClass.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "layers/BillDisplayChecks.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "embedded/FcsDriverTable.h"

#include <cmath>

namespace qor {

namespace {

// DataResync: GuestIn, ExtNum, RoomEquipment and GuestOut.
constexpr qint32 ResyncRequestType = 8 | 16 | 32 | 256;
// PostInquiry by extension, and by guest number.
constexpr qint32 InquiryByExtension = 16 | 64 | 128;
// Inquiries carry their flags as one decimal number: 16 + 64 + 128 gives 208 by extension, 32 + 64
// + 128 gives 224 by guest number. The two differ only in 16 against 32.
constexpr qint32 InquiryByGuest = 32 | 64 | 128;
// Serves both as the slice size and as the width of the text field in record 44, so the two cannot
// drift apart.
constexpr int MessagePartLength = 100;
// Six parts of 100 characters carry 600 at most; sendMessage drops what lies beyond.
constexpr int MaxMessageParts = 6;
constexpr qint32 QueuePriority = 4;

const DriverTable &fcsTable()
{
    // Built on the first call and kept until the program ends, so the reference handed to the base
    // class constructor stays valid for the driver's whole life.
    static const DriverTable table(QStringLiteral("FCS"), data::FcsDriverTable, data::FcsDriverTableSize);
    return table;
}

DriverProfile fcsProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseFCSClass");
    profile.version = QStringLiteral("2.5");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.keepUndelivered = false;
    profile.dataThrough = false;
    return profile;
}

// The records are read by position, so every variable text goes through L or R with its field
// width; changing a width moves all fields behind it.
QString L(const QString &value, qint32 width)
{
    return AlignLeft(value, QStringLiteral(" "), width, true);
}

QString R(const QString &value, qint32 width)
{
    return AlignRight(value, QStringLiteral(" "), width, true);
}

// An empty flag counts as "N". Any other text, a lower-case "n" included, counts as set.
bool isN(const QString &flag)
{
    return flag.isEmpty() || flag == QLatin1String("N");
}

// Accepts a point or a comma as the decimal sign: "12.50" and "12,50" both give 12.5. Text that is
// empty or no number clears numeric and returns 0, so the caller can tell it from a real zero.
double amountOf(const QString &text, bool &numeric)
{
    QString t = text.trimmed();
    double v = t.toDouble(&numeric);
    // The comma is tried only after the plain reading fails. A thousands sign does not survive
    // this: "1.234,50" becomes "1.234.50", which is no number either.
    if (!numeric)
        v = t.replace(u',', u'.').toDouble(&numeric);
    return numeric ? v : 0;
}

} // namespace

ParseFCSClass::ParseFCSClass(QObject *parent) : DeviceDriverClass(fcsProfile(), fcsTable(), parent) {}

ParseFCSClass::~ParseFCSClass() = default;

void ParseFCSClass::initOptions()
{
    m_portSelection = numberOption(QStringLiteral("_PortSelection"), std::nullopt);
    m_messageMode = numberOption(QStringLiteral("_MessageMode"), std::nullopt);
    m_billViewMultiplier = GetBillViewMultiply(m_driverPath);
    // The send options live in a method of their own, so they can be read again without repeating
    // the rest of the set-up.
    readSendOptions();
}

void ParseFCSClass::readSendOptions()
{
    m_formatSelector = numberOption(QStringLiteral("_FormatSelector"), std::nullopt);
    m_didLength = widthOption(QStringLiteral("_DID_Length"));
}

// Switches the optional parts of the action schemas: "msg" needs a message mode above 0, "pmsmsg"
// needs exactly 2, so mode 2 turns on both. A name not listed here is always included.
bool ParseFCSClass::schemaCondition(const QString &name) const
{
    if (name == QLatin1String("msg"))
        return m_messageMode > 0;
    if (name == QLatin1String("pmsmsg"))
        return m_messageMode == 2;
    return true;
}

// Reads an amount field as plain digits: "000001250" gives "1250". A field with nothing left after
// trimming gives "0", so the PMS never gets an empty amount.
QString ParseFCSClass::GetCharge(const QString &record, qint32 position, qint32 length)
{
    return DefaultIfEmpty(TrimLeadZeros(GetField(record, position, length)), QStringLiteral("0"));
}

// Turns an amount into whole hundredths after applying the bill view multiplier: with a multiplier
// of 1, "12,50" gives "1250". Text that is no number gives "0".
QString ParseFCSClass::BillAmountDigits(const QString &amount) const
{
    bool numeric = false;
    const double v = amountOf(amount, numeric);
    if (!numeric)
        return QStringLiteral("0");
    // Rounding matters, because 19.99 * 100 is slightly below 1999 in binary floating point and a
    // plain cast would give 1998.
    return QString::number(qint64(std::llround(v * m_billViewMultiplier * 100)));
}

QString ParseFCSClass::text(const ActionRecord &record, const char *name)
{
    return GetRecAttr(record, QString::fromLatin1(name)).toString();
}

// Prefers the formatted name, then the plain one, and falls back to a single blank, so the name
// field is filled even for a guest without a name.
QString ParseFCSClass::guestName(const ActionRecord &record) const
{
    QString name = text(record, "GuestFormattedname");
    if (!HasValue(Variant(name)))
        name = text(record, "GuestName");
    return HasValue(Variant(name)) ? name : QStringLiteral(" ");
}

void ParseFCSClass::linkEnded()
{
    // The closing record 32 goes out only while the end of the link has been requested; a link
    // that ends in any other state sends nothing. The send result is dropped, since no action
    // waits for it.
    if (linkState() == LinkEndReq) {
        qint32 result = 0;
        OnSend(QStringLiteral("32"), result);
    }
}

// ------------------------------------------------------------ to the switch

bool ParseFCSClass::sendAction(const QString &action, qint32 &piResult)
{
    // The actions this driver takes. A new action needs an entry here as well as a branch below;
    // without the entry it is refused before its branch is reached.
    static const QStringList known
        = {QStringLiteral("DataThrough"),      QStringLiteral("GuestIn"),         QStringLiteral("GuestdataChange"),
           QStringLiteral("GuestOut"),         QStringLiteral("RoomEquipment"),   QStringLiteral("PostList"),
           QStringLiteral("PostAnswer"),       QStringLiteral("GuestMess"),       QStringLiteral("GuestMessText"),
           QStringLiteral("GuestBillBalance"), QStringLiteral("GuestRemoteChko"), QStringLiteral("WakeupSet"),
           QStringLiteral("WakeupClear"),      QStringLiteral("DataresyncStart"), QStringLiteral("DataresyncEnd"),
           QStringLiteral("NightauditStart"),  QStringLiteral("NightauditEnd")};
    // False means the action is not handled here. From this point on the answer is true, even when
    // a branch finds its data missing and sends nothing.
    if (!known.contains(action))
        return false;
    if (action == QLatin1String("WakeupClear")) {
        // The type declares no schema for it: the document is read as it
        // stands.
        const QString time = attr(QStringLiteral("Time"));
        // A blank and four time characters make five, so five blanks stand in when there is no
        // time and the closing 0 keeps its position. Time "063000" gives " 0630" and then "0";
        // WakeupSet sends the same layout ending in 1.
        send(QStringLiteral("43 ") + L(attr(QStringLiteral("RoomNum")), 6)
                 + (HasText(Variant(time)) ? u' ' + time.left(4) : QString(5, u' ')) + u'0',
             piResult);
        return true;
    }
    // The record is held in the member and a refers into it, so a is valid only until m_action is
    // assigned again.
    m_action = outAction(action);
    const ActionRecord &a = *m_action;
    const QString room = text(a, "RoomNum");
    if (action == QLatin1String("DataThrough")) {
        // The text goes out as it stands, with no record code or padding added.
        const QString record = text(a, "Cryptogram");
        if (HasValue(Variant(record)))
            send(record, piResult);
    } else if (action == QLatin1String("GuestIn")) {
        // Both room and guest number are required. Without them the action still counts as
        // handled, but nothing goes to the switch.
        if (!HasText(Variant(room)) || !HasText(Variant(text(a, "GuestNum"))))
            return true;
        sendOccupancy(a, 'I', piResult);
        // After the check-in record, each number with status 1, 2 or 3 is sent as record 51 with
        // state 1. Status 0 yields an empty text, which sendDids skips.
        sendDids(a, QString(), room, piResult,
                 [](qint32 status) { return status >= 1 && status <= 3 ? QStringLiteral("1") : QString(); });
    } else if (action == QLatin1String("GuestdataChange")) {
        if (!HasText(Variant(room)) || !HasText(Variant(text(a, "GuestNum"))))
            return true;
        // An old room number marks a room move; without it the action is a plain change of the
        // guest's data in the same room.
        const QString oldRoom = text(a, "RoomOldNum");
        if (HasText(Variant(oldRoom))) {
            // A move runs in three steps: numbers of the old room with status 0 or 2 are sent with
            // state 0, then comes the move record, then the numbers of the new room. The old ones
            // are let go first, so a number that moves along is not held by two rooms.
            sendDids(a, QStringLiteral("Old"), oldRoom, piResult,
                     [](qint32 status) { return status == 0 || status == 2 ? QStringLiteral("0") : QString(); });
            sendRoomMove(a, piResult);
            // In the new room's list status 1 and 2 give record 51 with state 1, while status 3
            // gives record 52, which has no state.
            sendDids(a, QString(), room, piResult, [](qint32 status) {
                return status == 1 || status == 2 ? QStringLiteral("1")
                       : status == 3              ? QStringLiteral("52")
                                                  : QString();
            });
        } else {
            sendOccupancy(a, 'C', piResult);
            // Without a move only real changes matter: status 1 sends state 1, status 0 sends
            // state 0, and 2 and 3 send nothing.
            sendDids(a, QString(), room, piResult, [](qint32 status) {
                return status == 1 ? QStringLiteral("1") : status == 0 ? QStringLiteral("0") : QString();
            });
        }
    } else if (action == QLatin1String("GuestOut")) {
        // Unlike check-in, check-out needs only the room; the guest number may be missing.
        if (!HasText(Variant(room)))
            return true;
        sendOccupancy(a, 'O', piResult);
        sendDids(a, QString(), room, piResult,
                 [](qint32 status) { return status == 0 || status == 2 ? QStringLiteral("0") : QString(); });
    } else if (action == QLatin1String("RoomEquipment")) {
        if (HasText(Variant(room)))
            sendRoomEquipment(a, piResult);
    } else if (action == QLatin1String("PostList")) {
        sendPostList(a, piResult);
    } else if (action == QLatin1String("PostAnswer")) {
        sendPostAnswer(a);
    } else if (action == QLatin1String("GuestMess")) {
        // Texts are pushed to the switch only in message mode 2 and only when there is one.
        if (m_messageMode == 2 && HasText(Variant(text(a, "MessageText"))))
            sendMessage(room, text(a, "GuestNum"), guestName(a), text(a, "Date"), text(a, "Time"), text(a, "MessageId"),
                        text(a, "MessageText"), piResult);
    } else if (action == QLatin1String("GuestMessText")) {
        const QList<ActionRecord> items
            = a.itemList(QStringLiteral("GuestMessTextItem")).value_or(QList<ActionRecord>());
        // An empty list, or a single item without text, means there is no message. The switch then
        // gets the negative answer 06, the same one receiveRecord gives when messages are turned
        // off.
        if (items.isEmpty() || (items.size() == 1 && !HasText(Variant(text(items[0], "MessageText"))))) {
            negative(room, "06", piResult);
        } else {
            // Each message needs both an id and a text; an item lacking either is passed over and
            // the rest still go out.
            for (const ActionRecord &item : items)
                if (HasText(Variant(text(item, "MessageId"))) && HasText(Variant(text(item, "MessageText"))))
                    sendMessage(room, text(a, "GuestNum"), guestName(a), text(item, "Date"), text(item, "Time"),
                                text(item, "MessageId"), text(item, "MessageText"), piResult);
        }
    } else if (action == QLatin1String("GuestBillBalance")) {
        sendBill(a, piResult);
    } else if (action == QLatin1String("GuestRemoteChko")) {
        // Second half of the remote check-out that sendBill starts: OK confirms it with record 41,
        // any other status, an empty one included, refuses it with reason 05.
        if (text(a, "AnswerStat") == QLatin1String("OK"))
            send(QStringLiteral("41 ") + L(room, 6) + QStringLiteral(" 1 ")
                     + L(text(a, "GuestNum"), enhanced() ? 8 : 6),
                 piResult);
        else
            negative(room, "05", piResult);
    } else if (action == QLatin1String("WakeupSet")) {
        const QString time = text(a, "Time");
        // The date must be present although record 43 carries only the first four characters of
        // the time.
        if (HasText(Variant(time)) && HasValue(Variant(text(a, "Date"))))
            send(QStringLiteral("43 ") + L(room, 6) + u' ' + time.left(4) + u'1', piResult);
    } else if (action == QLatin1String("DataresyncStart")) {
        send(QStringLiteral("33"), piResult);
    } else if (action == QLatin1String("DataresyncEnd")) {
        send(QStringLiteral("34"), piResult);
    } else if (action == QLatin1String("NightauditStart")) {
        send(QStringLiteral("35"), piResult);
    } else if (action == QLatin1String("NightauditEnd")) {
        send(QStringLiteral("31"), piResult);
    }
    return true;
}

// Builds record 37 for check-in (I), data change (C) and check-out (O). With a one-character
// occupancy flag the guest number takes characters 53 to 60, or 54 to 61 in the enhanced format,
// whose VIP field is one wider.
void ParseFCSClass::sendOccupancy(const ActionRecord &a, char kind, qint32 &piResult)
{
    const bool out = kind == 'O';
    QString record = QStringLiteral("37 ") + L(text(a, "RoomNum"), 6) + u' ';
    // Check-in is 1 and check-out 0; for a change the digit comes from an option.
    record += kind == 'I'   ? QStringLiteral("1")
              : kind == 'C' ? option(QStringLiteral("_GC_OccupancyFlag"))
                            : QStringLiteral("0");
    record += isN(text(a, "GuestShareflag")) ? QStringLiteral(" 0 ") : QStringLiteral(" 1 ");
    // At check-out the enhanced format gets 30 blanks, while the other format still gets the
    // guest's name.
    record += out && enhanced() ? QString(30, u' ') : L(guestName(a), 30);
    record += u' ';
    record += out ? QStringLiteral("0") : L(langCode(text(a, "GuestLanguage")), 1);
    record += u' ';
    const qint32 vipWidth = enhanced() ? 2 : 1;
    // Check-out resets language and VIP to 0 instead of sending the guest's values, which keeps
    // the fields at the same width.
    record += out ? L(QStringLiteral("0"), vipWidth) : L(vipCode(text(a, "GuestVip")), vipWidth);
    record += QStringLiteral(" 00 ") + L(text(a, "GuestNum"), 8);
    // Only check-in and change end with the reference field. Without a reference just the
    // separating blank is added.
    if (!out) {
        const QString defRef = text(a, "DefRef1");
        record += u' ' + (HasValue(Variant(defRef)) ? L(defRef, 8) : QString());
    }
    send(record, piResult);
}

// Carries both rooms in one record: the new room with its share flag in front, the old room near
// the end. The old share flag follows the guest number directly, without a blank between them.
void ParseFCSClass::sendRoomMove(const ActionRecord &a, qint32 &piResult)
{
    const qint32 vipWidth = enhanced() ? 2 : 1;
    send(QStringLiteral("45 ") + L(text(a, "RoomNum"), 6) + u' ' + option(QStringLiteral("_GC_OccupancyFlag"))
             + (isN(text(a, "GuestShareflag")) ? QStringLiteral(" 0 ") : QStringLiteral(" 1 ")) + L(guestName(a), 30)
             + u' ' + L(langCode(text(a, "GuestLanguage")), 1) + u' ' + L(vipCode(text(a, "GuestVip")), vipWidth)
             + QStringLiteral(" 00 ") + L(text(a, "RoomOldNum"), 6) + u' ' + L(text(a, "GuestNum"), 8)
             + (isN(text(a, "GuestShareflagOld")) ? u'0' : u'1'),
         piResult);
}

// Walks the numbers of one room and lets recordFor choose by status what is sent: an empty text
// skips the number, "52" selects record 52, and anything else becomes the state at the end of
// record 51.
void ParseFCSClass::sendDids(const ActionRecord &a, const QString &prefix, const QString &room, qint32 &piResult,
                             const std::function<QString(qint32 status)> &recordFor)
{
    // The prefix picks the attribute set: with "Old" the names are EquipmentOldNumber,
    // EquipmentOldPoolId and EquipmentOldStatus.
    const QString base = QStringLiteral("Equipment") + prefix;
    const QString numbers = GetRecAttr(a, base + QStringLiteral("Number")).toString();
    const QString pools = GetRecAttr(a, base + QStringLiteral("PoolId")).toString();
    const QString statuses = GetRecAttr(a, base + QStringLiteral("Status")).toString();
    // The three lists belong together entry by entry, so if one is missing nothing is sent.
    if (!HasValue(Variant(numbers)) || !HasValue(Variant(pools)) || !HasValue(Variant(statuses)))
        return;
    for (const EquipmentEntry &e : equipmentEntries(numbers, pools, statuses, true)) {
        const QString kind = recordFor(e.status);
        if (kind == QLatin1String("52"))
            send(QStringLiteral("52 ") + L(room, 6) + u' ' + L(e.number, m_didLength), piResult);
        else if (!kind.isEmpty())
            send(QStringLiteral("51 ") + L(room, 6) + u' ' + L(e.number, m_didLength) + u' ' + kind, piResult);
    }
}

// Asks the PMS about a guest or room. The answer comes back later through sendAction, where
// sendPostList and sendPostAnswer use the first two characters of PostNum to tell which question
// it belongs to.
void ParseFCSClass::raiseInquiry(const QString &postNum, const QString &information, qint32 requestType)
{
    ActionRecord inquiry = inAction(QStringLiteral("PostInquiry"));
    inquiry.setMember(QStringLiteral("PostNum"), postNum);
    inquiry.setMember(QStringLiteral("PostInformation"), information);
    inquiry.setMember(QStringLiteral("RequestType"), QString::number(requestType));
    inquiry.setMember(QStringLiteral("MaximumGuestsNum"), QStringLiteral("6"));
    raiseAction(inquiry);
}

void ParseFCSClass::sendRoomEquipment(const ActionRecord &a, qint32 &piResult)
{
    const QString room = text(a, "RoomNum");
    const QString cos = text(a, "ClassofService");
    // Only 0 is sent as 0, and every other value as 1. The do-not-disturb flag below works the
    // other way round: only 1 is sent as 1, so a value of 2 gives 1 here and 0 there.
    if (HasRealValue(Variant(cos)))
        send(QStringLiteral("46 ") + L(room, 6)
                 + (StripStar(Variant(cos)).toString().trimmed() == QLatin1String("0") ? QStringLiteral(" 0")
                                                                                       : QStringLiteral(" 1")),
             piResult);
    const QString dnd = text(a, "DoNotdisturb");
    if (HasRealValue(Variant(dnd)))
        send(QStringLiteral("42 ") + L(room, 6)
                 + (StripStar(Variant(dnd)).toString().trimmed() == QLatin1String("1") ? QStringLiteral(" 1")
                                                                                       : QStringLiteral(" 0")),
             piResult);
    // The lamp is not set directly: the room's message state is asked of
    // the PMS, whose answer sets lamp and voicemail together.
    if (HasRealValue(Variant(text(a, "MessageLightstatus"))))
        raiseInquiry(QStringLiteral("RE"), room, InquiryByExtension);
}

// Answers the inquiry named by PostNum: 15 with record 38, 23 with 53 or 46, and 14 or RE with 36.
// Only the first guest of the list is used, even when the PMS returns several.
void ParseFCSClass::sendPostList(const ActionRecord &a, qint32 &piResult)
{
    const QList<ActionRecord> items = a.itemList(QStringLiteral("PostListItem")).value_or(QList<ActionRecord>());
    if (items.isEmpty())
        return;
    const ActionRecord &item = items.first();
    const QString postNum = text(a, "PostNum");
    const QString code = postNum.left(2);
    const QString vr = StripStar(GetRecAttr(item, QStringLiteral("VideoRight"))).toString().trimmed();
    const QString ml = StripStar(GetRecAttr(item, QStringLiteral("MessageLightstatus"))).toString().trimmed();
    const QString vm = StripStar(GetRecAttr(item, QStringLiteral("VoiceMail"))).toString().trimmed();
    const QString room = L(text(item, "RoomNum"), 6);
    const QString guest = L(text(item, "GuestNum"), 8);
    // Anything but a plain "1" for the lamp or "Y" for voicemail counts as off, including a
    // missing value.
    const QChar lamp = ml == QLatin1String("1") ? u'1' : u'0';
    const QChar voice = vm == QLatin1String("Y") ? u'1' : u'0';
    if (code == QLatin1String("15")) {
        // The enhanced format takes four-digit years, so the century goes in front of the
        // six-character date: 250131 becomes 20250131.
        const QString twenty = enhanced() ? QStringLiteral(" 20") : QStringLiteral(" ");
        // The share digit is 1 for a guest who does not share, the reverse of records 37 and 45.
        send(QStringLiteral("38 ") + room
                 + (isN(text(item, "GuestShareflag")) ? QStringLiteral(" 1 ") : QStringLiteral(" 0 ")) + u' '
                 + L(guestName(item), 30) + twenty + L(text(item, "GuestArrival"), 6) + twenty
                 + L(text(item, "GuestDeparture"), 6) + QString(31, u' ') + u' ' + lamp + u' ' + voice
                 + QStringLiteral(" 0") + QString(5, u' ') + QStringLiteral(" 0 ") + guest,
             piResult);
    } else if (code == QLatin1String("23")) {
        // The video right becomes two digits: 0 gives 0 and 0, 1 gives 0 and 1, 2 gives 1 and 1.
        // The second digit is sent more than once.
        const QChar aFlag = vr == QLatin1String("2") ? u'1' : u'0';
        const QChar bFlag = vr == QLatin1String("1") || vr == QLatin1String("2") ? u'1' : u'0';
        const QString inq = postNum.mid(2);
        if (enhanced())
            send(QStringLiteral("53 ") + room + u' ' + L(inq, 6) + u' ' + guest + u' ' + aFlag + u' ' + bFlag + u' '
                     + bFlag + QStringLiteral(" 1 ") + R(BillAmountDigits(text(item, "BalanceAmount")), 9)
                     + QStringLiteral(" 0 0 0 0") + QString(39, u' '),
                 piResult);
        else
            send(QStringLiteral("46 ") + room + u' ' + L(inq, 4) + u' ' + aFlag + u' ' + bFlag + u' ' + bFlag
                     + QStringLiteral(" 1 ") + bFlag + QStringLiteral(" 1 0 ") + guest,
                 piResult);
    } else if (code == QLatin1String("14") || code == QLatin1String("RE")) {
        // Lamp and voicemail go out together, both for a status the switch reported (14) and for a
        // lamp change that came from the PMS (RE).
        send(QStringLiteral("36 ") + room + u' ' + lamp + u' ' + voice + (enhanced() ? QStringLiteral(" 0") : QString())
                 + u' ' + guest,
             piResult);
        // If something is waiting, the texts are asked for as well; they arrive as GuestMessText
        // and go out as records 44. This needs message mode 2 and a port selection other than 1.
        if (m_messageMode == 2 && m_portSelection != 1 && (lamp == u'1' || voice == u'1')) {
            ActionRecord request = inAction(QStringLiteral("GuestMessRequest"));
            request.setMember(QStringLiteral("RoomNum"), text(item, "RoomNum"));
            request.setMember(QStringLiteral("GuestNum"), text(item, "GuestNum"));
            request.setMember(QStringLiteral("RequestType"), QStringLiteral("0"));
            raiseAction(request);
        }
    } else {
        monitor(MonErrMsg, QStringLiteral("ParseFCSClass/Send/ - error parsing PostList"));
    }
}

// Sends nothing to the switch and only logs. For an inquiry code an answer of this type means that
// no guest was found, whatever its status; for the posting codes 12, 13 and 19 only a status other
// than OK is logged.
void ParseFCSClass::sendPostAnswer(const ActionRecord &a)
{
    const QString code = text(a, "PostNum").left(2);
    if (code == QLatin1String("14") || code == QLatin1String("15") || code == QLatin1String("23")
        || code == QLatin1String("RE")) {
        monitor(MonMessLvl2, QStringLiteral("ParseFCSClass/Send/ - Inquiry for unknown guest"));
    } else if (code == QLatin1String("12") || code == QLatin1String("13") || code == QLatin1String("19")) {
        if (text(a, "AnswerStat") != QLatin1String("OK"))
            monitor(MonMessLvl2, QStringLiteral("ParseFCSClass/Send/ - Posting error"));
    } else {
        monitor(MonMessLvl2, QStringLiteral("ParseFCSClass/Send/ - Unexpected PostAnswer: ") + code);
    }
}

// Splits a text into records 44 of 100 characters, each repeating room, date, time, name, guest
// and id. 250 characters give three parts with the flags 1, 1 and 0.
void ParseFCSClass::sendMessage(const QString &room, const QString &guest, const QString &name, const QString &date,
                                const QString &time, const QString &id, const QString &message, qint32 &piResult)
{
    const QString twenty = enhanced() ? QStringLiteral("20") : QString();
    for (int i = 1; i <= MaxMessageParts; ++i) {
        // This test and the break below must stay in step, so that a flag of 1 is always followed
        // by another part. A text of exactly 100 characters therefore gives two records, the
        // second one blank and flagged 0.
        const bool more = message.size() >= i * MessagePartLength && i < MaxMessageParts;
        send(QStringLiteral("44 ") + L(room, 6) + u' ' + twenty + L(date, 6) + u' ' + L(time, 6) + u' ' + L(name, 20)
                 + u' ' + L(message.mid((i - 1) * MessagePartLength, MessagePartLength), MessagePartLength) + u' '
                 + (more ? u'1' : u'0') + u' ' + L(guest, 8) + u' ' + L(id, 8),
             piResult);
        if (message.size() < i * MessagePartLength)
            break;
    }
}

// The negative answer to a request from the switch. The reasons in use are 03 for a bill, 05 for a
// remote check-out and 06 for messages.
void ParseFCSClass::negative(const QString &room, const char *reason, qint32 &piResult)
{
    send(QStringLiteral("59 ") + L(room, 6) + u' ' + QLatin1String(reason), piResult);
}

void ParseFCSClass::sendBill(const ActionRecord &a, qint32 &piResult)
{
    const QString room = text(a, "RoomNum");
    const QString guest = L(text(a, "GuestNum"), 8);
    const QString status = text(a, "AnswerStat");
    // The PMS answer does not say what the switch had asked, so the request code stored by
    // receiveRecord decides. After 17 the bill only supplies the balance for a remote check-out.
    if (m_lastBillRequest == QLatin1String("17")) {
        // An empty status passes here, whereas the bill display further down insists on OK.
        if (!status.isEmpty() && status != QLatin1String("OK")) {
            negative(room, "05", piResult);
            return;
        }
        ActionRecord chko = inAction(QStringLiteral("GuestRemoteChko"));
        chko.setMember(QStringLiteral("RoomNum"), room);
        chko.setMember(QStringLiteral("GuestNum"), text(a, "GuestNum"));
        chko.setMember(QStringLiteral("BalanceAmount"), text(a, "BalanceAmount"));
        // Nothing is sent to the switch yet; the PMS answers with GuestRemoteChko, and that branch
        // of sendAction sends the confirmation or the refusal.
        raiseAction(chko);
        return;
    }
    const bool balanceOnly = m_lastBillRequest == QLatin1String("20");
    if (status != QLatin1String("OK")) {
        negative(room, "03", piResult);
        return;
    }
    // Amounts have nine places. The check comes before the first record, so the switch gets either
    // the whole bill or just the refusal, not a bill that breaks off. For code 20 the item width
    // is 0, as no items are sent.
    if (CheckBillAmountLen(a, balanceOnly ? 0 : 9, 9, m_billViewMultiplier, true, true, 0, true, true)) {
        monitor(MonMessLvl2, QStringLiteral("Bill display not possible - maximum amount exceeded."));
        negative(room, "03", piResult);
        return;
    }
    if (!balanceOnly) {
        const QString twenty = enhanced() ? QStringLiteral("20") : QString();
        for (const ActionRecord &item : a.itemList(QStringLiteral("GuestBillItem")).value_or(QList<ActionRecord>())) {
            // Lines without an amount are left out of the display.
            if (!HasValue(GetRecAttr(item, QStringLiteral("ItemAmount"))))
                continue;
            send(QStringLiteral("39 ") + L(room, 6) + u' ' + L(text(item, "ItemDescription"), 20) + u' '
                     + R(BillAmountDigits(text(item, "ItemAmount")), 9) + u' ' + twenty + L(text(item, "Date"), 6)
                     + u' ' + L(text(item, "Time"), 6) + QStringLiteral(" 1 ") + guest,
                 piResult);
        }
    }
    // The balance closes the item list, and after code 20 it is the whole answer.
    send(QStringLiteral("40 ") + L(room, 6) + u' ' + R(BillAmountDigits(text(a, "BalanceAmount")), 9) + u' ' + guest,
         piResult);
}

// ----------------------------------------------------------- from the switch

void ParseFCSClass::receiveRecord(const QString &record)
{
    // Read again for each record, before the offsets below are worked out from the format.
    m_formatSelector = numberOption(QStringLiteral("_FormatSelector"), std::nullopt);
    // Two extra characters for the century in enhanced dates; every field behind such a date moves
    // by this amount.
    const qint32 s = enhanced() ? 2 : 0;
    const QString code = record.left(2);
    // GetField counts positions from 1 and QString::mid from 0: position 4 here is the same room
    // field as mid(3, 6) under code 21. Keep this in mind when moving an offset from one to the
    // other.
    const QString room = GetField(record, 4, 6);
    // Common start of the postings. The record code goes into PostNum so that sendPostAnswer can
    // recognise the reply.
    const auto posting = [&](const char *type, const QString &postNum) {
        ActionRecord action = inAction(QStringLiteral("PostSimple"));
        action.setMember(QStringLiteral("PostType"), QString::fromLatin1(type));
        action.setMember(QStringLiteral("PostNum"), postNum);
        action.setMember(QStringLiteral("RoomNum"), room);
        return action;
    };
    if (code == QLatin1String("10") || code == QLatin1String("18")) {
        ActionRecord action = inAction(QStringLiteral("DataResync"));
        action.setMember(QStringLiteral("Date"), GetDateYymmdd());
        action.setMember(QStringLiteral("Time"), GetTimeHhnnss());
        // Sent as the decimal sum 8 + 16 + 32 + 256 = 312.
        action.setMember(QStringLiteral("RequestType"), QString::number(ResyncRequestType));
        raiseAction(action);
    } else if (code == QLatin1String("11")) {
        ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
        action.setMember(QStringLiteral("RoomNum"), room);
        action.setMember(QStringLiteral("RoomStatus"), record.mid(10, 1).trimmed());
        raiseAction(action);
    } else if (code == QLatin1String("12")) {
        ActionRecord action = posting("C", code);
        action.setMember(QStringLiteral("Date"), GetDateYymmdd());
        action.setMember(QStringLiteral("Time"), GetTimeHhnnss());
        action.setMember(QStringLiteral("TotalAmount"), GetCharge(record, 11, 9));
        // The outlet and text fields exist only in the longer form, from 26 characters up; the
        // short form is posted under the outlet "M".
        if (record.size() > 25) {
            action.setMember(QStringLiteral("SalesOutlet"), record.mid(20, 3));
            action.setMember(QStringLiteral("ClearText"), record.mid(24, 6));
        } else {
            action.setMember(QStringLiteral("SalesOutlet"), QStringLiteral("M"));
        }
        raiseAction(action);
    } else if (code == QLatin1String("19")) {
        ActionRecord action = posting("M", code);
        action.setMember(QStringLiteral("Date"), GetDateYymmdd());
        action.setMember(QStringLiteral("Time"), GetTimeHhnnss());
        // On a record that is too short mid returns an empty text, so missing fields arrive empty
        // and the posting is still raised.
        action.setMember(QStringLiteral("MinibarArticle"), record.mid(10, 4).trimmed());
        action.setMember(QStringLiteral("ClearText"), record.mid(14, 24).trimmed());
        action.setMember(QStringLiteral("MinibarArtNum"), record.mid(41, 3).trimmed());
        raiseAction(action);
    } else if (code == QLatin1String("13")) {
        ActionRecord action = posting("C", code);
        action.setMember(QStringLiteral("SalesOutlet"), TrimLeadZeros(record.mid(10, 3).trimmed()));
        // The enhanced record has a four-digit year at 15, so its last two digits start at 17 and
        // month and day at 19 and 21. The other format has no year: 0 is passed for it, with month
        // and day at 15 and 17. Everything behind moves by 2 * s, which is 4.
        action.setMember(QStringLiteral("Date"), ExtractYymmdd(record, qint16(s ? 17 : 0), qint16(15 + 2 * s),
                                                               qint16(17 + 2 * s), true, QString()));
        action.setMember(QStringLiteral("Time"), ExtractHhnnss(record, qint16(19 + 2 * s), qint16(21 + 2 * s), 0));
        action.setMember(QStringLiteral("DialedDigits"), record.mid(23 + 2 * s, 18).trimmed());
        action.setMember(QStringLiteral("Duration"),
                         ExtractHhnnss(record, qint16(43 + 2 * s), qint16(45 + 2 * s), qint16(47 + 2 * s)));
        // Amounts are nine wide and ten apart: the first four start at 50, 60, 70 and 80, or at
        // 54, 64, 74 and 84 in the enhanced format.
        const auto amount = [&](int n) { return GetCharge(record, 50 + 2 * s + 10 * (n - 1), 9); };
        if (numberOption(QStringLiteral("_ChargeRecordFormat"), std::nullopt) == 1) {
            SetRecAttr(action, QStringLiteral("Subtotal1"), amount(1));
            SetRecAttr(action, QStringLiteral("ServiceCharge1"), amount(2));
            if (enhanced()) {
                SetRecAttr(action, QStringLiteral("Tax1"), amount(3));
                action.setMember(QStringLiteral("TotalAmount"), amount(4));
            } else {
                // This format brings no total of its own, so it is added up: 1250 and 125 give
                // 1375. The enhanced record carries tax and total as its third and fourth amounts.
                action.setMember(QStringLiteral("TotalAmount"),
                                 QString::number(amount(1).toLongLong() + amount(2).toLongLong()));
            }
        } else {
            action.setMember(QStringLiteral("TotalAmount"), amount(1));
        }
        raiseAction(action);
    } else if (code == QLatin1String("14")) {
        ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
        action.setMember(QStringLiteral("RoomNum"), room);
        action.setMember(QStringLiteral("VoiceMail"),
                         record.mid(10, 1) == QLatin1String("1") ? QStringLiteral("Y") : QStringLiteral("N"));
        raiseAction(action);
        // With messages on, the PMS is also asked for the room's state, and its answer goes back
        // to the switch as record 36. In the enhanced format the report ends with the update
        // above.
        if (m_messageMode > 0 && !enhanced())
            raiseInquiry(QStringLiteral("14"), room, InquiryByExtension);
    } else if (code == QLatin1String("27")) {
        // Dropped on purpose without a word; without this branch it would be logged as ignored.
        return;
    } else if (code == QLatin1String("21")) {
        if (m_messageMode <= 0) {
            // The refusal is built here and put in the send queue, as no action with a result is
            // being sent at this point. The room field is copied as received, which keeps its
            // width of six.
            queueRecord(QStringLiteral("59 ") + record.mid(3, 6) + QStringLiteral(" 06"), QueuePriority);
            return;
        }
        ActionRecord action = inAction(QStringLiteral("GuestMessRequest"));
        action.setMember(QStringLiteral("RoomNum"), room);
        action.setMember(QStringLiteral("GuestNum"), GetField(record, 11, 7));
        action.setMember(QStringLiteral("RequestType"), QStringLiteral("0"));
        raiseAction(action);
    } else if (code == QLatin1String("25")) {
        ActionRecord action = inAction(QStringLiteral("GuestMessDelete"));
        action.setMember(QStringLiteral("RoomNum"), room);
        // Year, month and day start at 11, 13 and 15, or two further on after the century; time
        // and message id move along with them.
        action.setMember(QStringLiteral("Date"),
                         ExtractYymmdd(record, qint16(11 + s), qint16(13 + s), qint16(15 + s), true, QString()));
        action.setMember(QStringLiteral("Time"), ExtractHhnnss(record, qint16(18 + s), qint16(20 + s), qint16(22 + s)));
        action.setMember(QStringLiteral("MessageId"), GetField(record, 25 + s, 8));
        raiseAction(action);
    } else if (code == QLatin1String("15") || code == QLatin1String("23")) {
        // The guest number starts at 11 in record 15 but at 16 in record 23, or at 18 in the
        // enhanced format.
        raiseInquiry(code, code == QLatin1String("15") ? GetField(record, 11, 8) : GetField(record, 16 + s, 8),
                     InquiryByGuest);
    } else if (code == QLatin1String("16") || code == QLatin1String("26") || code == QLatin1String("20")
               || code == QLatin1String("17")) {
        // Must be set before the request is raised, because sendBill reads it when the answer
        // arrives to choose between check-out, balance only and full bill.
        m_lastBillRequest = code;
        ActionRecord action = inAction(QStringLiteral("GuestBillRequest"));
        action.setMember(QStringLiteral("RoomNum"), room);
        action.setMember(QStringLiteral("GuestNum"), GetField(record, 11, 8));
        raiseAction(action);
    } else {
        monitor(MonMessLvl3, QStringLiteral("Record ignored."));
    }
}

} // namespace qor
