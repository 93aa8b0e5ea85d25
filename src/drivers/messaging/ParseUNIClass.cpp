// The field-position driver: the layout read at Init, the evaluation of a
// record, and the link sequences.
#include "drivers/messaging/ParseUNIClass.h"

#include "actions/XmlLogicModule.h"
#include "core/CheckedArithmetic.h"
#include "core/Rounding.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/messaging/FieldLayoutItems.h"
#include "embedded/UniDriverTable.h"
#include "layers/DriverHost.h"
#include "layers/SendResult.h"
#include "monitor/MonHooks.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

namespace qor {

namespace {

// Evaluates records whose fields sit at configured positions and turns each accepted one into a
// room status, a minibar posting or a call charge. initOptions fills the layout members that all
// later steps read, so it has to run before the first record. receiveRecord filters with
// passesChecks, works out room, date and time, and then picks one of the three raise methods.
// Positions count from 1, and a position of 0 mostly means that a field is not configured. Towards
// the device go only the start and stop sequences, sent by closeLinkStart and linkEnded.
constexpr qint32 StartStopShutDown = 2;
// The two values are separate bits, tested together as one mask on MonStartStopReq().
constexpr qint32 StartStopRestart = 4;
// The longest call length: 99 hours, 59 minutes and 59 seconds.
constexpr qint64 MaxDurationSeconds = 359999;

const DriverTable &uniTable()
{
    static const DriverTable table(QStringLiteral("UNI"), data::UniDriverTable, data::UniDriverTableSize);
    return table;
}

DriverProfile uniProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseUNIClass");
    profile.version = QStringLiteral("2.4");
    profile.interfaceFamily = QStringLiteral("CA");
    profile.dataThrough = false;
    // The start sequences are what a link start sends; nothing is kept.
    profile.keepUndelivered = false;
    return profile;
}

// The characters of a list of decimal codes separated by ","; none when an
// item is bad.
QString codeChars(const QString &codes)
{
    QString chars;
    return ParseCharCodes(codes, chars, QStringLiteral(",")) == 1 ? chars : QString();
}

// The text at a 1-based position: fewer characters at the end of the
// record, none past it or before its start.
QString at(const QString &record, qint32 position, qint32 length)
{
    if (position < 1 || length <= 0)
        return QString();
    return record.mid(position - 1, length);
}

// Replaces characters in place and never lengthens text. A field longer than its part would run on
// into the next one, so the callers pass two characters for a part.
void overwrite(QString &text, qsizetype from, const QString &field)
{
    for (qsizetype i = 0; i < field.size() && from + i < text.size(); ++i)
        text[from + i] = field.at(i);
}

// A number of the record, 0 when the text is none.
double numberOr0(const QString &text)
{
    return LayoutNumber(text).value_or(0.0);
}

// Blanks around the number and a sign are accepted; an empty text, a fraction or a number beyond
// 64 bits is not.
bool isWholeNumber(const QString &text)
{
    bool numeric = false;
    text.trimmed().toLongLong(&numeric);
    return numeric;
}

} // namespace

ParseUNIClass::ParseUNIClass(QObject *parent) : DeviceDriverClass(uniProfile(), uniTable(), parent) {}

ParseUNIClass::~ParseUNIClass() = default;

// Puts the logo before the key, so keys are passed from their underscore on. LayoutMultiplier is
// called directly and needs the logo added by hand.
qint16 ParseUNIClass::whole(const QString &node, const QString &key) const
{
    return LayoutWhole(node, m_fktLogo + key);
}

QString ParseUNIClass::text(const QString &node, const QString &key) const
{
    return ReadConf(node, m_fktLogo + key);
}

// Takes both key names in full, because the configuration does not end them alike: "_CallLength"
// but "_RS_ValueLen".
ParseUNIClass::Span ParseUNIClass::span(const QString &node, const QString &start, const QString &length) const
{
    return {whole(node, start), whole(node, length)};
}

