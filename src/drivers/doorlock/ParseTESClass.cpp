// The TES door-lock driver.
#include "drivers/doorlock/ParseTESClass.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/doorlock/DoorLockProfile.h"
#include "drivers/doorlock/KeyReplies.h"
#include "embedded/TesDriverTable.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

const DriverTable &tesTable()
{
    static const DriverTable table(QStringLiteral("TES"), data::TesDriverTable, data::TesDriverTableSize);
    return table;
}

DriverProfile tesProfile()
{
    DriverProfile profile = DoorLockProfile(QStringLiteral("ParseTESClass"), QStringLiteral("1.0"));
    profile.startRequestInXmlIn = true;
    return profile;
}

// The one encoder's slot in the pool.
const QString Encoder = QStringLiteral("TES");
constexpr qint32 DefaultTimeOutSeconds = 10;

} // namespace

ParseTESClass::ParseTESClass(QObject *parent)
    : EncoderLockDriver(tesProfile(), tesTable(), parent)
{
    m_pool.setTimeOutSeconds(DefaultTimeOutSeconds);
    // The one encoder is no array.
    m_pool.setAddedLine({}, false);
}

ParseTESClass::~ParseTESClass() = default;

void ParseTESClass::initOptions()
{
    m_coTimeDefault = plainOption(QStringLiteral("CO_Time_Default"));
    m_keyOptionsDefault = option(QStringLiteral("_KeyOptions_Default"));
}

QString ParseTESClass::recordOf(const QString &action) const
{
    const QString room = AlignLeft(attr(QStringLiteral("RoomNum")), QStringLiteral(" "), 6, true);
    if (action == QLatin1String("KeyDelete"))
        return QStringLiteral("MK") + room + QStringLiteral("..");
    const QString keyType = attr(QStringLiteral("KeyType"));
    const QChar command = keyType == QLatin1String("D") ? u'C' : keyType == QLatin1String("O") ? u'A' : u'N';
    QString record = QStringLiteral("GGHE") + command + room;
    if (keyType != QLatin1String("O")) {
        QString options = attr(QStringLiteral("KeyOptions"));
        options = HasText(Variant(options)) ? options.replace(u' ', u'0') : m_keyOptionsDefault;
        if (!options.trimmed().isEmpty())
            record += AlignLeft(options, QStringLiteral("0"), 4, true);
        const QString time = HasValue(m_xmlOut.GetAttrNameVal(QStringLiteral("DepartureTime")))
                                 ? attr(QStringLiteral("DepartureTime"))
                                 : m_coTimeDefault;
        record += AlignLeft(time, QStringLiteral("0"), 2, true);
        const QString departure = attr(QStringLiteral("GuestDeparture"));
        record += HasValue(m_xmlOut.GetAttrNameVal(QStringLiteral("GuestDeparture")))
                      ? departure.mid(4, 2) + departure.mid(2, 2) + departure.left(2)
                      : EventLoop::current().now().toString(QStringLiteral("ddMMyy"));
    }
    return record + QStringLiteral("..");
}

bool ParseTESClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("KeyDelete")) {
        QString share = attr(QStringLiteral("GuestShareflag"));
        if (share.isEmpty())
            share = QStringLiteral("N");
        // A sharer's deletion leaves the card of the others valid.
        if (share != QLatin1String("N") && share != QLatin1String("O"))
            answerKey(QStringLiteral("OK"), QString());
        else if (takeEncoder(requestEncoder()))
            sendTaken(piResult);
    } else {
        EncoderLockDriver::sendAction(action, piResult);
    }
    // Every other action, KeydataChange included, is accepted and ignored.
    return true;
}

QString ParseTESClass::requestEncoder() const
{
    return Encoder;
}

void ParseTESClass::sendTaken(qint32 &piResult)
{
    m_xmlOut.SelectRootElement();
    sendRecord(recordOf(m_xmlOut.GetElementName()), piResult);
}

void ParseTESClass::receiveRecord(const QString &record)
{
    KeyEncoderPool::Request request;
    if (m_pool.answer(Encoder, request) != KeyEncoderPool::Answer::Found) {
        monitor(MonMessLvl2, QStringLiteral("Warning: Received command for unexpected encoder"));
        return;
    }
    const auto [status, text] = KeyResultOf(tesTable(), {record.left(2)});
    if (!text.isEmpty())
        monitor(MonMessLvl2, text);
    // The text does not go into ClearText.
    loadXmlOut(request.document);
    answerKey(status, QString());
}

} // namespace qor
