// The printer-port driver.
#include "drivers/messaging/ParsePRNClass.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/RegionalSettings.h"
#include "embedded/PrnDriverTable.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace qor {

namespace {

const DriverTable &prnTable()
{
    static const DriverTable table(QStringLiteral("PRN"), data::PrnDriverTable, data::PrnDriverTableSize);
    return table;
}

DriverProfile prnProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParsePRNClass");
    profile.version = QStringLiteral("1.3");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.dataThrough = false;
    // Nothing goes to the device, so nothing is kept: LinkAlive follows the
    // schemas at once.
    profile.keepUndelivered = false;
    return profile;
}

// Overwrites text from position at (from 0), one character for each
// character of field.
void overwrite(QString &text, qsizetype at, const QString &field)
{
    for (qsizetype i = 0; i < field.size() && at + i < text.size(); ++i)
        text[at + i] = field.at(i);
}

qint64 roundHalfEven(double value)
{
    return qint64(std::nearbyint(value));
}

constexpr qint64 Max16 = std::numeric_limits<qint16>::max();
constexpr qint64 Min16 = std::numeric_limits<qint16>::min();

} // namespace

ParsePRNClass::ParsePRNClass(QObject *parent) : DeviceDriverClass(prnProfile(), prnTable(), parent) {}

ParsePRNClass::~ParsePRNClass() = default;

qint16 ParsePRNClass::whole(const QString &node, const QString &key) const
{
    const QString text = ReadConf(node, m_fktLogo + key);
    bool numeric = false;
    const qint64 value = text.trimmed().toLongLong(&numeric);
    if (!numeric || value > Max16 || value < Min16)
        throw RaisedError(Config_InvValue, QString(),
                          m_fktLogo + key + QStringLiteral(" is no whole number from -32768 to 32767: \"") + text
                              + u'"');
    return qint16(value);
}

float ParsePRNClass::multiplier(const QString &node, const QString &key) const
{
    const std::optional<double> value = PrepareCharge(ReadConf(node, m_fktLogo + key));
    return value ? float(*value) : 0.0f;
}

ParsePRNClass::LineField ParsePRNClass::lineField(const QString &node, const QString &key, bool withLength) const
{
    LineField field;
    field.line = whole(node, key + QStringLiteral("_Line"));
    field.pos = whole(node, key + QStringLiteral("_Pos"));
    field.length = withLength ? whole(node, key + QStringLiteral("_Length")) : qint16(2);
    return field;
}

ParsePRNClass::CharTest ParsePRNClass::charTest(const QString &node, const QString &key) const
{
    CharTest test;
    test.line = whole(node, key + QStringLiteral("_Line"));
    test.pos = whole(node, key + QStringLiteral("_Pos"));
    test.chars = ReadConf(node, m_fktLogo + key + QStringLiteral("_Char"));
    return test;
}

