// The N2S driver.
#include "drivers/pbx/ParseN2SClass.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "embedded/N2sDriverTable.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

const DriverTable &n2sTable()
{
    static const DriverTable table(QStringLiteral("N2S"), data::N2sDriverTable, data::N2sDriverTableSize);
    return table;
}

DriverProfile n2sProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseN2SClass");
    profile.version = QStringLiteral("1.4");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.linkRecordsInXmlIn = true;
    profile.dataThrough = false;
    return profile;
}

const QString NoParameter = QStringLiteral("    ");

bool realValue(const QString &value)
{
    return HasValue(Variant(value)) && HasRealValue(Variant(value));
}

} // namespace

ParseN2SClass::ParseN2SClass(QObject *parent) : DeviceDriverClass(n2sProfile(), n2sTable(), parent) {}

ParseN2SClass::~ParseN2SClass() = default;

void ParseN2SClass::initOptions()
{
    // The one item of this type is named without the type code.
    m_useCharge = plainOption(QStringLiteral("UseUnits")) == QLatin1String("1");
}

QString ParseN2SClass::room(const QString &roomNum) const
{
    return AlignRight(roomNum, QStringLiteral(" "), 4, true);
}

void ParseN2SClass::sendFunction(const QString &roomNum, const char *code, const QString &parameter,
                                 qint32 &piResult)
{
    sendRecord(QStringLiteral("17") + room(roomNum) + QLatin1String(code) + AlignLeft(parameter, " ", 4), piResult);
}

void ParseN2SClass::sendName(const QString &roomNum, const QString &name, qint32 &piResult)
{
    sendRecord(QStringLiteral("1B") + room(roomNum) + name, piResult);
}

bool ParseN2SClass::sendAction(const QString &action, qint32 &piResult)
{
    const auto guestName = [](const ActionRecord &a) {
        const auto text = [&a](const char *name) {
            const std::optional<Variant> v = a.member(QLatin1String(name));
            return v ? v->toString() : QString();
        };
        return guestShownName(text("GuestFormattedname"), text("GuestName")).left(16).trimmed();
    };
    const QString roomNum = attr(QStringLiteral("RoomNum"));
    if (action == QLatin1String("GuestIn")) {
        const ActionRecord a = outAction(action);
        sendFunction(roomNum, "20", NoParameter, piResult);
        sendName(roomNum, guestName(a), piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        const ActionRecord a = outAction(action);
        // The switch keeps a name until it is cleared.
        sendName(roomNum, QStringLiteral(" "), piResult);
        sendName(roomNum, guestName(a), piResult);
    } else if (action == QLatin1String("GuestOut")) {
        outAction(action);
        const QString share = attr(QStringLiteral("GuestShareflag"));
        if (!HasValue(Variant(share)) || share == QLatin1String("N")) {
            sendFunction(roomNum, "21", NoParameter, piResult);
            sendName(roomNum, QStringLiteral(" "), piResult);
        }
    } else if (action == QLatin1String("RoomEquipment")) {
        outAction(action);
        const QString cos = attr(QStringLiteral("ClassofService"));
        if (realValue(cos))
            sendFunction(roomNum, flagNumber(cos, QStringLiteral("ClassofService")) == 0 ? "21" : "20",
                         NoParameter, piResult);
        const QString lamp = attr(QStringLiteral("MessageLightstatus"));
        if (realValue(lamp))
            sendFunction(roomNum, flagNumber(lamp, QStringLiteral("MessageLightstatus")) == 1 ? "01" : "00",
                         NoParameter, piResult);
        const QString dnd = attr(QStringLiteral("DoNotdisturb"));
        if (realValue(dnd))
            sendFunction(roomNum, flagNumber(dnd, QStringLiteral("DoNotdisturb")) == 1 ? "11" : "10", NoParameter,
                         piResult);
    } else if (action == QLatin1String("WakeupSet")) {
        outAction(action);
        sendFunction(roomNum, "41", attr(QStringLiteral("Time")).left(4), piResult);
    } else if (action == QLatin1String("WakeupClear")) {
        outAction(action);
        sendFunction(roomNum, "40", NoParameter, piResult);
    } else {
        return false;
    }
    return true;
}

void ParseN2SClass::receiveCharge(const QString &record)
{
    ActionRecord action = inAction(QStringLiteral("PostSimple"));
    action.setMember(QStringLiteral("RoomNum"), GetField(record, 3, 4));
    const QString units = GetFieldEx(record, 7, 6, true, true);
    action.setMember(m_useCharge ? QStringLiteral("TotalAmount") : QStringLiteral("MeterPulse"), units);
    action.setMember(QStringLiteral("PostType"), m_useCharge ? QStringLiteral("C") : QStringLiteral("T"));
    action.setMember(QStringLiteral("Date"), ExtractYymmdd(record, 0, 13, 15, true, QString()));
    action.setMember(QStringLiteral("Time"), ExtractHhnnss(record, 17, 19, 0));
    action.setMember(QStringLiteral("Duration"), ExtractHhnnss(record, 21, 23, 25));
    action.setMember(QStringLiteral("DialedDigits"), GetField(record, 28, 18));
    raiseAction(action);
}

void ParseN2SClass::receiveRecord(const QString &record)
{
    const QString code = record.left(2);
    if (code == QLatin1String("23")) {
        receiveCharge(record);
    } else if (code == QLatin1String("27")) {
        // Only room-status messages carry a status.
        if (record.mid(6, 1) != QLatin1String("3"))
            return;
        ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
        action.setMember(QStringLiteral("RoomNum"), GetField(record, 3, 4));
        action.setMember(QStringLiteral("RoomStatus"), record.mid(7, 1));
        raiseAction(action);
    } else {
        monitor(MonMessLvl2, QStringLiteral("Record not supported."));
    }
}

} // namespace qor
