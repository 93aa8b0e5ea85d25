// Monitor line tags, log-file type names and the elapsed-time label.
#include "monitor/MonLineTags.h"

#include "core/RegionalSettings.h"

#include <QTime>
#include <cmath>

namespace qor {

namespace {

struct TagRow
{
    qint32 messType;
    const char *tag;
};

// The tag of every message type that has one; every other type has none.
constexpr TagRow kTags[] = {
    {MonErr, " <Error>\r\n"},
    {MonErrMsg, " <Error>\r\n"},
    {MonMessLvl1, " <MessLvl1> "},
    {MonMessLvl1Plain, " <MessLvl1> "},
    {MonMessLvl2, " <MessLvl2> "},
    {MonMessLvl3, " <MessLvl3> "},
    {MonMessLvl4, " <MessLvl4> "},
    {MonRecSend, " -> "},
    {MonRecSendRepeat, " +> "},
    {MonRecReceived, " <- "},
    {MonRecReceivedRepeat, " <+ "},
    {MonXmlSend, " => "},
    {MonXmlReceived, " <= "},
    {MonDbAction, " <DbAction>\r\n"},
    {MonCommState, "Comm:"},
    {MonLinkState, "Link:"},
    {MonRefNum, "Ref#:"},
    {MonStateReset, "Mon:"},
    {MonStandBy, "MonStandBy"},
};

const char *const kLogTypeNames[] = {"RTF", "TXT"};

// A number with at least one and at most two decimals ("#0.0#"), rounded
// half away from zero, with the decimal separator in force.
QString formatOneOrTwoDecimals(double value)
{
    double hundredths = std::round(value * 100.0);
    if (hundredths == 0.0)
        hundredths = 0.0; // no "-0.0"
    QString text = QString::number(hundredths / 100.0, 'f', 2);
    if (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    return text.replace(QLatin1Char('.'), RegionalSettings::current().decimalSeparator);
}

double readMark(const QString &mark)
{
    return RegionalSettings::current().readNumber(mark).value_or(0.0);
}

} // namespace

QString LogTypeToStr(qint32 logType)
{
    if (logType == LogTypeRtf || logType == LogTypeTxt)
        return QString::fromLatin1(kLogTypeNames[logType]);
    return QString();
}

qint32 StrToLogType(const QString &name)
{
    const QString upper = name.toUpper();
    for (qint32 type : {LogTypeRtf, LogTypeTxt}) {
        if (upper == QLatin1String(kLogTypeNames[type]))
            return type;
    }
    return -1;
}

QString GetMessTypeTag(qint32 messType)
{
    for (const TagRow &row : kTags) {
        if (row.messType == messType)
            return QString::fromLatin1(row.tag);
    }
    return QString();
}

bool IsReceivedMessType(qint32 messType)
{
    return messType == MonRecReceived || messType == MonRecReceivedRepeat || messType == MonXmlReceived;
}

QString CurrentSecondsMark()
{
    const QTime now = QTime::currentTime();
    return QStringLiteral("%1%2%3")
        .arg(now.second(), 2, 10, QLatin1Char('0'))
        .arg(RegionalSettings::current().decimalSeparator)
        .arg(now.msec() / 10, 2, 10, QLatin1Char('0'));
}

QString FormatElapsed(const QString &startMark, const QString &label, float expectedSeconds)
{
    return FormatElapsedSince(startMark, CurrentSecondsMark(), label, expectedSeconds);
}

QString FormatElapsedSince(const QString &startMark, const QString &currentMark, const QString &label,
                           float expectedSeconds)
{
    double elapsed = readMark(currentMark) - readMark(startMark);
    QString elapsedText;
    if (elapsed < 0) {
        // A minute boundary was passed. The marks hold hundredths, so the
        // sum is cut back to them before it is written in its shortest form.
        elapsed = std::round((elapsed + 60.0) * 100.0) / 100.0;
        elapsedText = RegionalSettings::current().numberText(elapsed);
    } else {
        elapsedText = formatOneOrTwoDecimals(elapsed);
    }
    const QString head = label + QStringLiteral(" (") + elapsedText + QStringLiteral("sec");
    if (elapsed == 0.0 || expectedSeconds == 0.0f)
        return head + QLatin1Char(')');
    return head + QStringLiteral("/+") + formatOneOrTwoDecimals(elapsed - double(expectedSeconds))
        + QLatin1Char(')');
}

} // namespace qor