void ParseUNIClass::initOptions()
{
    const QString validity = m_driverPath + QStringLiteral("/Validity");
    const QString posting = m_driverPath + QStringLiteral("/Posting");
    const QString minibar = m_driverPath + QStringLiteral("/Minibar");
    const QString roomStatus = m_driverPath + QStringLiteral("/Roomstatus");

    m_startSequence = text(m_driverPath, QStringLiteral("_StartSequence"));
    // The start and the stop sequence can each be given as plain text and as a list of decimal
    // codes, for characters that cannot be typed: "27,65" stands for ESC and "A". When both are
    // given, both are sent.
    m_startChars = codeChars(text(m_driverPath, QStringLiteral("_StartSeqCharList")));
    m_stopSequence = text(m_driverPath, QStringLiteral("_StopSequence"));
    m_stopChars = codeChars(text(m_driverPath, QStringLiteral("_StopSeqCharList")));

    m_minimumLength = whole(validity, QStringLiteral("_MinimumLength"));
    // The keys count from 1 and the arrays from 0, hence i + 1 here and in the loops below.
    for (int i = 0; i < 2; ++i) {
        const QString n = QString::number(i + 1);
        m_valid[i] = {whole(validity, QStringLiteral("_ValidPosition_") + n),
                      text(validity, QStringLiteral("_ValidCharacter_") + n)};
    }
    for (int i = 0; i < 2; ++i) {
        const QString n = QString::number(i + 1);
        m_invalid[i] = {whole(validity, QStringLiteral("_InvalidPosition_") + n),
                        text(validity, QStringLiteral("_InvalidCharacter_") + n)};
    }

    m_extension = span(posting, QStringLiteral("_ExtentionStart"), QStringLiteral("_ExtentionLength"));
    // Only the value 1 makes a difference: extension() compares with it, and all other values act
    // alike.
    m_keepLeadingZeros = whole(posting, QStringLiteral("_Ext_RemoveLeadingZeros"));
    m_call = span(posting, QStringLiteral("_CallStart"), QStringLiteral("_CallLength"));
    m_callEpilog = whole(posting, QStringLiteral("_CallEpilogLength"));
    m_digitsOnly = text(posting, QStringLiteral("_DialedNumber_AllowOnlyDigits")) == QLatin1String("Y");
    m_unit = span(posting, QStringLiteral("_UnitStart"), QStringLiteral("_UnitLength"));
    m_unitMultiplier = LayoutMultiplier(posting, m_fktLogo + QStringLiteral("_Unit_Multiplier"));
    m_charge = span(posting, QStringLiteral("_ChargeStart"), QStringLiteral("_ChargeLength"));
    m_chargeMultiplier = LayoutMultiplier(posting, m_fktLogo + QStringLiteral("_Charge_Multiplier"));
    m_dateYear = whole(posting, QStringLiteral("_DateYear"));
    m_dateMonth = whole(posting, QStringLiteral("_DateMonth"));
    m_dateDay = whole(posting, QStringLiteral("_DateDay"));
    // From 1 on, this is the width of a day-of-year number at the day position, and callDate no
    // longer reads year and month.
    m_dateInDays = whole(posting, QStringLiteral("_LengthDateInDays"));
    m_timeHour = whole(posting, QStringLiteral("_TimeHour"));
    m_timeMinute = whole(posting, QStringLiteral("_TimeMinute"));
    m_timeSeconds = whole(posting, QStringLiteral("_TimeSeconds"));
    m_lengthHours = whole(posting, QStringLiteral("_LengthHours"));
    m_lengthMinutes = whole(posting, QStringLiteral("_LengthMinutes"));
    m_lengthSeconds = whole(posting, QStringLiteral("_LengthSeconds"));
    // If either this or the minutes length is 1 or more, duration() adds up totals instead of
    // reading hhmmss parts.
    m_secondsSumLength = whole(posting, QStringLiteral("_LengthSecLength"));
    m_minutesSumLength = whole(posting, QStringLiteral("_LengthMinLength"));
    m_hoursLength = whole(posting, QStringLiteral("_LengthHourLength"));
    // A length outside 0 to 2 becomes 2. The 0 is kept, since it switches the hours off in
    // duration().
    if (m_hoursLength < 0 || m_hoursLength > 2)
        m_hoursLength = 2;
    m_lengthMultiplier = LayoutMultiplier(posting, m_fktLogo + QStringLiteral("_Length_Multiplier"));
    m_minutesMultiplier = LayoutMultiplier(posting, m_fktLogo + QStringLiteral("_Length_Minutes_Multiplier"));
    m_trunk = span(posting, QStringLiteral("_TrunkStart"), QStringLiteral("_TrunkLength"));
    m_trunkAccess = span(posting, QStringLiteral("_TrunkAccessStart"), QStringLiteral("_TrunkAccessLength"));
    m_selector1 = span(posting, QStringLiteral("_DCSelector1Start"), QStringLiteral("_DCSelector1Length"));
    m_selector2 = span(posting, QStringLiteral("_DCSelector2Start"), QStringLiteral("_DCSelector2Length"));
    m_crossRef1 = span(posting, QStringLiteral("_CrossRef1Start"), QStringLiteral("_CrossRef1Length"));
    m_crossRef2 = span(posting, QStringLiteral("_CrossRef2Start"), QStringLiteral("_CrossRef2Length"));
    // The position and the character that mark an afternoon time; callTime needs both.
    m_pmStart = whole(posting, QStringLiteral("_Time12hourFormatStart"));
    m_pmChar = text(posting, QStringLiteral("_Time12hourFormatChar"));
    m_defaultExtension = text(posting, QStringLiteral("_DefaultExtension"));
    for (int i = 0; i < 2; ++i) {
        const QString n = QString::number(i + 1);
        m_noPost[i] = {whole(posting, QStringLiteral("_NoPost_Start_") + n),
                       text(posting, QStringLiteral("_NoPost_Character_") + n)};
    }
    // The first subtotal is the switch for all four: raiseCharge skips the block when its start is
    // below 1.
    for (int i = 0; i < 4; ++i) {
        const QString n = QString::number(i + 1);
        m_subtotal[i] = span(posting, QStringLiteral("_Subtotal") + n + QStringLiteral("_Start"),
                             QStringLiteral("_Subtotal") + n + QStringLiteral("_Length"));
    }

    m_rsStart = whole(roomStatus, QStringLiteral("_RS_IdentifierStart"));
    m_rsIdentifier = text(roomStatus, QStringLiteral("_RS_IdentifierChar"));
    m_rsValue = span(roomStatus, QStringLiteral("_RS_ValueStart"), QStringLiteral("_RS_ValueLen"));
    m_rsMaid = span(roomStatus, QStringLiteral("_RS_MaidIDStart"), QStringLiteral("_RS_MaidIDLen"));

    m_minibarMode = whole(minibar, QStringLiteral("_Minibar_Mode"));
    m_minibarStart = whole(minibar, QStringLiteral("_Minibar_IdentifierStart"));
    m_minibarIdentifier = text(minibar, QStringLiteral("_Minibar_IdentifierChar"));
    m_minibarValue = span(minibar, QStringLiteral("_Minibar_ValueStart"), QStringLiteral("_Minibar_ValueLen"));
    m_minibarCount = span(minibar, QStringLiteral("_Minibar_CountStart"), QStringLiteral("_Minibar_CountLen"));
    m_minibarMultiplier = LayoutMultiplier(minibar, m_fktLogo + QStringLiteral("_Minibar_Multiplier"));

    // Depends on the logo alone, by exact comparison: two logos belong to "WW", all others to
    // "CA", the family that the profile names too.
    m_family = m_fktLogo == QLatin1String("UNI_OVC") || m_fktLogo == QLatin1String("UNI_ARE") ? QStringLiteral("WW")
                                                                                                : QStringLiteral("CA");
}

