// The Remanco Vision driver.
#include "drivers/pos/ParseRemancoVisionClass.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "embedded/Rc2DriverTable.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

#include <cmath>

namespace qor {

namespace {

const DriverTable &rc2Table()
{
    static const DriverTable table(QStringLiteral("RC2"), data::Rc2DriverTable, data::Rc2DriverTableSize);
    return table;
}

DriverProfile rc2Profile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseRemancoVisionClass");
    profile.version = QStringLiteral("1.8");
    profile.interfaceFamily = QStringLiteral("PO");
    profile.linkFktLogo = QStringLiteral("RC2");
    profile.dataThrough = true;
    profile.keepUndelivered = false;
    return profile;
}

const QChar Tab(0x09);
const QChar Cr(0x0D);

// The TAB-closed fields of a record from an index on, and what follows
// the last TAB.
struct TabFields
{
    QStringList closed;
    QString rest;
};

TabFields FieldsFrom(const QString &record, qsizetype from)
{
    QStringList parts = record.mid(from).split(Tab);
    TabFields fields;
    fields.rest = parts.takeLast();
    fields.closed = parts;
    return fields;
}

bool IsNumber(const QString &text)
{
    bool numeric = false;
    text.trimmed().toDouble(&numeric);
    return numeric;
}

// A number of the record rounded to a whole one, a half to the even.
qint64 WholeOf(const QString &text)
{
    bool numeric = false;
    const double value = text.trimmed().toDouble(&numeric);
    return numeric ? RoundToIntegerOrOverflow<qint64>(value) : 0;
}

QString Negated(const QString &value)
{
    if (value.isEmpty() || value == QLatin1String("0"))
        return value;
    return value.startsWith(u'-') ? value.mid(1) : u'-' + value;
}

} // namespace

ParseRemancoVisionClass::ParseRemancoVisionClass(QObject *parent) : DeviceDriverClass(rc2Profile(), rc2Table(), parent)
{}

ParseRemancoVisionClass::~ParseRemancoVisionClass() = default;

void ParseRemancoVisionClass::initOptions()
{
    m_version = option(QStringLiteral("_Version"));
    m_useNoPost = option(QStringLiteral("_UseNoPost"));
    m_useCreditLimit = option(QStringLiteral("_UseCreditlimit"));
    m_creditLimitOverride = option(QStringLiteral("_CreditLimitOverride"));
    m_timeZoneEnds.clear();
    for (int n = 1;; ++n) {
        const QString key = m_fktLogo + QStringLiteral("_Timezone%1_End").arg(n);
        if (!ConfExist(m_driverPath, key))
            break;
        m_timeZoneEnds.append(ReadConf(m_driverPath, key));
    }
    m_detailCount = m_version == QLatin1String("0")   ? 22
                    : m_version == QLatin1String("1") ? 28
                    : m_version == QLatin1String("2") ? 9
                                                      : 29;
    m_checkAmounts = QStringList(m_detailCount, QString());
    m_lead = QString(QChar(0));
}

bool ParseRemancoVisionClass::schemaCondition(const QString &name) const
{
    if (name == QLatin1String("Tax13"))
        return m_detailCount > 9;
    if (name == QLatin1String("Tax19"))
        return m_detailCount > 22;
    if (name == QLatin1String("Tax20"))
        return m_detailCount > 28;
    return true;
}

QString ParseRemancoVisionClass::TimeZoneOf(const QString &hhmm, const QStringList &ends)
{
    bool numeric = false;
    const int time = hhmm.trimmed().toInt(&numeric);
    if (!numeric || ends.isEmpty())
        return QStringLiteral("0");
    for (qsizetype n = 0; n < ends.size(); ++n) {
        if (ends.at(n).trimmed().toInt() >= time)
            return QString::number(n + 1);
    }
    return QStringLiteral("1");
}

QString ParseRemancoVisionClass::fieldList(const QString &type) const
{
    QString list;
    for (const QStringList &row : rc2Table().rows(QStringLiteral("text"))) {
        if (row.value(0) != QLatin1String("fields") || row.value(1) != type)
            continue;
        const QString from = row.value(2);
        const QString below = row.value(3);
        if ((from == QLatin1String("-") || m_version >= from) && (below == QLatin1String("-") || m_version < below))
            list += row.value(4);
    }
    return list;
}

void ParseRemancoVisionClass::queueAnswer(const QString &text)
{
    queueRecord(m_lead + text + Cr, 4);
}

