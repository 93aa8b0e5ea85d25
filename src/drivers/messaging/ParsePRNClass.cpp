// The printer-port driver.
#include "drivers/messaging/ParsePRNClass.h"

#include "actions/XmlLogicModule.h"
#include "core/Rounding.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "drivers/messaging/FieldLayoutItems.h"
#include "embedded/PrnDriverTable.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

#include <cmath>
#include <limits>

namespace qor {

namespace {

// Turns a printed call record of several lines into one PostSimple action. initOptions reads the
// layout once into the members, and receiveRecord then applies it to each record: first the
// character tests, then room, date, time, number, duration and amounts. All texts are cut out by
// GetLineField, whose empty optional means "no such field" and leaves a default in place or an
// attribute out. Configured fields overlay defaults such as the current date, so a partial layout
// still gives a complete posting. An overflowing call length raises an error before anything is
// posted.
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
    // Both ends are checked, so text keeps its length and a field that reaches past its end is
    // cut.
    for (qsizetype i = 0; i < field.size() && at + i < text.size(); ++i)
        text[at + i] = field.at(i);
}

// Upper bound for the length of a character test: a longer text would not fit the qint16 parameter
// of GetLineField.
constexpr qint64 Max16 = std::numeric_limits<qint16>::max();

} // namespace

ParsePRNClass::ParsePRNClass(QObject *parent) : DeviceDriverClass(prnProfile(), prnTable(), parent) {}

ParsePRNClass::~ParsePRNClass() = default;

// The configuration key is the logo, the field key and a suffix, for example m_fktLogo + "_Call" +
// "_Line". Without withLength no length is read and the field is two characters wide, as the parts
// of date, time and call length are.
ParsePRNClass::LineField ParsePRNClass::lineField(const QString &node, const QString &key, bool withLength) const
{
    LineField field;
    field.line = LayoutWhole(node, m_fktLogo + key + QStringLiteral("_Line"));
    field.pos = LayoutWhole(node, m_fktLogo + key + QStringLiteral("_Pos"));
    field.length = withLength ? LayoutWhole(node, m_fktLogo + key + QStringLiteral("_Length")) : qint16(2);
    return field;
}

// No length is read here: receiveRecord takes it from the size of chars. An empty chars thus gives
// length 0, which GetLineField answers with no field, and the test is switched off.
ParsePRNClass::CharTest ParsePRNClass::charTest(const QString &node, const QString &key) const
{
    CharTest test;
    test.line = LayoutWhole(node, m_fktLogo + key + QStringLiteral("_Line"));
    test.pos = LayoutWhole(node, m_fktLogo + key + QStringLiteral("_Pos"));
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
    // The key is spelled "_Extention" here but "_Extension" in the default below. Both spellings
    // are part of the configuration and must stay as they are.
    m_extension = lineField(posting, QStringLiteral("_Extention"));
    m_extensionDefault = ReadConf(posting, m_fktLogo + QStringLiteral("_Extension_Default"));
    m_call = lineField(posting, QStringLiteral("_Call"));
    m_unit = lineField(posting, QStringLiteral("_Unit"));
    m_unitMultiplier = LayoutMultiplier(posting, m_fktLogo + QStringLiteral("_Unit_Multiplier"));
    m_charge = lineField(posting, QStringLiteral("_Charge"));
    m_chargeMultiplier = LayoutMultiplier(posting, m_fktLogo + QStringLiteral("_Charge_Multiplier"));
    m_year = lineField(posting, QStringLiteral("_Date_Year"), false);
    m_month = lineField(posting, QStringLiteral("_Date_Month"), false);
    m_day = lineField(posting, QStringLiteral("_Date_Day"), false);
    m_hour = lineField(posting, QStringLiteral("_Time_Hour"), false);
    m_minute = lineField(posting, QStringLiteral("_Time_Minute"), false);
    m_second = lineField(posting, QStringLiteral("_Time_Seconds"), false);
    m_lengthHours = lineField(posting, QStringLiteral("_Length_Hours"), false);
    m_lengthMinutes = lineField(posting, QStringLiteral("_Length_Minutes"), false);
    m_lengthSeconds = lineField(posting, QStringLiteral("_Length_Seconds"), false);
    // This length decides how the call length is read: above 0, the seconds field is one total of
    // that many characters; otherwise hours, minutes and seconds are separate fields.
    m_secondsLength = LayoutWhole(posting, m_fktLogo + QStringLiteral("_Length_SecLength"));
    m_lengthMultiplier = LayoutMultiplier(posting, m_fktLogo + QStringLiteral("_Length_Multiplier"));
    m_trunk = lineField(posting, QStringLiteral("_Trunk"));
    m_trunkAccess = lineField(posting, QStringLiteral("_TrunkAccess"));
    m_selector1 = lineField(posting, QStringLiteral("_DCSelector1"));
    m_selector2 = lineField(posting, QStringLiteral("_DCSelector2"));
}