bool ParseUNIClass::sendAction(const QString &action, qint32 &)
{
    // The PMS side's answer to a posting is accepted; nothing goes to the
    // device.
    return action == QLatin1String("PostAnswer");
}

// The text goes before the coded characters here, the other way round from closeLinkStart. The
// result of the sends is dropped, so a failure has no effect on the end of the link.
void ParseUNIClass::linkEnded()
{
    qint32 result = 0;
    if (!m_stopSequence.isEmpty())
        OnSend(m_stopSequence, result, QString());
    if (!m_stopChars.isEmpty())
        OnSend(m_stopChars, result, QString());
}

// Sends the start sequences, repeats them on failure if the host asks for it, and then reports the
// link as alive. The report is left out only on the early return in the loop.
void ParseUNIClass::closeLinkStart(qint32 &piResult)
{
    for (;;) {
        if (!m_startChars.isEmpty())
            OnSend(m_startChars, piResult, QString());
        if (!m_startSequence.isEmpty())
            OnSend(m_startSequence, piResult, QString());
        // Without a host, or with a setting of 0, one pass is enough and LinkAlive follows even if
        // the sends failed. With any other setting the loop is left here only when no failure bit
        // is set.
        const DriverHost *h = host();
        if (!h || h->ProtReInitOnExpEnq() == 0 || (piResult & SendFailedMask) == 0)
            break;
        // The device did not take the start sequences: they go again until
        // it does, or the main window stops or restarts the links.
        if ((MonStartStopReq() & (StartStopShutDown | StartStopRestart)) != 0 || h->ProtReInitOnExpEnq() == 2
            || isReleased())
            return;
        // Cleared so that the next pass is judged by its own sends and not by the failure of this
        // one.
        piResult &= ~SendFailedMask;
    }
    CreateLinkXml(m_xmlIn, QStringLiteral("LinkAlive"));
    OnReceived(&m_xmlIn);
}