void ParsePRNClass::initOptions()
{
    const QString validity = m_driverPath + QStringLiteral("/Validity");
    const QString posting = m_driverPath + QStringLiteral("/Posting");
    m_valid[0] = charTest(validity, QStringLiteral("_Valid_1"));
    m_valid[1] = charTest(validity, QStringLiteral("_Valid_2"));
    m_invalid[0] = charTest(validity, QStringLiteral("_Invalid_1"));
    m_invalid[1] = charTest(validity, QStringLiteral("_Invalid_2"));
    m_extension = lineField(posting, QStringLiteral("_Extention"));
    m_extensionDefault = ReadConf(posting, m_fktLogo + QStringLiteral("_Extension_Default"));
    m_call = lineField(posting, QStringLiteral("_Call"));
    m_unit = lineField(posting, QStringLiteral("_Unit"));
    m_unitMultiplier = multiplier(posting, QStringLiteral("_Unit_Multiplier"));
    m_charge = lineField(posting, QStringLiteral("_Charge"));
    m_chargeMultiplier = multiplier(posting, QStringLiteral("_Charge_Multiplier"));
    m_year = lineField(posting, QStringLiteral("_Date_Year"), false);
    m_month = lineField(posting, QStringLiteral("_Date_Month"), false);
    m_day = lineField(posting, QStringLiteral("_Date_Day"), false);
    m_hour = lineField(posting, QStringLiteral("_Time_Hour"), false);
    m_minute = lineField(posting, QStringLiteral("_Time_Minute"), false);
    m_second = lineField(posting, QStringLiteral("_Time_Seconds"), false);
    m_lengthHours = lineField(posting, QStringLiteral("_Length_Hours"), false);
    m_lengthMinutes = lineField(posting, QStringLiteral("_Length_Minutes"), false);
    m_lengthSeconds = lineField(posting, QStringLiteral("_Length_Seconds"), false);
    m_secondsLength = whole(posting, QStringLiteral("_Length_SecLength"));
    m_lengthMultiplier = multiplier(posting, QStringLiteral("_Length_Multiplier"));
    m_trunk = lineField(posting, QStringLiteral("_Trunk"));
    m_trunkAccess = lineField(posting, QStringLiteral("_TrunkAccess"));
    m_selector1 = lineField(posting, QStringLiteral("_DCSelector1"));
    m_selector2 = lineField(posting, QStringLiteral("_DCSelector2"));
}

std::optional<QString> ParsePRNClass::GetLineField(const QStringList &lines, qint16 line, qint16 pos, qint16 length)
{
    if (line <= 0 || pos <= 0 || length <= 0 || lines.size() < line)
        return std::nullopt;
    const QString &text = lines.at(line - 1);
    if (text.size() < pos)
        return std::nullopt;
    return text.mid(pos - 1, length).trimmed();
}

std::optional<double> ParsePRNClass::PrepareCharge(const QString &text)
{
    // Both "." and "," serve as the decimal point; a text with more than one
    // of them (a thousands separator) is no number.
    const QString separator = GetNumSeparator();
    QString number = text.trimmed();
    if (!separator.isEmpty()) {
        number.replace(u'.', separator);
        number.replace(u',', separator);
        number.replace(separator, QStringLiteral("."));
    }
    static const QRegularExpression plain(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!plain.match(number).hasMatch())
        return std::nullopt;
    return number.toDouble();
}

std::optional<QString> ParsePRNClass::scaled(const std::optional<QString> &field, float factor)
{
    const std::optional<double> value = PrepareCharge(field.value_or(QString()));
    if (!value)
        return std::nullopt;
    const float product = float(*value) * factor;
    return QString::number(roundHalfEven(double(product)));
}

void ParsePRNClass::Received(const QString &psBuffer)
{
    if (psBuffer.isEmpty()) {
        monitor(MonMessLvl4, QStringLiteral("Empty record."));
        return;
    }
    DeviceDriverClass::Received(psBuffer);
}

