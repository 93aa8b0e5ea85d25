// The Telecentre pay-TV driver.
#include "drivers/paytv/ParseTC2Class.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/ValueTests.h"
#include "drivers/paytv/PayTvProfile.h"
#include "embedded/Tc2DriverTable.h"

namespace qor {

namespace {

const DriverTable &tc2Table()
{
    static const DriverTable table(QStringLiteral("TC2"), data::Tc2DriverTable, data::Tc2DriverTableSize);
    return table;
}

DriverProfile tc2Profile()
{
    DriverProfile profile = PayTvProfile(QStringLiteral("ParseTC2Class"), QStringLiteral("1.7"), false);
    // Its own answers come back through the send road.
    profile.dataThrough = true;
    // Asks the PMS side for its configuration record.
    profile.linkRequestType = 256;
    return profile;
}

} // namespace

ParseTC2Class::ParseTC2Class(QObject *parent) : ThreeDigitDriver(tc2Profile(), tc2Table(), parent) {}

ParseTC2Class::~ParseTC2Class() = default;

qint32 ParseTC2Class::version() const
{
    return numberOption(QStringLiteral("_Version"), std::nullopt);
}

QString ParseTC2Class::checkinTail(const ActionRecord &guest, bool nameChange)
{
    m_checkinVersion = version();
    if (m_checkinVersion < 1)
        return QString();
    QString tail;
    if (nameChange)
        tail = QStringLiteral(" ");
    else
        tail = ValueOr(guest, "GuestShareflag", QStringLiteral("N")) == QLatin1String("Y") ? QStringLiteral("0")
                                                                                           : QStringLiteral("1");
    tail += QString(6, u' ');
    if (m_checkinVersion == 1)
        tail += QString(10, u' ');
    return tail + QString(8, u' ');
}

QString ParseTC2Class::equipmentRecord(const QString &room, const QString &guest, const QString &number)
{
    if (m_checkinVersion < 1)
        return QStringLiteral("101") + Left(room, 8) + Left(guest, 8) + QString(197, u' ') + Left(number, 10)
               + QString(8, u' ');
    return QStringLiteral("103") + Left(room, 8) + Left(guest, 8) + Left(number, 10);
}

QString ParseTC2Class::messageMark(const ActionRecord &message)
{
    Q_UNUSED(message);
    return version() > 2 ? QStringLiteral("N") : QString();
}

QString ParseTC2Class::billTotalTail(qint32 type) const
{
    return Right(QString::number(type), QStringLiteral("0"), 5);
}

void ParseTC2Class::refuseBill(const QString &room, const QString &guest, const QString &text, qint32 &piResult)
{
    Q_UNUSED(room);
    Q_UNUSED(guest);
    Q_UNUSED(text);
    sendRecord(QStringLiteral("999"), piResult);
}

void ParseTC2Class::refuseRequest(const QString &record)
{
    Q_UNUSED(record);
    queueRecord(QStringLiteral("999"), AnswerPriority);
}

void ParseTC2Class::receiveResync(const QString &record)
{
    // Only a bare request asks for the whole house.
    if (!record.mid(3).trimmed().isEmpty())
        return;
    raiseResync(QString());
    startDCSwap();
}

QString ParseTC2Class::chargeArticle(const QString &record) const
{
    return record.mid(21, 4).trimmed();
}

} // namespace qor
