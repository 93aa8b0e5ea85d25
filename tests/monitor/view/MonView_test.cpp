/*
 * Checks that the monitor's window shows what the monitor holds: the text, the colour and weight
 * of its lines, and the state panels, plus the conversion of a file dialog's filter. The tests
 * send records through the monitor's Display and read the outcome from the view's widgets, with
 * the monitor's own text box as the reference. The view is attached to the monitor before init()
 * runs, and tests that need other settings change them before that call. One test also passes a
 * written log to a second monitor with its own view.
 */
#include "monitor/view/MonView.h"

#include "monitor/MonLineTags.h"
#include "monitor/MonTestKit.h"
#include "monitor/view/MonFileDialogView.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <gtest/gtest.h>

using namespace qor;
using qortest::MonTest;

namespace {

class MonViewTest : public MonTest
{
protected:
    // The character format at the start of the view's first line holding
    // the text.
    static QTextCharFormat formatOfLine(const MonView &shown, const QString &text)
    {
        // The search returns the first match in the document, so the text must not occur in an
        // earlier line.
        QTextDocument *doc = shown.textView()->document();
        const QTextCursor found = doc->find(text);
        // Googletest's ASSERT macros need a void function, so a missing text is recorded here with
        // its wording and the function goes on.
        EXPECT_FALSE(found.isNull()) << text.toStdString();
        QTextCursor c(doc);
        // A cursor reports the format of the character before it, so one step past the start of
        // the block gives the format of the line's first character.
        c.setPosition(found.block().position() + 1);
        return c.charFormat();
    }

    // A member of the derived fixture is destroyed before those of its base, so the view goes
    // while the monitor it points to still exists.
    std::unique_ptr<MonView> view = std::make_unique<MonView>(&mon);
};

TEST_F(MonViewTest, ShowsAColouredBoldLine)
{
    init();
    view->show();
    mon.Display(MonRecReceived, QStringLiteral("received record"));
    mon.Display(MonMessLvl1, QStringLiteral("level one message"));

    EXPECT_EQ(view->textView()->toPlainText(), mon.box()->text());
    const QTextCharFormat received = formatOfLine(*view, QStringLiteral("received record"));
    EXPECT_EQ(received.foreground().color(), QColor(255, 0, 0));
    // Both lines are red, so the weight is what tells a received record from a level one message.
    EXPECT_NE(received.fontWeight(), QFont::Bold);
    const QTextCharFormat message = formatOfLine(*view, QStringLiteral("level one message"));
    EXPECT_EQ(message.foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(message.fontWeight(), QFont::Bold);
    mon.Display(MonRecSend, QStringLiteral("sent record"));
    EXPECT_EQ(formatOfLine(*view, QStringLiteral("sent record")).foreground().color(), QColor(0, 0, 255));
}

TEST_F(MonViewTest, PanelsFollowTheMonitor)
{
    settings.monShowState = QStringLiteral("Y");
    init();
    view->show();
    // Before any state is displayed the panel already has a text and a lamp, which is the starting
    // point the later changes are measured against.
    EXPECT_EQ(view->panelLabel(QStringLiteral("CommState"))->text(), QStringLiteral("Comm:Disbl"));
    EXPECT_EQ(view->panelLabel(QStringLiteral("CommState"))->property("lamp").toString(), QStringLiteral("LmpDisabl"));
    mon.Display(MonCommState, 0);
    mon.Display(MonLinkState, -2);
    // The bar between the two numbers is shown as a slash: "3|1" becomes "Ref#:3/1".
    mon.Display(MonRefNum, QStringLiteral("3|1"));
    EXPECT_EQ(view->panelLabel(QStringLiteral("CommState"))->text(), QStringLiteral("Comm:Sync"));
    EXPECT_EQ(view->panelLabel(QStringLiteral("CommState"))->property("lamp").toString(), QStringLiteral("LmpOn"));
    EXPECT_EQ(view->panelLabel(QStringLiteral("LinkState"))->text(), QStringLiteral("Link:Start"));
    EXPECT_EQ(view->panelLabel(QStringLiteral("LinkState"))->property("lamp").toString(), QStringLiteral("LmpAsyn"));
    EXPECT_EQ(view->panelLabel(QStringLiteral("RefNum"))->text(), QStringLiteral("Ref#:3/1"));
    EXPECT_TRUE(view->panelLabel(QStringLiteral("MonState"))->isVisible());
    EXPECT_EQ(view->panelLabel(QStringLiteral("MonState"))->text(), QStringLiteral("Mon:0MB/0s"));
}

TEST_F(MonViewTest, DoubleClickOnTheMonStatePanelResetsIt)
{
    settings.monShowState = QStringLiteral("Y");
    init();
    view->show();
    QLabel *label = view->panelLabel(QStringLiteral("MonState"));
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(2, 2), label->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers the event before it returns, so the label's new text can be read on the
    // next line without running the event loop.
    QApplication::sendEvent(label, &click);
    EXPECT_EQ(label->text(), QStringLiteral("Mon:0MB/0s/0s"));
}

TEST_F(MonViewTest, HiddenMonStatePanel)
{
    init();
    view->show();
    // A child widget counts as visible only while its window is shown, so without the show() above
    // this check would pass for any panel.
    EXPECT_FALSE(view->panelLabel(QStringLiteral("MonState"))->isVisible());
}

TEST_F(MonViewTest, MirrorsTheCutAndTheLoadedLog)
{
    settings.logLength = 50000;
    init();
    for (int i = 0; i < 400; ++i)
        mon.Display(MonRecSend, QStringLiteral("line %1 ").arg(i) + QString(150, u'z'));
    // The lines hold 10 × 157 + 90 × 158 + 300 × 159 = 63490 characters. With 399 breaks between
    // them that is 63889, so a box below this bound must have dropped text.
    ASSERT_LT(mon.box()->length(), 63643);
    EXPECT_EQ(view->textView()->toPlainText(), mon.box()->text());
    // Must come before the second monitor's Init, which loads the log written here.
    mon.WriteLog(QString(), QString());

    MonClass next;
    MonView nextView(&next);
    ASSERT_TRUE(next.Init(col, settings));
    EXPECT_EQ(nextView.textView()->toPlainText(), next.box()->text());
    // The last line survives the cut, and its blue must survive the log file too; it is the colour
    // sent records have.
    EXPECT_EQ(formatOfLine(nextView, QStringLiteral("line 399 ")).foreground().color(), QColor(0, 0, 255));
}

// The filter comes as label and pattern in turn, parted by bars. The labels are kept and joined
// with ";;", the form Qt's dialogs take, so four parts give two entries.
TEST(MonFileDialogView, FilterOfTheDialog)
{
    EXPECT_EQ(MonFileDialogView::dialogFilter(QStringLiteral("QOR5 LogFile (*.rtf)|*.rtf")),
              QStringLiteral("QOR5 LogFile (*.rtf)"));
    EXPECT_EQ(MonFileDialogView::dialogFilter(QStringLiteral("A (*.a)|*.a|B (*.b)|*.b")), QStringLiteral("A (*.a);;B (*.b)"));
}

} // namespace
