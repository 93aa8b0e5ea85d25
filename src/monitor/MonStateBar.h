// The monitor's status bar without a window: the state panels "CommState",
// "LinkState", "RefNum" and "MonState", each with a text, a lamp picture
// (the name of the lamp "LmpOn", "LmpAsyn", "LmpOff" or "LmpDisabl"; empty
// while none is set) and a visibility. A view mirrors the panels through the
// changed signal and passes double-clicks back to the monitor.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace qor {

struct MonPanel
{
    QString key;
    QString text;
    QString picture;
    bool visible = true;
};

class MonStateBar : public QObject
{
    Q_OBJECT
public:
    // The panels in their order; the monitor reaches them by position.
    enum PanelIndex : qsizetype { CommStatePanel = 0, LinkStatePanel = 1, RefNumPanel = 2, MonStatePanel = 3 };

    explicit MonStateBar(QObject *parent = nullptr);

    // The panel of that key (compared without regard to case), or nullptr.
    const MonPanel *panel(const QString &key) const;
    const QList<MonPanel> &panels() const { return m_panels; }

    void setText(const QString &key, const QString &text);
    void setPicture(const QString &key, const QString &picture);
    void setVisible(const QString &key, bool visible);
    // The same by position.
    const MonPanel &panelAt(PanelIndex index) const { return m_panels[index]; }
    void setText(PanelIndex index, const QString &text);
    void setPicture(PanelIndex index, const QString &picture);

signals:
    void panelChanged(const QString &key);

protected:
    void connectNotify(const QMetaMethod &signal) override;

private:
    MonPanel *find(const QString &key);
    void changed(const QString &key);

    QList<MonPanel> m_panels;
    // Set once something has been connected to panelChanged.
    bool m_watched = false;
};

} // namespace qor
