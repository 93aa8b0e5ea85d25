// The Servitron minibar driver.
#include "drivers/minibar/ParseSVTClass.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/RecordFields.h"
#include "drivers/minibar/MinibarProfile.h"
#include "embedded/SvtDriverTable.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

const DriverTable &svtTable()
{
    static const DriverTable table(QStringLiteral("SVT"), data::SvtDriverTable, data::SvtDriverTableSize);
    return table;
}

DriverProfile svtProfile()
{
    DriverProfile profile = MinibarProfile(QStringLiteral("ParseSVTClass"), QStringLiteral("1.0"), false);
    profile.linkRecordsInXmlIn = true;
    return profile;
}

} // namespace

ParseSVTClass::ParseSVTClass(QObject *parent) : DeviceDriverClass(svtProfile(), svtTable(), parent) {}

ParseSVTClass::~ParseSVTClass() = default;

// The link is one-way: the PMS's answers to the postings are taken and
// dropped.
bool ParseSVTClass::sendAction(const QString &action, qint32 &piResult)
{
    Q_UNUSED(piResult);
    return action == QLatin1String("PostAnswer");
}

void ParseSVTClass::receiveRecord(const QString &record)
{
    const QString type = record.left(1);
    if (type != QLatin1String("B") && type != QLatin1String("S")) {
        monitor(MonMessLvl4, QStringLiteral("Record not supported."));
        return;
    }
    const bool credit = record.mid(1, 1) == QLatin1String("C");
    const bool longRoom = record.mid(2, 1) == QLatin1String("A");
    ActionRecord posting = inAction(QStringLiteral("PostSimple"));
    SetRecAttr(posting, QStringLiteral("RoomNum"), longRoom ? GetField(record, 10, 8, true) : GetField(record, 4, 6, true));
    SetRecAttr(posting, QStringLiteral("Date"), GetDateYymmdd());
    // The time goes as the minibar wrote it; a record cut short before its
    // time gives what is there of it, followed by the seconds "00".
    SetRecAttr(posting, QStringLiteral("Time"), ExtractHhnnss(record, 22, 24, 0));
    SetRecAttr(posting, QStringLiteral("UserID"), GetFieldEx(record, 19, 3, false, false));
    SetRecAttr(posting, QStringLiteral("CheckNum"), GetFieldEx(record, 50, 8, false, false));
    SetRecAttr(posting, QStringLiteral("ClearText"), GetFieldEx(record, 66, 19, false, false));
    // A missing amount stays missing rather than becoming a zero charge.
    SetRecAttr(posting, QStringLiteral("TotalAmount"),
               (credit ? QStringLiteral("-") : QString()) + GetFieldEx(record, 44, 6, true, true));
    SetRecAttr(posting, QStringLiteral("SalesOutlet"), type);
    SetRecAttr(posting, QStringLiteral("PostRoute"), record.mid(62, 1));
    SetRecAttr(posting, QStringLiteral("PostType"), QStringLiteral("C"));
    raiseAction(posting);
}

} // namespace qor
