// The SMS and KDR point-of-sale driver.
#include "drivers/pos/ParseSMSClass.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/pos/PosProfile.h"
#include "embedded/SmsDriverTable.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

// Reads and builds fixed-position records in one of two layouts, chosen by m_fktLogo. The full
// request goes to the PMS as PostNum, and the answer methods take its type, workstation and tail
// from there, so a posting needs no stored state. A guest list does: each answer shows one guest,
// and m_positions remembers for each workstation which one was last. The first 33 characters of a
// reply hold code and text, and post expects guest name and number at the same places in a
// booking.
const DriverTable &smsTable()
{
    static const DriverTable table(QStringLiteral("SMS"), data::SmsDriverTable, data::SmsDriverTableSize);
    return table;
}

DriverProfile smsProfile()
{
    DriverProfile profile = PosProfile(QStringLiteral("ParseSMSClass"), QStringLiteral("1.5"), true);
    // The PMS is asked for its configuration flags.
    profile.linkRequestType = 1024;
    return profile;
}

// After code and text the parts have the widths of the KDR layout: 3 + 30 + 5 + 2 + 1 + 11 + 5 + 4
// + 4 + 5 = 70 characters. The same record goes out under both layouts.
const QString PollingReply = QStringLiteral("090") + QStringLiteral("POLLING").leftJustified(30)
                             + QStringLiteral("00000") + QStringLiteral("00") + QStringLiteral("D") + QString(11, u'0')
                             + QStringLiteral("00000") + QStringLiteral("0000") + QStringLiteral("0000")
                             + QStringLiteral("00000");

} // namespace

ParseSMSClass::ParseSMSClass(QObject *parent) : DeviceDriverClass(smsProfile(), smsTable(), parent) {}

ParseSMSClass::~ParseSMSClass() = default;

const ParseSMSClass::Layout &ParseSMSClass::layoutOf(bool kdr)
{
    // Positions count from 1. The SMS layout has gaps, such as 54 to 61, while the KDR fields
    // touch each other. The last number is the length from position 34 to the end: 33 + 41 = 74,
    // where the SMS user field (71, 4 wide) ends, and 33 + 37 = 70 for KDR (66, 5 wide). If a
    // field moves or grows, this number must follow.
    static const Layout sms{34, 4, 38, 40, 43, 62, 67, 2, 69, 2, 71, 4, 41};
    static const Layout kdrLayout{34, 5, 39, 41, 42, 53, 58, 4, 62, 4, 66, 5, 37};
    return kdr ? kdrLayout : sms;
}

const ParseSMSClass::Layout &ParseSMSClass::layout() const
{
    // Compared on each call, so a change of m_fktLogo takes effect at once. Any text other than
    // KDR means the SMS layout.
    return layoutOf(m_fktLogo == QLatin1String("KDR"));
}

QString ParseSMSClass::SampleRecord(const QString &action) const
{
    const QString sms = DeviceDriverClass::SampleRecord(action);
    // The base class supplies the sample in SMS form, which is returned as it stands unless KDR is
    // set.
    if (sms.isEmpty() || m_fktLogo != QLatin1String("KDR"))
        return sms;
    const Layout &from = layoutOf(false);
    const Layout &to = layoutOf(true);
    // The KDR fields follow each other from the inquiry information on;
    // a wider numeric field takes more leading zeros.
    const auto widened = [&sms](qint32 position, qint32 width, qint32 wider) {
        // Pads on the left and does not cut: "0012" becomes "00012" for the information.
        return sms.mid(position - 1, width).rightJustified(wider, u'0');
    };
    // Copying field by field leaves out the gaps of the SMS form. The order must be that of the
    // KDR layout, and the widths add up to its 70 characters.
    return sms.left(33) + widened(from.information, from.informationWidth, to.informationWidth)
           + sms.mid(from.step - 1, 2) + sms.mid(from.mark - 1, 1) + sms.mid(from.amount - 1, 11)
           + sms.mid(from.check - 1, 5) + widened(from.outlet, from.outletWidth, to.outletWidth)
           + widened(from.workstation, from.workstationWidth, to.workstationWidth)
           + widened(from.user, from.userWidth, to.userWidth);
}

