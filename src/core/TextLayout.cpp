// Text layout in fixed-width lines.
#include "core/TextLayout.h"

#include "core/RecordFields.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <limits>

namespace qor {

namespace {

// Lays text out by counting characters. WrapText splits at CR LF, asks breakPosition where to cut
// a long line and passes each piece to AlignLine; PackLines instead fills lines with equal-width
// items, piece by piece. Text positions count from 1, with 0 for no break found, so they turn into
// indexes by subtracting 1. A break position is also the length of the piece that ends with that
// character.
constexpr QStringView kBreakChars = u" .,;:-_!?(/+";

QString blanks(qsizetype n)
{
    return n > 0 ? QString(n, u' ') : QString();
}

QString withoutLeadingBlanks(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    return text.mid(i);
}

QString withoutTrailingBlanks(const QString &text)
{
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == u' ')
        --n;
    return text.left(n);
}

// The text made exactly width characters long: blank-padded or cut.
QString fitLeft(const QString &text, qsizetype width, bool trim = false)
{
    return AlignLeft(text, QStringLiteral(" "), qint32(width), trim);
}

// The position of the break for a rest longer than the width: the last break
// character within the width, or the first one when it already lies beyond.
qsizetype breakPosition(const QString &rest, qint16 width)
{
    qsizetype position = FindBreakChar(rest, 1);
    if (position == 0 || position > width)
        return position;
    // Steps from break to break while they still fit: "ab cd efgh" at width 7 has breaks at 3 and
    // 6, so 6 is returned and the first line is "ab cd " with its blank.
    for (qsizetype next = FindBreakChar(rest, qint16(position + 1)); next > 0 && next <= width;
         next = FindBreakChar(rest, qint16(next + 1)))
        position = next;
    return position;
}

} // namespace

QStringList WrapText(const QString &text, qint16 width, qint16 alignment, bool pad, bool leftTrim)
{
    QStringList lines;
    if (text.isEmpty())
        return lines;
    if (width < 1)
        throw RaisedError(Config_InvValue, QStringLiteral("UtilityModule/WrapText/"),
                          QStringLiteral("Line width %1 is below 1").arg(width));
    for (QString source : text.split(QStringLiteral("\r\n"))) {
        if (leftTrim)
            source = withoutLeadingBlanks(source);
        // Also keeps an empty source line as a line of its own; the loop below would add nothing
        // for it.
        if (source.size() <= width) {
            lines.append(AlignLine(source, width, alignment, pad));
            continue;
        }
        QString rest = source;
        while (!rest.isEmpty()) {
            qsizetype cut = rest.size();
            if (rest.size() > width) {
                const qsizetype position = breakPosition(rest, width);
                // No break, or one at or beyond the width, cuts at the width. The cut is thus at
                // least 1 and the loop always moves on.
                cut = (position > 0 && position < width) ? position : width;
            }
            lines.append(AlignLine(rest.left(cut), width, alignment, pad));
            rest = rest.mid(cut);
        }
    }
    return lines;
}

qint16 FindBreakChar(const QString &text, qint16 start)
{
    for (qsizetype i = qMax<qsizetype>(start, 1) - 1; i < text.size(); ++i) {
        if (kBreakChars.contains(text[i]))
            return qint16(qMin<qsizetype>(i + 1, std::numeric_limits<qint16>::max()));
    }
    return 0;
}

QString AlignLine(const QString &line, qint16 width, qint16 alignment, bool pad)
{
    switch (alignment) {
    case AlignLineRight: {
        const QString trimmed = withoutTrailingBlanks(line);
        return blanks(width - trimmed.size()) + trimmed;
    }
    case AlignLineCentred: {
        const qsizetype room = width - line.size();
        if (room <= 0)
            return line;
        // An odd room puts the extra blank in front: 5 free columns give 3 before and 2 behind.
        return blanks(room / 2 + room % 2) + line + (pad ? blanks(room / 2) : QString());
    }
    default:
        return pad ? line + blanks(width - line.size()) : line;
    }
}

qint16 PackLines(const QStringList &items, QStringList &lines, qint16 width, qint16 itemWidth, bool trim)
{
    if (width < 1 || itemWidth < 0)
        return -1;
    // line, column and position count from 1, item from 0; position is where the unwritten part of
    // the current item begins. Each turn writes one piece.
    qsizetype line = 1;
    qsizetype column = 1;
    qsizetype item = 0;
    qsizetype position = 1;
    for (;;) {
        if (line > std::numeric_limits<qint16>::max())
            return -1;
        while (lines.size() < line)
            lines.append(QString());
        // Tested after the line was added, so a filled last line is followed by an empty one that
        // counts: two items of 2 at width 4 return 2.
        if (item >= items.size())
            return qint16(line);
        const QString whole = fitLeft(items[item], itemWidth, trim);
        const QString part = whole.mid(position - 1);
        const qsizetype room = width - column + 1;
        const QString written = part.left(room);
        QString &current = lines[line - 1];
        // Keeps only the columns before this piece; older text from there on is dropped.
        current = fitLeft(current, column - 1) + written;
        if (part.size() < room) {
            column += part.size();
            ++item;
            position = 1;
        } else {
            if (part.size() == room) {
                ++item;
                position = 1;
            } else {
                // An item of 10 at width 4, begun in column 1, is written from positions 1, 5 and
                // 9, and the next item starts in column 3.
                position += room;
            }
            ++line;
            column = 1;
        }
    }
}

} // namespace qor
