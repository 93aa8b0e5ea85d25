// Writer and reader of the monitor's rich-text log.
#include "monitor/MonRtfLog.h"

#include "core/CheckedArithmetic.h"
#include "core/CodePage.h"
#include "core/RaisedError.h"

#include <QHash>
#include <QStringList>
#include <optional>

namespace qor {

namespace {

// Turns the monitor box into a rich-text document and such a document back into text and runs.
// Writing first collects the fonts and colours of the runs into tables, then puts out a format
// prefix and the escaped text for each run. Reading walks the source once: the loop splits it into
// groups, control words and characters, and decoded characters end in one sink that acts on the
// destination of the current group. Group state is saved and restored at braces, while the tables
// and the pending fallback count belong to the whole reader.
constexpr qint32 kOemCharset = 255;

QString fontSizeWord(double size)
{
    return QStringLiteral("\\fs%1").arg(qRound(size * 2));
}

qint32 charsetOf(const QString &fontName)
{
    return fontName.compare(QLatin1String("Terminal"), Qt::CaseInsensitive) == 0 ? kOemCharset : 0;
}

void appendEscaped(QString &out, const QString &text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n')
            out += QStringLiteral("\\par\r\n");
        else if (u == u'\\' || u == u'{' || u == u'}')
            out += u'\\', out += c;
        else if (u == u'\t')
            out += QStringLiteral("\\tab ");
        else if (u < 0x20)
            out += QStringLiteral("\\'%1").arg(u, 2, 16, QLatin1Char('0'));
        else if (u > 0x7F)
            out += QStringLiteral("\\u%1?").arg(qint16(u));
        else
            out += c;
    }
}

// ---- Reader ----

enum class Destination { Text, FontTable, ColorTable, Skip };

// Formatting and destination in force inside one group. A copy is pushed at an opening brace and
// taken back at the closing one, so a change made inside a group ends with it.
struct GroupState
{
    Destination destination = Destination::Text;
    qint32 font = 0;
    double size = 12;
    qint32 color = 0;
    bool bold = false;
    qint32 unicodeSkip = 1;
};

// Good for one read: position, tables and output are not reset, so each document or piece needs a
// reader of its own.
class RtfReader
{
public:
    explicit RtfReader(const QString &source) : m_src(source) {}

    // Reads a whole document (fragment false) or a piece without groups.
    bool read(bool fragment);

    QString text;
    QList<MonRun> runs;

private:
    bool controlWord(const QString &word, std::optional<qint32> param, GroupState &state);
    void put(const QString &chars, GroupState &state);
    void putByte(quint8 byte, GroupState &state);
    void skipFallback(GroupState &state);
    MonCharFormat formatOf(const GroupState &state) const;

