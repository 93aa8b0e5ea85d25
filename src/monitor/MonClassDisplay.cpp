// The monitor's display: the lines it shows and writes to the log, their
// time stamps and detail levels, and the status panels.
#include "monitor/MonClass.h"

#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "core/CodePage.h"
#include "core/CollectionRoutines.h"
#include "core/DateTimeFormat.h"
#include "core/EventLoop.h"
#include "core/RecordFields.h"
#include "core/RegionalSettings.h"
#include "core/TimerControl.h"
#include "core/UserSettings.h"
#include "monitor/ActionTextMasking.h"
#include "monitor/LinkStateNames.h"
#include "monitor/Masking.h"
#include "monitor/MonClassInternal.h"
#include "monitor/MonDateFormat.h"
#include "monitor/MonFileDialog.h"
#include "monitor/MonHooks.h"
#include "monitor/MonLineTags.h"
#include "monitor/MonLogFile.h"
#include "monitor/MonRtfLog.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "xml/XmlConfigModule.h"
#include "xml/XmlDocClass.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>

namespace qor {

using namespace monclass;

namespace {

const QString kLmpAsyn = QStringLiteral("LmpAsyn");
const QString kLmpOff = QStringLiteral("LmpOff");
const QString kLmpDisabl = QStringLiteral("LmpDisabl");
const QString kRefNum = QStringLiteral("RefNum");

// How each line type is shown: the lowest detail level (exact: only that
// level; records: every level other than 0), colour and boldness.
enum class Shown { AtLeast, Exactly, AnyButZero };
struct LineStyle
{
    qint32 messType;
    Shown rule;
    qint32 level;
    MonColor color;
    bool bold;
};

constexpr MonColor kBlack{0, 0, 0};
constexpr MonColor kRed{255, 0, 0};
constexpr MonColor kBlue{0, 0, 255};
constexpr MonColor kTeal{0, 112, 112};
constexpr MonColor kPurple{160, 0, 160};
constexpr MonColor kGreen{0, 128, 0};

constexpr LineStyle kLineStyles[] = {
    {MonErr, Shown::AtLeast, 1, kRed, true},
    {MonErrMsg, Shown::AtLeast, 1, kBlack, false},
    {MonMessLvl1, Shown::AtLeast, 1, kRed, true},
    {MonMessLvl1Plain, Shown::AtLeast, 1, kBlack, false},
    {MonMessLvl2, Shown::AtLeast, 2, kBlack, false},
    {MonMessLvl3, Shown::AtLeast, 3, kBlack, false},
    {MonMessLvl4, Shown::AtLeast, 4, kBlack, false},
    {MonRecSend, Shown::AnyButZero, 0, kBlue, false},
    {MonRecSendRepeat, Shown::AnyButZero, 0, kBlue, false},
    {MonRecReceived, Shown::AnyButZero, 0, kRed, false},
    {MonRecReceivedRepeat, Shown::AnyButZero, 0, kRed, false},
    {MonXmlSend, Shown::AtLeast, 3, kTeal, false},
    {MonXmlReceived, Shown::AtLeast, 3, kPurple, false},
    {MonDbAction, Shown::Exactly, 4, kGreen, false},
};

const LineStyle *lineStyle(qint32 messType)
{
    for (const LineStyle &s : kLineStyles)
        if (s.messType == messType)
            return &s;
    return nullptr;
}

bool isShown(const LineStyle &style, qint32 detail)
{
    switch (style.rule) {
    case Shown::AtLeast:
        return detail >= style.level;
    case Shown::Exactly:
        return detail == style.level;
    case Shown::AnyButZero:
        return detail != 0;
    }
    return false;
}

// What the program's text comes back as from its rich form, worked out
// directly for the common text of printable ASCII without RTF's own
// characters or character references ("&#..."), with tabs and line breaks:
// a CR LF pair gives one line feed and a lone CR or LF is dropped, as the
// rich form read back gives them. False for any other text, which takes the
// round. Text without line breaks comes back as it stands and is shared;
// so is text whose breaks are all CR LF pairs when pairsKept (only the box
// takes it, and the box turns each pair into one line feed itself).
bool plainTextRound(const QString &text, QString &out, bool pairsKept, bool &withoutBreaks)
{
    withoutBreaks = false;
    // Passes without early exit and with flags of 16 bits, which the
    // compiler does many characters at a time.
    const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();
    quint16 other = 0;
    quint16 breaks = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = p[i];
        const quint16 cr = u == u'\r';
        const quint16 lf = u == u'\n';
        const quint16 tab = u == u'\t';
        const quint16 outside = (u < 0x20) | (u > 0x7E) | (u == u'\\') | (u == u'{') | (u == u'}') | (u == u'&');
        other |= outside & ~(cr | lf | tab);
        breaks |= cr | lf;
    }
    if (other)
        return false;
    if (!breaks) {
        out = text;
        withoutBreaks = true;
        return true;
    }
    if (pairsKept) {
        // A CR without its LF or an LF without its CR.
        quint16 lone = (p[n - 1] == u'\r') | (p[0] == u'\n');
        for (qsizetype i = 0; i + 1 < n; ++i) {
            const quint16 cr = p[i] == u'\r';
            const quint16 lf = p[i + 1] == u'\n';
            lone |= cr ^ lf;
        }
        if (!lone) {
            out = text;
            return true;
        }
    }
    out.clear();
    out.reserve(text.size());
    const QStringView all(text);
    qsizetype run = 0; // start of the characters not yet copied
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QChar c = all[i];
        if (c != u'\r' && c != u'\n')
            continue;
        out += all.sliced(run, i - run);
        if (c == u'\r' && i + 1 < all.size() && all[i + 1] == u'\n') {
            out += u'\n';
            ++i;
        }
        run = i + 1;
    }
    out += all.sliced(run);
    return true;
}