void ParseUNIClass::Received(const QString &psBuffer)
{
    if (psBuffer.isEmpty()) {
        monitor(MonMessLvl4, QStringLiteral("Empty record."));
        return;
    }
    DeviceDriverClass::Received(psBuffer);
}

// Tells whether the record is evaluated at all; each refusal writes its reason to the monitor.
// Configured valid checks must all hold, while a single invalid check that holds is enough to
// refuse.
bool ParseUNIClass::passesChecks(const QString &record)
{
    // A minimum below 1 switches the length test off.
    if (m_minimumLength >= 1 && record.size() < m_minimumLength) {
        monitor(MonMessLvl4, QStringLiteral("Record too short."));
        return false;
    }
    // Compares one character, the first of chars. A position past the end gives an empty text, so
    // there a valid check fails and an invalid check does not hold.
    const auto holds = [&record](const CharCheck &check) {
        return at(record, check.position, 1) == check.chars.left(1);
    };
    const auto configured = [](const CharCheck &check) { return !check.chars.isEmpty() && check.position > 0; };
    // The second check is looked at only inside the first: configured alone it has no effect. The
    // invalid pair below works the same way.
    if (configured(m_valid[0])) {
        if (!holds(m_valid[0])) {
            monitor(MonMessLvl4, QStringLiteral("Valid Check 1 failed."));
            return false;
        }
        if (configured(m_valid[1]) && !holds(m_valid[1])) {
            monitor(MonMessLvl4, QStringLiteral("Valid Check 2 failed."));
            return false;
        }
    }
    if (configured(m_invalid[0])) {
        if (holds(m_invalid[0])) {
            monitor(MonMessLvl4, QStringLiteral("Invalid Check 1 failed."));
            return false;
        }
        if (configured(m_invalid[1]) && holds(m_invalid[1])) {
            monitor(MonMessLvl4, QStringLiteral("Invalid Check 2 failed."));
            return false;
        }
    }
    return true;
}

// Never leaves the field blank on purpose: a missing, empty or blank field gives the configured
// default, which may itself be empty.
QString ParseUNIClass::extension(const QString &record)
{
    QString room = GetField(record, m_extension.start, m_extension.length, m_keepLeadingZeros != 1).trimmed();
    if (room.isEmpty()) {
        room = m_defaultExtension;
        monitor(MonMessLvl4, QStringLiteral("Empty extension field. Use default extension."));
    }
    return room;
}

QString ParseUNIClass::callDate(const QString &record) const
{
    // The current date is the base: parts that are not configured keep its year, month or day.
    QString date = GetDateYymmdd();
    if (m_dateInDays < 1) {
        const qint16 positions[] = {m_dateYear, m_dateMonth, m_dateDay};
        for (int i = 0; i < 3; ++i)
            if (positions[i] > 0)
                overwrite(date, 2 * i, at(record, positions[i], 2));
        return date;
    }
    const QString days = at(record, m_dateDay, m_dateInDays);
    // No number at the day position, for example because that position is not configured, leaves
    // the current date.
    if (!isWholeNumber(days))
        return date;
    // The record carries no year in this form, so the day is counted from January 1 of the current
    // year. In 2024, "060" gives an offset of 59 and thus February 29, "240229".
    const QDate first = StrToDate(date.left(2) + QStringLiteral("0101")).date();
    // Day 1 is the first of January; a day number whose offset has no place
    // in 64 bits is no date, as one beyond the calendar is.
    const std::optional<qint64> offset = CheckedSubtract<qint64>(days.trimmed().toLongLong(), 1);
    // QDate turns into an empty text when the day lies outside its calendar, so both kinds of bad
    // day number end in an empty date.
    return offset ? first.addDays(*offset).toString(QStringLiteral("yyMMdd")) : QString();
}

