// The service installation dialog: it offers the proposed start mode and
// command line, OK hands back what the user changed, Cancel nothing.
#include "app/view/ServiceInstallForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qor;

namespace {

// Runs the step on the dialog once it is on show.
void whenShown(std::function<void(ServiceInstallForm &)> step)
{
    QTimer::singleShot(0, [step] {
        auto *form = qobject_cast<ServiceInstallForm *>(QApplication::activeModalWidget());
        ASSERT_TRUE(form);
        step(*form);
    });
}

TEST(ServiceInstallForm, OkHandsBackTheEntriesAndCancelNothing)
{
    const ServiceInstaller::Choice proposed{true, QStringLiteral("\"/srv/Qor5Config.Xml\" -I")};
    whenShown([](ServiceInstallForm &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("service installation"));
        EXPECT_TRUE(form.chkAuto->isChecked());
        EXPECT_EQ(form.txtCmdLine->text(), QStringLiteral("\"/srv/Qor5Config.Xml\" -I"));
        QTest::keyClick(form.chkAuto, Qt::Key_Space);
        QTest::keyClicks(form.txtCmdLine, QStringLiteral(" +W5"));
        QTest::mouseClick(form.cmdOK, Qt::LeftButton);
    });
    const std::optional<ServiceInstaller::Choice> chosen = ServiceInstallForm::Ask(nullptr, proposed);
    ASSERT_TRUE(chosen);
    EXPECT_FALSE(chosen->autoStart);
    EXPECT_EQ(chosen->commandLine, QStringLiteral("\"/srv/Qor5Config.Xml\" -I +W5"));

    whenShown([](ServiceInstallForm &form) { QTest::mouseClick(form.cmdCancel, Qt::LeftButton); });
    EXPECT_FALSE(ServiceInstallForm::Ask(nullptr, proposed));
}

} // namespace