    const QString m_src;
    qsizetype m_pos = 0;
    qint32 m_codePage = -1;
    qint32 m_pendingSkip = 0;
    QHash<qint32, QString> m_fonts;
    // Number of the font whose name is being gathered, set by \f inside the font table.
    qint32 m_fontInTable = 0;
    QString m_fontName;
    QList<MonColor> m_colors;
    MonColor m_color;
};

MonCharFormat RtfReader::formatOf(const GroupState &state) const
{
    MonCharFormat f;
    f.bold = state.bold;
    f.fontSize = state.size;
    f.fontName = m_fonts.value(state.font);
    // Entry 0 of the colour table is the automatic colour.
    if (state.color > 0 && state.color < m_colors.size())
        f.color = m_colors.at(state.color);
    return f;
}

void RtfReader::put(const QString &chars, GroupState &state)
{
    // A pending fallback swallows one whole call, whatever the destination, before anything is
    // stored.
    if (m_pendingSkip > 0) {
        m_pendingSkip -= 1;
        return;
    }
    switch (state.destination) {
    case Destination::Text: {
        const MonCharFormat f = formatOf(state);
        text += chars;
        // Text of the same format extends the last run, and the run lengths always add up to the
        // length of text.
        if (!runs.isEmpty() && runs.last().format == f)
            runs.last().length += chars.size();
        else
            runs.append(MonRun{chars.size(), f});
        break;
    }
    case Destination::FontTable:
        for (QChar c : chars) {
            if (c == u';') {
                m_fonts.insert(m_fontInTable, m_fontName.trimmed());
                m_fontName.clear();
            } else {
                m_fontName += c;
            }
        }
        break;
    case Destination::ColorTable:
        // A semicolon stores the components gathered so far and clears them. The lone first one
        // that the writer puts out adds a default entry as 0, so \cf1 finds the first real colour
        // at index 1.
        if (chars.contains(u';')) {
            m_colors.append(m_color);
            m_color = MonColor();
        }
        break;
    case Destination::Skip:
        break;
    }
}

void RtfReader::putByte(quint8 byte, GroupState &state)
{
    QString c = QString(QChar(byte));
    if (byte > 0x7F) {
        try {
            c = DecodeFromCodePage(QByteArray(1, char(byte)), m_codePage);
        } catch (const RaisedError &) {
            // A byte that the document's code page lacks keeps its value.
        }
    }
    put(c, state);
}

// False for a parameter beyond the width of what it sets (a colour
// component beyond a byte, a character beyond 16 bits): the text is no log
// this reader can show, rather than one with other colours or characters.
bool RtfReader::controlWord(const QString &word, std::optional<qint32> param, GroupState &state)
{
    const bool colourWord = word == u"red" || word == u"green" || word == u"blue";
    if (param && colourWord && !CheckedFit<quint8>(*param))
        return false;
    if (param && word == u"u" && (*param < -32768 || *param > 65535))
        return false;
    static const QStringList skipped = {QStringLiteral("stylesheet"), QStringLiteral("info"),
                                        QStringLiteral("pict"),       QStringLiteral("header"),
                                        QStringLiteral("footer"),     QStringLiteral("generator"),
                                        QStringLiteral("object")};
    if (word == u"fonttbl")
        state.destination = Destination::FontTable;
    else if (word == u"colortbl")
        state.destination = Destination::ColorTable;
    else if (skipped.contains(word))
        state.destination = Destination::Skip;
    else if (word == u"ansicpg" && param)
        m_codePage = *param;
    else if (word == u"f" && param) {
        // \f defines an entry while the font table is read and selects one everywhere else.
        if (state.destination == Destination::FontTable)
            m_fontInTable = *param;
        else
            state.font = *param;
    } else if (word == u"fs" && param)
        state.size = *param / 2.0;
    else if (word == u"cf" && param)
        state.color = *param;
    else if (word == u"b")
        state.bold = !param || *param != 0;
    else if (word == u"plain") {
        state.bold = false;
        state.color = 0;
        state.size = 12;
    } else if (word == u"red" && param)
        m_color.red = quint8(*param);
    else if (word == u"green" && param)
        m_color.green = quint8(*param);
    else if (word == u"blue" && param)
        m_color.blue = quint8(*param);
    else if (word == u"par" || word == u"line")
        put(QStringLiteral("\n"), state);
    else if (word == u"tab")
        put(QStringLiteral("\t"), state);
    else if (word == u"uc" && param)
        state.unicodeSkip = qMax(0, *param);
    else if (word == u"u" && param) {
        put(QString(QChar(char16_t(*param < 0 ? *param + 65536 : *param))), state);
        // Set after the character is stored, since put would otherwise drop the character itself
        // as a fallback.
        m_pendingSkip = state.unicodeSkip;
    } else if (word == u"lquote")
        put(QStringLiteral("\u2018"), state);
    else if (word == u"rquote")
        put(QStringLiteral("\u2019"), state);
    else if (word == u"ldblquote")
        put(QStringLiteral("\u201C"), state);
    else if (word == u"rdblquote")
        put(QStringLiteral("\u201D"), state);
    else if (word == u"endash")
        put(QStringLiteral("\u2013"), state);
    else if (word == u"emdash")
        put(QStringLiteral("\u2014"), state);
    else if (word == u"bullet")
        put(QStringLiteral("\u2022"), state);
    // Every other control word changes nothing the monitor shows.
    return true;
}

// Runs until the outermost group closes or, for a fragment, until the source ends. A false result
// can leave text and runs partly filled, so a caller that needs all or nothing must copy them only
// on success.
bool RtfReader::read(bool fragment)
{
    QList<GroupState> stack;
    GroupState state;
    if (!fragment) {
        if (!m_src.startsWith(QLatin1String("{\\rtf")))
            return false;
    }
    while (m_pos < m_src.size()) {
        const QChar c = m_src[m_pos];
        if (c == u'{') {
            if (fragment)
                return false;
            stack.append(state);
            ++m_pos;
            continue;
        }
        if (c == u'}') {
            if (stack.isEmpty())
                return false;
            // Going back to the outer state also ends a table or skipped destination.
            state = stack.takeLast();
            ++m_pos;
            // What follows the outermost closing brace is ignored, such as the line break the
            // writer adds there.
            if (stack.isEmpty() && !fragment)
                return true;
            continue;
        }
        if (c == u'\r' || c == u'\n') {
            ++m_pos;
            continue;
        }
        if (c != u'\\') {
            // A document read as bytes holds raw bytes of its code page; a
            // piece of text holds characters.
            if (!fragment && c.unicode() > 0x7F && c.unicode() <= 0xFF)
                putByte(quint8(c.unicode()), state);
            else
                put(QString(c), state);
            ++m_pos;
            continue;
        }
        // A control word or symbol.
        ++m_pos;
        if (m_pos >= m_src.size())
            return false;
        const QChar s = m_src[m_pos];
        if (s.isLetter() && s.unicode() < 0x80) {
            const qsizetype start = m_pos;
            while (m_pos < m_src.size() && m_src[m_pos].isLetter() && m_src[m_pos].unicode() < 0x80)
                ++m_pos;
            const QString word = m_src.mid(start, m_pos - start);
            std::optional<qint32> param;
            const qsizetype numStart = m_pos;
            if (m_pos < m_src.size() && m_src[m_pos] == u'-')
                ++m_pos;
            while (m_pos < m_src.size() && m_src[m_pos].isDigit() && m_src[m_pos].unicode() < 0x80)
                ++m_pos;
            if (m_pos > numStart) {
                bool ok = false;
                // A lone minus sign or a number beyond 32 bits leaves the word without a
                // parameter.
                const qint32 value = m_src.mid(numStart, m_pos - numStart).toInt(&ok);
                if (ok)
                    param = value;
            }
            // One space ends the word and is not text; a second one would be shown.
            if (m_pos < m_src.size() && m_src[m_pos] == u' ')
                ++m_pos;
            const qint32 skipBefore = m_pendingSkip;
            if (!controlWord(word, param, state))
                return false;
            // A control word in place of the fallback character counts as it.
            if (skipBefore > 0 && word != u"u")
                m_pendingSkip = skipBefore - 1;
            continue;
        }
        ++m_pos;
        switch (s.unicode()) {
        case u'\\':
        case u'{':
        case u'}':
            put(QString(s), state);
            break;
        case u'\'': {
            bool ok = false;
            const uint byte = m_src.mid(m_pos, 2).toUInt(&ok, 16);
            // The length check refuses an escape cut off after one digit, which would still
            // convert.
            if (!ok || m_pos + 2 > m_src.size())
                return false;
            m_pos += 2;
            putByte(quint8(byte), state);
            break;
        }
        case u'*':
            state.destination = Destination::Skip;
            break;
        case u'~':
            put(QStringLiteral("\u00A0"), state);
            break;
        case u'_':
            put(QStringLiteral("-"), state);
            break;
        case u'\r':
        case u'\n':
            put(QStringLiteral("\n"), state);
            break;
        default:
            // Optional hyphens and other symbols show nothing.
            break;
        }
    }
    // A document that ends before its last group is closed is cut off.
    return fragment;
}

} // namespace