// Starts from the current time and replaces the parts that have a position. Each part is brought
// to two digits with AlignRight first, so that a short text cannot shift within its place.
QString ParseUNIClass::callTime(const QString &record)
{
    QString time = GetTimeHhnnss();
    if (m_timeHour > 0) {
        QString hour = at(record, m_timeHour, 2);
        bool numeric = false;
        const int value = hour.trimmed().toInt(&numeric);
        // Only hours 0 to 11 are raised: "03" with the afternoon mark becomes 15, while 12 stays
        // 12 and an hour already in 24-hour form is left alone. The numeric test is needed because
        // toInt gives 0 for a text that is no number, which would pass as midnight and become 12.
        if (m_pmStart > 0 && !m_pmChar.isEmpty() && at(record, m_pmStart, 1) == m_pmChar.left(1) && numeric
            && value >= 0 && value <= 11) {
            hour = QString::number(value + 12);
            monitor(MonMessLvl4, QStringLiteral("12 h time format. PM selector detected."));
        }
        overwrite(time, 0, AlignRight(hour, QStringLiteral("0"), 2, true));
    }
    if (m_timeMinute > 0)
        overwrite(time, 2, AlignRight(at(record, m_timeMinute, 2), QStringLiteral("0"), 2, true));
    if (m_timeSeconds > 0)
        overwrite(time, 4, AlignRight(at(record, m_timeSeconds, 2), QStringLiteral("0"), 2, true));
    return time;
}

// The checks come first, so a refused record costs no further work and raises nothing. Room, date
// and time are then worked out before the kind is known; a room status uses just the room.
void ParseUNIClass::receiveRecord(const QString &record)
{
    if (!passesChecks(record))
        return;
    const QString room = extension(record);
    const QString date = callDate(record);
    const QString time = callTime(record);
    // The identifier is compared in its full length, unlike the single-character checks. The order
    // of the tests counts: a record that fits both identifiers is a room status, and one that fits
    // neither is a charge.
    const auto isKind = [&record](qint16 start, const QString &identifier) {
        return start > 0 && at(record, start, qint32(identifier.size())) == identifier;
    };
    if (isKind(m_rsStart, m_rsIdentifier))
        raiseRoomStatus(record, room);
    else if (isKind(m_minibarStart, m_minibarIdentifier))
        raiseMinibar(record, room, date, time);
    else
        raiseCharge(record, room, date, time);
}

void ParseUNIClass::raiseRoomStatus(const QString &record, const QString &room)
{
    monitor(MonMessLvl4, QStringLiteral("Roomstatus record."));
    ActionRecord equipment = inAction(QStringLiteral("RoomEquipment"));
    SetRecAttr(equipment, QStringLiteral("RoomNum"), room);
    // A blank value leaves RoomStatus out altogether, whereas a value of zeros such as "00" loses
    // all its digits in TrimLeadZeros and is set as "0".
    const QString value = at(record, m_rsValue.start, m_rsValue.length).trimmed();
    if (!value.isEmpty()) {
        const QString status = TrimLeadZeros(value);
        SetRecAttr(equipment, QStringLiteral("RoomStatus"), status.isEmpty() ? QStringLiteral("0") : status);
    }
    if (m_rsMaid.start > 0 && m_rsMaid.length > 0)
        SetRecAttr(equipment, QStringLiteral("UserID"),
                   GetFieldEx(record, m_rsMaid.start, m_rsMaid.length, false, false));
    raiseAction(equipment);
}

