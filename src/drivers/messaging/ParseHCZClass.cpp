// The HCZ message-lamp driver.
#include "drivers/messaging/ParseHCZClass.h"

#include "actions/XmlLogicModule.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/TimerControl.h"
#include "core/ValueTests.h"
#include "embedded/HczDriverTable.h"
#include "layers/DriverHost.h"
#include "layers/FramingSupport.h"
#include "layers/KeptLinkRecords.h"
#include "layers/SendResult.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonHooks.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

namespace qor {

namespace {

// Turns a room's message-light status into a lamp command and keeps the document of an unanswered
// one for the next link start. sendAction builds the command, SendIt runs it through m_cycle, and
// receiveRecord or the reply timer moves the cycle on. Send notes the document in m_document, from
// which SendIt stores it before ending the link. closeLinkStart then reads the stored document
// back and passes it through the same Send path. initOptions gives the cycle its timer and
// time-out, so it has to run before the first command.
constexpr qint32 StartStopShutDown = 2;
constexpr qint32 StartStopRestart = 4;
// The reply timer holds at most this many milliseconds.
constexpr qint32 MaxCommandTimeout = 32767;

// Built on the first call and shared by all drivers of this class, which keeps it independent of
// the order in which other files' static objects are made.
const DriverTable &hczTable()
{
    static const DriverTable table(QStringLiteral("HCZ"), data::HczDriverTable, data::HczDriverTableSize);
    return table;
}

DriverProfile hczProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseHCZClass");
    profile.version = QStringLiteral("1.0");
    profile.interfaceFamily = QStringLiteral("MS");
    profile.dataThrough = false;
    // An unanswered command is kept by the send cycle, not as the framing's
    // undelivered record.
    profile.keepUndelivered = false;
    return profile;
}

// The texts of the device's error replies.
QString replyText(QChar code)
{
    switch (code.unicode()) {
    case u'2':
        return QStringLiteral("unlogical room number");
    case u'4':
        return QStringLiteral("unlogical command");
    case u'5':
        return QStringLiteral("unknown command");
    case u'6':
        return QStringLiteral("lamp/LED/loop is defect");
    default:
        return QString();
    }
}

} // namespace

ParseHCZClass::ParseHCZClass(QObject *parent)
    : DeviceDriverClass(hczProfile(), hczTable(), parent),
      m_cycle(*this, [this](const QString &line) { monitor(MonMessLvl4, line); })
{
}

ParseHCZClass::~ParseHCZClass()
{
    // The timer's callback works on m_cycle of this object, so the timer is stopped before the
    // members are destroyed.
    StopFramingTimer(m_sendTimeout);
}

QString ParseHCZClass::Command(const QString &room, const QString &lampStatus)
{
    // A status other than "1" after StripStar switches the lamp off. Room "12" with status "1"
    // gives "12FF1": the room filled with F to four places, then the lamp digit.
    const QString lamp = StripStar(Variant(lampStatus)).toString() == QLatin1String("1") ? QStringLiteral("1")
                                                                                          : QStringLiteral("0");
    return AlignLeft(room, QStringLiteral("F"), 4, true) + lamp;
}

void ParseHCZClass::initOptions()
{
    // "N" keeps nothing, "Y" repeats the kept command during the link start until it is answered,
    // and another value keeps it but offers it once per link start.
    m_reInitOnLnkErr = ReadConf(m_parsePath, QStringLiteral("ReInit_On_LnkErr"));
    const qint32 timeout = numberOption(QStringLiteral("_CommandTimeout"), std::nullopt);
    if (timeout > MaxCommandTimeout || timeout < -MaxCommandTimeout - 1)
        throw RaisedError(Config_InvValue, QString(),
                          QStringLiteral("Overflow: ") + m_fktLogo + QStringLiteral("_CommandTimeout=")
                              + QString::number(timeout) + QStringLiteral(" (at most ")
                              + QString::number(MaxCommandTimeout) + QStringLiteral(" ms)"));
    m_commandTimeout = timeout;
    if (m_col) {
        m_sendTimeout = FramingTimer(*m_col, QStringLiteral("Parse"), this, m_className + QStringLiteral("/Init/"),
                                     [this] { m_cycle.timerTick(); });
        m_cycle.setTimer(m_sendTimeout, m_commandTimeout);
    }
    m_cycle.reset();
}

