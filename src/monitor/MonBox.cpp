// The monitor box model.
#include "monitor/MonBox.h"

#include <QMetaMethod>
#include <QSignalBlocker>

namespace qor {

QString MonBoxLineBreaks(const QString &text)
{
    const qsizetype from = text.indexOf(u'\r');
    if (from < 0)
        return text;
    QString out;
    out.reserve(text.size());
    out.append(QStringView(text).left(from));
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text[i] == u'\r') {
            out += u'\n';
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

namespace {

// The CR LF pairs of the text, counted without early exit and in counters
// of 16 bits (in stretches short enough for them), so that the compiler
// counts many characters at a time.
qsizetype crLfPairs(const char16_t *p, qsizetype size)
{
    constexpr qsizetype kStretch = 0x7FFF;
    qsizetype pairs = 0;
    for (qsizetype start = 0; start + 1 < size; start += kStretch) {
        const qsizetype end = qMin(size - 1, start + kStretch);
        quint16 counted = 0;
        for (qsizetype i = start; i < end; ++i)
            counted += quint16((p[i] == u'\r') & (p[i + 1] == u'\n'));
        pairs += counted;
    }
    return pairs;
}

// Appends the parts joined, with every line break (CR LF, CR or LF) as one
// LF, as MonBoxLineBreaks gives them.
void appendBoxText(QString &out, const MonLineParts &line)
{
    bool afterCr = false;
    for (const QString *part : {&line.stamp, &line.refNum, &line.tag, &line.text}) {
        const QStringView p(*part);
        if (p.isEmpty())
            continue;
        qsizetype run = afterCr && p.front() == u'\n' ? 1 : 0; // start of what is not yet copied
        for (qsizetype at = p.indexOf(u'\r', run); at >= 0; at = p.indexOf(u'\r', run)) {
            out.append(p.sliced(run, at - run));
            out.append(u'\n');
            run = at + 1 < p.size() && p[at + 1] == u'\n' ? at + 2 : at + 1;
        }
        if (run < p.size())
            out.append(p.sliced(run));
        afterCr = p.back() == u'\r';
    }
}

} // namespace

MonBox::MonBox(QObject *parent) : QObject(parent)
{
    m_insert.fontName = m_fontName;
    m_insert.fontSize = m_fontSize;
}

MonBox::PartShape MonBox::shapeOf(const QString &part)
{
    PartShape shape;
    const qsizetype size = part.size();
    if (size == 0)
        return shape;
    const char16_t *p = reinterpret_cast<const char16_t *>(part.constData());
    shape.chars = size - crLfPairs(p, size);
    shape.startsLf = p[0] == u'\n';
    shape.endsCr = p[size - 1] == u'\r';
    return shape;
}

const MonBox::PartShape &MonBox::knownShape(qsizetype position, const QString &part)
{
    // A text that shares its data with the one kept is that very text: a
    // change would have given it data of its own.
    KnownShapes &known = m_known[position];
    for (int i = 0; i < kShapesKept; ++i)
        if (part.isSharedWith(known.texts[i]))
            return known.shapes[i];
    const int slot = known.next;
    known.next = (slot + 1) % kShapesKept;
    known.shapes[slot] = shapeOf(part);
    known.texts[slot] = part;
    return known.shapes[slot];
}

qsizetype MonBox::lineLength(const MonLineParts &line)
{
    // A CR LF pair, also one split between two parts, counts once.
    const PartShape textShape = line.textPlain ? PartShape{line.text.size(), false, false} : shapeOf(line.text);
    const PartShape *shapes[] = {&knownShape(0, line.stamp), &knownShape(1, line.refNum), &knownShape(2, line.tag),
                                 &textShape};
    const QString *parts[] = {&line.stamp, &line.refNum, &line.tag, &line.text};
    qsizetype n = 1; // the closing line break
    bool afterCr = false;
    for (int i = 0; i < 4; ++i) {
        if (parts[i]->isEmpty())
            continue;
        n += shapes[i]->chars - (afterCr && shapes[i]->startsLf ? 1 : 0);
        afterCr = shapes[i]->endsCr;
    }
    return n;
}

void MonBox::makeWhole(Entry &entry)
{
    if (entry.whole)
        return;
    QString text;
    text.reserve(entry.length);
    appendBoxText(text, entry.parts);
    text.append(u'\n');
    entry.parts = MonLineParts{QString(), QString(), QString(), std::move(text), false};
    entry.whole = true;
}

const QString &MonBox::text() const
{
    if (!m_textValid) {
        m_text.clear();
        m_text.reserve(m_length);
        for (qsizetype i = 0; i < m_count; ++i) {
            const Entry &entry = entryAt(i);
            if (entry.whole) {
                m_text.append(QStringView(entry.parts.text).sliced(i == 0 ? m_headCut : 0));
            } else {
                // Only the oldest entry is ever cut, and a cut one is whole.
                appendBoxText(m_text, entry.parts);
                m_text.append(u'\n');
            }
        }
        m_textValid = true;
    }
    return m_text;
}

const QList<MonRun> &MonBox::runs() const
{
    if (!m_runsValid) {
        m_runs.clear();
        for (qsizetype i = 0; i < m_count; ++i) {
            const Entry &entry = entryAt(i);
            const qsizetype length = entryLength(i);
            if (!m_runs.isEmpty() && m_runs.last().format == entry.format)
                m_runs.last().length += length;
            else
                m_runs.append(MonRun{length, entry.format});
        }
        m_runsValid = true;
    }
    return m_runs;
}

MonCharFormat MonBox::formatAt(qsizetype position) const
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < m_count; ++i) {
        start += entryLength(i);
        if (position < start)
            return entryAt(i).format;
    }
    return m_insert;
}