// The control characters that a record's display shows as tags ("[0D]"):
// NUL and BEL to CR; ASCII has the same byte in every ANSI code page.
bool isTaggedAscii(char16_t u)
{
    return u == 0 || (u >= 7 && u <= 13);
}

void appendTag(QString &out, char16_t u)
{
    out += QLatin1String("[0");
    out += QChar(u < 10 ? u'0' + u : u'A' + (u - 10));
    out += u']';
}

// What a record of ASCII characters without RTF's own characters comes
// back as from its rich form with tags: the tagged control characters as
// tags, every other character as it stands. False for any other record,
// which takes the round.
bool asciiRecordRound(const QString &text, QString &out)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u > 0x7F || u == u'\\' || u == u'{' || u == u'}')
            return false;
    }
    out.clear();
    out.reserve(text.size() + 8);
    const QStringView all(text);
    qsizetype run = 0; // start of the characters not yet copied
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (!isTaggedAscii(all[i].unicode()))
            continue;
        out += all.sliced(run, i - run);
        appendTag(out, all[i].unicode());
        run = i + 1;
    }
    out += all.sliced(run);
    return true;
}

// The plain display with tags of a record of ASCII characters: a CR LF pair
// and the tabs right after it stay line breaks and indentation, the other
// tagged control characters become tags. False for any other record, which
// takes the conversion.
bool asciiRecordPlainTags(const QString &text, QString &out, bool &withoutBreaks)
{
    withoutBreaks = false;
    // Without early exit and with flags of 16 bits, which the compiler
    // checks many characters at a time (most records are plain).
    const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
    quint16 beyond = 0;
    quint16 tagged = 0;
    for (qsizetype i = 0, n = text.size(); i < n; ++i) {
        const char16_t u = p[i];
        beyond |= u > 0x7F;
        tagged |= (u == 0) | ((u >= 7) & (u <= 13));
    }
    if (beyond)
        return false;
    if (!tagged) {
        // No CR or LF either: they are tagged characters.
        out = text;
        withoutBreaks = true;
        return true;
    }
    out.clear();
    out.reserve(text.size() + 8);
    const QStringView all(text);
    qsizetype run = 0; // start of the characters not yet copied
    for (qsizetype i = 0; i < all.size(); ++i) {
        const char16_t u = all[i].unicode();
        if (!isTaggedAscii(u))
            continue;
        out += all.sliced(run, i - run);
        if (u == u'\r' && i + 1 < all.size() && all[i + 1] == u'\n') {
            out += QLatin1String("\r\n");
            ++i;
            while (i + 1 < all.size() && all[i + 1] == u'\t')
                out += all[++i];
        } else {
            appendTag(out, u);
        }
        run = i + 1;
    }
    out += all.sliced(run);
    return true;
}

