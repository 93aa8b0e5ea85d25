// The items of the database sheet that run a tool: the error e-mail test
// sent to an SMTP server on loopback, the compress tool chosen in a dialog,
// and the installation and removal of the system service.
#include "EditorTestKit.h"

#include "monitor/ErrorEMailConf.h"
#include "monitor/ErrorEMailSettings.h"
#include "monitor/SmtpTestServer.h"

#include <QFile>

using namespace qor;
using namespace qortest;

namespace {

const QString Mail = QStringLiteral("./QOR5/GENERAL/ErrorEMail");

class SpecialItemsTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        previousReader = InstallErrorEMailSettingsReader(ReadErrorEMailConf);
        GetConfDoc().LoadXml(QStringLiteral(
            "<QOR5><GENERAL ConfAllowed=\"Y\" ErrorEMail=\"/opt/blat/Blat.Exe\" ServiceInst=\"N\">"
            "<ErrorEMail EMailTest=\"\" EMailZipLog=\"N\" SmtpServer=\"\" SmtpSender=\"qor5@example.org\"/>"
            "</GENERAL></QOR5>"));
        ConfDeclarer d(DeclarePolicy::Editor);
        QString e;
        const QList<Variant> folder{Variant(QStringLiteral("FolderClosed")), Variant(QStringLiteral("FolderOpen"))};
        d.AddConfNode(folder, QStringLiteral("General"), GetGeneralPath(), ConfFolder, e, QString(), QString(),
                      Variant(), Variant(), false);
        d.AddConfNode({Variant(QStringLiteral("N")), Variant(QStringLiteral("Y"))}, QStringLiteral("ServiceInst"),
                      GetGeneralPath(), ConfSheetDbs, e, QString(), QStringLiteral("N"), Variant(), Variant(), true);
        d.AddConfNode(folder, QStringLiteral("Error EMail"), Mail, ConfFolder, e, QString(), QString(), Variant(),
                      Variant(), false);
        for (const char *item : {"EMailTest", "EMailZipLog"})
            d.AddConfNode({Variant(QString())}, QString::fromLatin1(item), Mail, ConfSheetDbs, e, QString(), QString(),
                          Variant(), Variant(), false);
        d.AddConfNode({Variant(QString())}, QStringLiteral("SmtpServer"), Mail, ConfSheetStd, e, QString(), QString(),
                      Variant(), Variant(), false);
        SetConfChanged(false);
        ASSERT_TRUE(model.Init());
    }
    void TearDown() override
    {
        InstallErrorEMailSettingsReader(previousReader);
        EditorTest::TearDown();
    }
    ConfEditorModel model{&editorHost};
    ErrorEMailSettingsReader previousReader;
};

TEST_F(SpecialItemsTest, TheEMailTestPaneSendsToTheServer)
{
    SmtpTestServer server;
    QString whyNot;
    if (!server.start(whyNot))
        GTEST_SKIP() << whyNot.toStdString();
    WriteConf(Mail, QStringLiteral("SmtpServer"), false, QStringLiteral("127.0.0.1:%1").arg(server.port()));
    model.OpenConfNode(Mail, true, 0, false);
    EXPECT_FALSE(model.EditItem(model.rowIndex(QStringLiteral("EMailTest"))));
    ASSERT_EQ(model.textMode(), ConfEditorModel::TextMode::EMailTest);
    EXPECT_EQ(model.caption(), QStringLiteral("Set the EMail-Adress for testing of the ErrorEMail feature"));
    EXPECT_EQ(model.undoCaption(), QStringLiteral("Cancel"));
    EXPECT_FALSE(model.applyVisible());
    EXPECT_FALSE(model.saveVisible());

    model.setTextContent(QStringLiteral("frontdesk@example.org"));
    model.Ok();
    EXPECT_EQ(model.okCaption(), QStringLiteral("Close"));
    EXPECT_TRUE(model.textContent().contains(QStringLiteral("done"))) << model.textContent().toStdString();
    const QList<QByteArray> mails = server.mails();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_TRUE(mails[0].contains("To: frontdesk@example.org")) << mails[0].toStdString();

    model.Ok();
    EXPECT_EQ(model.textMode(), ConfEditorModel::TextMode::None);
    EXPECT_EQ(model.okCaption(), QStringLiteral("OK"));
    EXPECT_TRUE(model.saveVisible());
    // The tested address is a change of the row only; storing skips it.
    const int row = model.rowIndex(QStringLiteral("EMailTest"));
    EXPECT_EQ(model.rows()[size_t(row)].text, QStringLiteral("frontdesk@example.org"));
    ASSERT_TRUE(model.StoreItemValues(2)) << prompt.shown.join(u'|').toStdString();
    EXPECT_EQ(attr(Mail, QStringLiteral("EMailTest")), QString());
}

