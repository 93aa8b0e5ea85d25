// The monitor box without a window: the text of the monitor with the colour,
// boldness and font of every stretch of it, the box font and the format of
// the insertion point, which new text takes. Line breaks are held as one
// character each, so positions count as the box counts them. A view mirrors
// the box through its signals and never changes it.
//
// The box holds its text as a ring of the texts appended to it (a line each,
// as the monitor appends them), so that a line costs the same in a full box
// as in an empty one: appending keeps the line as it is, and cutting the
// oldest text drops whole entries from the ring's head and at most shortens
// one. The whole text and its runs are put together only when read. A
// monitor line is kept in the parts the monitor has at hand (its time stamp,
// reference numbers, tag and text, most of them shared with other lines) and
// is put together only when it is read: by a view that mirrors the box, or
// when the whole text is asked for.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace qor {

struct MonColor
{
    quint8 red = 0;
    quint8 green = 0;
    quint8 blue = 0;
    friend bool operator==(const MonColor &, const MonColor &) = default;
};

struct MonCharFormat
{
    MonColor color;
    bool bold = false;
    QString fontName;
    double fontSize = 8;
    friend bool operator==(const MonCharFormat &, const MonCharFormat &) = default;
};

// A monitor line in its parts, in the order they are shown.
struct MonLineParts
{
    QString stamp;
    QString refNum;
    QString tag;
    QString text;
    // Set by a caller that has looked already: the text holds no CR and no
    // LF, so the box need not look again.
    bool textPlain = false;
};

// A stretch of the box text in one format.
struct MonRun
{
    qsizetype length = 0;
    MonCharFormat format;
};

class MonBox : public QObject
{
    Q_OBJECT
public:
    explicit MonBox(QObject *parent = nullptr);

    // The whole text and its runs, valid until the box next changes.
    const QString &text() const;
    // Characters in the box; the insertion point stands at the end.
    qsizetype length() const { return m_length; }
    const QList<MonRun> &runs() const;
    // The format of the character at the position (the insertion point's
    // format past the end).
    MonCharFormat formatAt(qsizetype position) const;

    // The format that appended text takes.
    const MonCharFormat &insertFormat() const { return m_insert; }
    void setInsertColor(const MonColor &color) { m_insert.color = color; }
    void setInsertBold(bool bold) { m_insert.bold = bold; }
    void setInsertFont(const QString &name, double size);

    // The box font; a font set on the box also becomes the insertion point's.
    const QString &fontName() const { return m_fontName; }
    double fontSize() const { return m_fontSize; }
    bool fontBold() const { return m_fontBold; }
    // 0 the ANSI character set, 255 the OEM one.
    qint32 fontCharset() const { return m_fontCharset; }
    void setFont(const QString &name, double size, bool bold);
    void setFontCharset(qint32 charset);

    // Appends text in the insertion point's format; CR LF and a lone CR or
    // LF become one line break.
    void append(const QString &text);
    // Appends the text and a line break: append(line + "\r\n").
    void appendLine(const QString &line);
    // The same for a line in parts: appendLine(stamp + refNum + tag + text).
    void appendLine(const MonLineParts &line);
    void appendLine(MonLineParts &&line);
    // Removes the oldest characters.
    void removeFront(qsizetype count);
    // Replaces the whole content (a loaded log); runs that do not cover the
    // text exactly are mended to do so.
    void load(const QString &text, const QList<MonRun> &runs);

    // The text with its line breaks as CR LF, as a plain-text file holds it.
    QString plainText() const;

signals:
    void appended(const QString &text, const qor::MonCharFormat &format);
    void frontRemoved(qsizetype count);
    // The whole content was replaced.
    void reloaded();
    void fontChanged();

protected:
    void connectNotify(const QMetaMethod &signal) override;

private:
    // One appended text in the format it took.
    struct Entry
    {
        // The box text in parts.text alone when whole, else the line in its
        // parts as appended (line breaks in any form, no closing break).
        MonLineParts parts;
        // Characters in the box, the closing line break included.
        qsizetype length = 0;
        bool whole = true;
        MonCharFormat format;
    };

    // What the box knows of one of the leading parts of the last line (time
    // stamp, reference numbers, tag), which most lines share: its characters
    // in the box and whether it starts with an LF or ends with a CR.
    struct PartShape
    {
        qsizetype chars = 0;
        bool startsLf = false;
        bool endsCr = false;
    };
    static PartShape shapeOf(const QString &part);
    const PartShape &knownShape(qsizetype position, const QString &part);
    // The characters of the line in the box, its closing break included.
    qsizetype lineLength(const MonLineParts &line);

    Entry &nextSlot();
    // Keeps the line just taken in parts, or puts it together for a view
    // that mirrors the box.
    void pushedLine(Entry &slot);
    void pushed(Entry &slot);
    void push(const QString &added);
    void clearRing();
    Entry &entryAt(qsizetype index) { return m_ring[(m_head + index) % m_ring.size()]; }
    const Entry &entryAt(qsizetype index) const { return m_ring[(m_head + index) % m_ring.size()]; }
    // The characters of the entry that are still in the box.
    qsizetype entryLength(qsizetype index) const { return entryAt(index).length - (index == 0 ? m_headCut : 0); }
    // Puts the parts of an entry together into its box text.
    static void makeWhole(Entry &entry);

    // Entries from the oldest (at m_head) on, m_count of them; the oldest
    // has lost its first m_headCut characters to a cut.
    QList<Entry> m_ring;
    qsizetype m_head = 0;
    qsizetype m_count = 0;
    qsizetype m_headCut = 0;
    qsizetype m_length = 0;
    // The whole text and its runs, put together on demand.
    mutable QString m_text;
    mutable QList<MonRun> m_runs;
    mutable bool m_textValid = true;
    mutable bool m_runsValid = true;
    // For each leading part the last few texts seen (a box's lines take
    // turns between a few tags and counters), replaced in turn.
    static constexpr int kShapesKept = 8;
    struct KnownShapes
    {
        PartShape shapes[kShapesKept];
        QString texts[kShapesKept]; // the parts the shapes tell of
        int next = 0;
    };
    KnownShapes m_known[3];
    MonCharFormat m_insert;
    QString m_fontName = QStringLiteral("Arial Unicode MS");
    double m_fontSize = 8;
    bool m_fontBold = false;
    qint32 m_fontCharset = 0;
    // Set once something has been connected to appended: only then may a
    // line need putting together as it is appended.
    bool m_appendedWatched = false;
};

// Line breaks of any form (CR LF, CR, LF) as one LF each.
QString MonBoxLineBreaks(const QString &text);

} // namespace qor
