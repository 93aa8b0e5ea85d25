// The IHV door-lock driver.
#include "drivers/doorlock/ParseIHVClass.h"

#include "core/DateTimeFormat.h"
#include "core/RecordFields.h"
#include "drivers/doorlock/DoorLockProfile.h"
#include "embedded/IhvDriverTable.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

namespace qor {

namespace {

const DriverTable &ihvTable()
{
    // Created once, on first use, and shared by all drivers of this type; the base class gets a
    // reference that outlives them.
    static const DriverTable table(QStringLiteral("IHV"), data::IhvDriverTable, data::IhvDriverTableSize);
    return table;
}

DriverProfile ihvProfile()
{
    // DataThrough stays off: the driver sends those records itself, their
    // key data masked.
    return DoorLockProfile(QStringLiteral("ParseIHVClass"), QStringLiteral("2.0"));
}

// Counted from 1 in keyRecord's list, where the encoder is field 1 and the command field 2. The
// empty strings there count as fields, so a change to the list before the track must be matched
// here.
constexpr int KeyTrackField = 14;

} // namespace

ParseIHVClass::ParseIHVClass(QObject *parent) : TwoStepLockDriver(ihvProfile(), ihvTable(), parent) {}

ParseIHVClass::~ParseIHVClass() = default;

void ParseIHVClass::initOptions()
{
    m_coTime = plainOption(QStringLiteral("CO_Time_Default"));
    m_useTrack2 = plainOption(QStringLiteral("Use_Track2"));
    readOperatorWait();
    readPoolOptions();
    m_optionsDefault = option(QStringLiteral("_KeyOptions_Default"));
    // The default must be read before this call, which takes it as an argument; keyOptions later
    // uses both the table and the default.
    ReadConfList(m_driverPath + QStringLiteral("/KeyOptions"), m_optionTable, m_fktLogo + QStringLiteral("_KeyOptions"),
                 m_optionsDefault, 0);
}

QString ParseIHVClass::announcement(const QString &encoder) const
{
    return joined({encoder, QStringLiteral("EX")});
}

// The default is returned as configured, without translation; only options that come with the
// request go through the table. Blanks are removed first, so they are never looked up.
QString ParseIHVClass::keyOptions() const
{
    QString options = attr(QStringLiteral("KeyOptions"));
    if (options.trimmed().isEmpty())
        return m_optionsDefault.trimmed();
    options.remove(u' ');
    QString result;
    for (int i = 0; i < options.size(); ++i) {
        // Each option counts once, at its first place: in "1231" the last "1" is already among the
        // three characters before it and is skipped.
        if (options.left(i).contains(options.at(i)))
            continue;
        const QString translated = GetArrayValue(options.mid(i, 1), m_optionTable, m_optionsDefault);
        if (translated.isEmpty())
            continue;
        if (i > 0)
            result += u',';
        result += translated;
    }
    return result.trimmed();
}

QString ParseIHVClass::keyRecord(const QString &encoder)
{
    const QString departure = attr(QStringLiteral("GuestDeparture"));
    // The record wants dd/mm/yyyy, but GuestDeparture has a two-digit year, so the century is
    // taken from today's date. Without a departure the whole date is today's.
    const QString date
        = departure.isEmpty()
              ? GetDateYyyymmdd().mid(6, 2) + u'/' + GetDateYyyymmdd().mid(4, 2) + u'/' + GetDateYyyymmdd().left(4)
              : departure.mid(4, 2) + u'/' + departure.mid(2, 2) + u'/' + GetDateYyyymmdd().left(2) + departure.left(2);
    const QString departureTime = attr(QStringLiteral("DepartureTime"));
    // A DepartureTime of "1130" becomes "11:30"; the configured default gives its hour alone.
    const QString time = departureTime.isEmpty() ? AlignLeft(m_coTime.left(2), QStringLiteral("0"), 2, true)
                                                 : AlignLeft(departureTime.left(2), QStringLiteral("0"), 2, true) + u':'
                                                       + departureTime.mid(2, 2);
    const QString track2 = attr(QStringLiteral("Track2"));
    // KeyType "D" gives "CG1", any other "CI1"; receiveRecord and keyDataField compare only the
    // two letters, so the "1" does not matter to them. The encoder must stay in front, where
    // receiveRecord looks for it.
    return joined(
        {encoder,
         (attr(QStringLiteral("KeyType")) == QLatin1String("D") ? QStringLiteral("CG") : QStringLiteral("CI")) + u'1',
         attr(QStringLiteral("RoomNum")), QString(), QString(), date, time, keyOptions(), QString(),
         QStringLiteral("EF"), QString(), QStringLiteral("1"), QString(),
         m_useTrack2 == QLatin1String("Y") ? track2 : QString()});
}

// The type is in field 2 here because the encoder comes first. Zero means the record has no track:
// announcements and check-outs, for example.
int ParseIHVClass::keyDataField(const QString &record) const
{
    const QString type = field(record, 2).value_or(QString());
    return type.startsWith(QLatin1String("CI")) || type.startsWith(QLatin1String("CG")) ? KeyTrackField : 0;
}

// The request gets its "OK" first and does not wait for the lock system. The check-out goes out
// only when the share flag is empty or "N"; its reply is ignored in receiveRecord.
void ParseIHVClass::keyDelete(qint32 &piResult)
{
    outAction(QStringLiteral("KeyDelete"));
    answerRequest(QStringLiteral("KeyAnswer"), QStringLiteral("OK"), QString());
    const QString share = attr(QStringLiteral("GuestShareflag"));
    if (share.isEmpty() || share == QLatin1String("N"))
        sendRecord(joined({attr(QStringLiteral("KeyCoder")), QStringLiteral("CO"), attr(QStringLiteral("RoomNum")),
                           QString()}),
                   piResult);
}

void ParseIHVClass::receiveRecord(const QString &record)
{
    const std::optional<QString> encoder = field(record, 1);
    // Field 2 is asked for only when field 1 exists, so a record without an encoder has no type
    // either.
    const std::optional<QString> typeField = encoder ? field(record, 2) : std::nullopt;
    if (!encoder || !typeField)
        monitor(MonErrMsg, QStringLiteral("Error: Received record with wrong format"));
    const QString type = typeField.value_or(QString()).left(2);
    const QString name = encoder.value_or(QString());
    // Must come before the lookup at the end: keyDelete has already answered its request, so a
    // check-out reply must not be taken as the answer to a key request.
    if (type == QLatin1String("CO"))
        return;
    // The encoder's own "EX" is the go-ahead for the key record and not yet a result, so it must
    // not reach encoderAnswered.
    if (type == QLatin1String("EX")) {
        encoderAnnounced(name, QStringLiteral("Warning: Received EX-Record for unexpected encoder"));
        return;
    }
    const auto [status, text] = statusText(QStringLiteral("answer"), type);
    encoderAnswered(name, type, status, text);
}

} // namespace qor
