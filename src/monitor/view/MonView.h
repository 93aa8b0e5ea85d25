// The window of a monitor: the monitor box as a read-only text view in which
// every line keeps its colour, boldness and font, and the status bar with
// the state panels and their lamps. It mirrors the headless monitor and
// hands the double-click on a panel back to it; it never changes the
// monitor's content.
#pragma once

#include <QHash>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QStatusBar;

namespace qor {

class MonClass;
struct MonCharFormat;

class MonView : public QWidget
{
    Q_OBJECT
public:
    explicit MonView(MonClass *monitor, QWidget *parent = nullptr);

    QPlainTextEdit *textView() const { return m_text; }
    QStatusBar *statusBar() const { return m_statusBar; }
    // The text label of a state panel; its property "lamp" names the lamp
    // shown beside it.
    QLabel *panelLabel(const QString &key) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void appendText(const QString &text, const MonCharFormat &format);
    void removeFront(qsizetype count);
    void reload();
    void applyFont();
    void showPanel(const QString &key);

    MonClass *m_monitor;
    QPlainTextEdit *m_text;
    QStatusBar *m_statusBar;
    struct Panel
    {
        QWidget *frame = nullptr;
        QLabel *lamp = nullptr;
        QLabel *text = nullptr;
    };
    QHash<QString, Panel> m_panels;
};

} // namespace qor
