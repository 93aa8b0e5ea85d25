// The WSW pay-TV driver: rights records, postings with their answers, and
// the poll with its reply time-out.
#include "drivers/paytv/ParseWSWClass.h"

#include "actions/XmlLogicModule.h"
#include "xml/XmlConfigModule.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/TimerControl.h"
#include "core/ValueTests.h"
#include "drivers/paytv/PayTvProfile.h"
#include "embedded/WswDriverTable.h"
#include "layers/FramingSupport.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

// The priority of the polls and answers the driver puts into its send road.
constexpr qint32 AnswerPriority = 4;
constexpr int PollMs = 1000;
constexpr int ReplyMs = 10000;
const QString Poll = QStringLiteral("99");
const QString RightsOn = QStringLiteral("1111111111");
const QString RightsOff = QStringLiteral("3000000000");

const DriverTable &wswTable()
{
    static const DriverTable table(QStringLiteral("WSW"), data::WswDriverTable, data::WswDriverTableSize);
    return table;
}

DriverProfile wswProfile()
{
    // Polls and answers come back as DataThrough and are sent here; nothing
    // undelivered is kept.
    DriverProfile profile = PayTvProfile(QStringLiteral("ParseWSWClass"), QStringLiteral("1.4"), false);
    profile.classAfterSetSchemaCache = true;
    return profile;
}

// The whole number of a rights value without its leading "*"; a value that
// is no number is refused with a numbered error.
qint32 WholeRight(const QString &name, const QString &value)
{
    const QString text = StripStar(Variant(value)).toString().trimmed();
    bool ok = false;
    const qint32 number = text.toInt(&ok);
    if (!ok)
        throw RaisedError(Parse_InvAttrValue, QString(), name + QStringLiteral(" is not a number: \"") + value + u'"');
    return number;
}

QString RightsByTvright(const QString &tvright)
{
    const qint32 right = WholeRight(QStringLiteral("Tvright"), DefaultIfEmpty(tvright, QStringLiteral("3")));
    return right == 0 || right == 1 ? RightsOff : RightsOn;
}

} // namespace

ParseWSWClass::ParseWSWClass(QObject *parent) : DeviceDriverClass(wswProfile(), wswTable(), parent) {}

ParseWSWClass::~ParseWSWClass()
{
    StopFramingTimer(m_pollingTimer);
    StopFramingTimer(m_replyTimer);
}

bool ParseWSWClass::pollingOn() const
{
    return FramingTimerRunning(m_pollingTimer);
}

bool ParseWSWClass::awaitingReply() const
{
    return FramingTimerRunning(m_replyTimer);
}

void ParseWSWClass::initOptions()
{
    m_charge = numberOption(QStringLiteral("_Charge"), std::nullopt);
    m_reInitOnLnkErr = ReadConf(m_parsePath, QStringLiteral("ReInit_On_LnkErr"));
    if (m_col && !m_pollingTimer)
        m_pollingTimer = FramingTimer(*m_col, QStringLiteral("ParsePolling"), this, m_className + QStringLiteral("/Init/"),
                                      [this] { moPollingTimer_Timer(); });
    if (m_col && !m_replyTimer)
        m_replyTimer = FramingTimer(*m_col, QStringLiteral("ParseReply"), this, m_className + QStringLiteral("/Init/"),
                                    [this] { moReplyTimer_Timer(); });
    StopFramingTimer(m_pollingTimer);
    StopFramingTimer(m_replyTimer);
}

void ParseWSWClass::closeLinkStart(qint32 &piResult)
{
    // Under supervision the first answer of the system reports the link alive.
    if (!supervised())
        DeviceDriverClass::closeLinkStart(piResult);
}

void ParseWSWClass::linkStarted()
{
    RestartFramingTimer(m_pollingTimer, PollMs);
}