void ParsePRNClass::receiveRecord(const QString &record)
{
    const QStringList lines = record.split(u'\r');
    const auto field = [&lines](const LineField &f) { return GetLineField(lines, f.line, f.pos, f.length); };
    const auto test = [&lines](const CharTest &t) {
        return GetLineField(lines, t.line, t.pos, qint16(qMin<qsizetype>(t.chars.size(), Max16)));
    };

    for (int i = 0; i < 2; ++i) {
        const std::optional<QString> text = test(m_valid[i]);
        if (text && *text != m_valid[i].chars) {
            monitor(MonMessLvl4, QStringLiteral("Valid Check %1 failed.").arg(i + 1));
            return;
        }
    }
    for (int i = 0; i < 2; ++i) {
        const std::optional<QString> text = test(m_invalid[i]);
        if (text && *text == m_invalid[i].chars) {
            monitor(MonMessLvl4, QStringLiteral("Invalid Check %1 failed.").arg(i + 1));
            return;
        }
    }

    ActionRecord post = inAction(QStringLiteral("PostSimple"));
    QString room;
    if (const std::optional<QString> ext = field(m_extension))
        room = GetField(*ext, 1, qint32(ext->size()), true);
    if (room.trimmed().isEmpty()) {
        room = m_extensionDefault;
        monitor(MonMessLvl4, QStringLiteral("Empty extension field. Use default extension."));
    }
    SetRecAttr(post, QStringLiteral("RoomNum"), room);

    QString date = GetDateYymmdd();
    const LineField *dateFields[] = {&m_year, &m_month, &m_day};
    for (int i = 0; i < 3; ++i)
        if (const std::optional<QString> part = field(*dateFields[i]))
            overwrite(date, 2 * i, *part);
    SetRecAttr(post, QStringLiteral("Date"), date);
    QString time = GetTimeHhnnss();
    const LineField *timeFields[] = {&m_hour, &m_minute, &m_second};
    for (int i = 0; i < 3; ++i)
        if (const std::optional<QString> part = field(*timeFields[i]))
            overwrite(time, 2 * i, *part);
    SetRecAttr(post, QStringLiteral("Time"), time);

    SetRecAttr(post, QStringLiteral("PostType"), QStringLiteral("C"));
    monitor(MonMessLvl4, QStringLiteral("Charge posting."));
    if (const std::optional<QString> trunk = field(m_trunk))
        SetRecAttr(post, QStringLiteral("PostRoute"), *trunk);
    QString dialled = field(m_trunkAccess).value_or(QString());
    if (const std::optional<QString> call = field(m_call))
        dialled += *call;
    SetRecAttr(post, QStringLiteral("DialedDigits"), dialled);

    QString duration = QStringLiteral("000100");
    if (m_secondsLength <= 0) {
        const LineField *lengthFields[] = {&m_lengthHours, &m_lengthMinutes, &m_lengthSeconds};
        for (int i = 0; i < 3; ++i)
            if (const std::optional<QString> part = field(*lengthFields[i]))
                overwrite(duration, 2 * i, *part);
    } else {
        LineField sum = m_lengthSeconds;
        sum.length = m_secondsLength;
        if (const std::optional<double> seconds = PrepareCharge(field(sum).value_or(QString()))) {
            const qint64 whole = roundHalfEven(*seconds);
            const qint64 total = roundHalfEven(double(float(whole) * m_lengthMultiplier));
            if (whole > Max16 || whole < Min16 || total > Max16 || total < Min16)
                throw RaisedError(Parse_Global, QString(),
                                  QStringLiteral("Overflow: call length of ") + QString::number(total)
                                      + QStringLiteral(" seconds"));
            duration = SecToTime(qint32(total), false);
        }
    }
    SetRecAttr(post, QStringLiteral("Duration"), duration);
    if (const std::optional<QString> selector = field(m_selector1))
        SetRecAttr(post, QStringLiteral("CrossReference1"), *selector);
    if (const std::optional<QString> selector = field(m_selector2))
        SetRecAttr(post, QStringLiteral("CrossReference2"), *selector);

    if (m_unit.line >= 1 && m_unit.pos >= 1) {
        if (const std::optional<QString> units = scaled(field(m_unit), m_unitMultiplier)) {
            SetRecAttr(post, QStringLiteral("MeterPulse"), *units);
            SetRecAttr(post, QStringLiteral("PostType"), QStringLiteral("T"));
        } else {
            monitor(MonMessLvl4, QStringLiteral("Charge record: Invalid units format."));
            SetRecAttr(post, QStringLiteral("MeterPulse"), QStringLiteral("0"));
        }
    }
    // The line is not tested here: a charge on line 0 reads as missing.
    if (m_charge.pos >= 1) {
        if (const std::optional<QString> charge = scaled(field(m_charge), m_chargeMultiplier)) {
            SetRecAttr(post, QStringLiteral("TotalAmount"), *charge);
            SetRecAttr(post, QStringLiteral("PostType"), QStringLiteral("C"));
        } else {
            monitor(MonMessLvl4, QStringLiteral("Charge record: Invalid charge format."));
            SetRecAttr(post, QStringLiteral("TotalAmount"), QStringLiteral("0"));
        }
    }
    raiseAction(post);
}

} // namespace qor
