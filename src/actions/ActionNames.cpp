// Action names, flag names and exchange kinds.
#include "actions/ActionNames.h"

#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "core/RaisedError.h"

#include <QHash>
#include <QStringList>
#include <cmath>
#include <initializer_list>

namespace qor {

namespace {

// ---- flag names ------------------------------------------------------------

enum class GroupTest {
    Names,            // the action is one of the names (the empty name too, if allowed)
    Prefix,           // the action begins with the text, or is empty
    CardNotCourtesy,  // "Cc"/"Cp" actions other than CcCourtesy, or empty
};

struct FlagRow
{
    qint32 value;
    bool whole;  // the word must equal the value; otherwise the bit must be set
    const char16_t *name;
};

// One set of flag names and the actions it belongs to. The names are read according to the test:
// all of them for Names, the first one alone for Prefix, none for CardNotCourtesy.
struct FlagGroup
{
    GroupTest test;
    // Decides alone for an empty action name; the test is not run then.
    bool emptyMatches;
    std::initializer_list<const char16_t *> names;
    std::initializer_list<FlagRow> rows;
};

constexpr bool Bit = false;
constexpr bool Whole = true;

// The same bit has different names in different groups: 0x10 is GiveN no name under GuestIn,
// CcSwipe2 for card actions and ExtNum for RoomEquipment. Names are appended in the order of the
// rows. A Whole row hits only when no other bit is set: for a card action 0x100 gives
// AccountsReceivable, but 0x101 gives CheckIn alone.
const FlagGroup flagGroups[] = {
    {GroupTest::Names, false, {u"LinkEnd"},
     {{0x1, Bit, u"LeShutDown"}, {0x2, Bit, u"LeRestart"}, {0x4, Bit, u"LeSoft"}, {0x8, Bit, u"LeHard"}}},
    {GroupTest::Names, false, {u"LinkDescription"},
     {{0x1, Bit, u"RoomPayMethod"}, {0x2, Bit, u"EftTimeOut"}, {0x80, Bit, u"LdDlsTimeOut"},
      {0x4, Bit, u"FoVers"}, {0x8, Bit, u"KovaV7"}, {0x10, Bit, u"QorMainVers"},
      {0x20, Bit, u"QorDrvVers"}, {0x40, Bit, u"PmsRouteTab"}, {0x100, Bit, u"LdPmsDC"},
      {0x200, Bit, u"LdPmsMA"}, {0x400, Bit, u"LdPmsConfFlags"}, {0x800, Bit, u"LdPmsHotelName"}}},
    {GroupTest::Names, true, {u"GuestIn", u"GuestOut", u"GuestdataChange"},
     {{0x1, Bit, u"GiAsgnPerm"}, {0x2, Bit, u"GiRoomAsgn"}}},
    {GroupTest::Names, true, {u"CcCourtesy"},
     {{0x1, Bit, u"ChAddCardNum"}, {0x2, Bit, u"ChAddGuestData"}, {0x8, Bit, u"ChGetPoints"},
      {0x10, Bit, u"ChSendData"}, {0x4, Bit, u"ChTypeCheck"}, {0x20, Bit, u"ChNew"},
      {0x40, Bit, u"ChUpd"}, {0x80, Bit, u"ChReadCardData"}}},
    {GroupTest::CardNotCourtesy, true, {},
     {{0x100, Whole, u"AccountsReceivable"}, {0x1, Bit, u"CheckIn"}, {0x2, Bit, u"Deposit"},
      {0x4, Bit, u"Other"}, {0x80, Bit, u"CheckOut"}, {0x10, Bit, u"CcSwipe2"},
      {0x40, Bit, u"CcNotify"}, {0x200, Bit, u"CcNoCust"}, {0x1000, Bit, u"CcTokenReq"}}},
    {GroupTest::Prefix, true, {u"Wakeup"}, {{0x10, Whole, u"ExtNum"}, {0x200, Whole, u"DidNum"}}},
    {GroupTest::Names, true, {u"RoomEquipment"}, {{0x10, Whole, u"ExtNum"}, {0x200, Bit, u"DidNum"}}},
    {GroupTest::Names, true, {u"DataResync", u"DataresyncStart", u"DataresyncEnd"},
     {{0x4, Bit, u"Hard"}, {0x80, Bit, u"Igst"}, {0x400, Bit, u"IgstUpd"}, {0x8, Bit, u"GuestIn"},
      {0x100, Bit, u"GuestOut"}, {0x20, Bit, u"RoomEquipment"}, {0x40, Bit, u"GuestMess"},
      {0x10, Bit, u"ExtNum"}, {0x200, Bit, u"DidNum"}, {0x2, Bit, u"DrUnAsgn"}}},
    {GroupTest::Names, true, {u"PostInquiry", u"PostSimple", u"PostRequest", u"PostAnswer"},
     {{0x1, Bit, u"PaymentMethod"}, {0x2, Bit, u"Track2"}, {0x4, Bit, u"RoomNum"},
      {0x10, Bit, u"ExtNum"}, {0x200, Bit, u"DidNum"}, {0x8, Bit, u"GuestName"},
      {0x20, Bit, u"GuestNum"}, {0x40, Bit, u"AsDataResync"}, {0x80, Bit, u"OnlyMyGuestRights"},
      {0x100, Bit, u"PosNoRefusePs"}, {0x400, Bit, u"Voucher"}}},
    {GroupTest::Names, true, {u"GuestMessRequest"},
     {{0, Whole, u"MessRequest"}, {0x1, Bit, u"MessDelete"}, {0x4, Whole, u"VoiceMailNotify"},
      {0x8, Whole, u"MessText"}}},
    {GroupTest::Names, true, {u"GuestMess"},
     {{0x1, Whole, u"PackTrackParcel"}, {0x2, Bit, u"PackTrackCar"}, {0x4, Whole, u"VoiceMailNotify"},
      {0x8, Whole, u"MessText"}}},
    {GroupTest::Names, true, {u"GuestMessDelete"}, {{0x4, Whole, u"VoiceMailNotify"}, {0x8, Whole, u"MessText"}}},
    {GroupTest::Names, true, {u"GuestMessText"}, {{0x4, Whole, u"VoiceMailNotify"}, {0x8, Whole, u"MessText"}}},
    {GroupTest::Names, true, {u"KeyRead"}, {{0x1, Bit, u"ByVendor"}, {0x2, Bit, u"ByIcrd"}}},
    {GroupTest::Names, true, {u"KeyRequest"}, {{0x4, Bit, u"KrTrack3Req"}}},
    {GroupTest::Names, true, {u"KeyDelete"}, {{0x8, Bit, u"KdImmediate"}}},
    {GroupTest::Names, true, {u"CancelRequest"}, {{0x1, Bit, u"BeforeReply"}, {0x2, Bit, u"AfterReply"}}},
};

// Tells whether a group's names are valid for the action. The comparison is exact in letter case,
// so "Guestin" belongs to no group.
bool groupApplies(const FlagGroup &group, const QString &action)
{
    if (action.isEmpty())
        return group.emptyMatches;
    switch (group.test) {
    case GroupTest::Names:
        for (const char16_t *name : group.names) {
            if (action == QStringView(name))
                return true;
        }
        return false;
    case GroupTest::Prefix:
        // Reads the first name without a test, so a Prefix group must list one.
        return action.startsWith(QStringView(*group.names.begin()));
    case GroupTest::CardNotCourtesy:
        // CcCourtesy has a group of its own above, in which the same bits carry other names, so it
        // must not match here as well.
        return action != u"CcCourtesy" && (action.startsWith(u"Cc") || action.startsWith(u"Cp"));
    }
    return false;
}

// ---- exchange kinds ----------------------------------------------------------

// "own" stands for the action's own name.
constexpr const char16_t *Own = u"";

// One row for all types that share a kind and the same pair of names. A null name leaves the
// caller's text alone, whereas Own, an empty text, is replaced by each type's own name.
struct ReqTypeRow
{
    std::initializer_list<const char16_t *> types;
    qint32 kind;
    const char16_t *reply;    // nullptr: not set
    const char16_t *request;  // nullptr: not set
};

// Typical pairs mirror each other: Qor_In_Action_PostInquiry asks and names PostList as its reply,
// and Qor_Out_Action_PostList answers and names PostInquiry as its request. When a type is added
// on one side, its partner needs the matching row, or the two names no longer lead to each other.
const ReqTypeRow reqTypeRows[] = {
    {{u"Qor_In_Action_CcAuthor", u"Qor_In_Action_CpAuthor", u"Qor_In_Action_CcSettl",
      u"Qor_In_Action_CpSettl", u"Qor_In_Action_CcPayOnly", u"Qor_In_Action_CpPayOnly",
      u"Qor_In_Action_CcUsage", u"Qor_In_Action_CpUsage", u"Qor_In_Action_CcCurrency"},
     ReqKind_DeviceAnswer, Own, Own},
    {{u"Qor_In_Action_CcBatchEntered"}, ReqKind_DeviceAnswer, Own, u"CcBatchEnd"},
    // Qor_In_Action_CcCourtesy is decided by its flags (see GetActionReqType).
    {{u"Qor_In_Action_DataResync"}, ReqKind_DeviceRequest, u"DataresyncStart", Own},
    {{u"Qor_In_Action_DataThrough"}, ReqKind_Notice, nullptr, nullptr},
    {{u"Qor_In_Action_GuestBillRequest"}, ReqKind_DeviceRequest, u"GuestBillBalance", Own},
    {{u"Qor_In_Action_GuestRemoteChko"}, ReqKind_DeviceRequest, Own, Own},
    {{u"Qor_In_Action_GuestCheckdetail", u"Qor_In_Action_GuestMess", u"Qor_In_Action_GuestMessDelete"},
     ReqKind_Notice, nullptr, nullptr},
    {{u"Qor_In_Action_GuestMessRequest"}, ReqKind_DeviceRequest, u"GuestMessText", Own},
    {{u"Qor_In_Action_KeyAnswer"}, ReqKind_DeviceAnswer, Own, u"KeyRequest"},
    {{u"Qor_In_Action_KeyRead"}, ReqKind_DeviceAnswer, Own, u"KeyRead"},
    {{u"Qor_In_Action_PostInquiry"}, ReqKind_DeviceRequest, u"PostList", Own},
    {{u"Qor_In_Action_PostRequest", u"Qor_In_Action_PostSimple"}, ReqKind_DeviceRequest, u"PostAnswer", Own},
    {{u"Qor_In_Action_RoomEquipment"}, ReqKind_Notice, nullptr, nullptr},
    {{u"Qor_In_Action_WakeupClear", u"Qor_In_Action_WakeupResult", u"Qor_In_Action_WakeupSet"},
     ReqKind_DeviceEvent, nullptr, nullptr},
    {{u"Qor_In_Action_LocatorRetrieve"}, ReqKind_DeviceRequest, Own, Own},
    {{u"Qor_In_Action_LocatorOn", u"Qor_In_Action_LocatorOff", u"Qor_In_Action_RoomAssignment"},
     ReqKind_DeviceEvent, nullptr, nullptr},
    {{u"Qor_In_Action_CancelReply"}, ReqKind_DeviceAnswer, Own, u"CancelRequest"},
    {{u"Qor_Out_Action_CancelRequest"}, ReqKind_PmsRequest, u"CancelReply", Own},
    {{u"Qor_Out_Action_CcAuthor", u"Qor_Out_Action_CpAuthor", u"Qor_Out_Action_CcSettl",
      u"Qor_Out_Action_CpSettl", u"Qor_Out_Action_CcPayOnly", u"Qor_Out_Action_CpPayOnly",
      u"Qor_Out_Action_CcUsage", u"Qor_Out_Action_CpUsage", u"Qor_Out_Action_CcCurrency"},
     ReqKind_PmsRequest, Own, Own},
    {{u"Qor_Out_Action_CcBatchEnd"}, ReqKind_PmsRequest, u"CcBatchEntered", Own},
    {{u"Qor_Out_Action_CcBatchStart"}, ReqKind_PmsOrder, nullptr, nullptr},
    // Qor_Out_Action_CcCourtesy is decided by its flags (see GetActionReqType).
    {{u"Qor_Out_Action_DataresyncEnd"}, ReqKind_Notice, nullptr, nullptr},
    {{u"Qor_Out_Action_DataresyncStart"}, ReqKind_PmsAnswer, Own, u"DataResync"},
    {{u"Qor_Out_Action_DataThrough", u"Qor_Out_Action_GuestBillOnline"}, ReqKind_PmsNotice, nullptr, nullptr},
    {{u"Qor_Out_Action_GuestBillBalance", u"Qor_Out_Action_GuestBillItem"}, ReqKind_PmsAnswer, Own,
     u"GuestBillRequest"},
    {{u"Qor_Out_Action_GuestRemoteChko"}, ReqKind_PmsAnswer, Own, Own},
    {{u"Qor_Out_Action_GuestdataChange", u"Qor_Out_Action_GuestIn", u"Qor_Out_Action_GuestMess",
      u"Qor_Out_Action_GuestMessDelete", u"Qor_Out_Action_GuestOut"},
     ReqKind_PmsNotice, nullptr, nullptr},
    {{u"Qor_Out_Action_GuestMessText", u"Qor_Out_Action_GuestMessTextItem"}, ReqKind_PmsAnswer, Own,
     u"GuestMessRequest"},
    {{u"Qor_Out_Action_KeyDelete", u"Qor_Out_Action_KeyRequest", u"Qor_Out_Action_KeydataChange"},
     ReqKind_PmsRequest, u"KeyAnswer", Own},
    {{u"Qor_Out_Action_KeyRead"}, ReqKind_PmsRequest, u"KeyRead", Own},
    {{u"Qor_Out_Action_NightauditEnd", u"Qor_Out_Action_NightauditStart"}, ReqKind_PmsNotice, nullptr, nullptr},
    {{u"Qor_Out_Action_PostAnswer"}, ReqKind_PmsAnswer, Own, u"PostRequest"},
    {{u"Qor_Out_Action_PostList", u"Qor_Out_Action_PostListItem"}, ReqKind_PmsAnswer, Own, u"PostInquiry"},
    {{u"Qor_Out_Action_RoomEquipment"}, ReqKind_PmsNotice, nullptr, nullptr},
    {{u"Qor_Out_Action_WakeupClear", u"Qor_Out_Action_WakeupSet"}, ReqKind_PmsOrder, nullptr, nullptr},
    {{u"Qor_Out_Action_LocatorRetrieve"}, ReqKind_PmsAnswer, Own, Own},
};

// The bits of CcCourtesy with which the device side asks and the PMS answers.
constexpr qint32 CourtesyDeviceAsks = 0x6B;

// The flags as 32 bits. A value without a numeric form and a number that does not fit both give 0,
// so the caller sees no bit set and no error.
qint32 flagWord(const Variant &flags)
{
    const auto number = flags.numericForm();
    return number ? RoundToInteger<qint32>(*number).value_or(0) : 0;
}

// Cuts the direction prefix off a type name. What does not begin with the Out prefix is taken to
// carry the In prefix and loses that many characters untested, so only full type names may be
// passed: "Qor_In_Action_KeyRead" gives "KeyRead".
QString ownName(const QString &actionType)
{
    if (actionType.startsWith(ActionOutPrefix))
        return actionType.mid(ActionOutPrefix.size());
    return actionType.mid(ActionInPrefix.size());
}

} // namespace

QString GetActionLibExt()
{
    return QStringLiteral("Tlb");
}

// Maps the kinds -2 to 3 to their key field names; a number outside that range gives "UnDef"
// rather than an error.
QString GetDestKeyField(qint32 kind)
{
    switch (kind) {
    case -2: return QStringLiteral("LostPost");
    case -1: return QStringLiteral("IRMS_ID");
    case 0: return QStringLiteral("YRMS_ID");
    case 1: return QStringLiteral("ZFAC_ID");
    case 2: return QStringLiteral("ZFAC_DESC");
    case 3: return QStringLiteral("AACC_ID");
    default: return QStringLiteral("UnDef");
    }
}

// Only the joined text is kept between calls. The array is built anew each time, with its elements
// in the order of the text.
Variant GetActionNames()
{
    static const QString names = QStringLiteral(
        "LinkEnd|LinkDescription|GuestIn|GuestOut|GuestdataChange|RoomEquipment|GuestRemoteChko|"
        "CcAuthor|CcBatchEntered|CcCourtesy|CcCurrency|CcSettl|CcUsage|CcPayOnly|CpAuthor|CpPayOnly|"
        "CpSettl|CpUsage|WakeupClear|WakeupSet|WakeupResult|DataResync|DataresyncStart|DataresyncEnd|"
        "PostInquiry|PostSimple|PostRequest|PostAnswer|GuestMessRequest|GuestMess|KeyRead|CancelRequest");
    QList<Variant> elements;
    for (const QString &name : names.split(u'|'))
        elements.append(Variant(name));
    return Variant::array(elements);
}

// Joins names with "+" and returns the new text; the list passed in is not changed. A list without
// a value gives the name alone, without a leading "+".
QString AppendFlagName(const Variant &list, const QString &name)
{
    if (!HasValue(list))
        return name;
    const QString text = list.toString();
    // A name found anywhere in the text counts as present, so the order of the rows matters. Igst
    // stands before IgstUpd and both are appended; after IgstUpd the shorter name would be taken
    // as already there.
    if (text.contains(name))
        return text;
    return text + u'+' + name;
}

// Adds to the list the caller passes in and does not clear it first. For GuestIn and flags 3 an
// empty list becomes "GiAsgnPerm+GiRoomAsgn".
void GetActionFlagNames(Variant &list, qint32 flags, const Variant &action)
{
    const QString actionName = action.toString();
    for (const FlagGroup &group : flagGroups) {
        // The loop goes on after a matching group. An empty action therefore collects the names
        // from all groups that allow it, and AppendFlagName keeps a name shared by several, such
        // as ExtNum, from appearing twice.
        if (!groupApplies(group, actionName))
            continue;
        for (const FlagRow &row : group.rows) {
            // A Whole row with value 0 can hit, unlike a Bit row: flags 0 for GuestMessRequest
            // give "MessRequest".
            const bool hit = row.whole ? flags == row.value : (flags & row.value) != 0;
            if (hit)
                list = Variant(AppendFlagName(list, QString::fromUtf16(row.name)));
        }
    }
}

// The name behind the direction prefix when the text has one ("Qor_O" or
// "Qor_I" in front), else nullopt.
static std::optional<QString> cutActionPrefix(const QString &name)
{
    // Five characters decide the direction, but the full prefix length is cut, so
    // "Qor_Out_Action_GuestIn" gives "GuestIn". A text shorter than the prefix gives an empty
    // name, not nullopt.
    if (name.startsWith(u"Qor_O"))
        return name.mid(ActionOutPrefix.size());
    if (name.startsWith(u"Qor_I"))
        return name.mid(ActionInPrefix.size());
    return std::nullopt;
}

// Tries three sources in turn: a plain text is read as an XML document, then the type name of the
// value is used, and last the ActionName member, as in the global record whose own type does not
// tell the action. Raises an error when none of them applies.
QString GetActionName(const ActionValue &action)
{
    // This answer keeps its direction prefix, as in "Qor_Out_Action_GuestIn", while the other two
    // ways return the bare name. A text without a known schema gives an empty string.
    if (action.isPlain() && action.plain().isText())
        return ActionTypeOfXmlText(action.plain().toString());
    if (const auto name = cutActionPrefix(action.typeName()))
        return *name;
    const auto actionName = action.isRecord() ? action.record().member(QStringLiteral("ActionName"))
                                              : std::nullopt;
    if (!actionName)
        throw RaisedError(System_MemberNotFound, QStringLiteral("ActDefModule/GetActionName/"),
                          QStringLiteral("Object doesn't support this property or method (%1.ActionName)")
                              .arg(action.typeName()));
    const QString text = actionName->toString();
    // ActionName may hold a full type name, as CopyActionRec writes it, or a bare name; both come
    // out bare.
    return cutActionPrefix(text).value_or(text);
}

// The end of the schema name gives the direction and the element name gives the action. Element
// GuestIn under a schema ending in "_O" becomes "Qor_Out_Action_GuestIn"; with another ending the
// element name returns without a prefix.
QString ActionTypeOfDocument(const QString &schemaName, const QString &elementName)
{
    if (schemaName.endsWith(u"_I"))
        return ActionInPrefix + elementName;
    if (schemaName.endsWith(u"_O"))
        return ActionOutPrefix + elementName;
    return elementName;
}

// Finds the action type by text search, without parsing the document. The first marker counts, and
// it must be written exactly so, with double quotes. For example xmlns="x-schema:GuestInSchema_O"
// gives "Qor_Out_Action_GuestIn".
QString ActionTypeOfXmlText(const QString &xml)
{
    static const QString marker = QStringLiteral("xmlns=\"x-schema:");
    const qsizetype at = xml.indexOf(marker);
    if (at < 0)
        return QString();
    const qsizetype start = at + marker.size();
    const qsizetype end = xml.indexOf(u'"', start);
    // Without a closing quote the length is -1, which takes everything up to the end of the text
    // as the schema name.
    QString schema = xml.mid(start, end < 0 ? -1 : end - start);
    if (schema.endsWith(u"_I"))
        return ActionInPrefix + schema.remove(QStringLiteral("Schema_I"));
    if (schema.endsWith(u"_O"))
        return ActionOutPrefix + schema.remove(QStringLiteral("Schema_O"));
    return QString();
}

namespace {

// What a type name answers, with the names already made: answering a request
// then copies shared strings only, as every request of every driver asks.
struct ReqTypeAnswer
{
    // Marks the two CcCourtesy types, whose stored kind is not the answer: GetActionReqType works
    // it out from the flags on each call.
    enum class Courtesy : quint8 { No, In, Out };
    qint32 kind = ReqKind_NoActionType;
    Courtesy courtesy = Courtesy::No;
    // Kept apart from the text, so that "leave the caller's name alone" differs from setting an
    // empty name.
    bool setsReply = false;
    bool setsRequest = false;
    QString reply;
    QString request;
};

// Turns one table row into the answer for one type. The type must carry a direction prefix, since
// ownName cuts it off.
ReqTypeAnswer answerOf(const QString &type, qint32 kind, const char16_t *reply, const char16_t *request)
{
    const QString own = ownName(type);
    ReqTypeAnswer answer;
    answer.kind = kind;
    answer.setsReply = reply != nullptr;
    answer.setsRequest = request != nullptr;
    // The pointer tells whether a name is set at all; its first character tells a fixed name from
    // Own, which is the empty text.
    if (reply)
        answer.reply = *reply ? QString::fromUtf16(reply) : own;
    if (request)
        answer.request = *request ? QString::fromUtf16(request) : own;
    return answer;
}

// The answers by type name, the first row that names a type winning; built
// once.
const QHash<QStringView, ReqTypeAnswer> &reqTypeAnswers()
{
    // The keys are views that own no text. They point at the string literals of the table, which
    // live as long as the program; a key made from a temporary QString would be left dangling.
    static const QHash<QStringView, ReqTypeAnswer> byType = [] {
        QHash<QStringView, ReqTypeAnswer> answers;
        for (const ReqTypeRow &row : reqTypeRows) {
            for (const char16_t *name : row.types) {
                // insert would replace an earlier entry, so this test is what lets the first row
                // win.
                if (!answers.contains(QStringView(name)))
                    answers.insert(QStringView(name),
                                   answerOf(QString::fromUtf16(name), row.kind, row.reply, row.request));
            }
        }
        // The kind of CcCourtesy is decided by its flags (see the lookup).
        ReqTypeAnswer in = answerOf(QStringLiteral("Qor_In_Action_CcCourtesy"), ReqKind_DeviceAnswer, Own, Own);
        in.courtesy = ReqTypeAnswer::Courtesy::In;
        // Entered after the rows and without the test, so these two entries hold even if a row
        // should name the type.
        answers.insert(QStringView(u"Qor_In_Action_CcCourtesy"), in);
        ReqTypeAnswer out = answerOf(QStringLiteral("Qor_Out_Action_CcCourtesy"), ReqKind_PmsAnswer, Own, Own);
        out.courtesy = ReqTypeAnswer::Courtesy::Out;
        answers.insert(QStringView(u"Qor_Out_Action_CcCourtesy"), out);
        return answers;
    }();
    return byType;
}

} // namespace

// Returns the exchange kind and fills in the names of the reply and the request that belong
// together. For "Qor_In_Action_PostRequest" the reply becomes "PostAnswer", the request
// "PostRequest" and the kind ReqKind_DeviceRequest. The flags matter for CcCourtesy alone.
qint32 GetActionReqType(const Variant &actionType, QString &replyName, QString &requestName,
                        const Variant &flags)
{
    const QString type = actionType.toString();
    const auto &answers = reqTypeAnswers();
    const auto found = answers.constFind(QStringView(type));
    // An unknown type leaves both names as the caller passed them in, so the return value must be
    // checked before they are used.
    if (found == answers.constEnd())
        return ReqKind_NoActionType;
    const ReqTypeAnswer &answer = found.value();
    // For kinds without a partner, such as ReqKind_Notice for RoomEquipment, neither name is
    // written and earlier contents stay.
    if (answer.setsReply)
        replyName = answer.reply;
    if (answer.setsRequest)
        requestName = answer.request;
    switch (answer.courtesy) {
    case ReqTypeAnswer::Courtesy::No:
        return answer.kind;
    case ReqTypeAnswer::Courtesy::In:
        // One bit of the mask is enough: 0x1 (ChAddCardNum) makes it a request, also together with
        // others, while 0x10 (ChSendData) alone, or no usable flags, makes it an answer.
        return (flagWord(flags) & CourtesyDeviceAsks) != 0 ? ReqKind_DeviceRequest : ReqKind_DeviceAnswer;
    case ReqTypeAnswer::Courtesy::Out:
        // The mask reads the other way round here: 0x20 (ChNew) marks the PMS's answer to the
        // device, 0x10 (ChSendData) a request of its own. Flags without a number must be told
        // apart from a true 0, since flagWord gives 0 for both: without a number it is an answer,
        // with 0 a request.
        return HasNumber(flags) && (flagWord(flags) & CourtesyDeviceAsks) == 0 ? ReqKind_PmsRequest
                                                                               : ReqKind_PmsAnswer;
    }
    return answer.kind;
}

} // namespace qor