std::optional<QString> ParsePRNClass::GetLineField(const QStringList &lines, qint16 line, qint16 pos, qint16 length)
{
    // Any of the three at 0 or below switches the field off. The same test keeps the index line -
    // 1 from going below 0.
    if (line <= 0 || pos <= 0 || length <= 0 || lines.size() < line)
        return std::nullopt;
    const QString &text = lines.at(line - 1);
    if (text.size() < pos)
        return std::nullopt;
    // Counts from 1: position 4 and length 2 in "AB 12" give "12". A field that runs past the end
    // of the line is shortened, and one of blanks gives an empty text, which is not the same as no
    // field.
    return text.mid(pos - 1, length).trimmed();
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

    // A test whose field does not exist is passed over, so it takes a differing text to reject the
    // record. Both tests are applied independently of each other.
    for (int i = 0; i < 2; ++i) {
        const std::optional<QString> text = test(m_valid[i]);
        if (text && *text != m_valid[i].chars) {
            monitor(MonMessLvl4, QStringLiteral("Valid Check %1 failed.").arg(i + 1));
            return;
        }
    }
    // The reverse of the loop above: one match is enough to reject the record.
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
    // Reached by a missing field as well as by a blank one, since room starts empty.
    if (room.trimmed().isEmpty()) {
        room = m_extensionDefault;
        monitor(MonMessLvl4, QStringLiteral("Empty extension field. Use default extension."));
    }
    SetRecAttr(post, QStringLiteral("RoomNum"), room);

    QString date = GetDateYymmdd();
    const LineField *dateFields[] = {&m_year, &m_month, &m_day};
    // Part i goes to offset 2 * i of yymmdd: with "240315" as the current date, a month field of
    // "04" gives "240415". A part without a field keeps the current value.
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

    // The type to start with; the unit and charge blocks further down may set it again.
    SetRecAttr(post, QStringLiteral("PostType"), QStringLiteral("C"));
    monitor(MonMessLvl4, QStringLiteral("Charge posting."));
    if (const std::optional<QString> trunk = field(m_trunk))
        SetRecAttr(post, QStringLiteral("PostRoute"), *trunk);
    // The trunk access code comes before the dialled number. DialedDigits is set even when both
    // fields are missing, then with an empty text.
    QString dialled = field(m_trunkAccess).value_or(QString());
    if (const std::optional<QString> call = field(m_call))
        dialled += *call;
    SetRecAttr(post, QStringLiteral("DialedDigits"), dialled);

    // One minute in hhmmss, which stands when no length field is found or the total is not a
    // number.
    QString duration = QStringLiteral("000100");
    if (m_secondsLength <= 0) {
        const LineField *lengthFields[] = {&m_lengthHours, &m_lengthMinutes, &m_lengthSeconds};
        for (int i = 0; i < 3; ++i)
            if (const std::optional<QString> part = field(*lengthFields[i]))
                overwrite(duration, 2 * i, *part);
    } else {
        // The total has the line and position of the seconds field but its own length.
        LineField sum = m_lengthSeconds;
        sum.length = m_secondsLength;
        if (const std::optional<double> seconds = LayoutNumber(field(sum).value_or(QString()))) {
            // Rounded to 16 bits before and after the multiplier: "15" times 6 gives 90 seconds,
            // while 6000 times 6 gives 36000, above the limit of 32767, and raises the error. A
            // number already too large is reported without the multiplier.
            const std::optional<qint16> whole = RoundToInteger<qint16>(*seconds);
            const double product = whole ? double(float(*whole) * m_lengthMultiplier) : *seconds;
            const std::optional<qint16> total = whole ? RoundToInteger<qint16>(product) : std::nullopt;
            if (!total)
                throw RaisedError(Parse_Global, QString(),
                                  QStringLiteral("Overflow: call length of ")
                                      + QString::number(RoundHalfEven(product), 'f', 0) + QStringLiteral(" seconds"));
            duration = SecToTime(*total, false);
        }
    }
    SetRecAttr(post, QStringLiteral("Duration"), duration);
    if (const std::optional<QString> selector = field(m_selector1))
        SetRecAttr(post, QStringLiteral("CrossReference1"), *selector);
    if (const std::optional<QString> selector = field(m_selector2))
        SetRecAttr(post, QStringLiteral("CrossReference2"), *selector);

    // Valid units change the type to "T". Invalid ones leave the type alone and post 0 pulses.
    if (m_unit.line >= 1 && m_unit.pos >= 1) {
        if (const std::optional<QString> units = ScaledAmount(field(m_unit).value_or(QString()), m_unitMultiplier)) {
            SetRecAttr(post, QStringLiteral("MeterPulse"), *units);
            SetRecAttr(post, QStringLiteral("PostType"), QStringLiteral("T"));
        } else {
            monitor(MonMessLvl4, QStringLiteral("Charge record: Invalid units format."));
            SetRecAttr(post, QStringLiteral("MeterPulse"), QStringLiteral("0"));
        }
    }
    // The line is not tested here: a charge on line 0 reads as missing.
    if (m_charge.pos >= 1) {
        // Must come after the units: with both amounts valid, the type ends as "C" and the posting
        // carries both.
        if (const std::optional<QString> charge = ScaledAmount(field(m_charge).value_or(QString()), m_chargeMultiplier)) {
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
