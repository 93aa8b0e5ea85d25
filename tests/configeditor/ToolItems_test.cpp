// The items of the database sheet that run a tool: the error e-mail test
// sent to an SMTP server on loopback, the compress tool chosen in a dialog,
// the installation and removal of the system service, and the editor of an
// object's inline schema definition, filled from a driver's schemas or
// taken from a log. The schema editor's captions are the model's own named
// texts, so a mode that shows the other mode's caption fails.
#include "EditorTestKit.h"

#include "app/LinkClasses.h"
#include "definitions/FktLogoBuilders.h"
#include "definitions/FktLogoCatalogue.h"
#include "monitor/ErrorEMailConf.h"
#include "monitor/ErrorEMailSettings.h"
#include "monitor/SmtpTestServer.h"

#include <QFile>

using namespace qor;
using namespace qortest;

namespace {

const QString Mail = QStringLiteral("./QOR5/GENERAL/ErrorEMail");

class ToolItemsTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        previousReader = InstallErrorEMailSettingsReader(ReadErrorEMailConf);
        // The mail tool in the test's folder, where the test message's text
        // file is written (beside the tool), not into the current folder.
        GetConfDoc().LoadXml(
            QStringLiteral(
                "<QOR5><GENERAL ConfAllowed=\"Y\" ErrorEMail=\"%1\" ServiceInst=\"N\">"
                "<ErrorEMail EMailTest=\"\" EMailZipLog=\"N\" SmtpServer=\"\" SmtpSender=\"qor5@example.org\"/>"
                "</GENERAL></QOR5>")
                .arg(dir.filePath(QStringLiteral("Blat.Exe"))));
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

TEST_F(ToolItemsTest, TheEMailTestPaneSendsToTheServer)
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

TEST_F(ToolItemsTest, CancelEndsTheTestPaneAndTheBatchJobAsksForACommandLine)
{
    WriteConf(GetGeneralPath(), QStringLiteral("ErrorEMail"), false, QStringLiteral("batchjob"));
    model.OpenConfNode(Mail, true, 0, false);
    model.EditItem(model.rowIndex(QStringLiteral("EMailTest")));
    EXPECT_EQ(model.caption(), QStringLiteral("Set the batch job command line for testing of the ErrorEMail feature"));
    model.Undo();
    EXPECT_EQ(model.textMode(), ConfEditorModel::TextMode::None);
    EXPECT_EQ(model.caption(), model.FormCaption());
}

TEST_F(ToolItemsTest, TheCompressToolIsWrittenAtOnce)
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

TEST_F(ToolItemsTest, ServiceInstallationAndRemoval)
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

namespace {

// The schema definition editor on an object whose driver offers it.
class SchemaEditorTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        RegisterProgramDrivers();
        ConfDeclarer d(DeclarePolicy::Editor);
        QString e;
        WriteConf(QStringLiteral("./QOR5/QOR1/PARSE"), QStringLiteral("InLineSchema"), false, QStringLiteral("N"));
        d.AddConfNode({Variant(QStringLiteral("InLineSchemaConfig"))}, QStringLiteral("GetInLineSchema"), Kov,
                      ConfSheetDbs, e, QString(), QStringLiteral("InLineSchemaConfig"), Variant(), Variant(), false);
        SetConfChanged(false);
        ASSERT_TRUE(model.Init());
        model.OpenConfNode(Kov, true, 0, false);
    }
    QString writeLog(const QString &text) { return writeFile(QStringLiteral("QOR1.rtf"), text); }
    static QString schema(const char *name, const char *attribute)
    {
        return QStringLiteral("<Schema name=\"%1\" xmlns=\"urn:schemas-microsoft-com:xml-data\"><ElementType "
                              "name=\"GuestIn\"><AttributeType name=\"%2\"/><attribute type=\"%2\"/></ElementType>"
                              "</Schema>")
            .arg(QString::fromLatin1(name), QString::fromLatin1(attribute));
    }
    const QString Kov = QStringLiteral("./QOR5/QOR1/PARSE/KOV");
    ConfEditorModel model{&editorHost};
};

TEST_F(SchemaEditorTest, OpensOnThePlaceholderAndOffersOnlyDeviceDriverTypes)
{
    model.EditItem(model.rowIndex(QStringLiteral("GetInLineSchema")));
    ASSERT_EQ(model.textMode(), ConfEditorModel::TextMode::SchemaEdit);
    EXPECT_EQ(model.caption(), ConfEditorModel::SchemaEditCaption);
    EXPECT_TRUE(model.textContent().contains(QStringLiteral("<!--place Schema definition here-->")));
    EXPECT_EQ(model.applyCaption(), QStringLiteral("Get from Log"));
    EXPECT_EQ(model.undoCaption(), QStringLiteral("Cancel"));
    ASSERT_TRUE(model.pickerOpen());
    EXPECT_EQ(model.editorText(), ConfEditorModel::PickerPrompt);
    EXPECT_FALSE(model.pickerValues().isEmpty());
    for (const QString &code : model.pickerValues()) {
        EXPECT_FALSE(code.startsWith(QStringLiteral("KOVA")) || code.startsWith(QStringLiteral("XML"))
                     || code.startsWith(QStringLiteral("UNI_")) || code == QStringLiteral("SIM")
                     || code == QStringLiteral("H2N"))
            << code.toStdString();
    }
    EXPECT_TRUE(model.pickerValues().contains(QStringLiteral("CSB")));
    model.Undo();
    EXPECT_EQ(model.textMode(), ConfEditorModel::TextMode::None);
    EXPECT_EQ(model.applyCaption(), QStringLiteral("Apply"));
}

