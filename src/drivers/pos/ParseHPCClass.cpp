// The Hypercom point-of-sale driver.
#include "drivers/pos/ParseHPCClass.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/pos/PosProfile.h"
#include "embedded/HpcDriverTable.h"
#include "monitor/ActionTextMasking.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

namespace qor {

namespace {

// Serves payment terminals that speak binary messages made of numbered elements, which
// HypercomMessage reads and writes. receiveRecord decodes a message, shows its elements on the
// monitor and branches by type: a 0200 goes to post and on to the PMS, a 0800 is answered at once
// by answerNetwork, and either one goes to refuse if an element failed to read. What the later
// reply needs travels through the PMS as a "|" list in PostNum, which answerPosting takes apart
// again, so the order of items in post and answerPosting must agree. Replies made without the PMS
// are queued through queueMessage.
constexpr quint16 Authorisation = 0x0100;
constexpr quint16 Posting = 0x0200;
constexpr quint16 PostingReply = 0x0210;
constexpr quint16 Completion = 0x0220;
constexpr quint16 Void = 0x0400;
constexpr quint16 Network = 0x0800;
constexpr quint16 NetworkReply = 0x0810;

// The response code of a message the driver could not read: the ISO 8583
// format error, so the terminal never takes it for an accepted one.
const char *const FormatError = "30";

const DriverTable &hpcTable()
{
    static const DriverTable table(QStringLiteral("HPC"), data::HpcDriverTable, data::HpcDriverTableSize);
    return table;
}

DriverProfile hpcProfile()
{
    // The network replies go through the send road as DataThrough.
    DriverProfile profile = PosProfile(QStringLiteral("ParseHPCClass"), QStringLiteral("1.4"), true);
    return profile;
}

QString typeText(quint16 type)
{
    // Hexadecimal without leading zeros: 0x0200 is shown as "200".
    return QString::number(type, 16);
}

// How the monitor shows an element's value: card data masked as the
// monitor masks the card fields of actions.
QString shownValue(qint32 number, const QString &value)
{
    // These four elements have a counterpart among the card fields of actions and follow its
    // masking rule. Others flagged as card data are replaced by as many X as they have characters,
    // so the monitor still shows their length.
    switch (number) {
    case 2:
        return MaskCardFieldValue(QStringLiteral("CreditcardNum"), value);
    case 14:
        return MaskCardFieldValue(QStringLiteral("ExpyDate"), value);
    case 35:
        return MaskCardFieldValue(QStringLiteral("Track2"), value);
    case 45:
        return MaskCardFieldValue(QStringLiteral("Track1"), value);
    default:
        break;
    }
    const HypercomMessage::ElementDef *def = HypercomMessage::definition(number);
    return def && def->cardData ? QString(value.size(), u'X') : value;
}

// The item of the reply context, blanks trimmed; the fallback for a blank one.
QString contextItem(const QString &context, qint32 index, const QString &fallback)
{
    // Items count from 0, in the order in which post joins them.
    const QString item = GetListItem(context, index, QStringLiteral("|")).trimmed();
    return item.isEmpty() ? fallback : item;
}

QString todayMmdd()
{
    // Drops the year: "240315" becomes "0315", the month and day form that element 13 carries.
    return GetDateYymmdd().mid(2, 4);
}

} // namespace

ParseHPCClass::ParseHPCClass(QObject *parent) : DeviceDriverClass(hpcProfile(), hpcTable(), parent) {}

ParseHPCClass::~ParseHPCClass() = default;

void ParseHPCClass::initOptions()
{
    m_usePathIdTranslation = option(QStringLiteral("_Use_PathId_Translation"));
}

bool ParseHPCClass::schemaCondition(const QString &name) const
{
    if (name == QLatin1String("PathIdTranslation"))
        return m_usePathIdTranslation == QLatin1String("Y");
    // Names this driver does not know count as fulfilled.
    return true;
}

QString ParseHPCClass::GetMonMask(const Variant &psBuffer)
{
    auto [line, record] = monitorLineAndRecord(psBuffer);
    // An empty search text must not reach replace, which would insert the replacement between all
    // characters of the line.
    if (record.isEmpty())
        return line;
    return line.replace(record, HypercomMessage::masked(record));
}

// Tries the key for this code first, then the folder's Default key, then the caller's default. For
// code "07" the first key ends in "_PathId_Translation_07". A configuration that cannot be read
// raises an error, which is swallowed here so that a posting still gets a path id.
QString ParseHPCClass::GetPathIdForPMS(const QString &psCodeFromHPC, const QString &psDefault) const
{
    try {
        const QString node = m_driverPath + QStringLiteral("/PathId_Translation");
        QString key = m_fktLogo + QStringLiteral("_PathId_Translation_") + psCodeFromHPC.trimmed();
        if (!ConfExist(node, key))
            key = m_fktLogo + QStringLiteral("_PathId_Translation_Default");
        if (ConfExist(node, key))
            return ReadConf(node, key);
    } catch (const RaisedError &) {
    }
    return psDefault;
}

// The failed element is listed by number alone, after those read before it; zero means that none
// failed.
void ParseHPCClass::showElements(const HypercomMessage::Reading &message)
{
    for (const HypercomMessage::Element &e : message.elements)
        monitor(MonMessLvl4, QStringLiteral(" Field No:") + QString::number(e.number)
                                 + QStringLiteral(" Status:True Value: ") + shownValue(e.number, e.value));
    if (message.failed)
        monitor(MonMessLvl4, QStringLiteral(" Field No:") + QString::number(message.failed)
                                 + QStringLiteral(" Status:False Value: "));
}

void ParseHPCClass::receiveRecord(const QString &record)
{
    const std::optional<HypercomMessage::Reading> message
        = HypercomMessage::read(record, [this](const QString &line) { monitor(MonErrMsg, line); });
    // Without a readable message there is no type or element to build a reply from, so the
    // terminal gets none; the reader has reported the reason through the callback.
    if (!message)
        return;
    showElements(*message);
    monitor(MonMessLvl4, QStringLiteral("Processing record type:") + typeText(message->type) + QStringLiteral(" Len:")
                             + QString::number(record.size()));
    // Only 0200 and 0800 are ever answered. The other types end with a line on the monitor,
    // whether their elements read whole or not.
    switch (message->type) {
    case Authorisation:
        monitor(MonErrMsg, QStringLiteral("Record 0x0100 (EFT authorization) currently not supported"));
        return;
    case Completion:
        monitor(MonErrMsg, QStringLiteral("Record 0x0220 (sales completion) currently not supported"));
        return;
    case Void:
        monitor(MonErrMsg, QStringLiteral("Record 0x0400 (void charge) not supported. Record 0x200 should be used for "
                                          "void/reversals"));
        return;
    case Posting:
    case Network:
        // Checked before either handler runs, because both would take an element that was never
        // reached for one the terminal left out.
        if (message->failed)
            refuse(*message);
        else if (message->type == Posting)
            post(*message);
        else
            answerNetwork(*message);
        return;
    default:
        monitor(MonErrMsg,
                QStringLiteral("Record 0x") + typeText(message->type) + QStringLiteral(" currently not supported"));
        return;
    }
}

void ParseHPCClass::refuse(const HypercomMessage::Reading &message)
{
    monitor(MonErrMsg, QStringLiteral("Record 0x") + typeText(message.type) + QStringLiteral(" refused: field ")
                           + QString::number(message.failed) + QStringLiteral(" does not read (") + message.failure
                           + u')');
    // The reply names the request by what was read before the element that
    // failed; those elements stand where they were read.
    QMap<qint32, QString> elements;
    // Just the elements that were really read are copied, so the reply does not carry empty ones
    // in place of those lost behind the failure.
    for (qint32 n : {3, 11, 12, 13, 24, 37, 41})
        if (message.has(n))
            elements.insert(n, message.value(n));
    elements.insert(39, QString::fromLatin1(FormatError));
    // A reply's type lies 0x10 above its request: 0x0200 gives 0x0210 and 0x0800 gives 0x0810.
    queueMessage(message.type + 0x10, elements);
}

void ParseHPCClass::post(const HypercomMessage::Reading &message)
{
    const QString code = message.value(3);
    const QString kind = code.left(2);
    // The first two digits of the processing code choose the kind: "00" is a charge, "02" and "20"
    // make the amount negative. Other kinds, or a message without the code, are reported and get
    // no reply.
    const bool negative = kind == QLatin1String("02") || kind == QLatin1String("20");
    if (!message.has(3) || (kind != QLatin1String("00") && !negative)) {
        monitor(MonErrMsg, QStringLiteral("Record 0x0200 with processing code ") + code
                               + QStringLiteral(" currently not supported"));
        return;
    }
    const QString account = message.value(2);
    // "000000001250" becomes "1250". Zeros trim to nothing, and the default then keeps the total a
    // number.
    const QString amount = DefaultIfEmpty(TrimLeadZeros(message.value(4)), QStringLiteral("0"));
    // The reply context comes back in the PMS's answer. Of the account
    // number it holds only the digits the reply shows, so the PMS side never
    // sees the whole number outside the card field; a "|" in the reference
    // would shift the items, so it becomes a blank.
    const QStringList context{code,
                              message.value(11),
                              message.value(12),
                              message.value(13),
                              QString(message.value(37)).replace(u'|', u' '),
                              account.right(6)};
    ActionRecord action = inAction(QStringLiteral("PostRequest"));
    SetRecAttr(action, QStringLiteral("Track2"), account);
    SetRecAttr(action, QStringLiteral("RequestType"), Variant(qint32(2)));
    SetRecAttr(action, QStringLiteral("TotalAmount"), negative ? u'-' + amount : amount);
    SetRecAttr(action, QStringLiteral("CrossReference0"), message.value(11));
    SetRecAttr(action, QStringLiteral("CrossReference1"), message.value(22));
    SetRecAttr(action, QStringLiteral("CrossReference2"), message.value(25));
    SetRecAttr(action, QStringLiteral("PostNum"), context.join(u'|'));
    // The third and fourth digits of the account number are the code to translate: "9912345" gives
    // "12". With the translation switched off, PathId is left unset.
    if (m_usePathIdTranslation == QLatin1String("Y"))
        SetRecAttr(action, QStringLiteral("PathId"), GetPathIdForPMS(account.mid(2, 2), QStringLiteral("1")));
    SetRecAttr(action, QStringLiteral("CheckNum"), message.value(37));
    SetRecAttr(action, QStringLiteral("SalesOutlet"), message.value(42));
    SetRecAttr(action, QStringLiteral("PostType"), QStringLiteral("C"));
    // Element 13 has no year, so the year position is 0; month and day start at 1 and 3.
    SetRecAttr(action, QStringLiteral("Date"), ExtractYymmdd(message.value(13), 0, 1, 3, true, QString()));
    SetRecAttr(action, QStringLiteral("Time"), message.value(12));
    SetRecAttr(action, QStringLiteral("WSNum"), message.value(41));
    raiseAction(action);
}

// The processing code decides which elements the reply repeats. A message without a code and a 93
// get their trace, 24 and 41 back; a 92 is given the driver's current time and date and its own
// element 62 instead. Any other code is reported and left unanswered.
void ParseHPCClass::answerNetwork(const HypercomMessage::Reading &message)
{
    const QString code = message.value(3);
    QMap<qint32, QString> elements;
    if (code.isEmpty()) {
        elements = {{11, message.value(11)}, {24, message.value(24)}, {41, message.value(41)}};
    } else if (code.startsWith(QLatin1String("92"))) {
        elements
            = {{3, code}, {11, message.value(11)}, {12, GetTimeHhnnss()}, {13, todayMmdd()}, {62, message.value(62)}};
    } else if (code.startsWith(QLatin1String("93"))) {
        elements = {{3, code}, {11, message.value(11)}, {24, message.value(24)}, {41, message.value(41)}};
    } else {
        monitor(MonErrMsg, QStringLiteral("Record 0x0800 with processing code ") + code
                               + QStringLiteral(" currently not supported"));
        return;
    }
    // Common to all three forms: the driver accepts the message without asking the PMS.
    elements.insert(39, QStringLiteral("00"));
    queueMessage(NetworkReply, elements);
}

void ParseHPCClass::queueMessage(quint16 type, const QMap<qint32, QString> &elements)
{
    const QString message
        = HypercomMessage::write(type, elements, [this](const QString &line) { monitor(MonErrMsg, line); });
    // The monitor reports the message only if the queue took it.
    if (queueRecord(message, 0, false))
        monitor(MonMessLvl4, QStringLiteral("Wrote record to queue: ") + HypercomMessage::hex(message));
}

bool ParseHPCClass::sendAction(const QString &action, qint32 &piResult)
{
    // Other actions are passed over without a monitor line, and the result is true for them as
    // well.
    if (action == QLatin1String("PostAnswer"))
        answerPosting(piResult);
    return true;
}

// Rebuilds the reply from the PMS's answer alone. Blank context items get a fallback, zero or the
// current time and date, so that these elements are filled even if PostNum comes back empty.
void ParseHPCClass::answerPosting(qint32 &piResult)
{
    const ActionRecord answer = outAction(QStringLiteral("PostAnswer"));
    const QString context = GetRecAttr(answer, QStringLiteral("PostNum")).toString();
    const bool accepted = GetRecAttr(answer, QStringLiteral("AnswerStat")).toString() == QLatin1String("OK");
    const QString wsNum = GetRecAttr(answer, QStringLiteral("WSNum")).toString();
    QMap<qint32, QString> elements{
        {3, contextItem(context, 0, QStringLiteral("0"))},
        {11, contextItem(context, 1, QStringLiteral("0"))},
        {12, contextItem(context, 2, GetTimeHhnnss())},
        {13, contextItem(context, 3, todayMmdd())},
        {37, contextItem(context, 4, QStringLiteral("0"))},
        {39, accepted ? QStringLiteral("00") : QStringLiteral("51")},
        {41, wsNum.trimmed().isEmpty() ? QStringLiteral("0") : wsNum},
    };
    // An accepted posting shows the last six digits of the account as element 38. A shorter number
    // is filled from the left, "1234" becoming two blanks and "1234", which keeps the element six
    // wide.
    if (accepted)
        elements.insert(38, AlignRight(GetListItem(context, 5, QStringLiteral("|")), QStringLiteral(" "), 6, true));
    sendRecord(HypercomMessage::write(PostingReply, elements), piResult);
}

} // namespace qor
