// The error e-mail test in the editor's window: the recipient typed into the
// full-window pane, OK sending to an SMTP server on loopback and showing the
// report, the second OK closing the pane.
#include "configeditor/EditorTestKit.h"
#include "configeditor/view/PropertyForm.h"
#include "monitor/ErrorEMailConf.h"
#include "monitor/ErrorEMailSettings.h"
#include "monitor/SmtpTestServer.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace qor;
using namespace qortest;

namespace {

using EMailTestPane = EditorTest;

TEST_F(EMailTestPane, SendsTheTestToTheServerAndShowsTheReport)
{
    SmtpTestServer server;
    QString whyNot;
    if (!server.start(whyNot))
        GTEST_SKIP() << whyNot.toStdString();
    const ErrorEMailSettingsReader previousReader = InstallErrorEMailSettingsReader(ReadErrorEMailConf);
    const QString mail = GetGeneralPath() + QStringLiteral("/ErrorEMail");
    // The mail tool in the test's folder: the test message's text file is
    // written beside it, not into the current folder.
    GetConfDoc().LoadXml(QStringLiteral("<QOR5><GENERAL ConfAllowed=\"Y\" ErrorEMail=\"%2\">"
                                        "<ErrorEMail EMailTest=\"\" SmtpServer=\"127.0.0.1:%1\" "
                                        "SmtpSender=\"qor5@example.org\"/></GENERAL></QOR5>")
                             .arg(server.port())
                             .arg(dir.filePath(QStringLiteral("Blat.Exe"))));
    ConfDeclarer d(DeclarePolicy::Editor);
    QString e;
    const QList<Variant> folder{Variant(QStringLiteral("FolderClosed")), Variant(QStringLiteral("FolderOpen"))};
    d.AddConfNode(folder, QStringLiteral("General"), GetGeneralPath(), ConfFolder, e, QString(), QString(), Variant(),
                  Variant(), false);
    d.AddConfNode(folder, QStringLiteral("Error EMail"), mail, ConfFolder, e, QString(), QString(), Variant(),
                  Variant(), false);
    d.AddConfNode({Variant(QString())}, QStringLiteral("EMailTest"), mail, ConfSheetDbs, e, QString(), QString(),
                  Variant(), Variant(), false);

    ConfEditorModel model(&editorHost);
    ASSERT_TRUE(model.Init());
    PropertyForm form(model);
    form.show();
    UserPrompt::install(&prompt);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    model.OpenConfNode(mail, true, 0, false);
    QTreeWidget *list = form.list();
    ASSERT_EQ(list->topLevelItemCount(), 1);
    const QRect rect = list->visualItemRect(list->topLevelItem(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(list->header()->sectionSize(0) + 20, rect.center().y()));
    ASSERT_TRUE(form.textPane()->isVisible());
    EXPECT_FALSE(form.saveButton()->isVisible());
    EXPECT_EQ(form.undoButton()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Set the EMail-Adress for testing of the ErrorEMail feature"));

    QTest::keyClicks(form.textPane(), QStringLiteral("nightaudit@example.org"));
    QTest::mouseClick(form.okButton(), Qt::LeftButton);
    EXPECT_EQ(form.okButton()->text(), QStringLiteral("Close"));
    EXPECT_TRUE(form.textPane()->toPlainText().contains(QStringLiteral("-to nightaudit@example.org")))
        << form.textPane()->toPlainText().toStdString();
    const QList<QByteArray> mails = server.mails();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_TRUE(mails[0].contains("To: nightaudit@example.org"));

    QTest::mouseClick(form.okButton(), Qt::LeftButton);
    EXPECT_FALSE(form.textPane()->isVisible());
    EXPECT_TRUE(form.saveButton()->isVisible());
    EXPECT_EQ(form.okButton()->text(), QStringLiteral("OK"));
    InstallErrorEMailSettingsReader(previousReader);
}

} // namespace