bool ParseWSWClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("DataThrough")) {
        outAction(action);
        const QString record = attr(QStringLiteral("Cryptogram"));
        if (!record.isEmpty())
            sendRecord(record, piResult);
        if (record == Poll && (!supervised() || piResult == 0))
            RestartFramingTimer(m_replyTimer, ReplyMs);
    } else if (action == QLatin1String("GuestIn")) {
        outAction(action);
        sendRights(attr(QStringLiteral("RoomNum")), RightsByTvright(attr(QStringLiteral("Tvright"))), piResult);
    } else if (action == QLatin1String("GuestOut")) {
        outAction(action);
        // A guest who shares the room leaves the rights to the others.
        if (DefaultIfEmpty(attr(QStringLiteral("GuestShareflag")), QStringLiteral("N")) == QLatin1String("N"))
            sendRights(attr(QStringLiteral("RoomNum")), RightsOff, piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        outAction(action);
        const QString cos = attr(QStringLiteral("ClassofService"));
        const QString tvright = attr(QStringLiteral("Tvright"));
        const bool byCos = HasRealValue(Variant(cos));
        if (!byCos && !HasRealValue(Variant(tvright)))
            return true;
        const QString rights = byCos ? (WholeRight(QStringLiteral("ClassofService"), cos) == 0 ? RightsOff : RightsOn)
                                     : RightsByTvright(tvright);
        sendRights(attr(QStringLiteral("RoomNum")), rights, piResult);
    }
    // PostAnswer and any other action: nothing goes to the system.
    return true;
}

void ParseWSWClass::sendRights(const QString &roomNum, const QString &rights, qint32 &piResult)
{
    sendRecord(QStringLiteral("51") + AlignRight(roomNum, QStringLiteral("0"), 5, true) + rights, piResult);
    if (piResult == 0)
        RestartFramingTimer(m_replyTimer, ReplyMs);
}

void ParseWSWClass::receiveRecord(const QString &record)
{
    // Any record is the answer that was awaited.
    RestartFramingTimer(m_pollingTimer, PollMs);
    StopFramingTimer(m_replyTimer);
    if (supervised())
        raiseLinkAliveWhileStarting();
    if (record.startsWith(QLatin1String("01")))
        receivePosting(record);
}

void ParseWSWClass::receivePosting(const QString &record)
{
    const QString checkField = record.mid(3, 10);
    ActionRecord posting = inAction(QStringLiteral("PostSimple"));
    SetRecAttr(posting, QStringLiteral("ClearText"), record.mid(2, 1).trimmed());
    SetRecAttr(posting, QStringLiteral("CheckNum"), TrimLeadZeros(checkField.trimmed()));
    SetRecAttr(posting, QStringLiteral("RoomNum"), GetField(record, 14, 5, true));
    SetRecAttr(posting, QStringLiteral("SalesOutlet"), record.mid(18, 1).trimmed());
    SetRecAttr(posting, QStringLiteral("Date"), ExtractYymmdd(record, 72, 70, 68, true, GetDateYymmdd()));
    SetRecAttr(posting, QStringLiteral("Time"), ExtractHhnnss(record, 74, 76, 78));
    SetRecAttr(posting, QStringLiteral("PostType"), QStringLiteral("C"));
    SetRecAttr(posting, QStringLiteral("TotalAmount"), QString::number(m_charge));
    try {
        raiseAction(posting);
    } catch (const RaisedError &) {
        // The system offers a posting that was not taken again.
        queueRecord(QStringLiteral("52") + checkField + u'0', AnswerPriority);
        throw;
    }
    queueRecord(QStringLiteral("52") + checkField + u'1', AnswerPriority);
}

void ParseWSWClass::moPollingTimer_Timer()
{
    if (FramingTimerRunning(m_replyTimer) || linkState() <= LinkCommOff)
        return;
    StopFramingTimer(m_pollingTimer);
    // A poll that could not be written is tried again at the next tick.
    if (!queueRecord(Poll, AnswerPriority, false))
        RestartFramingTimer(m_pollingTimer, PollMs);
}

void ParseWSWClass::moReplyTimer_Timer()
{
    RestartFramingTimer(m_pollingTimer, PollMs);
    StopFramingTimer(m_replyTimer);
    monitor(MonMessLvl2, QStringLiteral("Error: timeout waiting for reply"));
    if (supervised() && linkState() == LinkAlive && m_xmlOut.GetElementName() == QLatin1String("DataThrough")) {
        CreateLinkXml(m_xmlIn, QStringLiteral("LinkEnd"));
        OnReceived(&m_xmlIn);
    }
}

} // namespace qor
