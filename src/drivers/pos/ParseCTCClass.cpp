// The CTC point-of-sale driver.
#include "drivers/pos/ParseCTCClass.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/pos/PosProfile.h"
#include "embedded/CtcDriverTable.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

const DriverTable &ctcTable()
{
    static const DriverTable table(QStringLiteral("CTC"), data::CtcDriverTable, data::CtcDriverTableSize);
    return table;
}

DriverProfile ctcProfile()
{
    DriverProfile profile = PosProfile(QStringLiteral("ParseCTCClass"), QStringLiteral("1.1"), false);
    return profile;
}

QString trimmed(const QString &m, qint32 position, qint32 length)
{
    return GetFieldEx(m, position, length, false, false);
}

QString number(const QString &m, qint32 position, qint32 length)
{
    return GetFieldEx(m, position, length, true, true);
}

QString zeroCut(const QString &m, qint32 position, qint32 length)
{
    return GetField(m, position, length, true);
}

} // namespace

ParseCTCClass::ParseCTCClass(QObject *parent) : DeviceDriverClass(ctcProfile(), ctcTable(), parent) {}

ParseCTCClass::~ParseCTCClass() = default;

void ParseCTCClass::receiveRecord(const QString &message)
{
    const QString type = message.mid(8, 2);
    if (type == QLatin1String("11")) {
        ActionRecord inquiry = inAction(QStringLiteral("PostInquiry"));
        SetRecAttr(inquiry, QStringLiteral("PostInformation"), zeroCut(message, 15, 8));
        SetRecAttr(inquiry, QStringLiteral("PostNum"), message);
        SetRecAttr(inquiry, QStringLiteral("RequestType"), Variant(qint32(12)));
        SetRecAttr(inquiry, QStringLiteral("MaximumGuestsNum"), Variant(qint16(4)));
        raiseAction(inquiry);
    } else if (type == QLatin1String("12") || type == QLatin1String("13") || type == QLatin1String("14")) {
        post(message, type);
    } else {
        monitor(MonMessLvl3, QStringLiteral("Received unexpected record type"));
    }
}

void ParseCTCClass::post(const QString &m, const QString &type)
{
    ActionRecord posting = inAction(QStringLiteral("PostRequest"));
    SetRecAttr(posting, QStringLiteral("PostNum"), m);
    SetRecAttr(posting, QStringLiteral("SalesOutlet"), trimmed(m, 11, 2));
    SetRecAttr(posting, QStringLiteral("WSNum"), number(m, 13, 2));
    SetRecAttr(posting, QStringLiteral("PostInformation"), zeroCut(m, 15, 8));
    SetRecAttr(posting, QStringLiteral("PostListItemNum"), number(m, 23, 2));
    for (int i = 0; i < 8; ++i)
        SetRecAttr(posting, QStringLiteral("Subtotal%1").arg(i + 1), number(m, 25 + i * 10, 10));
    SetRecAttr(posting, QStringLiteral("Tax1"), number(m, 105, 10));
    SetRecAttr(posting, QStringLiteral("Tip"), number(m, 115, 10));
    SetRecAttr(posting, QStringLiteral("TotalAmount"), number(m, 125, 10));
    SetRecAttr(posting, QStringLiteral("CheckNum"), trimmed(m, 135, 5));
    SetRecAttr(posting, QStringLiteral("Date"), ExtractYymmdd(m, 144, 142, 140, true, QString()));
    QString time = ExtractHhnnss(m, 146, 148, 0);
    if (m.mid(149, 1) == QLatin1String("1"))
        time = ConvPmTime(time);
    SetRecAttr(posting, QStringLiteral("Time"), time);
    SetRecAttr(posting, QStringLiteral("UserID"), trimmed(m, 155, 4));
    SetRecAttr(posting, QStringLiteral("Covers"), number(m, 159, 3));
    const QString payment = number(m, 162, 2);
    SetRecAttr(posting, QStringLiteral("PaymentMethod"), payment);
    SetRecAttr(posting, QStringLiteral("ServingTime"), m.mid(163, 1));
    if (type == QLatin1String("14")) {
        SetRecAttr(posting, QStringLiteral("RequestType"), Variant(qint32(1)));
        SetRecAttr(posting, QStringLiteral("PostInformation"), QString());
        SetRecAttr(posting, QStringLiteral("PostListItemNum"), QString());
    } else {
        SetRecAttr(posting, QStringLiteral("RequestType"), Variant(qint32(4)));
        SetRecAttr(posting, QStringLiteral("CreditlimitOverride"), QStringLiteral("N"));
    }
    SetRecAttr(posting, QStringLiteral("PostRoute"), payment);
    SetRecAttr(posting, QStringLiteral("PostType"), QStringLiteral("C"));
    raiseAction(posting);
}

bool ParseCTCClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("PostList"))
        answerList(piResult);
    else if (action == QLatin1String("PostAnswer"))
        answerPosting(piResult);
    else if (action != QLatin1String("LinkPmsConf"))
        monitor(MonMessLvl3, QStringLiteral("CTC-Parser is not configured to send this record"));
    return true;
}

void ParseCTCClass::sendReply(const QString &request, const QString &body, qint32 &piResult)
{
    sendRecord(AlignRight(QString::number(body.size() + 1), QStringLiteral("0"), 3) + request.mid(3, 4) + QChar(0x02)
                   + body,
               piResult);
}

void ParseCTCClass::answerList(qint32 &piResult)
{
    const ActionRecord list = outAction(QStringLiteral("PostList"));
    const QString request = PosText(list, "PostNum");
    QString body = QStringLiteral("32") + request.mid(10, 4);
    const QList<ActionRecord> items = list.itemList(QStringLiteral("PostListItem")).value_or(QList<ActionRecord>());
    for (qsizetype i = 0; i < items.size(); ++i) {
        QString name = PosText(items.at(i), "GuestFormattedname");
        if (name.isEmpty())
            name = PosText(items.at(i), "GuestName");
        body += AlignLeft(name.toUpper(), QStringLiteral(" "), 16)
                + AlignRight(QString::number(i + 1), QStringLiteral(" "), 2, true);
    }
    sendReply(request, body, piResult);
}

void ParseCTCClass::answerPosting(qint32 &piResult)
{
    const ActionRecord answer = outAction(QStringLiteral("PostAnswer"));
    const QString request = PosText(answer, "PostNum");
    const QString type = request.mid(8, 2);
    const QString status = PosText(answer, "AnswerStat");
    QString reply;
    if (type == QLatin1String("11")) {
        if (status == QLatin1String("OK")) {
            monitor(MonErrMsg, QStringLiteral("CTC-Parser - unsupported status in PostAnswer"));
            return;
        }
        reply = status == QLatin1String("IA")   ? QStringLiteral("31")
                : status == QLatin1String("NG") ? QStringLiteral("33")
                                                : QStringLiteral("34");
    } else if (type == QLatin1String("12") || type == QLatin1String("13") || type == QLatin1String("14")) {
        // A posting the PMS refuses is refused to the system.
        reply = status == QLatin1String("OK") ? QStringLiteral("36") : QStringLiteral("37");
    } else {
        monitor(MonErrMsg, QStringLiteral("CTC-Parser - error parsing send record"));
        return;
    }
    sendReply(request, reply + request.mid(10, 4), piResult);
}

} // namespace qor
