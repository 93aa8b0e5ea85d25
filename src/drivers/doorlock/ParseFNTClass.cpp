// The FNT door-lock driver.
#include "drivers/doorlock/ParseFNTClass.h"

#include "actions/XmlLogicModule.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/doorlock/KeyReplies.h"
#include "embedded/FntDriverTable.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

namespace qor {

namespace {

const DriverTable &fntTable()
{
    static const DriverTable table(QStringLiteral("FNT"), data::FntDriverTable, data::FntDriverTableSize);
    return table;
}

DriverProfile fntProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseFNTClass");
    profile.version = QStringLiteral("1.3");
    profile.interfaceFamily = QStringLiteral("DL");
    profile.dataThrough = false;
    profile.startRequestInXmlIn = true;
    profile.keepUndelivered = false;
    profile.linkRequestType = 128;
    return profile;
}

constexpr qint32 DefaultTimeOutSeconds = 10;
constexpr int MostSuites = 6;

QString First(const QString &list)
{
    return GetListItem(list, 0, QStringLiteral("|"));
}

} // namespace

ParseFNTClass::ParseFNTClass(QObject *parent)
    : EncoderLockDriver(fntProfile(), fntTable(), parent)
{
    m_pool.setTimeOutSeconds(DefaultTimeOutSeconds);
    showAddedEncoders(true);
}

ParseFNTClass::~ParseFNTClass() = default;

void ParseFNTClass::initOptions()
{
    readPoolOptions();
    m_duplicateKeys = numberOption(QStringLiteral("_DuplicateKeys_Option"), std::nullopt);
}

bool ParseFNTClass::schemaCondition(const QString &name) const
{
    if (name == QLatin1String("KeyCount"))
        return !m_driverPath.isEmpty()
               && ReadConf(m_driverPath, m_fktLogo + QStringLiteral("_DuplicateKeys_Option"), true).trimmed()
                      == QLatin1String("1");
    return true;
}


QString ParseFNTClass::encoder() const
{
    // The device knows an encoder by one character: the request's last.
    return AlignRight(attr(QStringLiteral("KeyCoder")), QStringLiteral("0"), 1, true);
}

QString ParseFNTClass::keyRecord(bool change) const
{
    const auto has = [this](const char *name) { return HasValue(m_xmlOut.GetAttrNameVal(QString::fromLatin1(name))); };
    const auto value = [this](const char *name) { return attr(QString::fromLatin1(name)); };
    const QString blank = QStringLiteral(" ");
    const QString zero = QStringLiteral("0");
    QString count = QStringLiteral("1");
    if (!change && m_duplicateKeys == 1 && HasNumber(m_xmlOut.GetAttrNameVal(QStringLiteral("KeyCount")), false))
        count = value("KeyCount").trimmed();
    QString name = has("GuestFormattedname") ? value("GuestFormattedname")
                   : has("GuestName")        ? value("GuestName")
                                             : blank;
    QString departure = value("GuestDeparture");
    QString time = value("DepartureTime");
    QString options = has("KeyOptions") ? value("KeyOptions") : option(QStringLiteral("_KeyOptions_Default"));
    bool withDeparture = has("GuestDeparture");
    bool withTime = has("DepartureTime");
    if (change) {
        name = First(name);
        departure = First(departure);
        time = First(time);
        options = First(options);
        withDeparture = HasText(Variant(departure));
        withTime = HasText(Variant(time));
    }
    options = (options + QString(8, u'N')).left(8);
    QString mapped;
    if (change) {
        for (const QChar c : options)
            mapped += c == u'Y' || c == u'O' || c == u'1' ? u'O' : u'N';
    } else {
        const QString negative = option(QStringLiteral("_SetNegativeKeyOption"));
        for (const QChar c : options)
            mapped += c == u' ' ? negative : QString(c);
    }
    QString record
        = AlignLeft(value("WSNum"), blank, 16, true)
          + (change                                   ? QStringLiteral("MO")
             : value("KeyType") == QLatin1String("D") ? QStringLiteral("DU")
                                                      : QStringLiteral("CI"))
          + encoder() + AlignRight(count, zero, 1, true) + zero + AlignLeft(value("RoomNum"), blank, 15, true)
          + AlignLeft(name, blank, 15, true) + QStringLiteral("000000")
          + AlignLeft(withDeparture ? departure.mid(2, 4) : EventLoop::current().now().toString(QStringLiteral("MMdd")),
                      zero, 4, true)
          + AlignLeft(withTime ? time.left(2) : plainOption(QStringLiteral("CO_Time_Default")), zero, 2, true)
          + AlignLeft(mapped, blank, 8, true);
    const QString suites = value("SuiteInfo");
    if (HasText(Variant(suites))) {
        const QStringList items = suites.split(u'|');
        for (qsizetype i = 0; i < items.size() && i < MostSuites; ++i)
            record += AlignLeft(items.at(i), blank, 15, true);
    }
    return record;
}