void ParseRemancoVisionClass::sendAnswer(const QString &text, qint32 &piResult)
{
    sendRecord(m_lead + text + Cr, piResult);
}

QString ParseRemancoVisionClass::SampleRecord(const QString &action) const
{
    const QString record = DeviceDriverClass::SampleRecord(action);
    return record.isEmpty() ? record : m_lead + record;
}

void ParseRemancoVisionClass::receiveRecord(const QString &record)
{
    m_lead = record.left(1);
    const QString type = record.mid(1, 2);
    if (type == QLatin1String("11")) {
        if (record.mid(3, 1) == QLatin1String("Y"))
            queueAnswer(QStringLiteral("12N01"));
    } else if (type == QLatin1String("15")) {
        const QString asked = record.mid(3, 2);
        const QString list = fieldList(asked);
        if (asked == QLatin1String("32"))
            m_postingFormatGood = true;
        queueAnswer((list.isEmpty() ? QStringLiteral("15") : QStringLiteral("16") + list) + Tab);
    } else if (type == QLatin1String("19")) {
        if (record.mid(3, 1) == QLatin1String("Y"))
            monitor(MonMessLvl2, QStringLiteral("REMANCO stopped link."));
    } else if (type == QLatin1String("21")) {
        inquiry(record);
    } else if (type == QLatin1String("31")) {
        checkHeader(record);
    } else if (type == QLatin1String("32")) {
        posting(record);
    }
}

void ParseRemancoVisionClass::inquiry(const QString &record)
{
    const qsizetype tab = record.indexOf(Tab, 11);
    if (tab < 0) {
        monitor(MonErrMsg, QStringLiteral("RC2: Received invalid inquiry record(21):"));
        return;
    }
    const qsizetype next = record.indexOf(Tab, tab + 1);
    ActionRecord action = inAction(QStringLiteral("PostInquiry"));
    SetRecAttr(action, QStringLiteral("PostNum"), record.mid(1));
    SetRecAttr(action, QStringLiteral("PaymentMethod"), record.mid(9, 2).trimmed());
    SetRecAttr(action, QStringLiteral("PostInformation"), record.mid(11, tab - 11));
    SetRecAttr(action, QStringLiteral("TotalAmount"),
               next < 0 ? QStringLiteral("0") : record.mid(tab + 1, next - tab - 1));
    SetRecAttr(action, QStringLiteral("MaximumGuestsNum"), QStringLiteral("4"));
    // Search by Track2, room and name.
    SetRecAttr(action, QStringLiteral("RequestType"), QStringLiteral("14"));
    SetRecAttr(action, QStringLiteral("Date"), GetDateYymmdd());
    SetRecAttr(action, QStringLiteral("Time"), GetTimeHhnnss());
    raiseAction(action);
}

void ParseRemancoVisionClass::checkHeader(const QString &record)
{
    if (record.size() < 22) {
        monitor(MonMessLvl3, QStringLiteral("Error: invalid length - record 31 too short"));
        return;
    }
    m_headerDate = record.mid(6, 6);
    m_headerTime = record.mid(12, 4) + QStringLiteral("00");
    const TabFields fields = FieldsFrom(record, 21);
    const auto field
        = [&fields](qsizetype n) { return n < fields.closed.size() ? fields.closed.at(n) : QStringLiteral("0"); };
    m_headerTable = field(1);
    m_headerGuests = field(3);
    if (versionBelow("2")) {
        m_headerCheck = field(4);
        m_checkAmounts = QStringList(m_detailCount, QString());
        for (int i = 0; i + 1 < m_detailCount; ++i) {
            const QString value = field(5 + i);
            m_checkAmounts[i] = value == QLatin1String("0") ? QString() : value;
        }
    } else {
        m_headerCheck = field(5);
    }
}

