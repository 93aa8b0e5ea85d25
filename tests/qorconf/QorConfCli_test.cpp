// The configuration-definition library against the program: qorconf-cli
// completes a document with the same defaults that the program's own
// declaration writes into it, and reports what it could not repair.
#include "app/LinkClasses.h"
#include "controller/ControllerLayers.h"
#include "core/CollectionRoutines.h"
#include "core/ObjPropertyCol.h"
#include "definitions/ConfDeclarer.h"
#include "definitions/GeneralDefinitions.h"
#include "definitions/PortUseTable.h"
#include "layers/CommMainClass.h"
#include "layers/ParseMainClass.h"
#include "layers/ProtMainClass.h"
#include "qorconf/ConfLibrarySession.h"
#include "support/TestWaits.h"
#include "xml/XmlConfigModule.h"
#include "xml/XmlDocClass.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

using namespace qor;

struct CliRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

CliRun runCli(const QByteArray &input)
{
    QProcess cli;
    cli.start(QStringLiteral(QORCONF_CLI_PATH), {});
    EXPECT_TRUE(cli.waitForStarted(qortest::WaitBound(30000)));
    cli.write(input);
    cli.closeWriteChannel();
    EXPECT_TRUE(cli.waitForFinished(qortest::WaitBound(120000)));
    return {cli.exitCode(), QString::fromUtf8(cli.readAllStandardOutput()),
            QString::fromUtf8(cli.readAllStandardError())};
}

// The document as the program would save it: without CONFIG elements.
QString stripped(const QString &text)
{
    XmlDocClass doc;
    doc.Init(QStringLiteral("N"), true);
    doc.LoadXml(text);
    return StripConfNodes(doc);
}

// What the program itself writes into the document at start: the general
// node, then every device object and every PMS object through the link
// controller's definition layers, repairing silently as an unattended start
// does, with definitions off as in the running program.
QString programDeclaration(const QString &text, const QStringList &objects)
{
    static const bool registered = [] {
        RegisterLinkClasses();
        return true;
    }();
    (void)registered;
    XmlDocClass &doc = GetConfDoc();
    doc.Init(QStringLiteral("N"), true);
    doc.LoadXml(text);
    ConfDeclarer::SetDefinitionsRecorded(false);
    ConfDeclarer declarer(DeclarePolicy::Editor);
    declarer.Init();
    DefGeneralObject(declarer, false);
    DefinitionLayers &layers = DefinitionLayers::instance();
    for (const QString &name : objects) {
        ObjPropertyCol col;
        SetColItem(col, Variant(name), QStringLiteral("ObjName"));
        QString errDesc;
        layers.DeclareObject(col, errDesc, false);
        layers.DeclareMonitor(col, errDesc, false);
        layers.CreateParse(col, errDesc, false);
        layers.CreateProt(col, errDesc, false);
        layers.CreateComm(col, errDesc, false);
    }
    ConfDeclarer::SetDefinitionsRecorded(true);
    return StripConfNodes(doc);
}

TEST(QorConfCli, CompletesTheBareDocumentAsTheProgramDoes)
{
    // The PMS side's default type is the library's own (see below), so the
    // PMS object names the program's type here.
    const QString bare = QStringLiteral("<QOR5><QOR1/><PMS1><PARSE FktLogo=\"KOVA\"/></PMS1><GENERAL/></QOR5>");
    const CliRun run = runCli(bare.toUtf8());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("<CONFIG "))) << "the returned document carries its definitions";

    EXPECT_EQ(stripped(run.out).toStdString(),
              programDeclaration(bare, {QStringLiteral("QOR1"), QStringLiteral("PMS1")}).toStdString());
}

TEST(QorConfCli, CompletesEveryObjectOfADocument)
{
    // Objects out of order, one with a transport already chosen.
    const QString text = QStringLiteral("<QOR5><PMS1><PARSE FktLogo=\"KOVA\"/><COMM Layer1=\"TCP/C\"/></PMS1><QOR2/>"
                                        "<QOR1/><GENERAL/></QOR5>");
    const CliRun run = runCli(text.toUtf8());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(stripped(run.out).toStdString(),
              programDeclaration(text, {QStringLiteral("QOR1"), QStringLiteral("QOR2"), QStringLiteral("PMS1")})
                  .toStdString());
}

TEST(QorConfCli, RefusesAnUnusableText)
{
    struct Case
    {
        const char *input;
        const char *errorPart;
    };
    const Case cases[] = {
        {"<QOR5><QOR1>", "-Code: 141"},
        {"<QOR5><QOR1/></QOR5>", " (On parse \"<QOR5><QOR1/></QOR5>\")"},
    };
    for (const Case &c : cases) {
        const CliRun run = runCli(QByteArray(c.input));
        EXPECT_EQ(run.exitCode, 1) << c.input;
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.errorPart))) << c.input << ": " << run.err.toStdString();
    }
}