QByteArray WriteRtfLog(const MonBox &box)
{
    // The box font comes first because \deff0 and the opening \f0 refer to index 0.
    QStringList fonts{box.fontName()};
    for (const MonRun &run : box.runs())
        if (!fonts.contains(run.format.fontName))
            fonts.append(run.format.fontName);
    QList<MonColor> colors;
    for (const MonRun &run : box.runs())
        if (!colors.contains(run.format.color))
            colors.append(run.format.color);

    QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg%1\\deff0{\\fonttbl").arg(GetAnsiCodePage());
    for (qsizetype i = 0; i < fonts.size(); ++i) {
        out += QStringLiteral("{\\f%1\\fnil\\fcharset%2 ").arg(i).arg(charsetOf(fonts[i]));
        appendEscaped(out, fonts[i]);
        out += QStringLiteral(";}");
    }
    out += QStringLiteral("}\r\n{\\colortbl ;");
    for (const MonColor &c : colors)
        out += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(c.red).arg(c.green).arg(c.blue);
    out += QStringLiteral("}\r\n\\viewkind4\\uc1\\pard\\f0") + fontSizeWord(box.fontSize()) + u' ';

    qsizetype pos = 0;
    for (const MonRun &run : box.runs()) {
        const MonCharFormat &f = run.format;
        // Each run restates its whole format after \plain, so nothing carries over from the run
        // before. The colour number is one higher than the list position because entry 0 is the
        // empty one: the first colour is \cf1.
        out += QStringLiteral("\\plain\\f%1").arg(fonts.indexOf(f.fontName)) + fontSizeWord(f.fontSize)
               + QStringLiteral("\\cf%1").arg(colors.indexOf(f.color) + 1) + (f.bold ? QStringLiteral("\\b ") : QStringLiteral(" "));
        appendEscaped(out, box.text().mid(pos, run.length));
        pos += run.length;
    }
    out += QStringLiteral("}\r\n");
    return out.toLatin1();
}

bool ReadRtfLog(const QByteArray &data, QString &text, QList<MonRun> &runs)
{
    // Latin-1 gives each byte the character of the same value, from which read gets the raw byte
    // back for code page decoding.
    RtfReader reader(QString::fromLatin1(data));
    if (!reader.read(false))
        return false;
    text = reader.text;
    runs = reader.runs;
    return true;
}

// An empty text counts as plain, while 0x7F does not.
bool IsPlainMonText(const QString &text)
{
    // Without early exit and with a flag of 16 bits, which the compiler
    // checks many characters at a time (most lines are plain).
    const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
    quint16 other = 0;
    for (qsizetype i = 0, n = text.size(); i < n; ++i) {
        const char16_t u = p[i];
        other |= (u < 0x20) | (u > 0x7E) | (u == u'\\') | (u == u'{') | (u == u'}');
    }
    return other == 0;
}

QString RtfFragmentToText(const QString &fragment)
{
    // A line is split at its CR LF pairs, each part a paragraph of its own.
    QStringList parts;
    // The split is needed because read drops raw line breaks. With a new reader for each part,
    // formatting and a pending fallback do not reach into the next line.
    for (const QString &part : fragment.split(QStringLiteral("\r\n"))) {
        RtfReader reader(part);
        // The result is not used: a part with an unescaped brace gives the text before it, so ab{c
        // becomes ab.
        reader.read(true);
        parts.append(reader.text);
    }
    return parts.join(u'\n');
}

} // namespace qor