// Builds a PostSimple whose further attributes depend on the minibar mode. The action is raised at
// the very end, so the early returns for a bad mode, length or amount post nothing.
void ParseUNIClass::raiseMinibar(const QString &record, const QString &room, const QString &date,
                                 const QString &time)
{
    monitor(MonMessLvl4, QStringLiteral("Minibar record."));
    ActionRecord post = inAction(QStringLiteral("PostSimple"));
    SetRecAttr(post, QStringLiteral("RoomNum"), room);
    SetRecAttr(post, QStringLiteral("Date"), date);
    SetRecAttr(post, QStringLiteral("Time"), time);
    // Gives a count without leading zeros, "007" as "7". Blanks, zeros only and text that is no
    // number all end as "0".
    const auto count = [&record](const Span &span) {
        const QString text = TrimLeadZeros(at(record, span.start, span.length).trimmed());
        return isWholeNumber(text) ? text : QStringLiteral("0");
    };
    if (m_minibarMode == 1 || m_minibarMode == 2) {
        SetRecAttr(post, QStringLiteral("PostType"), QStringLiteral("M"));
        // The modes differ only in where the count stands: mode 1 takes it from the unit field of
        // the call layout, mode 2 from the count field of its own. The article comes from the
        // value field in both.
        SetRecAttr(post, QStringLiteral("MinibarArtNum"), count(m_minibarMode == 1 ? m_unit : m_minibarCount));
        SetRecAttr(post, QStringLiteral("MinibarArticle"),
                   at(record, m_minibarValue.start, m_minibarValue.length).trimmed());
    } else if (m_minibarMode == 0) {
        // In mode 0 the configured length, not the text found, decides how the value is split up.
        const qint16 length = m_minibarValue.length;
        const QString value = at(record, m_minibarValue.start, length);
        // One digit of count, then the article: "212" is 2 of article "12".
        if (length == 2 || length == 3) {
            SetRecAttr(post, QStringLiteral("PostType"), QStringLiteral("M"));
            SetRecAttr(post, QStringLiteral("MinibarArtNum"), value.left(1));
            SetRecAttr(post, QStringLiteral("MinibarArticle"), value.mid(1));
        } else if ((length == 4 || length == 5) && value.startsWith(u'9')) {
            SetRecAttr(post, QStringLiteral("PostType"), QStringLiteral("M"));
            SetRecAttr(post, QStringLiteral("MinibarArtNum"), value.mid(1, length - 3));
            SetRecAttr(post, QStringLiteral("MinibarArticle"), value.mid(length - 2, 2));
        } else if (length == 4 || length == 5) {
            // Any other first digit is the sales outlet and the rest is an amount: "1250" posts
            // "250", scaled by the minibar multiplier, to outlet "1". A bad amount drops the
            // record, while raiseCharge would post it with 0.
            const std::optional<QString> amount = ScaledAmount(value.mid(1).trimmed(), m_minibarMultiplier);
            if (!amount) {
                monitor(MonMessLvl4, QStringLiteral("Minibar: Invalid charge format."));
                return;
            }
            SetRecAttr(post, QStringLiteral("PostType"), QStringLiteral("C"));
            SetRecAttr(post, QStringLiteral("SalesOutlet"), value.left(1));
            SetRecAttr(post, QStringLiteral("TotalAmount"), *amount);
        } else {
            monitor(MonMessLvl4, QStringLiteral("Invalid minibar value length."));
            return;
        }
    } else {
        monitor(MonMessLvl4, QStringLiteral("Invalid minibar mode."));
        return;
    }
    raiseAction(post);
}