void ParseSMSClass::initOptions()
{
    const QString flag = option(QStringLiteral("_UmlauteFlag")).trimmed();
    // A blank means that no mark is used. post has to test for it, since the mark's place is blank
    // for unmarked names too and they would all seem marked.
    m_umlautFlag = flag.isEmpty() ? QChar(u' ') : flag.at(0);
    m_pollingReply = option(QStringLiteral("_SendPollingReply")) != QLatin1String("N");
    const QString base = option(QStringLiteral("_RequestType")).trimmed();
    m_requestType = base == QLatin1String("2") ? 16 : base == QLatin1String("3") ? 20 : 4;
    // Holds until LinkPmsConf arrives and sendAction passes the PMS's flag on.
    m_formattedNames = true;
}

bool ParseSMSClass::schemaCondition(const QString &name) const
{
    // Conditions other than PollingReply always hold.
    return name != QLatin1String("PollingReply") || m_pollingReply;
}

bool ParseSMSClass::upperNames() const
{
    // Upper case is the default: just an N switches it off, so a missing option leaves it on.
    return option(QStringLiteral("_SendNameUppercase")) != QLatin1String("N");
}

QString ParseSMSClass::field(const QString &record, qint32 position, qint32 width) const
{
    return GetFieldEx(record, position, width, true, true);
}

QString ParseSMSClass::answerRecord(const QString &code, const QString &shown, const QString &request) const
{
    // Replaces the first 33 characters of the request and echoes the rest, filling a short tail
    // with zeros. The whole is 3 + 30 + 41 = 74 characters for SMS and 3 + 30 + 37 = 70 for KDR.
    return code + AlignLeft(shown, QStringLiteral(" "), 30)
           + AlignLeft(request.mid(33), QStringLiteral("0"), layout().tail);
}

void ParseSMSClass::receiveRecord(const QString &record)
{
    const Layout &l = layout();
    const QString type = record.left(3);
    const QString information = field(record, l.information, l.informationWidth);
    const QString workstation = field(record, l.workstation, l.workstationWidth);
    if (type == QLatin1String("001")) {
        ActionRecord inquiry = inAction(QStringLiteral("PostInquiry"));
        // The whole record serves as PostNum because the answer is built from it; a shortened one
        // would leave the echoed tail filled with zeros.
        SetRecAttr(inquiry, QStringLiteral("PostNum"), record);
        SetRecAttr(inquiry, QStringLiteral("PostInformation"), information);
        SetRecAttr(inquiry, QStringLiteral("RequestType"), Variant(m_requestType));
        SetRecAttr(inquiry, QStringLiteral("WSNum"), workstation);
        raiseAction(inquiry);
    } else if (type == QLatin1String("002")) {
        post(record);
    } else if (type == QLatin1String("009")) {
        // Polling is answered by the driver itself; no action is raised for the PMS.
        if (m_pollingReply)
            queueRecord(PollingReply, 4);
        else
            monitor(MonMessLvl3, QStringLiteral("Polling reply disabled"));
    } else {
        monitor(MonMessLvl3, QStringLiteral("Received unexpected record type"));
    }
}