// A reference counter's number: the usual few digits read at once, any
// other text by the leading number it begins with, rounded; the panel's
// cap takes one beyond 32 bits as it takes any other large one.
qint32 counterValue(QStringView item)
{
    if (item.size() <= 9 && std::all_of(item.begin(), item.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        qint32 n = 0;
        for (const QChar c : item)
            n = n * 10 + (c.unicode() - u'0');
        return n;
    }
    return RoundToIntegerWithin<qint32>(LeadingNumber(item)).value_or(0);
}

bool isRecordType(qint32 messType)
{
    return messType >= MonRecSend && messType <= MonRecReceivedRepeat;
}

// The tag of a message type, made once for every type.
const QString &messTypeTag(qint32 messType)
{
    static const QList<QString> tags = [] {
        QList<QString> t;
        for (qint32 type = 0; type <= MonStandBy; ++type)
            t.append(GetMessTypeTag(type));
        return t;
    }();
    static const QString none;
    return messType >= 0 && messType < tags.size() ? tags[messType] : none;
}

// Settings and separators of a few characters, compared in place.
bool sameShortText(QStringView a, QStringView b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

qint64 floorSeconds(qint64 ms)
{
    return ms / 1000 - (ms % 1000 < 0 ? 1 : 0);
}

double rounded(double value, int decimals)
{
    const double f = std::pow(10.0, decimals);
    return std::round(value * f) / f;
}

} // namespace

// ---- Display ----

void MonClass::Display(qint32 piMessType, const Variant &pvMessValue)
{
    try {
        const qint32 standby = m_standby;
        if (piMessType <= MonDbAction || standby <= 0 || piMessType == MonStandBy) {
            if (piMessType >= MonErr && piMessType <= MonDbAction) {
                WriteMonLine(piMessType, pvMessValue);
            } else if (piMessType == MonCommState) {
                ShowCommState(RoundToInteger<qint32>(pvMessValue).value_or(0));
            } else if (piMessType == MonLinkState) {
                ShowLinkState(RoundToInteger<qint32>(pvMessValue).value_or(0));
            } else if (piMessType == MonRefNum) {
                ShowRefNum(pvMessValue.toString());
            } else if (piMessType == MonStandBy) {
                const double value = pvMessValue.numericForm().value_or(-1);
                if (value == 0) {
                    const QString refNum = std::exchange(m_deferredRefNum, QString());
                    const QString comm = std::exchange(m_deferredCommState, QString());
                    const QString link = std::exchange(m_deferredLinkState, QString());
                    if (HasValue(Variant(refNum)))
                        ShowRefNum(refNum);
                    if (HasValue(Variant(comm)))
                        ShowCommState(RoundToInteger<qint16>(LeadingNumber(comm)).value_or(0));
                    if (HasValue(Variant(link)))
                        ShowLinkState(RoundToInteger<qint16>(LeadingNumber(link)).value_or(0));
                } else if (value == 2) {
                    WriteMonLine(MonMessLvl2, QStringLiteral("Monitoring goes into Standby Mode\r\n...\r\n...\r\n..."));
                }
            }
            return;
        }
        if (piMessType == MonCommState) {
            m_deferredCommState = pvMessValue.toString();
        } else if (piMessType == MonLinkState) {
            m_deferredLinkState = pvMessValue.toString();
        } else if (piMessType == MonRefNum) {
            const QString value = pvMessValue.toString();
            const QString bar = QStringLiteral("|");
            QString first = GetListItem(m_deferredRefNum, 0, bar);
            QString second = GetListItem(m_deferredRefNum, 1, bar);
            if (const QString item = GetListItem(value, 0, bar); HasValue(Variant(item)))
                first = item;
            if (const QString item = GetListItem(value, 1, bar); HasValue(Variant(item)))
                second = item;
            m_deferredRefNum = first + bar + second;
        }
    } catch (...) {
        // A line or panel that cannot be shown is dropped.
    }
}

void MonClass::DisplayMasked(qint32 piMessType, const QString &actionText)
{
    const bool mask = !m_col || IsMaskNeeded(*m_col, piMessType);
    Display(piMessType, mask ? MaskCardActionText(actionText) : actionText);
}

qint32 MonClass::LineDetail()
{
    try {
        refreshLineSettings();
    } catch (const RaisedError &) {
        // The settings kept from the last reading stay in force.
    }
    return detailLevel();
}

bool MonClass::ShowsLine(qint32 piMessType, qint32 piDetail)
{
    const LineStyle *style = lineStyle(piMessType);
    return style && isShown(*style, piDetail);
}

void MonClass::WriteMonLine(qint32 messType, const Variant &value)
{
    if (value.isObject())
        return;
    refreshLineSettings();
    const qint32 detail = detailLevel();
    if (detail == 0)
        return;
    const LineStyle *style = lineStyle(messType);
    if (!style || !isShown(*style, detail))
        return;

    const bool withRefNum = messType == MonRecSend || messType == MonRecReceived || messType == MonXmlSend
                            || messType == MonXmlReceived;
    static const QString noRefNum;
    MonLineParts line{timeStamp(EventLoop::current().nowMs()),
                      withRefNum && sameShortText(m_settings.monRefNum, u"Y") ? refNumTexts().line : noRefNum,
                      messTypeTag(messType), QString()};

    const QString valueText = value.toString();
    QString text;
    bool rich = false;
    if (sameShortText(m_settings.monType, u"HEX") && isRecordType(messType) && !valueText.isEmpty()) {
        text = StrToHex(valueText, false, QStringLiteral("["), QStringLiteral("]"));
    } else if (valueText.isEmpty()) {
        text.clear();
    } else if (isRecordType(messType)) {
        if (m_charMode == CharModeDriver || m_charMode == CharModeDriverUnicode) {
            // Printable ASCII without RTF's own characters comes back from
            // the rich form unchanged, and other ASCII with its control
            // characters as tags, so the common record skips the round.
            if (IsPlainMonText(valueText)) {
                text = valueText;
                line.textPlain = true;
            } else if (!asciiRecordRound(valueText, text)) {
                text = ConvCharSet(valueText, -1, CP_RtfAnsiTags);
                rich = true;
            }
        } else if (m_charMode == CharModeSystem || m_charMode == CharModeSystemUnicode) {
            if (!asciiRecordPlainTags(valueText, text, line.textPlain))
                text = ConvCharSet(valueText, -1, CP_PlainAnsiTags);
        } else {
            text = valueText;
        }
    } else {
        const qint32 target = m_charMode == CharModeDriver          ? CP_RtfOem
                              : m_charMode == CharModeSystemUnicode ? CP_RtfText
                              : m_charMode == CharModeDriverUnicode ? CP_RtfText2
                                                                    : 0;
        if (target != 0) {
            if ((target == CP_RtfText || target == CP_RtfText2)
                && plainTextRound(valueText, text, m_logType == LogTypeRtf, line.textPlain)) {
                // The common message: what the rich form gives back, without
                // the round.
            } else {
                text = ConvCharSet(valueText, -1, target);
                rich = true;
            }
            if (m_standby < 2)
                m_box.setInsertFont(kArial, m_arialSize);
        } else {
            text = valueText;
        }
    }
    // The line as the box shows it, which is also the plain-text log's line.
    line.text = rich ? RtfFragmentToText(text) : std::move(text);

    if (m_standby < 2) {
        m_box.setInsertColor(style->color);
        m_box.setInsertBold(style->bold);
        // The box keeps the line's parts; only the plain-text log needs them
        // after it.
        if (m_logType == LogTypeRtf)
            AppendToBox(std::move(line));
        else
            AppendToBox(line);
        const MonCharFormat &insert = m_box.insertFormat();
        // The insert font that already is the mode's font needs no text to
        // tell (the usual case, every line).
        const bool driverMode = m_charMode == CharModeDriver || m_charMode == CharModeDriverUnicode;
        const bool systemMode = m_charMode == CharModeSystem || m_charMode == CharModeSystemUnicode;
        const bool isModeFont = (driverMode && insert.fontName == kTerminal && insert.fontSize == m_terminalSize)
                                || (systemMode && insert.fontName == kArial && insert.fontSize == m_arialSize);
        const QString *modeName = driverMode ? &kTerminal : systemMode ? &kArial : nullptr;
        if (modeName && !isModeFont) {
            // "name|size" texts of another font name differ whatever the
            // sizes, unless the name holds the bar itself; only the same
            // name needs the size texts (after a message in another font
            // the name differs).
            const bool differs = (insert.fontName != *modeName && !insert.fontName.contains(u'|'))
                                 || insert.fontName + u'|' + shortestText(insert.fontSize) != GetModeFont();
            if (differs)
                m_box.setInsertFont(*modeName, m_charMode >= CharModeDriver ? m_terminalSize : m_arialSize);
        }
        if (m_box.length() > qint64(m_boxLimit) + m_cutMargin) {
            const double start = GetClock();
            m_box.removeFront(m_box.length() - (qint64(m_boxLimit) - m_cutMargin));
            ShowMonState(MonStateCutTime, GetTimeDiff(start, GetClock()));
        }
    }
    if (m_logType != LogTypeRtf)
        m_plainLog.appendLine({line.stamp, line.refNum, line.tag, line.text});
}

const QString &MonClass::timeStamp(qint64 nowMs)
{
    // The stamp changes with the second, or with the millisecond when the
    // time format shows a fraction, and with the formats and the regional
    // settings that shape it. Texts kept from the last stamp are mostly the
    // very same texts, which compare at once; an equal text read again is
    // kept instead, so that it compares at once from then on.
    const auto same = [](const QString &a, QString &kept) {
        if (sameTextData(a, kept))
            return true;
        if (!sameShortText(a, kept))
            return false;
        kept = a;
        return true;
    };
    const RegionalSettings &regional = RegionalSettings::current();
    const QLocale locale;
    const bool sameShape = m_stampValid && same(m_settings.monDateFormat, m_stampDateFormat)
                           && same(m_settings.monTimeFormat, m_stampTimeFormat)
                           && same(regional.timeSeparator, m_stampTimeSeparator)
                           && same(regional.decimalSeparator, m_stampDecimalSeparator) && locale == m_stampLocale;
    if (!sameShape) {
        m_stampDateFormat = m_settings.monDateFormat;
        m_stampTimeFormat = m_settings.monTimeFormat;
        m_stampTimeSeparator = regional.timeSeparator;
        m_stampDecimalSeparator = regional.decimalSeparator;
        m_stampLocale = locale;
        m_stampFraction = m_stampTimeFormat.contains(u'.');
    }
    const qint64 key = m_stampFraction ? nowMs : floorSeconds(nowMs);
    if (!sameShape || key != m_stampKey) {
        // Date and time of one reading, so a line never pairs a day with
        // the next day's time.
        const LocalClock::Reading now = m_clock.at(nowMs);
        m_stamp = u'[' + FormatMonDate(now.date, now.time, m_stampDateFormat) + u'/'
                  + GetTimeStr(m_stampTimeFormat, now.time) + u']';
        m_stampKey = key;
        m_stampValid = true;
    }
    return m_stamp;
}

const MonClass::RefNumTexts &MonClass::refNumTexts()
{
    // The counters go up and down between a few values as requests are
    // sent and answered: the texts of the last few pairs are kept.
    const QPair<qint16, qint16> values(m_refNum1, m_refNum2);
    for (const RefNumTexts &texts : m_refNumTexts)
        if (!texts.line.isNull() && texts.values == values)
            return texts;
    RefNumTexts &slot = m_refNumTexts[m_nextRefNumTexts];
    m_nextRefNumTexts = (m_nextRefNumTexts + 1) % kRefNumTexts;
    const QString numbers = QString::number(m_refNum1) + u'/' + QString::number(m_refNum2);
    slot.values = values;
    slot.line = u'#' + numbers;
    slot.panel = messTypeTag(MonRefNum) + numbers;
    return slot;
}

void MonClass::plainLogWritten(qsizetype written, qsizetype lost)
{
    // The lines of a batch that went to the file come before those that
    // did not.
    if (written > 0 && m_unwrittenLines > 0) {
        const QString note = QStringLiteral("%1 line(s) could not be written to this log file before this one")
                                 .arg(std::exchange(m_unwrittenLines, 0));
        AppendToBox(note);
        m_plainLog.appendLine(note);
    }
    if (lost == 0)
        return;
    // Reported once per run of refused lines; the report's own line comes
    // back here and only counts.
    const bool first = m_unwrittenLines == 0;
    m_unwrittenLines += lost;
    if (!first)
        return;
    const QString descr
        = QStringLiteral("Cannot write the log file \"%1\": %2").arg(m_plainLog.path(), m_plainLog.errorString());
    AppendToBox(descr);
    if (m_onLogFailure)
        m_onLogFailure(descr);
}

void MonClass::AppendToBox(const QString &line)
{
    m_box.appendLine(line);
    ShowMonState(MonStateBoxSize, double(m_box.length()));
}

void MonClass::AppendToBox(const MonLineParts &line)
{
    m_box.appendLine(line);
    ShowMonState(MonStateBoxSize, double(m_box.length()));
}

void MonClass::AppendToBox(MonLineParts &&line)
{
    m_box.appendLine(std::move(line));
    ShowMonState(MonStateBoxSize, double(m_box.length()));
}

// ---- Panels ----

void MonClass::ShowCommState(qint32 value)
{
    const QString &lamp = value == 0 ? kLmpOn : value == -1 ? kLmpAsyn : value == -2 ? kLmpOff : kLmpDisabl;
    m_stateBar.setPicture(MonStateBar::CommStatePanel, lamp);
    if (m_commStateText.isNull() || value != m_commStateShown) {
        m_commStateText = messTypeTag(MonCommState) + CommStateToStr(value);
        m_commStateShown = value;
    }
    m_stateBar.setText(MonStateBar::CommStatePanel, m_commStateText);
}

void MonClass::ShowLinkState(qint32 value)
{
    const QString &lamp = value == 0 ? kLmpOn : value == -2 ? kLmpAsyn : kLmpOff;
    m_stateBar.setPicture(MonStateBar::LinkStatePanel, lamp);
    if (m_linkStateText.isNull() || value != m_linkStateShown) {
        m_linkStateText = messTypeTag(MonLinkState) + LinkStateToStr(value);
        m_linkStateShown = value;
    }
    m_stateBar.setText(MonStateBar::LinkStatePanel, m_linkStateText);
}

void MonClass::ShowRefNum(const QString &value)
{
    bool over = false;
    qint16 *counters[] = {&m_refNum1, &m_refNum2};
    // The first two items of the list "first|second"; an item that is not
    // there or empty leaves its counter.
    QStringView items[2];
    const QStringView list(value);
    // Short texts: a plain search beats the general one.
    const auto barIn = [](QStringView text) -> qsizetype {
        const auto at = std::find(text.begin(), text.end(), u'|');
        return at == text.end() ? -1 : at - text.begin();
    };
    const qsizetype bar = barIn(list);
    items[0] = bar < 0 ? list : list.first(bar);
    if (bar >= 0) {
        const QStringView rest = list.sliced(bar + 1);
        const qsizetype next = barIn(rest);
        items[1] = next < 0 ? rest : rest.first(next);
    }
    for (int i = 0; i < 2; ++i) {
        const QStringView item = items[i];
        if (item.isEmpty())
            continue;
        const qint32 n = counterValue(item);
        *counters[i] = n > 0 ? qint16(qMin(n, 32767)) : 0;
        if (*counters[i] > 0 && *counters[i] > m_settings.refNum)
            over = true;
    }
    const QString &lamp = m_refNum1 == 0 && m_refNum2 == 0 ? kLmpOn : over ? kLmpOff : kLmpAsyn;
    m_stateBar.setPicture(MonStateBar::RefNumPanel, lamp);
    m_stateBar.setText(MonStateBar::RefNumPanel, refNumTexts().panel);
}

bool MonClass::RaiseMaxTime(double &longest, double newTime)
{
    if (!(newTime > longest))
        return false;
    longest = rounded(newTime, newTime < 0.1 ? 2 : 1);
    if (longest > 2.5)
        m_stateBar.setPicture(kMonState, kLmpOff);
    else if (longest > 1.25 && m_stateBar.panel(kMonState)->picture != kLmpOff)
        m_stateBar.setPicture(kMonState, kLmpAsyn);
    return true;
}

void MonClass::ShowMonState(qint32 type, double value)
{
    if (!m_stateBar.panelAt(MonStateBar::MonStatePanel).visible)
        return;
    bool changed = false;
    if (type == MonStateReset) {
        m_maxCutTime = 0;
        m_maxSaveTime = 0;
        m_stateBar.setPicture(kMonState, kLmpOn);
        m_boxSizeMb = rounded(m_box.length() / kMegabyte, 2);
        changed = true;
    } else if (type == MonStateCutTime) {
        changed = RaiseMaxTime(m_maxCutTime, value);
    } else if (type == MonStateSaveTime) {
        changed = RaiseMaxTime(m_maxSaveTime, value);
    } else if (type == MonStateBoxSize) {
        const double size = rounded(value / kMegabyte, 2);
        if (size != m_boxSizeMb) {
            m_boxSizeMb = size;
            changed = true;
        }
    }
    if (!changed)
        return;
    if (m_boxSizeMb > 1)
        m_boxSizeMb = rounded(m_boxSizeMb, 1);
    QString text = GetMessTypeTag(MonStateReset) + shortestText(m_boxSizeMb) + QStringLiteral("MB/")
                   + (m_maxCutTime >= 10 ? QStringLiteral(">") : QString()) + shortestText(m_maxCutTime) + u's';
    if (m_savPeriod > 0)
        text += (m_maxSaveTime >= 10 ? QStringLiteral("/>") : QStringLiteral("/")) + shortestText(m_maxSaveTime)
                + u's';
    m_stateBar.setText(kMonState, text);
}

void MonClass::moMonStateBar_PanelDblClick(const QString &panelKey)
{
    if (panelKey.compare(kMonState, Qt::CaseInsensitive) == 0)
        ShowMonState(MonStateReset, 0);
}

} // namespace qor
