// Free text laid out in fixed-width lines for devices that show or print text
// in a grid of characters (television screens, receipts): messages broken into
// aligned lines, and fixed-width items laid side by side into longer lines.
#pragma once

#include <QString>
#include <QStringList>

namespace qor {

// Alignment codes of AlignLine and WrapText; any other value is left.
enum LineAlignment : qint16 { AlignLineRight = 1, AlignLineCentred = 2 };

// Breaks text into lines of at most width characters: first at every CR LF,
// then each longer line after the last break character (" .,;:-_!?(/+") that
// lies within the width, or hard at the width when there is none. Each line
// is aligned with AlignLine; leftTrim removes leading blanks of every source
// line first. An empty text gives no lines. Throws a configuration error for
// a width below 1.
QStringList WrapText(const QString &text, qint16 width, qint16 alignment, bool pad, bool leftTrim);
// Position (from 1) of the first break character at or after start, 0 when
// there is none. A start below 1 searches from the first character.
qint16 FindBreakChar(const QString &text, qint16 start);
// Right (1): trailing blanks removed, blanks in front up to the width.
// Centred (2): blanks in front, half the free room rounded up; with pad, half
// rounded down behind. Left (other): with pad, blanks behind up to the width.
// A line longer than the width is never cut.
QString AlignLine(const QString &line, qint16 width, qint16 alignment, bool pad);
// Lays the items, each made exactly itemWidth long (blanks trimmed first when
// trim is set), side by side into lines of width characters, continuing an
// item on the next line where it does not fit. Lines already in the list are
// kept and written over from the first. Returns the number of lines used (the
// last may be empty), -1 for a width below 1 or a negative item width.
qint16 PackLines(const QStringList &items, QStringList &lines, qint16 width, qint16 itemWidth, bool trim);

} // namespace qor