void MonBox::setInsertFont(const QString &name, double size)
{
    m_insert.fontName = name;
    m_insert.fontSize = size;
}

void MonBox::setFont(const QString &name, double size, bool bold)
{
    m_fontName = name;
    m_fontSize = size;
    m_fontBold = bold;
    setInsertFont(name, size);
    emit fontChanged();
}

void MonBox::setFontCharset(qint32 charset)
{
    m_fontCharset = charset;
    emit fontChanged();
}

MonBox::Entry &MonBox::nextSlot()
{
    if (m_count == m_ring.size() && m_head == 0) {
        // Full and not wrapped, as until the first cut: the ring grows at
        // its end.
        m_ring.emplaceBack();
        return m_ring.last();
    }
    if (m_count == m_ring.size()) {
        // Full: the ring doubles, its oldest entry first again. It stops
        // growing once the box is cut to its limit.
        QList<Entry> grown;
        grown.reserve(qMax<qsizetype>(64, m_ring.size() * 2));
        for (qsizetype i = 0; i < m_count; ++i)
            grown.append(std::move(m_ring[(m_head + i) % m_ring.size()]));
        grown.resize(grown.capacity());
        m_ring = std::move(grown);
        m_head = 0;
    }
    return m_ring[(m_head + m_count) % m_ring.size()];
}

void MonBox::pushed(Entry &slot)
{
    slot.format = m_insert;
    ++m_count;
    m_length += slot.length;
    m_textValid = m_runsValid = false;
}

void MonBox::push(const QString &added)
{
    Entry &slot = nextSlot();
    slot.parts = MonLineParts{QString(), QString(), QString(), added, false};
    slot.length = added.size();
    slot.whole = true;
    pushed(slot);
    emit appended(added, m_insert);
}

void MonBox::append(const QString &text)
{
    const QString added = MonBoxLineBreaks(text);
    if (!added.isEmpty())
        push(added);
}

void MonBox::appendLine(const QString &line)
{
    push(MonBoxLineBreaks(line) + u'\n');
}

void MonBox::appendLine(const MonLineParts &line)
{
    Entry &slot = nextSlot();
    slot.parts = line;
    pushedLine(slot);
}

void MonBox::appendLine(MonLineParts &&line)
{
    Entry &slot = nextSlot();
    slot.parts = std::move(line);
    pushedLine(slot);
}

void MonBox::pushedLine(Entry &slot)
{
    slot.length = lineLength(slot.parts);
    slot.whole = false;
    pushed(slot);
    // Put together only for a view that mirrors the box as it grows.
    static const QMetaMethod appendedSignal = QMetaMethod::fromSignal(&MonBox::appended);
    if (m_appendedWatched && isSignalConnected(appendedSignal)) {
        makeWhole(slot);
        emit appended(slot.parts.text, m_insert);
    }
}

void MonBox::connectNotify(const QMetaMethod &signal)
{
    static const QMetaMethod appendedSignal = QMetaMethod::fromSignal(&MonBox::appended);
    if (signal == appendedSignal)
        m_appendedWatched = true;
    QObject::connectNotify(signal);
}

void MonBox::removeFront(qsizetype count)
{
    count = qBound<qsizetype>(0, count, m_length);
    if (count == 0)
        return;
    m_length -= count;
    qsizetype left = count;
    while (left > 0) {
        const qsizetype held = entryLength(0);
        if (held > left) {
            makeWhole(entryAt(0));
            m_headCut += left;
            break;
        }
        left -= held;
        m_ring[m_head] = Entry();
        m_head = (m_head + 1) % m_ring.size();
        --m_count;
        m_headCut = 0;
    }
    m_textValid = m_runsValid = false;
    emit frontRemoved(count);
}

void MonBox::clearRing()
{
    m_ring.clear();
    m_head = m_count = m_headCut = m_length = 0;
    m_textValid = m_runsValid = false;
}

void MonBox::load(const QString &text, const QList<MonRun> &runs)
{
    clearRing();
    const QString all = MonBoxLineBreaks(text);
    const MonCharFormat insert = m_insert;
    {
        // Without signals: the view reloads once at the end.
        const QSignalBlocker quiet(this);
        qsizetype covered = 0;
        for (const MonRun &run : runs) {
            const qsizetype length = qMin(run.length, all.size() - covered);
            if (length <= 0)
                continue;
            m_insert = run.format;
            push(all.mid(covered, length));
            covered += length;
        }
        m_insert = insert;
        if (covered < all.size())
            push(all.mid(covered));
    }
    emit reloaded();
}

QString MonBox::plainText() const
{
    QString out = text();
    out.replace(u'\n', QStringLiteral("\r\n"));
    return out;
}

} // namespace qor
