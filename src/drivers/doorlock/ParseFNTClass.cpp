// The FNT door-lock driver.
#include "drivers/doorlock/ParseFNTClass.h"

#include "actions/XmlLogicModule.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/doorlock/DoorLockProfile.h"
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
    DriverProfile profile = DoorLockProfile(QStringLiteral("ParseFNTClass"), QStringLiteral("1.3"));
    profile.startRequestInXmlIn = true;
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


QString ParseFNTClass::requestEncoder() const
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
          + requestEncoder() + AlignRight(count, zero, 1, true) + zero + AlignLeft(value("RoomNum"), blank, 15, true)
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
    if (action == QLatin1String("KeydataChange")) {
        if (takeEncoder(requestEncoder()))
            sendTaken(piResult);
    } else if (action == QLatin1String("KeyDelete")) {
        // The device does not answer a delete.
        answerKey(QStringLiteral("OK"), QString());
        sendRecord(AlignLeft(attr(QStringLiteral("WSNum")), QStringLiteral(" "), 16, true) + QStringLiteral("CO110")
                       + AlignLeft(attr(QStringLiteral("RoomNum")), QStringLiteral(" "), 15, true),
                   piResult);
    } else {
        EncoderLockDriver::sendAction(action, piResult);
    }
    return true;
}

void ParseFNTClass::sendTaken(qint32 &piResult)
{
    sendRecord(keyRecord(m_xmlOut.GetElementName() == QLatin1String("KeydataChange")), piResult);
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
    // The answer carries no ClearText.
    loadXmlOut(request.document);
    answerKey(status, QString());
}

} // namespace qor
