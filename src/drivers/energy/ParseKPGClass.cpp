// The KPG building-management driver.
#include "drivers/energy/ParseKPGClass.h"

#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "actions/XmlLogicModule.h"
#include "drivers/energy/RoomOccupancy.h"
#include "embedded/KpgDriverTable.h"

namespace qor {

namespace {

// The least gap between two switch records without a confirmation.
constexpr int SwitchGapMs = 10000;
// Switch records that may wait for their turn; more are refused.
constexpr qsizetype SwitchesWaitingLimit = 256;
constexpr qint32 AnswerPriority = 4;
// RequestType of the inquiries.
constexpr qint32 InquiryRequestType = 144;

const DriverTable &kpgTable()
{
    static const DriverTable table(QStringLiteral("KPG"), data::KpgDriverTable, data::KpgDriverTableSize);
    return table;
}

DriverProfile kpgProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseKPGClass");
    profile.version = QStringLiteral("1.3");
    profile.interfaceFamily = QStringLiteral("EM");
    profile.linkFktLogo = QStringLiteral("KPG");
    return profile;
}

} // namespace

ParseKPGClass::ParseKPGClass(QObject *parent)
    : DeviceDriverClass(kpgProfile(), kpgTable(), parent),
      m_switches(SwitchGapMs, SwitchesWaitingLimit, [this](const PacedSendQueue::Entry &e) { releaseSwitch(e); })
{
}

ParseKPGClass::~ParseKPGClass() = default;

void ParseKPGClass::linkStarted()
{
    // After every link start the building system must enable switch
    // records again; what waited for the old link is not sent.
    m_enabled = false;
    m_switches.clear();
}

bool ParseKPGClass::sendSwitch(const QString &room, bool on, qint32 &piResult)
{
    if (!m_enabled) {
        monitor(MonMessLvl3, QStringLiteral("Sending of CI/CO is not enabled by vendor system."));
        return false;
    }
    const QString record = QStringLiteral("C_") + room.trimmed() + (on ? QStringLiteral("_1") : QStringLiteral("_0"));
    switch (m_switches.offer({record, m_currentAction})) {
    case PacedSendQueue::Outcome::SendNow:
        sendRecord(record, piResult);
        break;
    case PacedSendQueue::Outcome::Queued:
        monitor(MonMessLvl4, QStringLiteral("Waiting for the send slot: ") + record);
        break;
    case PacedSendQueue::Outcome::Refused:
        throw RaisedError(Parse_Global, QString(),
                          QStringLiteral("Too many switch records waiting, record dropped:\"%1\"").arg(record));
    }
    return true;
}

void ParseKPGClass::releaseSwitch(const PacedSendQueue::Entry &entry)
{
    qint32 result = 0;
    sendRecord(entry.record, result);
    keepUndelivered(entry.action, result);
}

bool ParseKPGClass::sendAction(const QString &action, qint32 &piResult)
{
    m_currentAction = m_xmlOut.Xml(false);
    const QString room = attr(QStringLiteral("RoomNum"));
    if (action == QLatin1String("GuestIn")) {
        return sendSwitch(room, true, piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const QString share = attr(QStringLiteral("GuestShareflag"));
        if (share.isEmpty() || share == QLatin1String("N"))
            return sendSwitch(room, false, piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        const Variant classOfService = m_xmlOut.GetAttrNameVal(QStringLiteral("ClassofService"));
        if (HasRealValue(classOfService))
            return sendSwitch(room, ClassOfServiceLet(classOfService), piResult);
    } else if (action == QLatin1String("PostList")) {
        std::optional<ActionRecord> list = ActionRecord::create(QStringLiteral("Qor_Out_Action_PostList"));
        if (!list || !XmlToActionType(m_xmlOut, *list, CharSetArg()))
            throw RaisedError(Parse_Global, QString(), QStringLiteral("Error converting ActionType"));
        const std::optional<QList<ActionRecord>> items = list->itemList(QStringLiteral("PostListItem"));
        if (items && !items->isEmpty()) {
            const QString itemRoom = items->first().member(QStringLiteral("RoomNum")).value_or(Variant()).toString();
            sendRecord(QStringLiteral("P_") + itemRoom.trimmed() + QStringLiteral("_1"), piResult);
        }
    } else if (action == QLatin1String("PostAnswer")) {
        sendRecord(QStringLiteral("P_") + room.trimmed() + QStringLiteral("_0"), piResult);
    } else {
        return false;
    }
    return true;
}

void ParseKPGClass::receiveRecord(const QString &record)
{
    const QChar first = record.at(0);
    if (first == u'C') {
        const QString word = record.mid(1, 4);
        if (word == QLatin1String("_EIN") || word == QLatin1String("_AUS")) {
            queueRecord(QStringLiteral("Z99"), AnswerPriority);
            m_enabled = word == QLatin1String("_EIN");
            return;
        }
        const qsizetype underscore = record.indexOf(u'_', 2);
        if (underscore >= 0 && record.mid(underscore + 1, 2) == QLatin1String("OK"))
            m_switches.confirm();
    } else if (first == u'Z') {
        queueRecord(QStringLiteral("Z01"), AnswerPriority);
    } else if (first == u'A') {
        QString text = record.mid(2);
        const qsizetype cr = text.indexOf(u'\r');
        if (cr > 0)
            text = text.left(cr);
        ActionRecord inquiry = inAction(QStringLiteral("PostInquiry"));
        inquiry.setMember(QStringLiteral("PostInformation"), text);
        inquiry.setMember(QStringLiteral("RequestType"), QString::number(InquiryRequestType));
        inquiry.setMember(QStringLiteral("MaximumGuestsNum"), QStringLiteral("1"));
        inquiry.setMember(QStringLiteral("WSNum"), QStringLiteral("1"));
        raiseAction(inquiry);
    } else {
        monitor(MonMessLvl2, QStringLiteral("ParseKPGClass/Received/ - Unexpected RecordType:") + QString(first));
    }
}

} // namespace qor
