// The TLX door-lock driver.
#include "drivers/doorlock/ParseTLXClass.h"

#include "core/ValueTests.h"
#include "core/DateTimeFormat.h"
#include "core/RecordFields.h"
#include "drivers/doorlock/DoorLockProfile.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "embedded/TlxDriverTable.h"

namespace qor {

namespace {

const DriverTable &tlxTable()
{
    static const DriverTable table(QStringLiteral("TLX"), data::TlxDriverTable, data::TlxDriverTableSize);
    return table;
}

const FixedRecordTable &tlxRecords()
{
    static const FixedRecordTable records(tlxTable());
    return records;
}

DriverProfile tlxProfile()
{
    DriverProfile profile = DoorLockProfile(QStringLiteral("ParseTLXClass"), QStringLiteral("1.4"));
    profile.startRequestInXmlIn = true;
    profile.linkRequestType = 0;
    return profile;
}

} // namespace

ParseTLXClass::ParseTLXClass(QObject *parent) : DeviceDriverClass(tlxProfile(), tlxTable(), parent)
{
}

ParseTLXClass::~ParseTLXClass() = default;

void ParseTLXClass::initOptions()
{
    const QString mode = option(QStringLiteral("_DuplicateKeys_Option"));
    bool numeric = false;
    const int value = mode.trimmed().toInt(&numeric);
    if (!numeric || value < -32768 || value > 32767)
        throw RaisedError(Config_InvValue, QString(), QStringLiteral("Invalid duplicate keys option:\"%1\"").arg(mode));
    m_duplicateKeys = qint16(value);
}

bool ParseTLXClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action != QLatin1String("KeyRequest"))
        return false;
    sendKeyRequest(piResult);
    return true;
}

void ParseTLXClass::sendKeyRequest(qint32 &piResult)
{
    const QString keyType = attr(QStringLiteral("KeyType"));
    QString typeCode;
    if (keyType == QLatin1String("D"))
        typeCode = QStringLiteral("06");
    else if (keyType == QLatin1String("N") || m_duplicateKeys == 2)
        typeCode = QStringLiteral("00");
    if (typeCode.isEmpty()) {
        monitor(MonErrMsg, QStringLiteral("Unsupported Key Type, command cancelled"));
        return;
    }
    const QString hourDefault = plainOption(QStringLiteral("CO_Time_Default"));
    const QString optionsDefault = option(QStringLiteral("_KeyOptions_Default"));
    const QString track2Mode = plainOption(QStringLiteral("Use_Track2"));
    const bool withTrack2 = track2Mode == QLatin1String("3");

    const QString departure = attr(QStringLiteral("GuestDeparture"));
    qint32 nights = 1;
    if (!departure.isEmpty()) {
        const qint32 days = GetDayDiff(GetDateYymmdd(), departure);
        if (days > 0)
            nights = days;
    }
    const QString departureTime = attr(QStringLiteral("DepartureTime"));
    QString count = QStringLiteral("1");
    const Variant keyCount = m_xmlOut.GetAttrNameVal(QStringLiteral("KeyCount"));
    if (m_duplicateKeys == 1 && HasNumber(keyCount, false))
        count = keyCount.toString().trimmed();
    const QString keyOptions = attr(QStringLiteral("KeyOptions"));
    const qint16 optionBits = BitStrToInt(keyOptions.isEmpty() ? optionsDefault : keyOptions, 8);

    const QHash<QString, QString> values{
        {QStringLiteral("Length"), withTrack2 ? QStringLiteral("049") : QStringLiteral("031")},
        {QStringLiteral("KeyCoder"), attr(QStringLiteral("KeyCoder"))},
        {QStringLiteral("KeyType"), typeCode},
        {QStringLiteral("Transmission"),
         track2Mode == QLatin1String("1") || track2Mode == QLatin1String("2") ? track2Mode : QStringLiteral("3")},
        {QStringLiteral("RoomNum"), attr(QStringLiteral("RoomNum"))},
        {QStringLiteral("Nights"), QString::number(nights)},
        {QStringLiteral("Hour"), AlignLeft(departureTime.isEmpty() ? hourDefault : departureTime, QStringLiteral("0"), 2,
                                           true)},
        {QStringLiteral("KeyCount"), count},
        {QStringLiteral("KeyOptions"),
         optionBits > 0 ? QString::number(optionBits, 16).toUpper() : QStringLiteral("00")},
        {QStringLiteral("Track2"), attr(QStringLiteral("Track2"))},
    };
    QString record = tlxRecords().write(QStringLiteral("Key"), values, 0);
    if (withTrack2)
        record += tlxRecords().write(QStringLiteral("Track2"), values, 0);
    sendRecord(record + u'#', piResult);
}

} // namespace qor
