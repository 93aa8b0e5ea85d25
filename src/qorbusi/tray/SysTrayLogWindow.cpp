// The message window of a workstation connection.
#include "qorbusi/tray/SysTrayLogWindow.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace qor::busi {

SysTrayLogWindow::SysTrayLogWindow(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_text(new QPlainTextEdit(this))
{
    setWindowTitle(QStringLiteral("QorBusi.Dll"));
    setObjectName(QStringLiteral("SysTrayForm"));
    m_text->setObjectName(QStringLiteral("txtBusiState"));
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
    // 9570 x 5940 twips at 96 dots per inch.
    resize(638, 396);
    // The host's other windows wait while the log is shown.
    setWindowModality(Qt::ApplicationModal);
}

void SysTrayLogWindow::setLines(const QStringList &lines)
{
    m_text->setPlainText(lines.join(u'\n'));
}

void SysTrayLogWindow::appendLine(const QString &line)
{
    m_text->appendPlainText(line);
}

QString SysTrayLogWindow::text() const
{
    return m_text->toPlainText();
}

void SysTrayLogWindow::closeEvent(QCloseEvent *event)
{
    event->ignore();
    hide();
    if (m_closed)
        m_closed();
}

} // namespace qor::busi