void ParseRemancoVisionClass::posting(const QString &record)
{
    if (record.size() < 30) {
        monitor(MonMessLvl3, QStringLiteral("Error: invalid length - record 32 too short"));
        return;
    }
    ActionRecord action = inAction(QStringLiteral("PostSimple"));
    const auto set
        = [&action](const char *name, const QString &value) { SetRecAttr(action, QString::fromLatin1(name), value); };
    set("PostNum", QStringLiteral("32"));
    if (m_version <= QLatin1String("1")) {
        set("PaymentMethod", record.mid(3, 2).trimmed());
        set("SalesOutlet", record.mid(5, 1).trimmed());
    }
    set("WSNum", record.mid(6, 2).trimmed());
    const QString postDate = record.mid(11, 6);
    const QString postTime = record.mid(17, 4) + QStringLiteral("00");
    const QString guest = record.mid(22, 2).trimmed();
    if (guest != QLatin1String("99")) {
        set("PostListItemNum", HasNumber(Variant(guest), false) ? guest : QStringLiteral("0"));
        // Posted by room or name when the list item cannot be used.
        set("RequestType", QStringLiteral("256"));
    }
    const TabFields fields = FieldsFrom(record, 24);
    QString name = fields.closed.value(0).trimmed();
    if (name.endsWith(u'~'))
        name.chop(1);

    const QStringList subtotals{QStringLiteral("Subtotal1"), QStringLiteral("Subtotal2"), QStringLiteral("Subtotal3"),
                                QStringLiteral("Subtotal4"), QStringLiteral("Subtotal5"), QStringLiteral("Subtotal6")};
    QStringList amountNames = subtotals;
    amountNames << QStringLiteral("ServiceCharge1") << QStringLiteral("ServiceCharge2");
    QHash<QString, QString> amounts;
    if (versionBelow("2")) {
        for (int i = 0; i < 8; ++i)
            amounts.insert(amountNames.at(i), m_checkAmounts.value(i).trimmed());
        for (int k = 1; k <= qMin(m_detailCount - 9, 19); ++k) {
            const QString tax = QStringLiteral("Tax%1").arg(k);
            amountNames << tax;
            amounts.insert(tax, m_checkAmounts.value(k + 7).trimmed());
        }
        m_checkAmounts = QStringList(m_detailCount, QString());
    }

    const int count = versionBelow("2") ? 4 : m_version == QLatin1String("2") ? 13 : 33;
    bool complete = fields.closed.size() > count;
    const auto field
        = [&fields](int n) { return n < fields.closed.size() ? fields.closed.at(n) : QStringLiteral("0"); };
    QString checkNum = field(1);
    QString room = field(2) == QLatin1String("0") ? QString() : field(2);
    const QString amountText = field(3);
    const QString tipText = field(4);
    if (!versionBelow("2")) {
        const QString parts = field(5);
        set("SalesOutlet", parts.mid(0, 3).trimmed());
        set("PaymentMethod", parts.mid(3, 3).trimmed());
        checkNum = parts.mid(6);
        for (int i = 0; i < 8; ++i) {
            const QString value = field(6 + i).trimmed();
            amounts.insert(amountNames.at(i), IsNumber(value) ? value : QString());
        }
        if (!versionBelow("3")) {
            for (int k = 1; k <= 20; ++k) {
                const QString tax = QStringLiteral("Tax%1").arg(k);
                const QString value = field(13 + k).trimmed();
                amountNames << tax;
                amounts.insert(tax, IsNumber(value) ? value : QString());
            }
        }
    }
    set("CheckNum", checkNum);
    set("PostInformation", room);
    const qsizetype slash = name.indexOf(u'/', 1);
    if (!IsNumber(room) && slash > 0) {
        room = name.left(slash);
        name = name.mid(slash + 1);
    }
    set("RoomNum", room);
    set("GuestName", name);

    QString repost = QStringLiteral("N");
    QString voided = QStringLiteral("N");
    if (complete) {
        if (!versionBelow("2")) {
            // The two characters behind the last field's TAB.
            const QString after = fields.closed.mid(count + 1).join(Tab)
                                  + (fields.closed.size() > count + 1 ? QString(Tab) : QString()) + fields.rest;
            repost = after.mid(0, 1);
            voided = after.mid(1, 1);
        }
        m_postingFormatGood = true;
    } else {
        monitor(MonMessLvl2, QStringLiteral("Error in parsing: \"") + record + u'"');
        m_postingFormatGood = false;
    }
    if (repost == QLatin1String("Y")) {
        monitor(MonMessLvl2, QStringLiteral("Reposting detected."));
        return;
    }
    qint64 amount = WholeOf(amountText);
    qint64 tip = WholeOf(tipText);
    if (voided == QLatin1String("Y")) {
        amount = -amount;
        tip = -tip;
        for (auto it = amounts.begin(); it != amounts.end(); ++it)
            it.value() = Negated(it.value());
    }
    for (const QString &amountName : amountNames)
        SetRecAttr(action, amountName, amounts.value(amountName));
    set("TotalAmount", QString::number(amount + tip));
    set("Tip", QString::number(tip));
    set("PostType", QStringLiteral("C"));

    QString date = postDate;
    QString time = postTime;
    if (!m_headerCheck.isEmpty() && m_headerCheck == checkNum) {
        if (m_headerDate.size() > 5)
            date = m_headerDate;
        if (m_headerTime.size() > 5)
            time = m_headerTime;
        set("Covers", m_headerGuests);
        set("TableNum", m_headerTable);
    }
    if (!IsDigits(date) || date.size() < 6) {
        monitor(MonMessLvl2, QStringLiteral("Error in date: \"") + date + QStringLiteral("\", using system time"));
        date = GetDateYymmdd();
    }
    if (!IsDigits(time) || time.size() < 6) {
        monitor(MonMessLvl2, QStringLiteral("Error in time: \"") + time + QStringLiteral("\", using system time"));
        time = GetTimeHhnnss();
    }
    set("Date", date);
    set("Time", time);
    set("ServingTime", TimeZoneOf(time.left(4), m_timeZoneEnds));
    raiseAction(action);
}

