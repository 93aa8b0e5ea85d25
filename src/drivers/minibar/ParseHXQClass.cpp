// The HXQ minibar driver.
#include "drivers/minibar/ParseHXQClass.h"

#include "core/DateTimeFormat.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "core/Variant.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "actions/XmlLogicModule.h"
#include "embedded/HxqDriverTable.h"

namespace qor {

namespace {

// The DataResync request types GuestIn, RoomEquipment and GuestOut.
constexpr qint32 ResyncRequestType = 8 | 32 | 256;

// Built on the first call and then shared by all objects of the driver. The constructor hands this
// reference to the base class, so the table has to outlive them, which a function-local static
// does.
const DriverTable &hxqTable()
{
    static const DriverTable table(QStringLiteral("HXQ"), data::HxqDriverTable, data::HxqDriverTableSize);
    return table;
}

// Fills the profile itself instead of using MinibarProfile, so the settings for keeping
// undelivered actions stay at the defaults of DriverProfile.
DriverProfile hxqProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseHXQClass");
    profile.version = QStringLiteral("1.6");
    profile.interfaceFamily = QStringLiteral("MB");
    profile.dataThrough = false;
    return profile;
}

} // namespace

ParseHXQClass::ParseHXQClass(QObject *parent) : DeviceDriverClass(hxqProfile(), hxqTable(), parent)
{
}

ParseHXQClass::~ParseHXQClass() = default;

const FixedRecordTable &ParseHXQClass::records()
{
    static const FixedRecordTable table(hxqTable());
    return table;
}

void ParseHXQClass::initOptions()
{
    const QString length = option(QStringLiteral("_RoomNum_Length"));
    bool numeric = false;
    // Text that is no number, a width below 1 and one above MaxFieldWidth all end in the same
    // configuration error, raised before any member is changed.
    const qint32 roomLength = length.trimmed().toInt(&numeric);
    if (!numeric || roomLength < 1 || roomLength > MaxFieldWidth)
        throw RaisedError(Config_InvValue, QString(),
                          QStringLiteral("Invalid room number length %1:\"%2\" (1 to %3)")
                              .arg(m_fktLogo + QStringLiteral("_RoomNum_Length"), length)
                              .arg(MaxFieldWidth));
    m_roomLength = roomLength;
    // The options differ in what an unexpected value means: those compared with "N" are on unless
    // it is "N", while the guest name is off unless it is "Y".
    m_sendDeparture = option(QStringLiteral("_CI_SendCODate")) != QLatin1String("N");
    m_sendName = option(QStringLiteral("_Send_Guestname")) == QLatin1String("Y");
    m_outletZeroRule = option(QStringLiteral("_SalesOutlet_LeadingZeros"));
    m_allowResync = option(QStringLiteral("_Allow_DBSwap_Request")) != QLatin1String("N");
    m_sendNightAudit = option(QStringLiteral("_Send_NightAudit")) != QLatin1String("N");
}

// The name counts only together with the departure date, just as sendAction writes it only then. A
// name not listed here is false.
bool ParseHXQClass::schemaCondition(const QString &name) const
{
    if (name == QLatin1String("SendName"))
        return m_sendDeparture && m_sendName;
    if (name == QLatin1String("SendCODate"))
        return m_sendDeparture;
    if (name == QLatin1String("SendNightAudit"))
        return m_sendNightAudit;
    return false;
}

QHash<QString, QString> ParseHXQClass::roomValues() const
{
    return {{QStringLiteral("RoomNum"), attr(QStringLiteral("RoomNum"))}};
}

// Both ways give a block of 42 characters, blanks alone or a name field of 30 and 12 blanks, so
// the departure date behind it keeps its position.
QString ParseHXQClass::nameBlock() const
{
    if (!m_sendName)
        return QString(42, u' ');
    QString name = attr(QStringLiteral("GuestFormattedname"));
    if (name.isEmpty())
        name = attr(QStringLiteral("GuestName"));
    if (name.isEmpty())
        name = QStringLiteral(" ");
    return AlignLeft(name, QStringLiteral(" "), 30, true) + QString(12, u' ');
}

