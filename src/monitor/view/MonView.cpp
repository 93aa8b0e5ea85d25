// The monitor window over the headless monitor.
#include "monitor/view/MonView.h"

#include "monitor/MonClass.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace qor {

namespace {

QColor lampColor(const QString &lamp)
{
    if (lamp == u"LmpOn")
        return QColor(0, 170, 0);
    if (lamp == u"LmpAsyn")
        return QColor(230, 190, 0);
    if (lamp == u"LmpOff")
        return QColor(210, 0, 0);
    return QColor(150, 150, 150);
}

QPixmap lampPixmap(const QString &lamp)
{
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    if (lamp.isEmpty())
        return pixmap;
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(lampColor(lamp));
    painter.setPen(Qt::darkGray);
    painter.drawEllipse(1, 1, 10, 10);
    return pixmap;
}

QTextCharFormat charFormat(const MonCharFormat &format)
{
    QTextCharFormat f;
    f.setForeground(QColor(format.color.red, format.color.green, format.color.blue));
    f.setFontWeight(format.bold ? QFont::Bold : QFont::Normal);
    if (!format.fontName.isEmpty())
        f.setFontFamilies({format.fontName});
    if (format.fontSize > 0)
        f.setFontPointSize(format.fontSize);
    return f;
}

} // namespace

MonView::MonView(MonClass *monitor, QWidget *parent)
    : QWidget(parent), m_monitor(monitor), m_text(new QPlainTextEdit(this)), m_statusBar(new QStatusBar(this))
{
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setUndoRedoEnabled(false);
    m_statusBar->setSizeGripEnabled(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_text);
    layout->addWidget(m_statusBar);

    const MonStateBar *bar = monitor->stateBar();
    for (const MonPanel &panel : bar->panels()) {
        // A panel is its lamp and its text; a double-click on either counts.
        auto *frame = new QWidget(m_statusBar);
        frame->setObjectName(panel.key);
        auto *row = new QHBoxLayout(frame);
        row->setContentsMargins(4, 0, 4, 0);
        row->setSpacing(3);
        auto *lamp = new QLabel(frame);
        auto *label = new QLabel(frame);
        label->setObjectName(panel.key);
        row->addWidget(lamp);
        row->addWidget(label);
        for (QWidget *w : {static_cast<QWidget *>(frame), static_cast<QWidget *>(lamp), static_cast<QWidget *>(label)})
            w->installEventFilter(this);
        m_statusBar->addPermanentWidget(frame);
        m_panels.insert(panel.key.toLower(), Panel{frame, lamp, label});
        showPanel(panel.key);
    }

    const MonBox *box = monitor->box();
    connect(box, &MonBox::appended, this, &MonView::appendText);
    connect(box, &MonBox::frontRemoved, this, &MonView::removeFront);
    connect(box, &MonBox::reloaded, this, &MonView::reload);
    connect(box, &MonBox::fontChanged, this, &MonView::applyFont);
    connect(bar, &MonStateBar::panelChanged, this, &MonView::showPanel);
    applyFont();
    reload();
}

QLabel *MonView::panelLabel(const QString &key) const
{
    return m_panels.value(key.toLower()).text;
}

void MonView::appendText(const QString &text, const MonCharFormat &format)
{
    QTextCursor cursor(m_text->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text, charFormat(format));
    m_text->moveCursor(QTextCursor::End);
}

void MonView::removeFront(qsizetype count)
{
    QTextCursor cursor(m_text->document());
    cursor.setPosition(0);
    cursor.setPosition(int(count), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

void MonView::reload()
{
    m_text->clear();
    const MonBox *box = m_monitor->box();
    QTextCursor cursor(m_text->document());
    qsizetype position = 0;
    for (const MonRun &run : box->runs()) {
        cursor.insertText(box->text().mid(position, run.length), charFormat(run.format));
        position += run.length;
    }
    m_text->moveCursor(QTextCursor::End);
}

void MonView::applyFont()
{
    const MonBox *box = m_monitor->box();
    QFont font(box->fontName());
    font.setPointSizeF(box->fontSize() > 0 ? box->fontSize() : 8);
    font.setBold(box->fontBold());
    m_text->setFont(font);
}

void MonView::showPanel(const QString &key)
{
    const MonPanel *panel = m_monitor->stateBar()->panel(key);
    const Panel widgets = m_panels.value(key.toLower());
    if (!panel || !widgets.frame)
        return;
    widgets.text->setText(panel->text);
    if (widgets.text->property("lamp").toString() != panel->picture || widgets.lamp->pixmap().isNull()) {
        widgets.text->setProperty("lamp", panel->picture);
        widgets.lamp->setPixmap(lampPixmap(panel->picture));
    }
    widgets.frame->setVisible(panel->visible);
}

bool MonView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (auto it = m_panels.cbegin(); it != m_panels.cend(); ++it) {
            const Panel &p = it.value();
            if (watched == p.frame || watched == p.lamp || watched == p.text) {
                m_monitor->moMonStateBar_PanelDblClick(p.frame->objectName());
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qor