bool ParseFNTClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("KeyRequest")) {
        const QString keyType = attr(QStringLiteral("KeyType"));
        if (keyType != QLatin1String("D") && keyType != QLatin1String("N")) {
            monitor(MonMessLvl2, QStringLiteral("Unsupported Key Type, command cancelled"));
            answer(action, QStringLiteral("UR"));
            return true;
        }
        take(action, piResult);
    } else if (action == QLatin1String("KeydataChange")) {
        take(action, piResult);
    } else if (action == QLatin1String("KeyDelete")) {
        // The device does not answer a delete.
        answer(action, QStringLiteral("OK"));
        sendRecord(AlignLeft(attr(QStringLiteral("WSNum")), QStringLiteral(" "), 16, true) + QStringLiteral("CO110")
                       + AlignLeft(attr(QStringLiteral("RoomNum")), QStringLiteral(" "), 15, true),
                   piResult);
    } else if (action == QLatin1String("CancelRequest")) {
        if (!m_pool.cancel(encoder()))
            monitor(MonRecReceived, QStringLiteral("Error determining KeyEncoder-Index"));
    } else if (action == QLatin1String("LinkPmsConf")) {
        bool numeric = false;
        const double seconds = attr(QStringLiteral("DefRef1")).trimmed().toDouble(&numeric);
        if (numeric && seconds >= 0 && seconds <= 86400)
            m_pool.setTimeOutSeconds(qint32(seconds));
    }
    return true;
}

void ParseFNTClass::take(const QString &action, qint32 &piResult)
{
    const QString slot = encoder();
    switch (m_pool.take({slot, m_xmlOut.Xml(false)})) {
    case KeyEncoderPool::Take::SendNow:
        sendRecord(keyRecord(action == QLatin1String("KeydataChange")), piResult);
        break;
    case KeyEncoderPool::Take::Queued:
        monitor(MonMessLvl4, QStringLiteral("Key encoder %1 busy, the request waits its turn").arg(slot));
        break;
    case KeyEncoderPool::Take::PoolFull:
        monitor(MonMessLvl2, QStringLiteral("Error determining KeyEncoder-Index"));
        answer(action, QStringLiteral("UR"));
        break;
    case KeyEncoderPool::Take::QueueFull:
        monitor(MonMessLvl2, QStringLiteral("Key encoder %1 busy, too many requests waiting").arg(slot));
        answer(action, QStringLiteral("BY"));
        break;
    }
}

void ParseFNTClass::sendTaken(qint32 &piResult)
{
    sendRecord(keyRecord(m_xmlOut.GetElementName() == QLatin1String("KeydataChange")), piResult);
}

void ParseFNTClass::answer(const QString &action, const QString &status)
{
    ActionRecord reply = KeyReplyOf(outAction(action), QStringLiteral("KeyAnswer"));
    SetRecAttr(reply, QStringLiteral("AnswerStat"), status);
    raiseAction(reply);
}

void ParseFNTClass::receiveRecord(const QString &record)
{
    const QString opcode = record.mid(16, 2);
    const QString slot = record.mid(18, 1);
    const auto [status, text] = KeyResultOf(fntTable(), {opcode});
    if (!text.isEmpty())
        monitor(MonMessLvl2, text);
    KeyEncoderPool::Request request;
    if (m_pool.answer(slot, request) != KeyEncoderPool::Answer::Found) {
        monitor(MonMessLvl2, QStringLiteral("Warning: Received command for unexpected encoder"));
        return;
    }
    answer(loadXmlOut(request.document), status);
}

} // namespace qor