// Returns the call length as hhmmss. Without a total length for seconds or minutes the parts are
// copied as they stand; otherwise they are converted to seconds, added up and formatted again.
QString ParseUNIClass::duration(const QString &record) const
{
    if (m_secondsSumLength < 1 && m_minutesSumLength < 1) {
        QString text = QStringLiteral("000000");
        // Trimmed and then filled with zeros from the left, so " 5" becomes "05". A part that is
        // not configured stays "00".
        const auto part = [&](qint16 position, qint16 length) {
            return AlignRight(at(record, position, length).trimmed(), QStringLiteral("0"), 2, true);
        };
        if (m_lengthHours > 0 && m_hoursLength > 0)
            overwrite(text, 0, part(m_lengthHours, m_hoursLength));
        if (m_lengthMinutes > 0)
            overwrite(text, 2, part(m_lengthMinutes, 2));
        if (m_lengthSeconds > 0)
            overwrite(text, 4, part(m_lengthSeconds, 2));
        return text;
    }
    // Each part is held to 2^40 first, far beyond any duration, so that the
    // sum cannot leave 64 bits before it is bounded.
    const auto part = [](double value) {
        return RoundToIntegerWithin<qint64>(value, -(qint64(1) << 40), qint64(1) << 40).value_or(0);
    };
    qint64 seconds = 0, minutes = 0, hours = 0;
    // A sum needs both its length and its position. If only one of the two totals has a length,
    // the other part adds nothing, even when its position is set.
    if (m_secondsSumLength >= 1 && m_lengthSeconds >= 1)
        seconds = part(double(float(numberOr0(at(record, m_lengthSeconds, m_secondsSumLength))) * m_lengthMultiplier));
    if (m_minutesSumLength > 0 && m_lengthMinutes > 0)
        minutes = part(double(float(numberOr0(at(record, m_lengthMinutes, m_minutesSumLength))) * m_minutesMultiplier));
    // The hours have no multiplier and are read the same way in both forms.
    if (m_hoursLength > 0 && m_lengthHours > 0)
        hours = part(numberOr0(at(record, m_lengthHours, m_hoursLength)));
    // With minutes of "125" and a multiplier of 1 the total is 7500 seconds, that is 2 hours and 5
    // minutes. The bounds turn a negative sum into 0 and also make sure that the cast to 32 bits
    // fits.
    const qint64 total = qBound<qint64>(0, hours * 3600 + minutes * 60 + seconds, MaxDurationSeconds);
    return SecToTime(qint32(total), false);
}

// Cuts out a field that may be placed from either end of the record. A length below 1, a start of
// 0 or a record too short gives an empty text.
QString ParseUNIClass::selector(const QString &record, const Span &span)
{
    if (span.length < 1)
        return QString();
    if (span.start > 0)
        return at(record, span.start, span.length).trimmed();
    // A negative start counts from the end: start -5 and length 2 in "ABCDEFGH" take "DEFGH" and
    // then "DE". The size test is needed because right() returns the whole text when asked for
    // more than there is, and the field would then start at the wrong place.
    if (span.start < 0 && record.size() >= -span.start)
        return record.right(-span.start).left(span.length).trimmed();
    return QString();
}

