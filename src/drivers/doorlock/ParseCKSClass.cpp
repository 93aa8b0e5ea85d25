// The CKS door-lock driver.
#include "drivers/doorlock/ParseCKSClass.h"

#include "actions/XmlLogicModule.h"
#include "core/Checksum.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/doorlock/DoorLockProfile.h"
#include "embedded/CksDriverTable.h"
#include "monitor/MonLineTags.h"

#include <limits>

namespace qor {

namespace {

const DriverTable &cksTable()
{
    static const DriverTable table(QStringLiteral("CKS"), data::CksDriverTable, data::CksDriverTableSize);
    return table;
}

const FixedRecordTable &cksRecords()
{
    static const FixedRecordTable records(cksTable());
    return records;
}

DriverProfile cksProfile()
{
    DriverProfile profile = DoorLockProfile(QStringLiteral("ParseCKSClass"), QStringLiteral("2.1"));
    profile.linkFktLogo = QStringLiteral("CKS");
    return profile;
}

constexpr qint32 MostDelayMs = 30000;
// The encoder is not timed out by the driver: the controller cancels a
// request it answered itself. This only keeps a lost cancel from holding
// the line for ever.
constexpr qint32 LineTimeOutSeconds = 300;

} // namespace

ParseCKSClass::ParseCKSClass(QObject *parent) : EncoderLockDriver(cksProfile(), cksTable(), parent)
{
    m_pool.setSingleThread(true);
    m_pool.setTimeOutSeconds(LineTimeOutSeconds);
}

ParseCKSClass::~ParseCKSClass() = default;

void ParseCKSClass::initOptions()
{
    m_coTime = plainOption(QStringLiteral("CO_Time_Default"));
    m_keyOptionsDefault = option(QStringLiteral("_KeyOptions_Default"));
    const QString delay = option(QStringLiteral("_Delay_After_KeyAnswer"));
    bool numeric = false;
    const qint64 ms = delay.trimmed().toLongLong(&numeric);
    if (!numeric || ms < std::numeric_limits<qint32>::min() || ms > std::numeric_limits<qint32>::max())
        throw RaisedError(Config_InvValue, QString(),
                          QStringLiteral("Invalid delay after key answer:\"%1\"").arg(delay));
    m_answerDelay = ms < 0 || ms > MostDelayMs ? 0 : qint32(ms);
}

QString ParseCKSClass::workstation() const
{
    const QString ws = attr(QStringLiteral("WSNum"));
    return ws.isEmpty() ? QStringLiteral("FF") : AlignRight(ws, QStringLiteral("0"), 2, true);
}

QString ParseCKSClass::encoderHex() const
{
    const Variant coder = m_xmlOut.GetAttrNameVal(QStringLiteral("KeyCoder"));
    if (coder.isNull() || coder.isEmpty())
        return QStringLiteral("00");
    bool numeric = false;
    const int value = coder.toString().trimmed().toInt(&numeric);
    if (numeric && (value < -32768 || value > 32767))
        throw RaisedError(Parse_InvAttrValue, QString(),
                          QStringLiteral("Invalid KeyCoder:\"%1\"").arg(coder.toString()));
    const int number = numeric ? value : 1;
    return AlignRight(QString::number(quint16(number), 16).toUpper(), QStringLiteral("0"), 2);
}

bool ParseCKSClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("KeyRequest")) {
        outAction(action);
        const QString keyType = attr(QStringLiteral("KeyType"));
        if (keyType != QLatin1String("D") && keyType != QLatin1String("N")) {
            // The controller answers it when its time is up.
            monitor(MonRecReceived, QStringLiteral("Unsupported Key Type, command cancelled"));
            return true;
        }
        if (takeEncoder(workstation(), QStringLiteral("KeyAnswer"), false))
            sendTaken(piResult);
    } else if (action == QLatin1String("CancelRequest")) {
        // Also the pause after a reply ends: the line is free.
        m_pool.cancel(m_workstation.isEmpty() ? m_pausedWorkstation : m_workstation);
        m_workstation.clear();
        m_pausedWorkstation.clear();
    }
    return true;
}

void ParseCKSClass::sendTaken(qint32 &piResult)
{
    const ActionRecord request = outAction(QStringLiteral("KeyRequest"));
    const auto text
        = [&request](const char *name) { return GetRecAttr(request, QString::fromLatin1(name)).toString(); };
    const bool duplicate = text("KeyType") == QLatin1String("D");
    const QString stars(15, u'*');
    const QString name = !text("GuestFormattedname").isEmpty() ? text("GuestFormattedname") : text("GuestName");
    const QString today = GetDateYyyymmdd();
    const QString century = today.left(2);
    const QString arrival = text("GuestArrival");
    const QString departure = text("GuestDeparture");
    QString options = HasText(Variant(text("KeyOptions"))) ? text("KeyOptions") : m_keyOptionsDefault;
    options.replace(u' ', u'0');
    m_workstation = workstation();
    m_pausedWorkstation.clear();
    const QHash<QString, QString> values{
        {QStringLiteral("KeyType"), duplicate ? QStringLiteral("3") : QStringLiteral("1")},
        {QStringLiteral("Workstation"), m_workstation},
        {QStringLiteral("Encoder"), encoderHex()},
        {QStringLiteral("FirstName"), duplicate ? stars : text("GuestFirstname").toUpper()},
        {QStringLiteral("Name"), duplicate ? stars : name.toUpper()},
        {QStringLiteral("RoomNum"), text("RoomNum").trimmed()},
        {QStringLiteral("From"), duplicate           ? QString(12, u'*')
                                 : arrival.isEmpty() ? today + QStringLiteral("0000")
                                                     : century + arrival + QStringLiteral("0000")},
        {QStringLiteral("Until"), departure.isEmpty() ? today : century + departure},
        {QStringLiteral("Time"),
         AlignLeft(text("DepartureTime").isEmpty() ? m_coTime : text("DepartureTime"), QStringLiteral("0"), 4, true)},
        {QStringLiteral("KeyOptions"), AlignLeft(options, QStringLiteral("0"), 8, false)},
    };
    const QString record = cksRecords().write(QStringLiteral("Key"), values, 0);
    sendRecord(record + CalcChecksum(QStringLiteral("HEXSUM"), record, 2), piResult);
}

void ParseCKSClass::receiveRecord(const QString &record)
{
    const QString ws = record.mid(26, 2);
    if (m_workstation.isEmpty() || ws != m_workstation || takeAnswered(ws, true) != KeyEncoderPool::Answer::Found) {
        monitor(MonMessLvl2, QStringLiteral("Error during key creation: Received unexpected WSNum"));
        return;
    }
    m_workstation.clear();
    m_pausedWorkstation = ws;
    m_pool.hold(ws, m_answerDelay);
    const auto [status, text] = statusText(QStringLiteral("result"), record.mid(10, 2));
    answerRequest(QStringLiteral("KeyAnswer"), status, QString(), true);
    if (!text.isEmpty())
        monitor(MonMessLvl2, text);
}

} // namespace qor
