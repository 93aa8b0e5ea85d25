// The MIA door-lock driver.
#include "drivers/doorlock/ParseMIAClass.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/doorlock/DoorLockProfile.h"
#include "embedded/MiaDriverTable.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

namespace qor {

namespace {

const DriverTable &miaTable()
{
    static const DriverTable table(QStringLiteral("MIA"), data::MiaDriverTable, data::MiaDriverTableSize);
    return table;
}

// Built from miaTable on first use and then kept, so the layout is not set up again for each key.
// Going through the two functions also ensures that the table exists before the records made from
// it.
const FixedRecordTable &miaRecords()
{
    static const FixedRecordTable records(miaTable());
    return records;
}

DriverProfile miaProfile()
{
    DriverProfile profile = DoorLockProfile(QStringLiteral("ParseMIAClass"), QStringLiteral("2.1"));
    profile.startRequestInXmlIn = true;
    return profile;
}

// The length of the Options field; sendTaken fills it completely, whatever the request brings.
constexpr int OptionPositions = 40;
} // namespace

ParseMIAClass::ParseMIAClass(QObject *parent)
    : EncoderLockDriver(miaProfile(), miaTable(), parent)
{
    showAddedEncoders(true);
}

ParseMIAClass::~ParseMIAClass() = default;

void ParseMIAClass::initOptions()
{
    // Read once at this point, unlike the end time, the key options and the Track2 switch, which
    // sendTaken looks up for each key.
    m_category = option(QStringLiteral("_CategoryOfCard"));
    readPoolOptions();
}

// Track2 is the one conditional name. It follows the same Use_Track2 option that sendTaken checks
// before it puts the track in the record.
bool ParseMIAClass::schemaCondition(const QString &name) const
{
    // Before Init (the definitions asking for the schemas) the declared
    // default "Y" holds.
    if (name == QLatin1String("Track2"))
        return m_driverPath.isEmpty()
               || ReadConf(m_driverPath, QStringLiteral("Use_Track2"), true) == QLatin1String("Y");
    return true;
}

// Makes "7" into "07" and an empty KeyCoder into "01". The pool's name and the record's Encoder
// field both come from here, and receiveRecord finds the request by the two digits in the answer,
// so all three must keep this form.
QString ParseMIAClass::encoderOf(const QString &keyCoder)
{
    const QString coder = keyCoder.trimmed();
    return AlignRight(coder.isEmpty() ? QStringLiteral("1") : coder, QStringLiteral("0"), 2, true);
}

QString ParseMIAClass::requestEncoder() const
{
    return encoderOf(attr(QStringLiteral("KeyCoder")));
}

void ParseMIAClass::sendTaken(qint32 &piResult)
{
    const QString keyType = attr(QStringLiteral("KeyType"));
    // The card is valid from two hours ago.
    const QDateTime from = EventLoop::current().now().addSecs(-2 * 3600);
    const QString departure = attr(QStringLiteral("GuestDeparture"));
    const QString departureTime = attr(QStringLiteral("DepartureTime"));
    const QString endTime = departureTime.isEmpty() ? plainOption(QStringLiteral("CO_Time_Default")) : departureTime;
    QString flags = attr(QStringLiteral("KeyOptions"));
    // Only a fully empty value takes the default; KeyOptions of blanks alone is kept and yields no
    // option.
    if (flags.isEmpty())
        flags = option(QStringLiteral("_KeyOptions_Default"));
    // Each place stands for itself: "Y" and "N" are copied to the same index, anything else leaves
    // the "0". "YN-Y" becomes "YN0Y" followed by 36 zeros, and characters past the fortieth are
    // ignored.
    QString options(OptionPositions, u'0');
    for (int i = 0; i < OptionPositions && i < flags.size(); ++i) {
        if (flags.at(i) == u'Y' || flags.at(i) == u'N')
            options[i] = flags.at(i);
    }
    const QString track2 = attr(QStringLiteral("Track2"));
    // If the option is off or the track is blank, the field is filled with 37 zeros instead of
    // being left empty.
    const bool withTrack2
        = plainOption(QStringLiteral("Use_Track2")) == QLatin1String("Y") && !track2.trimmed().isEmpty();
    const QString count = attr(QStringLiteral("KeyCount")).trimmed();
    // The values are keyed by field name, so their order here has no effect; the names must match
    // those of the "Key" record in the driver's table. An end date that is missing becomes today,
    // a missing count becomes one key.
    const QHash<QString, QString> values{
        {QStringLiteral("Encoder"), encoderOf(attr(QStringLiteral("KeyCoder")))},
        {QStringLiteral("KeyType"), keyType == QLatin1String("D") ? QStringLiteral("3") : QStringLiteral("1")},
        {QStringLiteral("Category"), m_category},
        {QStringLiteral("StartDate"), from.toString(QStringLiteral("yyMMdd"))},
        {QStringLiteral("StartTime"), from.toString(QStringLiteral("HHmm"))},
        {QStringLiteral("EndDate"),
         AlignLeft(departure.trimmed().isEmpty() ? GetDateYymmdd() : departure, QStringLiteral("0"), 6, true)},
        {QStringLiteral("EndTime"), AlignLeft(endTime, QStringLiteral("0"), 4, true)},
        {QStringLiteral("RoomNum"), attr(QStringLiteral("RoomNum"))},
        {QStringLiteral("Options"), options},
        {QStringLiteral("KeyCount"), count.isEmpty() ? QStringLiteral("1") : count},
        {QStringLiteral("Track2"), withTrack2 ? track2 : QString(37, u'0')},
    };
    sendRecord(miaRecords().write(QStringLiteral("Key"), values, 0), piResult);
}

void ParseMIAClass::receiveRecord(const QString &record)
{
    const QString type = record.left(2);
    // Other record types are dropped without a message and leave the waiting request as it is.
    if (type != QLatin1String("PI") && type != QLatin1String("RE"))
        return;
    // The encoder's two digits are at index 3 and 4 and the status at index 5; the character at
    // index 2 is not used.
    const QString encoder = record.mid(3, 2);
    const auto [status, text] = statusText(type, record.mid(5, 1));
    // Reported before the pool is asked, so an error text reaches the monitor even when no request
    // is waiting for it.
    if (!text.isEmpty())
        monitor(MonErrMsg, text);
    // An answer is passed on only if it finds its request; a late or repeated one raises no second
    // KeyAnswer.
    if (takeAnswered(encoder) != KeyEncoderPool::Answer::Found)
        return;
    answerRequest(QStringLiteral("KeyAnswer"), status, text);
}

} // namespace qor