// A PMS object without a valid type gets the library's default, the Ludra
// link, whatever the database mode; a device object gets the simulator.
TEST(ConfLibrarySession, AMissingOrInvalidTypeGetsTheLibrarysDefault)
{
    struct Case
    {
        const char *object;
        const char *parse;
        const char *expected;
    };
    const Case cases[] = {
        {"PMS1", "", "FktLogo=\"LUDRA\""},
        {"PMS1", "<PARSE FktLogo=\"NOSUCH\"/>", "FktLogo=\"LUDRA\""},
        {"QOR1", "", "FktLogo=\"SIM\""},
    };
    for (const Case &c : cases) {
        ConfLibrarySession session;
        const QString name = QString::fromLatin1(c.object);
        QString text = QStringLiteral("<QOR5><QOR1/><PMS1/><GENERAL/></QOR5>");
        text.replace(u'<' + name + QStringLiteral("/>"),
                     u'<' + name + u'>' + QString::fromLatin1(c.parse) + QStringLiteral("</") + name + u'>');
        ASSERT_TRUE(session.ConfGblNode(text, false)) << text.toStdString();
        session.ConfParseNode(text, name, false);
        EXPECT_TRUE(session.document().contains(QString::fromLatin1(c.expected)))
            << c.object << c.parse << ": " << session.document().toStdString();
        EXPECT_FALSE(session.document().contains(QStringLiteral("FktLogo=\"KOVA\"")));
    }
}

// The session, as the C interface drives it.
TEST(ConfLibrarySession, ReportsAndRepairsOneItemPerCallWithTheRaiseFlag)
{
    ConfLibrarySession session;
    QString text;
    ASSERT_TRUE(session.ConfGblNode(text, false));
    int calls = 0;
    while (!session.ConfMonNode(text, QStringLiteral("QOR1"), true) && calls < 100) {
        ++calls;
        EXPECT_TRUE(session.LastErrNumber() == 84 || session.LastErrNumber() == 83) << session.LastErrNumber();
        EXPECT_TRUE(session.LastErrSource().startsWith(QStringLiteral("QorConf/ConfMonNode/")));
    }
    EXPECT_GT(calls, 1) << "each call reports the next missing item";
    EXPECT_LT(calls, 100);
    // Now the node passes, and a silent run finds nothing to repair.
    EXPECT_TRUE(session.ConfMonNode(text, QStringLiteral("QOR1"), true));
}

TEST(ConfLibrarySession, SessionsKeepTheirOwnDocuments)
{
    ConfLibrarySession first;
    QString text = QStringLiteral("<QOR5><QOR1 Caption=\"first\"/><PMS1/><GENERAL/></QOR5>");
    ASSERT_TRUE(first.ConfGblNode(text, false));
    ConfLibrarySession second; // a new session leaves the first one's document alone
    QString other;
    ASSERT_TRUE(first.ConfObjNode(other, QStringLiteral("QOR1"), false));
    EXPECT_TRUE(other.contains(QStringLiteral("Caption=\"first\"")));
    ASSERT_TRUE(second.ConfObjNode(other, QStringLiteral("QOR1"), false));
    EXPECT_FALSE(other.contains(QStringLiteral("Caption=\"first\"")));
}

TEST(ConfLibrarySession, PortsInUseBelongToTheSessionsDocument)
{
    ConfLibrarySession first;
    QString text = QStringLiteral("<QOR5><QOR1/><PMS1/><PMS2><PARSE FktLogo=\"KOVA\"/><COMM Layer1=\"TCP\" "
                                  "Port=\"6001\"/></PMS2><GENERAL/></QOR5>");
    ASSERT_TRUE(first.ConfGblNode(text, false));
    ASSERT_TRUE(first.ConfParseNode(text, QStringLiteral("PMS2"), false));
    ASSERT_TRUE(first.ConfCommNode(text, QStringLiteral("PMS2"), false)) << first.LastErrDescription().toStdString();

    // The same port in another document collides with nothing.
    ConfLibrarySession second;
    QString other = QStringLiteral("<QOR5><QOR1/><PMS1/><PMS3><PARSE FktLogo=\"KOVA\"/><COMM Layer1=\"TCP\" "
                                   "Port=\"6001\"/></PMS3><GENERAL/></QOR5>");
    ASSERT_TRUE(second.ConfGblNode(other, false));
    ASSERT_TRUE(second.ConfParseNode(other, QStringLiteral("PMS3"), false));
    EXPECT_TRUE(second.ConfCommNode(other, QStringLiteral("PMS3"), false)) << second.LastErrDescription().toStdString();

    // The table the definitions saw in the second session has no entry of
    // the first session's PMS2; the first session gets its own back.
    const qint32 pms2 = PortUseTable::SlotOf(QStringLiteral("PMS"), 2);
    EXPECT_TRUE(PortUseTable::instance().key(pms2).isEmpty()) << PortUseTable::instance().key(pms2).toStdString();
    ASSERT_TRUE(first.ConfObjNode(text, QStringLiteral("QOR1"), false));
    EXPECT_TRUE(PortUseTable::instance().key(pms2).contains(QStringLiteral("6001")))
        << PortUseTable::instance().key(pms2).toStdString();
}

TEST(ConfLibrarySession, NonAsciiComesBackAsCharacterReferences)
{
    ConfLibrarySession session;
    QString text = QStringLiteral("<QOR5><QOR1/><PMS1/><GENERAL Note=\"Zürich\"/></QOR5>");
    ASSERT_TRUE(session.ConfGblNode(text, false));
    EXPECT_TRUE(text.contains(QStringLiteral("Z&#xFC;rich"))) << text.left(300).toStdString();
    EXPECT_FALSE(text.startsWith(QStringLiteral("<?xml")));
}

} // namespace