void ParseHCZClass::Send(const QString &psXmlOut, qint32 &piResult)
{
    // The previous document is put back afterwards, so that a Send running inside another one
    // leaves the outer document in place for the outer SendIt.
    const QString outer = m_document;
    m_document = psXmlOut;
    DeviceDriverClass::Send(psXmlOut, piResult);
    m_document = outer;
}

bool ParseHCZClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action != QLatin1String("RoomEquipment"))
        return false;
    const ActionRecord equipment = outAction(action);
    const Variant lamp = equipment.member(QStringLiteral("MessageLightstatus")).value_or(Variant());
    // A RoomEquipment without a lamp status counts as handled although nothing is sent.
    if (!HasValue(lamp))
        return true;
    SendIt(Command(equipment.member(QStringLiteral("RoomNum")).value_or(Variant()).toString(), lamp.toString()),
           piResult);
    return true;
}

void ParseHCZClass::SendIt(const QString &command, qint32 &piResult)
{
    const bool keeps = m_reInitOnLnkErr != QLatin1String("N");
    // The flag already set means that an earlier command of this result went unanswered. No
    // further command is tried then, unless the setting is "N".
    if (keeps && HasParseRecFlag(piResult))
        return;
    try {
        m_cycle.run([&](qint32 &result) { sendRecord(command, result); }, piResult);
    } catch (const RaisedError &error) {
        // An error raised in the cycle is reported and ends the matter here: the document is not
        // kept and the link is not ended.
        reportError(error, QStringLiteral("SendIt"));
        return;
    }
    // The document is stored before LinkEnd is raised, so that it is in place when the link starts
    // again. One that is already stored is not overwritten, so the earliest unanswered document
    // stays.
    if (keeps && linkState() >= LinkStart && HasParseRecFlag(piResult)) {
        if (!HasLinkParseRec(m_objName))
            SaveLinkParseRec(m_objName, m_document);
        // The link ends; the kept command goes out again after its start.
        CreateLinkXml(m_xmlIn, QStringLiteral("LinkEnd"));
        OnReceived(&m_xmlIn);
    }
}

void ParseHCZClass::receiveRecord(const QString &record)
{
    // The first character is read directly, so the record must not be empty. Codes without a text,
    // a good status among them, give no monitor line. An error reply counts as an answer too, so
    // the command is not repeated for it.
    const QString text = replyText(record.at(0));
    if (!text.isEmpty())
        monitor(MonMessLvl2, QStringLiteral("Error notification: ") + text);
    // Every reply, whatever its code, ends the wait of the command.
    m_cycle.answered();
}

void ParseHCZClass::closeLinkStart(qint32 &piResult)
{
    if (m_reInitOnLnkErr != QLatin1String("N")) {
        for (;;) {
            QString kept;
            if (GetLinkParseRec(m_objName, kept) && !kept.isEmpty()) {
                // The flag has to be cleared before the Send, because SendIt returns at once while
                // it is set and the kept command would not go out.
                piResult = ClearParseRecFlag(piResult);
                Send(kept, piResult);
            }
            if (m_reInitOnLnkErr != QLatin1String("Y") || !HasParseRecFlag(piResult))
                break;
            // The kept command was not answered: it is offered again until
            // it is, or the main window stops or restarts the links.
            const DriverHost *h = host();
            // Leaving here skips the LinkAlive below, so the link is not reported as alive while
            // the kept command is still open.
            if ((MonStartStopReq() & (StartStopShutDown | StartStopRestart)) != 0 || !h
                || h->ProtReInitOnExpEnq() == 2 || isReleased())
                return;
        }
    }
    raiseLinkAliveDroppingKept();
}

} // namespace qor
