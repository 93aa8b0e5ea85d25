// The Fuji Control Center point-of-sale driver.
#include "drivers/pos/ParseFCPClass.h"

#include "actions/XmlLogicModule.h"
#include "core/AmountFormat.h"
#include "core/DateTimeFormat.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/pos/PosProfile.h"
#include "embedded/FcpDriverTable.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

const DriverTable &fcpTable()
{
    static const DriverTable table(QStringLiteral("FCP"), data::FcpDriverTable, data::FcpDriverTableSize);
    return table;
}

DriverProfile fcpProfile()
{
    DriverProfile profile = PosProfile(QStringLiteral("ParseFCPClass"), QStringLiteral("1.0"), false);
    // The PMS is asked for its configuration flags.
    profile.linkRequestType = 1024;
    return profile;
}

bool isNumber(const QString &value)
{
    bool numeric = false;
    value.trimmed().toLongLong(&numeric);
    return numeric;
}

} // namespace

ParseFCPClass::ParseFCPClass(QObject *parent) : DeviceDriverClass(fcpProfile(), fcpTable(), parent) {}

ParseFCPClass::~ParseFCPClass() = default;

void ParseFCPClass::initOptions()
{
    const QString base = option(QStringLiteral("_RequestType")).trimmed();
    m_requestType = base == QLatin1String("2") ? 16 : base == QLatin1String("3") ? 20 : 4;
    const QString flag = option(QStringLiteral("_UmlauteFlag")).replace(u'*', u'_').trimmed();
    m_umlautFlag = flag.isEmpty() ? QChar(u' ') : flag.at(0);
    m_formattedNames = true;
}

void ParseFCPClass::receiveRecord(const QString &record)
{
    QString information = record.mid(1, 8).trimmed();
    if (information.startsWith(QLatin1String("I/")))
        information.remove(0, 2);
    if (record.at(0) == u'A') {
        ActionRecord inquiry = inAction(QStringLiteral("PostInquiry"));
        SetRecAttr(inquiry, QStringLiteral("PostInformation"), information);
        SetRecAttr(inquiry, QStringLiteral("MaximumGuestsNum"), Variant(qint16(4)));
        SetRecAttr(inquiry, QStringLiteral("RequestType"), Variant(m_requestType + 8));
        SetRecAttr(inquiry, QStringLiteral("PostNum"), record);
        raiseAction(inquiry);
    } else if (record.at(0) == u'T') {
        post(record, information);
    }
}

void ParseFCPClass::post(const QString &record, const QString &information)
{
    ActionRecord posting = inAction(QStringLiteral("PostRequest"));
    SetRecAttr(posting, QStringLiteral("PostType"), QStringLiteral("C"));
    SetRecAttr(posting, QStringLiteral("RequestType"), Variant(m_requestType + 8));
    SetRecAttr(posting, QStringLiteral("PostNum"), record.left(35));
    SetRecAttr(posting, QStringLiteral("PostInformation"), information);
    const QString item = record.mid(9, 1);
    SetRecAttr(posting, QStringLiteral("PostListItemNum"),
               item >= QLatin1String("1") && item <= QLatin1String("4") ? item : QStringLiteral("1"));
    QString name = record.mid(10, 25).trimmed();
    bool marked = false;
    if (m_umlautFlag != u' ' && !name.isEmpty() && name.endsWith(m_umlautFlag)) {
        name.chop(1);
        marked = true;
    }
    const qsizetype slash = name.indexOf(u'/');
    if (slash > 0 && isNumber(name.left(slash)))
        name = name.mid(slash + 1);
    SetRecAttr(posting, QStringLiteral("GuestName"), marked ? QString() : name.trimmed());
    SetRecAttr(posting, QStringLiteral("Date"), ExtractYymmdd(record, 42, 38, 36, true, QString()));
    SetRecAttr(posting, QStringLiteral("Time"), ExtractHhnnss(record, 44, 46, 48));
    SetRecAttr(posting, QStringLiteral("ClearText"), record.mid(49, 20).trimmed());
    SetRecAttr(posting, QStringLiteral("TotalAmount"), AmountToDigits(record.mid(69, 10).trimmed(), 2));
    SetRecAttr(posting, QStringLiteral("SalesOutlet"), record.mid(79, 3).trimmed());
    raiseAction(posting);
}

bool ParseFCPClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("LinkPmsConf")) {
        FollowFormattedNameFlag(attr(QStringLiteral("DefRef9")), m_formattedNames);
    } else if (action == QLatin1String("PostList")) {
        answerList(piResult);
    } else if (action == QLatin1String("PostAnswer")) {
        answerPosting(piResult);
    } else {
        return false;
    }
    return true;
}

void ParseFCPClass::answerList(qint32 &piResult)
{
    // The names once in the device's character set and once as the PMS
    // wrote them: where they differ, the device shows a changed name.
    const ActionRecord list = outAction(QStringLiteral("PostList"));
    const ActionRecord plain = unconvertedOutAction(QStringLiteral("PostList"));
    const QString header = AlignLeft(PosText(list, "PostNum").mid(1, 8), QStringLiteral(" "), 8);
    const bool byName = !isNumber(header);
    const QList<ActionRecord> items = list.itemList(QStringLiteral("PostListItem")).value_or(QList<ActionRecord>());
    const QList<ActionRecord> plainItems
        = plain.itemList(QStringLiteral("PostListItem")).value_or(QList<ActionRecord>());
    QString answer = header;
    for (int k = 0; k < 4; ++k) {
        if (k >= items.size()) {
            answer += QString(25, u' ');
            continue;
        }
        const ActionRecord &item = items.at(k);
        const ActionRecord &original = plainItems.value(k, item);
        QString name = byName ? PosText(item, "RoomNum") + u'/' : QString();
        const char *field
            = m_formattedNames && !PosText(item, "GuestFormattedname").isEmpty() ? "GuestFormattedname" : "GuestName";
        const QString converted = PosText(item, field);
        const QString unconverted = PosText(original, field);
        name += converted;
        const bool marked
            = m_umlautFlag != u' ' && !converted.isEmpty() && (converted != unconverted || unconverted.isEmpty());
        name = name.toUpper();
        answer += marked ? AlignLeft(name, QStringLiteral(" "), 24, true) + m_umlautFlag
                         : AlignLeft(name, QStringLiteral(" "), 25, true);
    }
    sendRecord(answer + QString::number(items.size()), piResult);
}

void ParseFCPClass::answerPosting(qint32 &piResult)
{
    const ActionRecord answer = outAction(QStringLiteral("PostAnswer"));
    const QString postNum = PosText(answer, "PostNum");
    const bool accepted = PosText(answer, "AnswerStat") == QLatin1String("OK");
    if (postNum.startsWith(u'A')) {
        if (!accepted)
            sendRecord(AlignLeft(postNum.mid(1, 8), QStringLiteral(" "), 8) + QString(100, u' ') + u'0', piResult);
    } else if (postNum.startsWith(u'T')) {
        // A posting the PMS refuses is refused to the system.
        sendRecord(accepted ? AlignLeft(postNum.mid(1, 34), QStringLiteral(" "), 34) + u'Y'
                            : AlignLeft(postNum.mid(1, 8), QStringLiteral(" "), 8) + QString(26, u' ') + u'N',
                   piResult);
    }
}

} // namespace qor