// Turns yymmdd into mmddyyyy with a fixed century: "240315" becomes "03152024". A value of five
// characters or fewer cannot be cut up like that, and today's date takes its place.
QString ParseHXQClass::departureBlock() const
{
    QString date = attr(QStringLiteral("GuestDeparture"));
    if (date.size() <= 5)
        date = GetDateYymmdd();
    return date.mid(2, 2) + date.mid(4, 2) + QStringLiteral("20") + date.mid(0, 2);
}

bool ParseHXQClass::sendAction(const QString &action, qint32 &piResult)
{
    const FixedRecordTable &layouts = records();
    // A data change is sent as a check-in, and only when the record would carry the name.
    // Otherwise it falls through to the last branch and is reported as not handled.
    if (action == QLatin1String("GuestIn")
        || (action == QLatin1String("GuestdataChange") && m_sendDeparture && m_sendName)) {
        QString record = layouts.write(QStringLiteral("CheckIn"), roomValues(), m_roomLength);
        if (m_sendDeparture)
            record += nameBlock() + departureBlock();
        sendRecord(record, piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const QString share = attr(QStringLiteral("GuestShareflag"));
        // A check-out whose share flag is set, such as "Y", sends no record but still counts as
        // handled.
        if (share.isEmpty() || share == QLatin1String("N"))
            sendRecord(layouts.write(QStringLiteral("CheckOut"), roomValues(), m_roomLength), piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        const Variant classOfService = m_xmlOut.GetAttrNameVal(QStringLiteral("ClassofService"));
        // Without a class of service there is nothing to lock or unlock, and the action still
        // counts as handled.
        if (HasRealValue(classOfService)) {
            const QString code = StripStar(classOfService).toString();
            // Read by the regional settings and compared as it stands: "0.5"
            // is a number other than zero.
            const Variant number(code.trimmed());
            if (!HasNumber(number, true))
                throw RaisedError(Parse_InvAttrValue, QString(),
                                  QStringLiteral("ClassofService is no number:\"%1\"").arg(code));
            // Zero locks the bar and any other number unlocks it: "0" gives Lock, "1" and "0.5"
            // give Unlock.
            sendRecord(layouts.write(*number.numericForm() == 0 ? QStringLiteral("Lock") : QStringLiteral("Unlock"), roomValues(),
                                     m_roomLength),
                       piResult);
        }
    } else if (action == QLatin1String("NightauditStart")) {
        if (m_sendNightAudit)
            sendRecord(layouts.write(QStringLiteral("NightAudit"), {}, m_roomLength), piResult);
    } else {
        return false;
    }
    return true;
}

void ParseHXQClass::receiveRecord(const QString &record)
{
    // Dropped before the layouts are tried, so no action is raised and no monitor line is written.
    if (record.startsWith(QLatin1String("  14 ")) && !m_allowResync)
        return;
    if (!receiveFixed(records(), record, m_roomLength))
        monitor(MonMessLvl2, QStringLiteral("ParseHXQClass/Received/ - Unexpected RecordType:") + record.left(5));
}

// Adds the members that the driver derives itself instead of taking them from the record.
void ParseHXQClass::completeFixed(const FixedRecordTable::InLayout &layout, ActionRecord &action)
{
    if (layout.action == QLatin1String("PostSimple")) {
        action.setMember(QStringLiteral("PostType"), QStringLiteral("C"));
        // An absent article becomes an empty text here, not an error.
        QString outlet = action.member(QStringLiteral("MinibarArticle")).value_or(Variant()).toString();
        // Under "R" the leading zeros go but one digit is left: "007" gives "7", while "000" and
        // an empty text give "0". Under any other rule the article is used unchanged.
        if (m_outletZeroRule == QLatin1String("R")) {
            qsizetype i = 0;
            while (i < outlet.size() && outlet.at(i) == u'0')
                ++i;
            outlet = i == outlet.size() ? QStringLiteral("0") : outlet.mid(i);
        }
        action.setMember(QStringLiteral("SalesOutlet"), outlet);
    } else if (layout.action == QLatin1String("DataResync")) {
        action.setMember(QStringLiteral("Date"), GetDateYymmdd());
        action.setMember(QStringLiteral("Time"), GetTimeHhnnss());
        // Goes out as decimal text: 8 + 32 + 256 = "296".
        action.setMember(QStringLiteral("RequestType"), QString::number(ResyncRequestType));
    }
}

} // namespace qor
