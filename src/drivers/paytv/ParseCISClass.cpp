// The CIS pay-TV driver.
#include "drivers/paytv/ParseCISClass.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "drivers/paytv/PayTvProfile.h"
#include "embedded/CisDriverTable.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

const DriverTable &cisTable()
{
    static const DriverTable table(QStringLiteral("CIS"), data::CisDriverTable, data::CisDriverTableSize);
    return table;
}

const FixedRecordTable &cisRecords()
{
    static const FixedRecordTable records(cisTable());
    return records;
}

bool IsNumberText(const QString &text)
{
    bool numeric = false;
    text.toLongLong(&numeric);
    return numeric;
}

} // namespace

ParseCISClass::ParseCISClass(QObject *parent)
    : DeviceDriverClass(PayTvProfile(QStringLiteral("ParseCISClass"), QStringLiteral("1.0"), true), cisTable(), parent)
{}

ParseCISClass::~ParseCISClass() = default;

bool ParseCISClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("GuestIn")) {
        const ActionRecord guest = outAction(action);
        const QString tvright = GetRecAttr(guest, QStringLiteral("Tvright")).toString();
        sendTvRight(PayTvRightOn(tvright.isEmpty() ? QStringLiteral("3") : tvright),
                    GetRecAttr(guest, QStringLiteral("RoomNum")).toString(), piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const ActionRecord guest = outAction(action);
        const QString share
            = DefaultIfEmpty(GetRecAttr(guest, QStringLiteral("GuestShareflag")).toString(), QStringLiteral("N"));
        if (share == QLatin1String("N"))
            sendTvRight(false, GetRecAttr(guest, QStringLiteral("RoomNum")).toString(), piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        const ActionRecord room = outAction(action);
        const Variant tvright = GetRecAttr(room, QStringLiteral("Tvright"));
        if (HasRealValue(tvright))
            sendTvRight(PayTvRightOn(tvright.toString()), GetRecAttr(room, QStringLiteral("RoomNum")).toString(),
                        piResult);
    }
    // PostAnswer and every other action send nothing; the keep step still
    // runs for them.
    return true;
}

void ParseCISClass::sendTvRight(bool on, const QString &room, qint32 &piResult)
{
    const QHash<QString, QString> values{
        {QStringLiteral("Code"), on ? QStringLiteral("2199") : QStringLiteral("2099")},
        {QStringLiteral("RoomNum"), room},
    };
    sendRecord(cisRecords().write(QStringLiteral("TvRight"), values, 0), piResult);
}

void ParseCISClass::receiveRecord(const QString &record)
{
    ActionRecord posting = inAction(QStringLiteral("PostSimple"));
    const QString item = record.mid(23, 5).trimmed();
    SetRecAttr(posting, QStringLiteral("RoomNum"), GetField(record, 3, 5, true));
    SetRecAttr(posting, QStringLiteral("ClearText"), item);
    QString date = ExtractYymmdd(record, 14, 11, 8, true, QString());
    if (date.size() < 6 || !IsNumberText(date)) {
        monitor(MonMessLvl2, QStringLiteral("Error in date: \"") + date + QStringLiteral("\", using system time"));
        date = GetDateYymmdd();
    }
    QString time = ExtractHhnnss(record, 16, 19, 22);
    if (time.size() < 6 || !IsNumberText(time)) {
        monitor(MonMessLvl2, QStringLiteral("Error in time: \"") + time + QStringLiteral("\", using system time"));
        time = GetTimeHhnnss();
    }
    SetRecAttr(posting, QStringLiteral("Date"), date);
    SetRecAttr(posting, QStringLiteral("Time"), time);
    SetRecAttr(posting, QStringLiteral("TotalAmount"),
               DefaultIfEmpty(TrimLeadZeros(GetCharge(record, 29, 9).trimmed()), QStringLiteral("0")));
    SetRecAttr(posting, QStringLiteral("SalesOutlet"), item);
    SetRecAttr(posting, QStringLiteral("PostType"), QStringLiteral("C"));
    raiseAction(posting);
}

QString ParseCISClass::GetCharge(const QString &record, qint32 position, qint32 length)
{
    try {
        const QString text = record.mid(position - 1, length).trimmed();
        const qsizetype point = text.indexOf(u'.');
        if (point >= 0)
            return text.left(point) + text.mid(point + 1, 2);
        monitor(MonMessLvl2, m_className + QStringLiteral("/GetCharge/ decimal point not found") + text);
        return text + QStringLiteral("00");
    } catch (const RaisedError &error) {
        monitor(MonErrMsg, m_className + QStringLiteral("/GetCharge/") + error.source() + u' ' + error.description());
        return QStringLiteral("0");
    }
}

} // namespace qor
