// The monitor box model.
#include "monitor/MonBox.h"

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

MonBox::MonBox(QObject *parent) : QObject(parent)
{
    m_insert.fontName = m_fontName;
    m_insert.fontSize = m_fontSize;
}

QStringView MonBox::entryText(qsizetype index) const
{
    const QStringView text(entryAt(index).text);
    return index == 0 ? text.mid(m_headCut) : text;
}

const QString &MonBox::text() const
{
    if (!m_textValid) {
        m_text.clear();
        m_text.reserve(m_length);
        for (qsizetype i = 0; i < m_count; ++i)
            m_text.append(entryText(i));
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
            const qsizetype length = entryText(i).size();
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
        start += entryText(i).size();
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

void MonBox::push(const QString &added)
{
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
    Entry &slot = m_ring[(m_head + m_count) % m_ring.size()];
    slot.text = added;
    slot.format = m_insert;
    ++m_count;
    m_length += added.size();
    m_textValid = m_runsValid = false;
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

void MonBox::removeFront(qsizetype count)
{
    count = qBound<qsizetype>(0, count, m_length);
    if (count == 0)
        return;
    m_length -= count;
    qsizetype left = count;
    while (left > 0) {
        const qsizetype held = entryText(0).size();
        if (held > left) {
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
    QString out = m_text;
    out.replace(u'\n', QStringLiteral("\r\n"));
    return out;
}

} // namespace qor
