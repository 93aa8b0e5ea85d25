// The MIW door-lock driver.
#include "drivers/doorlock/ParseMIWClass.h"

#include "actions/XmlLogicModule.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/UserSettings.h"
#include "core/ValueTests.h"
#include "drivers/doorlock/DoorLockProfile.h"
#include "drivers/doorlock/KeyReplies.h"
#include "embedded/MiwDriverTable.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

namespace qor {

namespace {

const DriverTable &miwTable()
{
    static const DriverTable table(QStringLiteral("MIW"), data::MiwDriverTable, data::MiwDriverTableSize);
    return table;
}

DriverProfile miwProfile()
{
    DriverProfile profile = DoorLockProfile(QStringLiteral("ParseMIWClass"), QStringLiteral("1.0"));
    profile.startRequestInXmlIn = true;
    return profile;
}

constexpr qint32 DefaultTimeOutSeconds = 10;
const QString SequenceSection = QStringLiteral("SequenceNumber");

} // namespace

ParseMIWClass::ParseMIWClass(QObject *parent)
    : EncoderLockDriver(miwProfile(), miwTable(), parent)
{
    m_pool.setTimeOutSeconds(DefaultTimeOutSeconds);
    showAddedEncoders(true);
}

ParseMIWClass::~ParseMIWClass() = default;

void ParseMIWClass::initOptions()
{
    readPoolOptions();
    // One counter per serial port.
    QString port
        = ReadConf(QStringLiteral("./QOR5/") + m_objName + QStringLiteral("/COMM"), QStringLiteral("Port"), true);
    if (port.isEmpty())
        port = QStringLiteral("1");
    m_settingsName = QStringLiteral("Qor5_Settings\\") + m_fktLogo + u'\\' + port;
    m_sequence = 0;
    QStringList stored;
    if (ReadSettingList(m_settingsName, SequenceSection, stored, true) && !stored.isEmpty()) {
        bool numeric = false;
        const qint32 value = stored.first().trimmed().toInt(&numeric);
        if (numeric)
            m_sequence = value;
    }
    m_sequenceOf.clear();
}

bool ParseMIWClass::schemaCondition(const QString &name) const
{
    if (name == QLatin1String("Track2"))
        return m_driverPath.isEmpty()
               || ReadConf(m_driverPath, QStringLiteral("Use_Track2"), true) == QLatin1String("Y");
    return true;
}


QString ParseMIWClass::requestEncoder() const
{
    // The encoder answers with the two digits the record carries.
    return AlignRight(attr(QStringLiteral("KeyCoder")), QStringLiteral("0"), 2, true);
}

void ParseMIWClass::storeSequenceNumber() const
{
    // A settings file that cannot be written keeps the counter in memory.
    WriteSettingItem(m_settingsName, SequenceSection, QString::number(m_sequence), 0);
}

void ParseMIWClass::sendTaken(qint32 &piResult)
{
    const auto has = [this](const char *name) { return HasValue(m_xmlOut.GetAttrNameVal(QString::fromLatin1(name))); };
    const auto value = [this](const char *name) { return attr(QString::fromLatin1(name)); };
    const QString zero = QStringLiteral("0");
    const QString count = HasNumber(m_xmlOut.GetAttrNameVal(QStringLiteral("KeyCount")), false)
                              ? value("KeyCount").trimmed()
                              : QStringLiteral("1");
    m_sequence = m_sequence + 1 > 9999 ? 0 : m_sequence + 1;
    const QString sequence = AlignRight(QString::number(m_sequence), zero, 4, true);
    m_sequenceOf.insert(requestEncoder(), sequence);
    storeSequenceNumber();

    const QDateTime from = EventLoop::current().now().addSecs(-2 * 3600);
    const QString cardType = option(QStringLiteral("_Card_Type"));
    const bool stacker = option(QStringLiteral("_Encoder_With_Stacker")) == QLatin1String("Y");
    const bool track2 = plainOption(QStringLiteral("Use_Track2")) == QLatin1String("Y")
                        && HasText(m_xmlOut.GetAttrNameVal(QStringLiteral("Track2")));
    const QString until = has("GuestDeparture") ? value("GuestDeparture")
                                                : EventLoop::current().now().toString(QStringLiteral("yyMMdd"));
    const QString untilTime
        = has("DepartureTime") ? value("DepartureTime") : plainOption(QStringLiteral("CO_Time_Default"));
    const QString record
        = QStringLiteral("10") + requestEncoder() + sequence + u'3' + (cardType.isEmpty() ? zero : cardType.left(1))
          + AlignRight(count, zero, 2, true) + QStringLiteral("00") + from.toString(QStringLiteral("yyMMdd"))
          + from.toString(QStringLiteral("HHmm")) + AlignLeft(until, zero, 6, true)
          + AlignLeft(untilTime, zero, 4, true) + zero + AlignRight(value("RoomNum"), zero, 5, true) + QString(15, u'0')
          + (stacker ? zero : QStringLiteral("1")) + QStringLiteral("1")
          + AlignLeft(track2 ? QStringLiteral("1") + value("Track2").trimmed() : zero, QStringLiteral(" "), 38, true)
          + QStringLiteral("00");
    sendRecord(record, piResult);
}

void ParseMIWClass::receiveRecord(const QString &record)
{
    const QString opcode = record.left(2);
    if (opcode == QLatin1String("41")) {
        monitor(MonMessLvl2, QStringLiteral("Received encoder statuses: ") + record.mid(8, 18).trimmed());
        return;
    }
    if (opcode != QLatin1String("11")) {
        monitor(MonMessLvl2, QStringLiteral("Warning: Received unsupported opcode"));
        return;
    }
    const QString slot = record.mid(2, 2);
    // An answer after the time-out freed the encoder still counts while no
    // newer request has taken its sequence number.
    if (!m_pool.knows(slot)) {
        monitor(MonMessLvl2, QStringLiteral("Warning: Received command for unexpected encoder"));
        return;
    }
    if (record.mid(4, 4) != m_sequenceOf.value(slot)) {
        monitor(MonMessLvl2, QStringLiteral("Warning: Received command with wrong sequence number"));
        return;
    }
    KeyEncoderPool::Request request;
    if (m_pool.answer(slot, request) != KeyEncoderPool::Answer::Found) {
        monitor(MonMessLvl2, QStringLiteral("Warning: Received command for unexpected encoder"));
        return;
    }
    QString code = TrimLeadZeros(record.mid(8, 3));
    if (code.isEmpty())
        code = QStringLiteral("0");
    const auto [status, text] = KeyResultOf(miwTable(), {code});
    if (!text.isEmpty())
        monitor(MonErrMsg, text);
    loadXmlOut(request.document);
    answerKey(status, text);
}

} // namespace qor