TEST_F(SpecialItemsTest, CancelEndsTheTestPaneAndTheBatchJobAsksForACommandLine)
{
    WriteConf(GetGeneralPath(), QStringLiteral("ErrorEMail"), false, QStringLiteral("batchjob"));
    model.OpenConfNode(Mail, true, 0, false);
    model.EditItem(model.rowIndex(QStringLiteral("EMailTest")));
    EXPECT_EQ(model.caption(), QStringLiteral("Set the batch job command line for testing of the ErrorEMail feature"));
    model.Undo();
    EXPECT_EQ(model.textMode(), ConfEditorModel::TextMode::None);
    EXPECT_EQ(model.caption(), model.FormCaption());
}

TEST_F(SpecialItemsTest, TheCompressToolIsWrittenAtOnce)
{
    model.OpenConfNode(Mail, true, 0, false);
    const int row = model.rowIndex(QStringLiteral("EMailZipLog"));
    // Cancelled: "N" again, and the configuration is marked changed.
    model.EditItem(row);
    EXPECT_TRUE(editorHost.lastDialogFileName.isEmpty());
    EXPECT_EQ(attr(Mail, QStringLiteral("EMailZipLog")), QStringLiteral("N"));
    EXPECT_TRUE(GetConfChanged());

    const QString tool = dir.filePath(QStringLiteral("zip"));
    QFile(tool).open(QIODevice::WriteOnly);
    editorHost.openAnswer = tool;
    model.EditItem(row);
    EXPECT_EQ(attr(Mail, QStringLiteral("EMailZipLog")), tool);
    // The dialog opens on the current tool; a name that is no file is "N".
    editorHost.openAnswer = dir.filePath(QStringLiteral("missing"));
    model.EditItem(row);
    EXPECT_EQ(editorHost.lastDialogFileName, tool);
    EXPECT_EQ(attr(Mail, QStringLiteral("EMailZipLog")), QStringLiteral("N"));
}

TEST_F(SpecialItemsTest, ServiceInstallationAndRemoval)
{
    model.OpenConfNode(GetGeneralPath(), true, 0, false);
    const int row = model.rowIndex(QStringLiteral("ServiceInst"));
    editorHost.installCancels = true;
    model.EditItem(row);
    EXPECT_EQ(editorHost.uninstalls, 0);
    EXPECT_EQ(attr(GetGeneralPath(), QStringLiteral("ServiceInst")), QStringLiteral("N"));

    editorHost.installCancels = false;
    editorHost.installWorks = false;
    model.EditItem(row);
    EXPECT_EQ(editorHost.uninstalls, 1) << "what a failed installation left is removed";
    EXPECT_EQ(attr(GetGeneralPath(), QStringLiteral("ServiceInst")), QStringLiteral("N"));

    editorHost.installWorks = true;
    model.EditItem(row);
    EXPECT_EQ(attr(GetGeneralPath(), QStringLiteral("ServiceInst")), QStringLiteral("Y"));

    editorHost.uninstallWorks = false;
    model.EditItem(row);
    EXPECT_EQ(attr(GetGeneralPath(), QStringLiteral("ServiceInst")), QStringLiteral("Y"));
    editorHost.uninstallWorks = true;
    model.EditItem(row);
    EXPECT_EQ(attr(GetGeneralPath(), QStringLiteral("ServiceInst")), QStringLiteral("N"));
}

} // namespace
