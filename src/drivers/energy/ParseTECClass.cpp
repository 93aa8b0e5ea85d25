// The TEC room-control driver.
#include "drivers/energy/ParseTECClass.h"

#include "actions/XmlLogicModule.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "drivers/energy/RoomOccupancy.h"
#include "embedded/TecDriverTable.h"
#include "monitor/MonLineTags.h"

#include <cmath>

namespace qor {

namespace {

const DriverTable &tecTable()
{
    static const DriverTable table(QStringLiteral("TEC"), data::TecDriverTable, data::TecDriverTableSize);
    return table;
}

DriverProfile tecProfile()
{
    DriverProfile profile = OccupancyProfile(QStringLiteral("ParseTECClass"), QStringLiteral("1.1"));
    profile.linkRecordsInXmlIn = true;
    return profile;
}

QString text(const ActionRecord &record, const QString &name)
{
    return GetRecAttr(record, name).toString();
}

QString valueOr(const QString &value, const QString &fallback)
{
    return HasValue(Variant(value)) ? value : fallback;
}

QString roomField(const QString &room)
{
    return AlignRight(room, QStringLiteral("0"), 6, true);
}

// The class of service without its star as a whole number, halves to the
// even one; none counts as 0, text that is no number raises.
qint32 classOfService(const QString &value)
{
    if (!HasValue(Variant(value)))
        return 0;
    const QString digits = StripStar(Variant(value)).toString().trimmed();
    bool numeric = false;
    const double number = digits.toDouble(&numeric);
    if (!numeric)
        throw RaisedError(Parse_Global, QString(), QStringLiteral("ClassofService is no number: \"") + value + u'"');
    return RoundToIntegerOrOverflow<qint32>(number);
}

} // namespace

ParseTECClass::ParseTECClass(QObject *parent) : DeviceDriverClass(tecProfile(), tecTable(), parent)
{
    m_fktLogo = QStringLiteral("TEC");
}

ParseTECClass::~ParseTECClass() = default;

void ParseTECClass::SendCheckin(const ActionRecord &guest, qint32 &piResult)
{
    const QString formatted = text(guest, QStringLiteral("GuestFormattedname"));
    const QString name = text(guest, QStringLiteral("GuestName"));
    const QString shown
        = HasValue(Variant(formatted)) ? formatted : HasValue(Variant(name)) ? name : QStringLiteral(" ");
    sendRecord(u'>' + roomField(text(guest, QStringLiteral("RoomNum"))) + QStringLiteral("01")
                   + AlignLeft(shown, QStringLiteral(" "), 40, true) + u' ',
               piResult);
}

void ParseTECClass::SendCheckout(const QString &room, qint32 &piResult)
{
    sendRecord(u'(' + roomField(room) + QStringLiteral("00") + QString(41, u' '), piResult);
}

bool ParseTECClass::sendAction(const QString &action, qint32 &piResult)
{
    const bool guestIn = action == QLatin1String("GuestIn");
    const bool change = action == QLatin1String("GuestdataChange");
    const bool guestOut = action == QLatin1String("GuestOut");
    if (action == QLatin1String("RoomEquipment"))
        return true;
    if (!guestIn && !change && !guestOut)
        return false;
    const ActionRecord guest = outAction(action);
    const QString room = text(guest, QStringLiteral("RoomNum"));
    // Without a room nothing goes and nothing is kept.
    if (!HasText(Variant(room)))
        return false;
    const bool first = valueOr(text(guest, QStringLiteral("GuestShareflag")), QStringLiteral("N")) == QLatin1String("N")
                       || valueOr(text(guest, QStringLiteral("SwapFlag")), QStringLiteral("N")) == QLatin1String("Y");
    if (guestOut) {
        if (first)
            SendCheckout(room, piResult);
    } else if (guestIn) {
        if (first) {
            if (classOfService(text(guest, QStringLiteral("ClassofService"))) == 0)
                SendCheckout(room, piResult);
            else
                SendCheckin(guest, piResult);
        }
    } else {
        const QString service = text(guest, QStringLiteral("ClassofService"));
        if (HasValue(Variant(service)) && HasRealValue(Variant(service))) {
            if (classOfService(service) == 0)
                SendCheckout(room, piResult);
            else
                SendCheckin(guest, piResult);
        }
    }
    return true;
}

void ParseTECClass::receiveRecord(const QString &record)
{
    const QChar first = record.at(0);
    if (first != u'!' && first != u'/') {
        monitor(MonMessLvl4, QStringLiteral("Warning: unexpected record."));
        return;
    }
    ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
    action.setMember(QStringLiteral("RoomNum"), GetField(record, 2, 6, true));
    const QString state = record.mid(7, 1);
    if (first == u'!') {
        action.setMember(QStringLiteral("RoomStatus"), state);
    } else if (state == QLatin1String("2")) {
        action.setMember(QStringLiteral("DoNotdisturb"), QStringLiteral("1"));
    } else if (state == QLatin1String("0") || state == QLatin1String("1")) {
        action.setMember(QStringLiteral("DoNotdisturb"), QStringLiteral("0"));
    } else {
        return;
    }
    raiseAction(action);
}

} // namespace qor
