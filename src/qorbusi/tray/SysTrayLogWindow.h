// The message window of a workstation connection: the lines the connection
// kept, and each new one as it comes. Closing it only hides it, so that the
// menu entry that shows it can be unchecked.
#pragma once

#include <QWidget>

#include <functional>

class QPlainTextEdit;

namespace qor::busi {

class SysTrayLogWindow : public QWidget
{
public:
    explicit SysTrayLogWindow(QWidget *parent = nullptr);

    // Told when the user closed the window (it is hidden then).
    void setClosedHandler(std::function<void()> handler) { m_closed = std::move(handler); }
    void setLines(const QStringList &lines);
    void appendLine(const QString &line);
    QString text() const;
    QPlainTextEdit &textBox() const { return *m_text; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QPlainTextEdit *m_text;
    std::function<void()> m_closed;
};

} // namespace qor::busi
