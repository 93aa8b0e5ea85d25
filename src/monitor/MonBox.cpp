// The monitor box model.
#include "monitor/MonBox.h"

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

MonCharFormat MonBox::formatAt(qsizetype position) const
{
    qsizetype start = 0;
    for (const MonRun &run : m_runs) {
        if (position < start + run.length)
            return run.format;
        start += run.length;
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

void MonBox::append(const QString &text)
{
    const QString added = MonBoxLineBreaks(text);
    if (added.isEmpty())
        return;
    m_text += added;
    if (!m_runs.isEmpty() && m_runs.last().format == m_insert)
        m_runs.last().length += added.size();
    else
        m_runs.append(MonRun{added.size(), m_insert});
    emit appended(added, m_insert);
}

void MonBox::removeFront(qsizetype count)
{
    count = qBound<qsizetype>(0, count, m_text.size());
    if (count == 0)
        return;
    m_text.remove(0, count);
    qsizetype left = count;
    while (left > 0 && !m_runs.isEmpty()) {
        MonRun &first = m_runs.first();
        if (first.length <= left) {
            left -= first.length;
            m_runs.removeFirst();
        } else {
            first.length -= left;
            left = 0;
        }
    }
    emit frontRemoved(count);
}

void MonBox::load(const QString &text, const QList<MonRun> &runs)
{
    m_text = MonBoxLineBreaks(text);
    m_runs.clear();
    qsizetype covered = 0;
    for (const MonRun &run : runs) {
        const qsizetype length = qMin(run.length, m_text.size() - covered);
        if (length <= 0)
            continue;
        if (!m_runs.isEmpty() && m_runs.last().format == run.format)
            m_runs.last().length += length;
        else
            m_runs.append(MonRun{length, run.format});
        covered += length;
    }
    if (covered < m_text.size())
        m_runs.append(MonRun{m_text.size() - covered, m_insert});
    emit reloaded();
}

QString MonBox::plainText() const
{
    QString out = m_text;
    out.replace(u'\n', QStringLiteral("\r\n"));
    return out;
}

} // namespace qor