bool ParseRemancoVisionClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("PostList"))
        answerList(piResult);
    else if (action == QLatin1String("PostAnswer"))
        answerPosting(piResult);
    return true;
}

void ParseRemancoVisionClass::answerList(qint32 &piResult)
{
    const ActionRecord list = outAction(QStringLiteral("PostList"));
    const QString postNum = GetRecAttr(list, QStringLiteral("PostNum")).toString();
    QString answer = QStringLiteral("22") + AlignLeft(postNum.mid(2, 4), QStringLiteral(" "), 4);
    if (!m_postingFormatGood) {
        sendAnswer(answer + QStringLiteral("3NYLINK ERROR      "), piResult);
        return;
    }
    const qsizetype tab = postNum.indexOf(Tab, 10);
    const qsizetype next = tab < 0 ? -1 : postNum.indexOf(Tab, tab + 1);
    const QString asked = tab < 0 ? QString() : postNum.mid(10, tab - 10);
    const qint64 amount = next < 0 ? 0 : WholeOf(postNum.mid(tab + 1, next - tab - 1));
    const bool byName = tab >= 0 && !IsNumber(asked);
    const QList<ActionRecord> items = list.itemList(QStringLiteral("PostListItem")).value_or(QList<ActionRecord>());
    for (qsizetype slot = 0; slot < 4; ++slot) {
        if (slot >= items.size()) {
            answer += QString(20, u' ') + Tab;
            continue;
        }
        const ActionRecord &item = items.at(slot);
        const auto text = [&item](const char *name) { return GetRecAttr(item, QString::fromLatin1(name)).toString(); };
        QString status = QStringLiteral("0");
        if (m_useNoPost == QLatin1String("Y")) {
            if (text("NoPost").trimmed() == QLatin1String("1"))
                status = QStringLiteral("1");
        } else if (m_useCreditLimit == QLatin1String("Y") && !text("CreditLimit").trimmed().isEmpty()
                   && text("CreditLimit").trimmed().toDouble() < double(amount)) {
            status = QStringLiteral("2");
        }
        QString name = text("GuestName").trimmed();
        if (name.isEmpty())
            name = QStringLiteral(" ");
        if (byName)
            name = text("RoomNum").trimmed() + u'/' + name;
        answer += status + (m_creditLimitOverride == QLatin1String("Y") ? u'Y' : u'N')
                  + (slot == items.size() - 1 ? u'Y' : u'N') + AlignLeft(name, QStringLiteral(" "), 16) + Tab;
    }
    sendAnswer(answer, piResult);
}

void ParseRemancoVisionClass::answerPosting(qint32 &piResult)
{
    const ActionRecord answer = outAction(QStringLiteral("PostAnswer"));
    const QString postNum = GetRecAttr(answer, QStringLiteral("PostNum")).toString();
    // Postings get no answer record; a refused inquiry does.
    if (!postNum.startsWith(QLatin1String("21"))
        || GetRecAttr(answer, QStringLiteral("AnswerStat")).toString() == QLatin1String("OK"))
        return;
    sendAnswer(QStringLiteral("22") + AlignLeft(postNum.mid(2, 4), QStringLiteral(" "), 4) + QStringLiteral("3NY")
                   + GetRecAttr(answer, QStringLiteral("ClearText")).toString().left(20) + Tab,
               piResult);
}

} // namespace qor