void ParseSMSClass::post(const QString &record)
{
    const Layout &l = layout();
    ActionRecord posting = inAction(QStringLiteral("PostRequest"));
    SetRecAttr(posting, QStringLiteral("PostType"), QStringLiteral("C"));
    SetRecAttr(posting, QStringLiteral("PostNum"), record);
    SetRecAttr(posting, QStringLiteral("PostInformation"), field(record, l.information, l.informationWidth));
    SetRecAttr(posting, QStringLiteral("RequestType"), Variant(m_requestType));
    // Date and time come from the driver at receipt, not from a field of the record.
    SetRecAttr(posting, QStringLiteral("Date"), GetDateYymmdd());
    SetRecAttr(posting, QStringLiteral("Time"), GetTimeHhnnss());
    // The mark is the last of the 30 text characters, index 3 + 29 = 32. It says that the shown
    // name differs from the PMS's own, so the name is left empty rather than passed on in its
    // changed form.
    const bool marked = m_umlautFlag != u' ' && record.mid(32, 1) == QString(m_umlautFlag);
    SetRecAttr(posting, QStringLiteral("GuestName"), marked ? QString() : record.mid(3, 20).trimmed());
    const QString block = record.left(33);
    // In the text built by answerList the bracket stands at index 23, after code (3) and name
    // (20), and the number starts at 24. "(2/3)" has its slash at 25 and gives 2; "(10/12)" gives
    // 10. Starting at 24 passes over a slash in the name, and the cut to 33 keeps later fields
    // out.
    const qsizetype slash = block.indexOf(u'/', 24);
    // A slash right at 24 means an empty number and counts as invalid, like a missing one. The
    // posting still goes to the PMS, just without PostListItemNum.
    if (slash > 24)
        SetRecAttr(posting, QStringLiteral("PostListItemNum"), block.mid(24, slash - 24));
    else
        monitor(MonMessLvl2, QStringLiteral("Received posting with invalid PostListItemNum"));
    const QString mark = record.mid(l.mark - 1, 1);
    const QString amount = field(record, l.amount, 11);
    // C or K in the mark field makes the amount negative: 1250 becomes -1250.
    SetRecAttr(posting, QStringLiteral("TotalAmount"),
               mark == QLatin1String("C") || mark == QLatin1String("K") ? u'-' + amount : amount);
    SetRecAttr(posting, QStringLiteral("CheckNum"), field(record, l.check, 5));
    SetRecAttr(posting, QStringLiteral("SalesOutlet"), field(record, l.outlet, l.outletWidth));
    SetRecAttr(posting, QStringLiteral("WSNum"), field(record, l.workstation, l.workstationWidth));
    SetRecAttr(posting, QStringLiteral("UserID"), field(record, l.user, l.userWidth));
    raiseAction(posting);
}

bool ParseSMSClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("LinkPmsConf")) {
        // Sends nothing to the system. The result below is true for each action, unknown ones
        // included.
        FollowFormattedNameFlag(attr(QStringLiteral("DefRef9")), m_formattedNames);
    } else if (action == QLatin1String("PostList")) {
        answerList(piResult);
    } else if (action == QLatin1String("PostAnswer")) {
        answerPosting(piResult);
    } else {
        monitor(MonMessLvl3, QStringLiteral("SMS-Parser is not configured to send this record"));
    }
    return true;
}

