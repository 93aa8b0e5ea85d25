// The monitor's status bar model.
#include "monitor/MonStateBar.h"

#include <QMetaMethod>

namespace qor {

MonStateBar::MonStateBar(QObject *parent) : QObject(parent)
{
    for (const char *key : {"CommState", "LinkState", "RefNum", "MonState"})
        m_panels.append(MonPanel{QString::fromLatin1(key), QString(), QString(), true});
}

void MonStateBar::changed(const QString &key)
{
    // Told only when something follows the panels: the monitor changes its
    // counters' panel with every request.
    if (m_watched)
        emit panelChanged(key);
}

void MonStateBar::connectNotify(const QMetaMethod &signal)
{
    static const QMetaMethod changedSignal = QMetaMethod::fromSignal(&MonStateBar::panelChanged);
    if (signal == changedSignal)
        m_watched = true;
    QObject::connectNotify(signal);
}

const MonPanel *MonStateBar::panel(const QString &key) const
{
    for (const MonPanel &p : m_panels)
        if (p.key.compare(key, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

MonPanel *MonStateBar::find(const QString &key)
{
    return const_cast<MonPanel *>(std::as_const(*this).panel(key));
}

void MonStateBar::setText(const QString &key, const QString &text)
{
    if (MonPanel *p = find(key); p && p->text != text) {
        p->text = text;
        changed(p->key);
    }
}

void MonStateBar::setPicture(const QString &key, const QString &picture)
{
    if (MonPanel *p = find(key); p && p->picture != picture) {
        p->picture = picture;
        changed(p->key);
    }
}

void MonStateBar::setText(PanelIndex index, const QString &text)
{
    // The monitor hands the same texts again and again.
    MonPanel &p = m_panels[index];
    if (!p.text.isSharedWith(text) && p.text != text) {
        p.text = text;
        changed(p.key);
    }
}

void MonStateBar::setPicture(PanelIndex index, const QString &picture)
{
    MonPanel &p = m_panels[index];
    if (!p.picture.isSharedWith(picture) && p.picture != picture) {
        p.picture = picture;
        changed(p.key);
    }
}

void MonStateBar::setVisible(const QString &key, bool visible)
{
    if (MonPanel *p = find(key); p && p->visible != visible) {
        p->visible = visible;
        changed(p->key);
    }
}

} // namespace qor