TEST_F(SchemaEditorTest, APickedTypeFillsTheTextWithItsDriversSchemas)
{
    model.EditItem(model.rowIndex(QStringLiteral("GetInLineSchema")));
    model.PickSchemaType(QStringLiteral("CSB"));
    EXPECT_TRUE(model.textContent().startsWith(QStringLiteral("<XmlSchemaDef>"))) << model.textContent().toStdString();
    EXPECT_TRUE(model.textContent().contains(QStringLiteral("<Schema name=")));
}

TEST_F(SchemaEditorTest, TakesTheSchemasOfALogStoresThemAndAsksForTheInLineSwitch)
{
    const QString log = QStringLiteral("12:00 <Schema name=\"EarlySchema_O\" xmlns=\"x\"/>\r\n12:01 <LinkDescription/>\r\n")
        + schema("GuestInSchema_O", "RoomNum") + QStringLiteral("\r\n") + schema("GuestInSchema_O", "GuestNum")
        + QStringLiteral("\r\n<Schema name=\"Broken_O\" xmlns=\"x\"><ElementType></Schema>\r\n")
        + schema("GuestOutSchema_O", "RoomNum") + QStringLiteral("\r\n12:02 <LinkAlive/>\r\n");
    model.EditItem(model.rowIndex(QStringLiteral("GetInLineSchema")));
    editorHost.openAnswer = writeLog(log);
    model.Apply();
    ASSERT_EQ(model.textMode(), ConfEditorModel::TextMode::SchemaSelect);
    EXPECT_EQ(model.caption(), ConfEditorModel::SchemaSelectCaption);
    const QString selected = model.textContent().mid(model.textSelStart(), model.textSelLength());
    EXPECT_TRUE(selected.startsWith(QStringLiteral("<Schema name=\"GuestInSchema_O\""))) << selected.toStdString();
    EXPECT_FALSE(selected.contains(QStringLiteral("LinkAlive")));

    prompt.shown.clear();
    model.Ok();
    ASSERT_EQ(model.textMode(), ConfEditorModel::TextMode::SchemaEdit);
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_TRUE(prompt.shown.first().contains(ConfEditorModel::LogSchemaRemoved));
    EXPECT_TRUE(prompt.shown.first().contains(QStringLiteral("Broken_O")));
    const QString text = model.textContent();
    // The same head twice: only the later one.
    EXPECT_EQ(text.count(QStringLiteral("GuestInSchema_O")), 1) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("GuestNum")));
    EXPECT_TRUE(text.contains(QStringLiteral("GuestOutSchema_O")));
    EXPECT_FALSE(text.contains(QStringLiteral("EarlySchema_O")));

    prompt.shown.clear();
    model.Ok();
    EXPECT_EQ(model.textMode(), ConfEditorModel::TextMode::None);
    EXPECT_TRUE(GetConfDoc().SelectItemList(QStringLiteral("./QOR5/QOR1/XmlSchemaDef/Schema")));
    EXPECT_EQ(GetConfDoc().GetItemCount(), 2);
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown.first(),
              QStringLiteral("Set the ./QOR5/QOR1/PARSE/InLineSchema=\"Y\" to use the new InLineSchema definition."));
    EXPECT_TRUE(GetConfChanged());

    // With the switch on, the row is marked for Apply instead.
    WriteConf(QStringLiteral("./QOR5/QOR1/PARSE"), QStringLiteral("InLineSchema"), false, QStringLiteral("Y"));
    model.EditItem(model.rowIndex(QStringLiteral("GetInLineSchema")));
    EXPECT_TRUE(model.textContent().contains(QStringLiteral("GuestOutSchema_O")));
    prompt.shown.clear();
    model.Ok();
    EXPECT_TRUE(prompt.shown.isEmpty());
    EXPECT_TRUE(model.ItemHasChanged(QStringLiteral("GetInLineSchema")));
    EXPECT_TRUE(model.applyEnabled());
}

TEST_F(SchemaEditorTest, ABrokenDefinitionKeepsTheEditorOpenAndTheDocumentAsItWas)
{
    model.EditItem(model.rowIndex(QStringLiteral("GetInLineSchema")));
    model.setTextContent(QStringLiteral("<XmlSchemaDef><Schema"));
    const QString before = GetConfDoc().Xml(false, false);
    model.Ok();
    EXPECT_EQ(model.textMode(), ConfEditorModel::TextMode::SchemaEdit);
    EXPECT_EQ(GetConfDoc().Xml(false, false), before);
    model.setTextContent(QString());
    model.Ok();
    EXPECT_TRUE(GetConfDoc().SelectItemList(QStringLiteral("./QOR5/QOR1/XmlSchemaDef")));
}

} // namespace

namespace {

TEST_F(SchemaEditorTest, EscapeInThePickerFirstReturnsToThePromptThenClosesIt)
{
    model.EditItem(model.rowIndex(QStringLiteral("GetInLineSchema")));
    model.PickSchemaType(QStringLiteral("CSB"));
    EXPECT_EQ(model.editorText(), QStringLiteral("CSB"));
    model.PickerEscape();
    EXPECT_EQ(model.editorText(), ConfEditorModel::PickerPrompt);
    EXPECT_TRUE(model.pickerOpen());
    model.PickerEscape();
    EXPECT_FALSE(model.pickerOpen());
    // The row still reads as the schema item.
    EXPECT_EQ(model.rows()[size_t(model.rowIndex(QStringLiteral("GetInLineSchema")))].text,
              QStringLiteral("InLineSchemaConfig"));
}

} // namespace