void ParseSMSClass::answerList(qint32 &piResult)
{
    const Layout &l = layout();
    const ActionRecord list = outAction(QStringLiteral("PostList"));
    // The unconverted list is needed to see whether the conversion changed the name that will be
    // shown.
    const ActionRecord plain = unconvertedOutAction(QStringLiteral("PostList"));
    const QList<ActionRecord> items = list.itemList(QStringLiteral("PostListItem")).value_or(QList<ActionRecord>());
    const QList<ActionRecord> plainItems
        = plain.itemList(QStringLiteral("PostListItem")).value_or(QList<ActionRecord>());
    // An empty list has no first guest, and the index below relies on a position from 1 to n.
    if (items.isEmpty())
        throw RaisedError(Parse_Global, QString(), QStringLiteral("PostList without PostListItem"));
    const QString request = PosText(list, "PostNum");
    const QString workstation = field(request, l.workstation, l.workstationWidth);
    const QString information = field(request, l.information, l.informationWidth);
    const QString step = field(request, l.step, 2);
    const qsizetype n = items.size();
    // Positions count from 1. A repeated inquiry moves one guest on and wraps at the end: with
    // three guests, four inquiries show 1, 2, 3, 1. Another information, another number of guests
    // or a step of 0 starts again at the first.
    qsizetype i = 1;
    const auto found = m_positions.constFind(workstation);
    if (found != m_positions.cend() && found->count == n && found->information == information
        && step != QLatin1String("0"))
        i = found->position >= n ? 1 : found->position + 1;
    // Kept by workstation, so that two of them can page through their lists independently.
    m_positions.insert(workstation, {i, n, information});
    const ActionRecord &item = items.at(i - 1);
    // If the unconverted list is shorter, the converted item stands in for it; the names then
    // compare equal and no mark is set.
    const ActionRecord &original = plainItems.value(i - 1, item);
    QString name;
    bool marked = false;
    // Has to be asked for the attribute that is shown, as the other name may have been converted
    // differently. An empty unconverted name counts as changed.
    const auto markedName = [&](const char *attr) {
        const QString unconverted = PosText(original, attr);
        return m_umlautFlag != u' ' && (unconverted.isEmpty() || unconverted != PosText(item, attr));
    };
    if (m_formattedNames && !PosText(item, "GuestFormattedname").isEmpty()) {
        name = PosText(item, "GuestFormattedname");
        marked = markedName("GuestFormattedname");
    } else if (!PosText(item, "GuestName").isEmpty()) {
        name = PosText(item, "GuestName");
        marked = markedName("GuestName");
    }
    name = AlignLeft(name, QStringLiteral(" "), 20);
    if (upperNames())
        name = name.toUpper();
    // Name (20), "(2/3)" padded to 9 and the mark (1) make up the 30 characters of text. post
    // reads number and mark back from these places, so both methods must change together.
    const QString block = name + AlignLeft(QStringLiteral("(%1/%2)").arg(i).arg(n), QStringLiteral(" "), 9)
                          + (marked ? m_umlautFlag : QChar(u' '));
    sendRecord(QStringLiteral("010") + AlignLeft(block, QStringLiteral(" "), 30)
                   + AlignLeft(request.mid(33), QStringLiteral("0"), l.tail),
               piResult);
}

void ParseSMSClass::answerPosting(qint32 &piResult)
{
    const Layout &l = layout();
    const ActionRecord answer = outAction(QStringLiteral("PostAnswer"));
    const QString request = PosText(answer, "PostNum");
    const QString type = request.left(3);
    const bool accepted = PosText(answer, "AnswerStat") == QLatin1String("OK");
    QString code;
    QString shown;
    if (type == QLatin1String("001")) {
        // The end of an inquiry also ends the paging: the next one from this workstation starts
        // with the first guest.
        m_positions.remove(field(request, l.workstation, l.workstationWidth));
        if (accepted) {
            monitor(MonErrMsg, QStringLiteral("SMS-Parser - unsupported status in PostAnswer"));
            return;
        }
        // SMS gets the refusal under 010, the code of a guest list, while KDR gets the 030 that is
        // also used for refused postings.
        code = m_fktLogo == QLatin1String("KDR") ? QStringLiteral("030") : QStringLiteral("010");
        shown = PosText(answer, "ClearText");
    } else if (type == QLatin1String("002")) {
        // A posting the PMS refuses is refused to the system.
        code = accepted ? QStringLiteral("020") : QStringLiteral("030");
        // m_formattedNames plays no part here: the formatted name is preferred, and the plain one
        // steps in when it is empty.
        shown = accepted ? PosText(answer, "GuestFormattedname") : PosText(answer, "ClearText");
        if (accepted && shown.isEmpty())
            shown = PosText(answer, "GuestName");
    } else {
        monitor(MonErrMsg, QStringLiteral("SMS-Parser - error parsing send record"));
        return;
    }
    if (upperNames())
        shown = shown.toUpper();
    sendRecord(answerRecord(code, shown, request), piResult);
}

} // namespace qor