void ParseUNIClass::raiseCharge(const QString &record, const QString &room, const QString &date, const QString &time)
{
    monitor(MonMessLvl4, QStringLiteral("Charge posting."));
    // Here chars is a set, and any one of its characters is a mark. The test for an empty text is
    // needed since contains() is true for an empty string, and a short record would count as
    // marked.
    const auto marked = [&record](const CharCheck &mark) {
        const QString c = at(record, mark.position, 1);
        return !c.isEmpty() && mark.chars.contains(c);
    };
    const auto configured = [](const CharCheck &mark) { return !mark.chars.isEmpty() && mark.position > 0; };
    if (configured(m_noPost[0]) && marked(m_noPost[0])) {
        monitor(MonMessLvl4, QStringLiteral("NoPost identifier 1 found."));
        // One configured mark is enough to suppress the posting; with two configured, both have to
        // be found. The second has no effect without the first.
        if (!configured(m_noPost[1]))
            return;
        if (marked(m_noPost[1])) {
            monitor(MonMessLvl4, QStringLiteral("NoPost identifier 2 found."));
            return;
        }
    }
    ActionRecord post = inAction(QStringLiteral("PostSimple"));
    SetRecAttr(post, QStringLiteral("RoomNum"), room);
    SetRecAttr(post, QStringLiteral("Date"), date);
    SetRecAttr(post, QStringLiteral("Time"), time);
    // Filled in by the amount blocks below and set at the end. Without any valid amount or
    // subtotal block it stays empty.
    QString postType;
    if (m_trunk.start > 0)
        SetRecAttr(post, QStringLiteral("PostRoute"), at(record, m_trunk.start, m_trunk.length).trimmed());
    QString dialled = m_trunkAccess.start > 0 ? at(record, m_trunkAccess.start, m_trunkAccess.length).trimmed()
                                              : QString();
    if (m_call.start > 0) {
        QString source = record;
        // A dialled number of its own length at the end of the record: what
        // follows it is cut off first.
        if (m_callEpilog > 0 && record.size() < m_call.start + m_call.length)
            source.chop(qMin<qsizetype>(m_callEpilog, source.size()));
        dialled += at(source, m_call.start, m_call.length).trimmed();
    }
    // Applied to the trunk access code and the number together, after they are joined.
    if (m_digitsOnly)
        dialled = GetDigits(dialled.trimmed());
    SetRecAttr(post, QStringLiteral("DialedDigits"), dialled);
    SetRecAttr(post, QStringLiteral("Duration"), duration(record));
    // SalesOutlet and UserID are set even when the selector is empty, while the cross references
    // below are left out unless they have a position.
    SetRecAttr(post, QStringLiteral("SalesOutlet"), selector(record, m_selector1));
    SetRecAttr(post, QStringLiteral("UserID"), selector(record, m_selector2));
    if (m_crossRef1.start > 0)
        SetRecAttr(post, QStringLiteral("CrossReference1"), at(record, m_crossRef1.start, m_crossRef1.length).trimmed());
    if (m_crossRef2.start > 0)
        SetRecAttr(post, QStringLiteral("CrossReference2"), at(record, m_crossRef2.start, m_crossRef2.length).trimmed());
    if (m_unit.start > 0) {
        const std::optional<QString> units
            = ScaledAmount(at(record, m_unit.start, m_unit.length).trimmed(), m_unitMultiplier);
        // Invalid units are posted as 0 and do not stop the charge; the type is then left for the
        // blocks below.
        if (units) {
            SetRecAttr(post, QStringLiteral("MeterPulse"), *units);
            postType = QStringLiteral("T");
        } else {
            monitor(MonMessLvl4, QStringLiteral("Charge record: Invalid units format."));
            SetRecAttr(post, QStringLiteral("MeterPulse"), QStringLiteral("0"));
        }
    }
    if (m_charge.start > 0) {
        const std::optional<QString> charge
            = ScaledAmount(at(record, m_charge.start, m_charge.length).trimmed(), m_chargeMultiplier);
        // Comes after the units, so with both valid the type is "C" and MeterPulse stays in the
        // posting beside the amount.
        if (charge) {
            SetRecAttr(post, QStringLiteral("TotalAmount"), *charge);
            postType = QStringLiteral("C");
        } else {
            monitor(MonMessLvl4, QStringLiteral("Charge record: Invalid charge format."));
            SetRecAttr(post, QStringLiteral("TotalAmount"), QStringLiteral("0"));
        }
    }
    // Replaces the total and the type of the charge block, so it has to come after it. The type
    // becomes "C" even if no subtotal is valid, with a total of 0.
    if (m_subtotal[0].start >= 1) {
        qint64 sum = 0;
        for (int i = 0; i < 4; ++i) {
            // The first is known to be configured from the test above; gaps among the others are
            // allowed.
            if (i > 0 && m_subtotal[i].start <= 0)
                continue;
            // Subtotals share the multiplier of the charge field. An invalid one is posted as "0"
            // and adds nothing: 100, an invalid text and 250 give a total of 350.
            const std::optional<QString> amount
                = ScaledAmount(at(record, m_subtotal[i].start, m_subtotal[i].length).trimmed(), m_chargeMultiplier);
            if (!amount)
                monitor(MonMessLvl4, QStringLiteral("Charge record: Invalid subtotal%1 format.").arg(i + 1));
            SetRecAttr(post, QStringLiteral("Subtotal%1").arg(i + 1), amount.value_or(QStringLiteral("0")));
            // The whole numbers are 64-bit; a sum beyond them is the overflow.
            if (amount)
                sum = AddOrOverflow<qint64>(sum, amount->toLongLong());
        }
        SetRecAttr(post, QStringLiteral("TotalAmount"), QString::number(sum));
        postType = QStringLiteral("C");
    }
    SetRecAttr(post, QStringLiteral("PostType"), postType);
    raiseAction(post, QStringLiteral("Rec(N )"));
}

} // namespace qor
