// The monitor box without a window: the text of the monitor with the colour,
// boldness and font of every stretch of it, the box font and the format of
// the insertion point, which new text takes. Line breaks are held as one
// character each, so positions count as the box counts them. A view mirrors
// the box through its signals and never changes it.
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

    const QString &text() const { return m_text; }
    // Characters in the box; the insertion point stands at the end.
    qsizetype length() const { return m_text.size(); }
    const QList<MonRun> &runs() const { return m_runs; }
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

private:
    QString m_text;
    QList<MonRun> m_runs;
    MonCharFormat m_insert;
    QString m_fontName = QStringLiteral("Arial Unicode MS");
    double m_fontSize = 8;
    bool m_fontBold = false;
    qint32 m_fontCharset = 0;
};

// Line breaks of any form (CR LF, CR, LF) as one LF each.
QString MonBoxLineBreaks(const QString &text);

} // namespace qor
