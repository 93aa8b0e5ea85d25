// The Telecenter pay-TV driver of the TCP/IP version.
#include "drivers/paytv/ParseTC3Class.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/RecordFields.h"
#include "drivers/paytv/PayTvProfile.h"
#include "embedded/Tc3DriverTable.h"

namespace qor {

namespace {

const DriverTable &tc3Table()
{
    static const DriverTable table(QStringLiteral("TC3"), data::Tc3DriverTable, data::Tc3DriverTableSize);
    return table;
}

DriverProfile tc3Profile()
{
    DriverProfile profile = PayTvProfile(QStringLiteral("ParseTC3Class"), QStringLiteral("1.6"), false);
    profile.dataThrough = true;
    profile.linkRequestType = 256;
    return profile;
}

} // namespace

ParseTC3Class::ParseTC3Class(QObject *parent) : ThreeDigitDriver(tc3Profile(), tc3Table(), parent) {}

ParseTC3Class::~ParseTC3Class() = default;

QString ParseTC3Class::checkinTail(const ActionRecord &guest, bool nameChange)
{
    const QString blank = QStringLiteral(" ");
    QString tail;
    if (!nameChange)
        tail = ValueOr(guest, "GuestShareflag", QStringLiteral("N")) == QLatin1String("Y") ? QStringLiteral("0")
                                                                                           : QStringLiteral("1");
    return tail + Left(ValueOr(guest, "DefRef1", blank), 3) + Left(ValueOr(guest, "DefRef2", blank), 3)
           + Left(ValueOr(guest, "DefRef3", blank), 8) + Left(vipCode(Text(guest, "GuestVip")), 3)
           + Left(langCode(Text(guest, "GuestLanguage")), 3) + Left(ValueOr(guest, "DefRef4", blank), 20)
           + Left(ValueOr(guest, "DefRef5", blank), 20);
}

QString ParseTC3Class::equipmentRecord(const QString &room, const QString &guest, const QString &number)
{
    return QStringLiteral("103") + Left(room, 8) + Left(guest, 8) + Left(number, 10);
}

QString ParseTC3Class::billTotalTail(qint32 type) const
{
    Q_UNUSED(type);
    return QStringLiteral("00000");
}

void ParseTC3Class::refuseBill(const QString &room, const QString &guest, const QString &text, qint32 &piResult)
{
    sendRecord(ErrorRecord(room, guest, QStringLiteral("300"), text), piResult);
}

void ParseTC3Class::refuseRequest(const QString &record)
{
    queueRecord(ErrorRecord(GetField(record, 4, 8, true), GetField(record, 12, 8, true), record.left(3),
                            QStringLiteral("internal error")),
                AnswerPriority);
}

bool ParseTC3Class::checkinAsNameChange(const ActionRecord &guest) const
{
    return ValueOr(guest, "SwapFlag", QStringLiteral("N")) == QLatin1String("Y");
}

bool ParseTC3Class::sendOwnAction(const QString &action, qint32 &piResult)
{
    if (action != QLatin1String("NightauditEnd"))
        return false;
    sendLinkStartRec(piResult);
    return true;
}

void ParseTC3Class::linkEndRecord(qint32 &piResult)
{
    sendRecord(QStringLiteral("004"), piResult);
}

void ParseTC3Class::receiveResync(const QString &record)
{
    const QString room = GetField(record, 4, 8, true);
    if (room.isEmpty())
        startDCSwap();
    raiseResync(room);
}

QString ParseTC3Class::chargeArticle(const QString &record) const
{
    return GetFieldEx(record, 22, 4, true, true);
}

} // namespace qor
