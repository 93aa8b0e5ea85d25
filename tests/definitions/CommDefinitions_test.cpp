// The transport node: the transport chosen from the type's allowed
// transports, CheckState, the per-type fixed ports, the TCP items with their
// defaults, the port-in-use check across objects, creation by name through
// the transport factory and the removal of stale transport nodes.
#include "DefinitionTestKit.h"

#include "actions/CardDataCrypt.h"
#include "core/ObjPropertyCol.h"
#include "definitions/CommDefinitions.h"
#include "definitions/CredentialPort.h"
#include "definitions/FktLogoBuilders.h"
#include "definitions/PortUseTable.h"
#include "definitions/ReceiveJournalItem.h"
#include "definitions/TcpTransportItems.h"
#include "definitions/TransportFactory.h"
#include "layers/CommMainClass.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <iostream>

using namespace qor;
using namespace qortest;

namespace {

// A transport that only tells the name it was created for.
class FakeTransport : public CommMainClass
{
public:
    explicit FakeTransport(QString name) : name(std::move(name)) {}
    QString name;
};

// Path of an object's transport node: QOR1 gives ./QOR5/QOR1/COMM. Items of a single transport are
// one level deeper, in a node named after it.
QString comm(const QString &objName)
{
    return QStringLiteral("./QOR5/") + objName + QStringLiteral("/COMM");
}

// A test builds an object tree with config, defines one or more objects with declare, and reads
// the result from the COMM node, the port table, desc and the transport created. Objects that are
// to collide have to be declared in the order of their slots, because a definition is compared
// with what the table already holds.
class CommDefinitionsTest : public DefinitionTest
{
protected:
    // The port table and the factory are shared by the whole process. Without clearing them a port
    // claimed by an earlier test would count as in use. The fakes are then registered under each
    // known class name, so a definition runs to its end without a real connection.
    void SetUp() override
    {
        DefinitionTest::SetUp();
        InitFktLogoList();
        PortUseTable::instance().clear();
        TransportFactory::instance().clear();
        for (const QString &name : TransportClassNames())
            TransportFactory::instance().add(name, [name] { return std::make_unique<FakeTransport>(name); });
    }
    // Clears the shared state before the base fixture goes, so that neither claimed ports nor
    // fakes reach the tests of another fixture.
    void TearDown() override
    {
        TransportFactory::instance().clear();
        PortUseTable::instance().clear();
        DefinitionTest::TearDown();
    }
    // One object node: its name, type, transport attributes and children.
    static QString node(const QString &objName, const QString &fktLogo, const QString &commInner = QString(),
                        const QString &parseInner = QString())
    {
        // A null commInner leaves the COMM node out, while any other text is placed inside its
        // opening tag. The text therefore has to end that tag itself: Layer1="TCP"> becomes <COMM
        // Layer1="TCP"></COMM>. Without the closing bracket the document would not be well formed.
        return u'<' + objName + QStringLiteral("><PARSE FktLogo=\"") + fktLogo + QStringLiteral("\">") + parseInner
               + QStringLiteral("</PARSE>")
               + (commInner.isNull() ? QString() : QStringLiteral("<COMM ") + commInner + QStringLiteral("</COMM>"))
               + QStringLiteral("</") + objName + u'>';
    }
    // Replaces the whole document but not the port table. A test that loads a second configuration
    // clears the table itself when the claims of the first would disturb it.
    static void config(const QString &nodes) { load(QStringLiteral("<QOR5>") + nodes + QStringLiteral("</QOR5>")); }
    // Defines the transport node of one object, with the object's name as its single property. The
    // result is the number of the last error, and the transport and the error text stay in the
    // fixture for the checks.
    qint32 declare(const QString &objName, bool raise = false)
    {
        ObjPropertyCol objects;
        objects.set(QStringLiteral("ObjName"), objName);
        return DefCommObject(transport, objects, editor, desc, raise);
    }
    QString createdName() const
    {
        // The cast gives null for an empty pointer as well, so a definition that created nothing
        // reads as an empty name.
        const auto *fake = dynamic_cast<const FakeTransport *>(transport.get());
        return fake ? fake->name : QString();
    }
    // A transport node whose items all pass, but for the port.
    static QString complete(const QString &layer1, const QString &port)
    {
        // A slash cannot be part of an element name, so the node of TCP/S is written TCP_S. The
        // text closes the COMM tag and adds that node, ready to be passed to node(). With all
        // items stored, the result and the text of a declaration can be traced to the port alone.
        return QStringLiteral("Layer1=\"") + layer1 + QStringLiteral("\" CheckState=\"Y\" Port=\"") + port
               + QStringLiteral("\" Param=\"LOCAL\"><") + QString(layer1).replace(u'/', u'_')
               + QStringLiteral(" SendTimeOut=\"0\"/>");
    }
    // Consecutive numbers as text, the form in which ports are suggested: numbers(5001, 10) runs
    // from 5001 to 5010.
    static QStringList numbers(int first, int count)
    {
        QStringList list;
        for (int i = 0; i < count; ++i)
            list.append(QString::number(first + i));
        return list;
    }

    // Stays null when the definition fails, which the tests use to show that no half-defined
    // transport is handed out.
    std::unique_ptr<CommMainClass> transport;
    // The helper does not empty this between calls, so a test clears it before it checks that a
    // declaration had nothing to report.
    QString desc;
};

// The object has no COMM node at all, so each value found afterwards is a default chosen by type,
// side and object number.
TEST_F(CommDefinitionsTest, NewNodeGetsTheTypesTransportAndItsDefaults)
{
    config(node(QStringLiteral("QOR1"), QStringLiteral("KOVA")));
    declare(QStringLiteral("QOR1"));
    const QString path = comm(QStringLiteral("QOR1"));
    EXPECT_EQ(attr(path, QStringLiteral("Layer1")), QStringLiteral("TCP"));
    EXPECT_EQ(attr(path, QStringLiteral("CheckState")), QStringLiteral("Y"));
    EXPECT_EQ(suggestions(path, QStringLiteral("CheckState")), QStringList({QStringLiteral("Y")}));
    EXPECT_EQ(attr(path, QStringLiteral("Port")), QStringLiteral("5001"));
    // Ten ports are offered, beginning with the object's own first port. The next object number
    // starts ten higher, so the lists of QOR1 and QOR2 do not overlap.
    EXPECT_EQ(suggestions(path, QStringLiteral("Port")), numbers(5001, 10));
    EXPECT_EQ(attr(path, QStringLiteral("Param")), QStringLiteral("LOCAL"));
    EXPECT_EQ(suggestions(path, QStringLiteral("Param")), LocalAddressList());
    EXPECT_EQ(attr(path + QStringLiteral("/TCP"), QStringLiteral("SendTimeOut")), QStringLiteral("0"));
    // The hold time belongs to TCP/NC, where TcpItemsAreChecked finds it; plain TCP does not
    // declare it.
    EXPECT_FALSE(has(path, QStringLiteral("ConnectHoldTime")));
    // "TCP" is the server on the device side.
    EXPECT_EQ(createdName(), QStringLiteral("TCP/S"));
    XmlDocClass &doc = GetConfDoc();
    ASSERT_TRUE(doc.SelectItemList(path + QStringLiteral("/CONFIG/Param")));
    // The tool tip of Param depends on the side as well, since the address means something else to
    // a listener than to a caller.
    EXPECT_TRUE(doc.GetAttrNameVal(QStringLiteral("ToolTip")).toString().contains(QStringLiteral("Server Mode")));
}

// The same stored "TCP" leads to the other class when the object's name begins with PMS. The
// stored text itself does not say which end is meant.
TEST_F(CommDefinitionsTest, TcpIsTheClientOnThePmsSide)
{
    config(node(QStringLiteral("PMS2"), QStringLiteral("KOVA"), QStringLiteral("Layer1=\"TCP\">")));
    declare(QStringLiteral("PMS2"));
    EXPECT_EQ(createdName(), QStringLiteral("TCP/C"));
    // The object number counts and not the side: PMS2 gets 5011, the same first port as QOR2.
    EXPECT_EQ(attr(comm(QStringLiteral("PMS2")), QStringLiteral("Port")), QStringLiteral("5011"));
    XmlDocClass &doc = GetConfDoc();
    ASSERT_TRUE(doc.SelectItemList(comm(QStringLiteral("PMS2")) + QStringLiteral("/CONFIG/Param")));
    EXPECT_TRUE(doc.GetAttrNameVal(QStringLiteral("ToolTip")).toString().contains(QStringLiteral("\"LOCAL\"")));
}

// VCT accepts TCP/C but not plain TCP. The definition fails even without the raise flag, because
// the other items depend on the transport and have no meaning without it.
TEST_F(CommDefinitionsTest, TransportTheTypeDoesNotAllowDropsTheNode)
{
    config(node(QStringLiteral("QOR1"), QStringLiteral("VCT"),
                QStringLiteral("Layer1=\"TCP\" Port=\"4000\"><TCP SendTimeOut=\"0\"/>")));
    try {
        declare(QStringLiteral("QOR1"));
        FAIL() << "no error";
    } catch (const RaisedError &error) {
        EXPECT_EQ(error.number(), Config_InvValue);
        EXPECT_EQ(error.source(), QStringLiteral("DefObjCol/DefCommObject"));
    }
    EXPECT_EQ(transport, nullptr);
    // The attributes and children go before the error is raised. The old port 4000 belonged to the
    // refused transport and is not carried over to the next one.
    EXPECT_TRUE(NodeAttributeNames(comm(QStringLiteral("QOR1"))).isEmpty());
    EXPECT_TRUE(NodeChildNames(comm(QStringLiteral("QOR1"))).isEmpty());
    // The next definition starts afresh with the type's default.
    declare(QStringLiteral("QOR1"));
    // With the node emptied the second run behaves as for a new object: the type's transport and
    // its fixed port 3015.
    EXPECT_EQ(attr(comm(QStringLiteral("QOR1")), QStringLiteral("Layer1")), QStringLiteral("TCP/C"));
    EXPECT_EQ(attr(comm(QStringLiteral("QOR1")), QStringLiteral("Port")), QStringLiteral("3015"));
    EXPECT_EQ(createdName(), QStringLiteral("TCP/C"));
}

// Some pairs of type and transport have CheckState forced to Y, others keep what is stored, and a
// few start with N when nothing is stored.
TEST_F(CommDefinitionsTest, CheckStateIsFixedForPlainTcp)
{
    struct Case
    {
        const char *fktLogo;
        const char *layer1;
        const char *stored; // nullptr: none stored
        const char *after;
    };
    // The stored N becomes Y for KOVA on TCP/C but stays N on TCP2 and on COM. MNS on TCP/NC
    // starts with N and still accepts a stored Y, so N is its default and not a fixed value. PCT
    // has the default N on TCP/S.
    const Case cases[] = {
        {"KOVA", "TCP/C", "N", "Y"},     {"KOVA", "TCP2", "N", "N"},  {"HON", "COM", "N", "N"},
        {"MNS", "TCP/NC", nullptr, "N"}, {"MNS", "TCP/NC", "Y", "Y"}, {"PCT", "TCP/S", nullptr, "N"},
    };
    for (const Case &c : cases) {
        // The closing bracket of the tag is left off here, because CheckState may still be added;
        // it follows in the call of node().
        QString inner = QStringLiteral("Layer1=\"") + QString::fromLatin1(c.layer1) + u'"';
        if (c.stored)
            inner += QStringLiteral(" CheckState=\"") + QString::fromLatin1(c.stored) + u'"';
        config(node(QStringLiteral("QOR1"), QString::fromLatin1(c.fktLogo), inner + u'>'));
        // Each row uses QOR1 again with another transport, so the claim of the row before is
        // dropped.
        PortUseTable::instance().clear();
        declare(QStringLiteral("QOR1"));
        EXPECT_EQ(attr(comm(QStringLiteral("QOR1")), QStringLiteral("CheckState")), QString::fromLatin1(c.after))
            << c.fktLogo << " " << c.layer1;
    }
}

// Covers where the default port comes from: the object number, a port fixed for the type, and a
// QorNum taken from the interface server or from the object's own type node.
TEST_F(CommDefinitionsTest, FixedPortsOfTheTypes)
{
    struct Case
    {
        const char *objName;
        const char *fktLogo;
        const char *layer1;
        const char *parseInner;
        // This number belongs to the SERV type on PMS1, a different object from the one defined.
        // It moves the default port of the KOVA rows.
        const char *serverQorNum; // nullptr: no interface-server QorNum
        int firstSuggested;
        const char *defaultPort;
    };
    // With number 4 the default of QOR2 is 5011 + 4 - 1 = 5014, while the suggestions still start
    // at 5011. Text such as "abc" leaves 5011. VCT ignores the number and stays at 3015. LUDRA
    // reads its own QorNum: 7 gives 5511 + 7 - 1 = 5517, and here the suggestions move along. For
    // 5.5 and 6.5 the sums are 5015.5 and 5016.5, and both become 5016.
    const Case cases[] = {
        {"QOR1", "KOVA", "TCP/S", "", nullptr, 5001, "5001"},
        {"QOR3", "KOVA", "TCP/S", "", nullptr, 5021, "5021"},
        {"QOR2", "KOVA", "TCP/S", "", "4", 5011, "5014"},
        {"QOR2", "KOVA", "TCP/S", "", "abc", 5011, "5011"},
        // The sum is rounded half to even.
        {"QOR2", "KOVA", "TCP/S", "", "5.5", 5011, "5016"},
        {"QOR2", "KOVA", "TCP/S", "", "6.5", 5011, "5016"},
        {"QOR2", "VCT", "TCP/C", "", "4", 3015, "3015"},
        {"QOR1", "CAX", "TCP/C", "", nullptr, 1550, "1550"},
        {"PMS2", "LUDRA", "TCP/C", "", nullptr, 5511, "5511"},
        {"PMS2", "LUDRA", "TCP/C", "<LUDRA QorNum=\"7\"/>", nullptr, 5517, "5517"},
    };
    for (const Case &c : cases) {
        const QString objName = QString::fromLatin1(c.objName);
        QString nodes = node(objName, QString::fromLatin1(c.fktLogo),
                             QStringLiteral("Layer1=\"") + QString::fromLatin1(c.layer1) + QStringLiteral("\">"),
                             QString::fromLatin1(c.parseInner));
        // The server is added as PMS1, so an object of that name is left out here; otherwise the
        // document would hold two nodes with the same name.
        if (c.serverQorNum && objName != QStringLiteral("PMS1"))
            nodes += QStringLiteral("<PMS1><PARSE FktLogo=\"SERV\"><SERV QorNum=\"")
                     + QString::fromLatin1(c.serverQorNum) + QStringLiteral("\"/></PARSE></PMS1>");
        config(nodes);
        PortUseTable::instance().clear();
        declare(objName);
        EXPECT_EQ(suggestions(comm(objName), QStringLiteral("Port")), numbers(c.firstSuggested, 10))
            << c.objName << " " << c.fktLogo;
        EXPECT_EQ(attr(comm(objName), QStringLiteral("Port")), QString::fromLatin1(c.defaultPort))
            << c.objName << " " << c.fktLogo;
    }

    // A default beyond the 32 bits of the declaration is an overflow, which
    // ends the definition.
    config(node(QStringLiteral("QOR2"), QStringLiteral("KOVA"), QStringLiteral("Layer1=\"TCP/S\">"))
           + QStringLiteral("<PMS1><PARSE FktLogo=\"SERV\"><SERV QorNum=\"1e10\"/></PARSE></PMS1>"));
    // QOR2 was the object of earlier rows, so its claim is removed before the overflow is tried.
    PortUseTable::instance().clear();
    try {
        declare(QStringLiteral("QOR2"));
        ADD_FAILURE() << "no overflow";
    } catch (const RaisedError &e) {
        EXPECT_EQ(e.number(), System_Overflow);
    }
}

// Values out of range go back to the default of the type, whereas a valid port that is merely not
// suggested is kept.
TEST_F(CommDefinitionsTest, TcpItemsAreChecked)
{
    // 70000 is above 65535, the highest TCP port, and the send timeout of 20000 is refused too.
    // Neither raises an error, as the raise flag is off.
    config(node(QStringLiteral("QOR1"), QStringLiteral("MNS"),
                QStringLiteral("Layer1=\"TCP/NC\" Port=\"70000\"><TCP_NC SendTimeOut=\"20000\"/>")));
    declare(QStringLiteral("QOR1"));
    const QString path = comm(QStringLiteral("QOR1"));
    EXPECT_EQ(attr(path, QStringLiteral("Port")), QStringLiteral("7777"));
    EXPECT_EQ(attr(path + QStringLiteral("/TCP_NC"), QStringLiteral("SendTimeOut")), QStringLiteral("0"));
    // The hold time is an item of the COMM node, while the send timeout is in the node of the
    // transport. Readers have to look in the matching place.
    EXPECT_EQ(attr(path, QStringLiteral("ConnectHoldTime")), QStringLiteral("3000"));
    EXPECT_EQ(createdName(), QStringLiteral("TCP/NC"));

    // A port outside the suggestions is kept.
    config(node(QStringLiteral("QOR1"), QStringLiteral("KOVA"), QStringLiteral("Layer1=\"TCP/S\" Port=\"5099\">")));
    declare(QStringLiteral("QOR1"));
    EXPECT_EQ(attr(path, QStringLiteral("Port")), QStringLiteral("5099"));
}

// The two-port transport keeps a pair in one Port text, a part with C and a part with S. By
// default the second port is 1000 above the first.
TEST_F(CommDefinitionsTest, TwoPortTcpDefaults)
{
    config(node(QStringLiteral("QOR1"), QStringLiteral("KOVA"), QStringLiteral("Layer1=\"TCP2\">")));
    declare(QStringLiteral("QOR1"));
    const QString path = comm(QStringLiteral("QOR1"));
    EXPECT_EQ(attr(path, QStringLiteral("Port")), QStringLiteral("C5001|S6001"));
    const QStringList pairs = suggestions(path, QStringLiteral("Port"));
    ASSERT_EQ(pairs.size(), 10);
    EXPECT_EQ(pairs.last(), QStringLiteral("C5010|S6010"));
    EXPECT_TRUE(has(path + QStringLiteral("/TCP2"), QStringLiteral("SendTimeOut")));
    // The letters are dropped in the table and both ports get the prefix TCP, so that each half
    // can be compared with the single port of another transport. Slot 1 is QOR1.
    EXPECT_EQ(PortUseTable::instance().key(1), QStringLiteral("TCP5001|TCP6001"));

    config(node(QStringLiteral("QOR1"), QStringLiteral("KOVA"), QStringLiteral("Layer1=\"TCP2\">"))
           + QStringLiteral("<PMS1><PARSE FktLogo=\"SERV\"><SERV QorNum=\"2\"/></PARSE></PMS1>"));
    declare(QStringLiteral("QOR1"));
    // A server number of 2 leads to a pair whose halves are 100 apart, 5003 and 5103, instead of
    // 1000 as above.
    EXPECT_EQ(attr(path, QStringLiteral("Port")), QStringLiteral("C5003|S5103"));
}

// QOR1 claims 5001 first; QOR2 then finds it taken, moves to its own default 5011 and goes on. The
// result is 0 in spite of the repair, so a caller learns of it from the text.
TEST_F(CommDefinitionsTest, PortInUseIsResetToTheDefault)
{
    config(node(QStringLiteral("QOR1"), QStringLiteral("KOVA"), QStringLiteral("Layer1=\"TCP/S\" Port=\"5001\">"))
           + node(QStringLiteral("QOR2"), QStringLiteral("KOVA"),
                  complete(QStringLiteral("TCP/S"), QStringLiteral("5001"))));
    declare(QStringLiteral("QOR1"));
    // Every later item passes, so the error text is the check's.
    EXPECT_EQ(declare(QStringLiteral("QOR2")), 0);
    EXPECT_EQ(attr(comm(QStringLiteral("QOR2")), QStringLiteral("Port")), QStringLiteral("5011"));
    EXPECT_TRUE(desc.endsWith(QStringLiteral("(Port is already in use by QOR1)"))) << desc.toStdString();
    // The text names the path and the refused value in the form of the table key, prefix included,
    // and ends with the object that holds the port.
    EXPECT_TRUE(desc.startsWith(QStringLiteral("Invalid value in \"Qor5Config.Xml\" XmlPath:<./QOR5/QOR2/COMM/Port>="
                                               "\"TCP5001\"")))
        << desc.toStdString();
    // A port that could be reset does not stop the definition: the transport is still created.
    EXPECT_EQ(createdName(), QStringLiteral("TCP/S"));
}

// The listener settings are declared empty: a site that has none listens and
// accepts as before, and its configuration is completed without an error.
TEST_F(CommDefinitionsTest, ListenerSettingsAreDeclaredEmpty)
{
    // All other items are stored, so a missing listener setting would be the one thing that could
    // change the result.
    config(node(QStringLiteral("QOR1"), QStringLiteral("KOVA"),
                complete(QStringLiteral("TCP/S"), QStringLiteral("5001"))));
    EXPECT_EQ(declare(QStringLiteral("QOR1")), 0);
    for (const char *name : {"ListenAddress", "AllowedPeers"}) {
        // Existence is checked apart from the value, so that an item declared empty is told from
        // one that was not declared.
        EXPECT_TRUE(ConfExist(comm(QStringLiteral("QOR1")), QLatin1String(name))) << name;
        EXPECT_EQ(attr(comm(QStringLiteral("QOR1")), QLatin1String(name)), QString()) << name;
    }
    // The text is emptied before the second run, which has to find the empty settings stored and
    // report nothing about them.
    desc.clear();
    EXPECT_EQ(declare(QStringLiteral("QOR1")), 0);
    EXPECT_TRUE(desc.isEmpty()) << desc.toStdString();
}

// The same collision as before, now with the raise flag: the reset still takes place, but it ends
// in an error and no transport is created.
TEST_F(CommDefinitionsTest, PortInUseWithTheRaiseFlagFails)
{
    config(node(QStringLiteral("QOR1"), QStringLiteral("KOVA"), QStringLiteral("Layer1=\"TCP/S\" Port=\"5001\">"))
           + node(QStringLiteral("QOR2"), QStringLiteral("KOVA"),
                  QStringLiteral("Layer1=\"TCP/S\" CheckState=\"Y\" Port=\"5001\" Param=\"LOCAL\">")));
    // The first object is declared without the flag, since its node is incomplete and is needed
    // here just for its claim on 5001.
    declare(QStringLiteral("QOR1"));
    try {
        declare(QStringLiteral("QOR2"), true);
        FAIL() << "no error";
    } catch (const RaisedError &error) {
        EXPECT_EQ(error.number(), Config_InvValue_CommPort);
    }
    EXPECT_EQ(transport, nullptr);
    // The default is stored although the call failed, so the next definition starts from 5011.
    EXPECT_EQ(attr(comm(QStringLiteral("QOR2")), QStringLiteral("Port")), QStringLiteral("5011"));
}

// The refused port 5011 is itself the default of QOR2, so there is nothing to reset it to. The
// definition fails even without the raise flag and does not create a transport that would share
// the port.
TEST_F(CommDefinitionsTest, DefaultPortInUseAlwaysFails)
{
    config(node(QStringLiteral("QOR1"), QStringLiteral("KOVA"), QStringLiteral("Layer1=\"TCP/S\" Port=\"5011\">"))
           + node(QStringLiteral("QOR2"), QStringLiteral("KOVA"), QStringLiteral("Layer1=\"TCP/S\" Port=\"5011\">")));
    declare(QStringLiteral("QOR1"));
    try {
        declare(QStringLiteral("QOR2"));
        FAIL() << "no error";
    } catch (const RaisedError &error) {
        EXPECT_EQ(error.number(), Config_InvValue_CommPort);
        // The message names both ends of the conflict, the holder and the path of the item to
        // change, because the user has to settle this one by hand.
        EXPECT_TRUE(error.description().contains(QStringLiteral("QOR1"))) << error.description().toStdString();
        EXPECT_TRUE(error.description().contains(QStringLiteral("./QOR5/QOR2/COMM/Port")));
    }
    EXPECT_EQ(transport, nullptr);
}

// Two equal ports are no conflict in themselves. Whether they count depends on the transports and
// the types of both objects.
TEST_F(CommDefinitionsTest, WhichCollisionsCount)
{
    struct Case
    {
        const char *firstObj;
        const char *firstType;
        const char *firstLayer;
        const char *secondObj;
        const char *secondType;
        const char *secondLayer;
        bool counts;
    };
    // Two LUDRA clients may use the same port, but a client and a server may not. The KOVA server
    // on the device side collides with a KOVA client on the PMS side and not with an XML_IVI
    // client. In the last row 6001 is the second half of a pair, which counts like a single port.
    const Case cases[] = {
        {"PMS1", "LUDRA", "TCP/C", "PMS2", "LUDRA", "TCP/C", false},
        {"PMS1", "LUDRA", "TCP/C", "PMS2", "LUDRA", "TCP/S", true},
        {"QOR1", "KOVA", "TCP/S", "PMS1", "KOVA", "TCP/C", true},
        {"QOR1", "KOVA", "TCP/S", "PMS1", "XML_IVI", "TCP/C", false},
        {"QOR1", "KOVA", "TCP2", "QOR2", "KOVA", "TCP/S", true},
    };
    for (const Case &c : cases) {
        const QString first = QString::fromLatin1(c.firstObj);
        const QString second = QString::fromLatin1(c.secondObj);
        // The pair puts the shared 6001 in its second half, so the row fails if just the first
        // half is compared.
        const bool twoPort = QString::fromLatin1(c.firstLayer) == QStringLiteral("TCP2");
        // Both on a port that is not the second object's default.
        config(node(first, QString::fromLatin1(c.firstType),
                    QStringLiteral("Layer1=\"") + QString::fromLatin1(c.firstLayer)
                        + (twoPort ? QStringLiteral("\" Port=\"C5001|S6001\">") : QStringLiteral("\" Port=\"6001\">")))
               + node(second, QString::fromLatin1(c.secondType),
                      complete(QString::fromLatin1(c.secondLayer), QStringLiteral("6001"))));
        // The rows reuse object names, so claims and messages of the row before would falsify both
        // checks below.
        PortUseTable::instance().clear();
        desc.clear();
        // In each row the first object has the lower slot and is declared first; in the other
        // order the second would find no claim to compare with.
        declare(first);
        declare(second);
        // A collision shows in two ways that have to agree: the port has left 6001, and the text
        // names the first object.
        EXPECT_EQ(attr(comm(second), QStringLiteral("Port")) != QStringLiteral("6001"), c.counts)
            << c.secondObj << " " << c.secondType << " " << c.secondLayer;
        EXPECT_EQ(desc.contains(QStringLiteral("already in use by ") + first), c.counts) << desc.toStdString();
    }
}

// Device and PMS objects alternate in the table: QOR n has slot 2n - 1 and PMS n slot 2n, so QOR3
// is 5 and PMS2 is 4. Of two objects the one with the higher slot gives way.
TEST_F(CommDefinitionsTest, ObjectsAreComparedWithTheLowerSlotsOnly)
{
    PortUseTable &table = PortUseTable::instance();
    config(node(QStringLiteral("PMS2"), QStringLiteral("KOVA"), QStringLiteral("Layer1=\"TCP/S\" Port=\"6001\">")));
    // The key is put in by hand, as if QOR3 had been declared earlier. PMS2 does not look upward
    // and keeps 6001, so both slots hold the same key afterwards.
    table.setKey(5, QStringLiteral("TCP6001")); // QOR3, above PMS2's slot 4
    declare(QStringLiteral("PMS2"));
    EXPECT_EQ(attr(comm(QStringLiteral("PMS2")), QStringLiteral("Port")), QStringLiteral("6001"));
    EXPECT_EQ(table.key(4), QStringLiteral("TCP6001"));
    EXPECT_EQ(table.key(5), QStringLiteral("TCP6001"));
    EXPECT_EQ(PortUseTable::SlotOf(QStringLiteral("QOR"), 3), 5);
    EXPECT_EQ(PortUseTable::SlotOf(QStringLiteral("PMS"), 2), 4);
}

// After a change of transport the nodes of other transports would stay behind in the
// configuration. The definition removes them, but not each kind of node in the same way.
TEST_F(CommDefinitionsTest, StaleTransportNodesAreRemoved)
{
    // HTTP and COM go away. TCP_S stays beside the new TCP_C although TCP/C is selected, so
    // switching between the two ends of TCP does not lose its node.
    config(node(QStringLiteral("QOR1"), QStringLiteral("KOVA"),
                QStringLiteral("Layer1=\"TCP/C\"><HTTP/><COM/><TCP_S><CONFIG/></TCP_S>")));
    declare(QStringLiteral("QOR1"));
    QStringList children = NodeChildNames(comm(QStringLiteral("QOR1")));
    // The names are sorted because the order of the nodes is of no interest here, just which ones
    // are left.
    children.sort();
    EXPECT_EQ(children, QStringList({QStringLiteral("CONFIG"), QStringLiteral("TCP_C"), QStringLiteral("TCP_S")}));

    // A transport without items of its own keeps only the editor's node and
    // the node named like it.
    config(node(QStringLiteral("QOR1"), QStringLiteral("XML"),
                QStringLiteral("Layer1=\"HTTP\"><HTTP/><OCX_SRP/><TCP_C/>")));
    declare(QStringLiteral("QOR1"));
    // Under HTTP the TCP_C node is removed too: what the TCP transports keep for each other is not
    // kept under another one.
    children = NodeChildNames(comm(QStringLiteral("QOR1")));
    children.sort();
    EXPECT_EQ(children, QStringList({QStringLiteral("CONFIG"), QStringLiteral("HTTP")}));
    EXPECT_EQ(createdName(), QStringLiteral("HTTP"));
}

// A name the type allows but for which the factory has no creator ends in Comm_Global, which names
// the transport, and not in a null pointer without explanation.
TEST_F(CommDefinitionsTest, TransportWithoutClassIsANumberedError)
{
    // Removes the fakes that SetUp has registered, so that no name can be created.
    TransportFactory::instance().clear();
    config(node(QStringLiteral("QOR1"), QStringLiteral("KOVA"), QStringLiteral("Layer1=\"TCP/C\"><HTTP/>")));
    try {
        declare(QStringLiteral("QOR1"));
        FAIL() << "no error";
    } catch (const RaisedError &error) {
        EXPECT_EQ(error.number(), Comm_Global);
        EXPECT_TRUE(error.description().contains(QStringLiteral("\"TCP/C\"")));
    }
    EXPECT_EQ(transport, nullptr);
    // The declarations and the clean-up are done all the same.
    EXPECT_EQ(attr(comm(QStringLiteral("QOR1")), QStringLiteral("Port")), QStringLiteral("5001"));
    // Creation is the last step: the port is declared and the stale HTTP node is gone before the
    // error comes.
    EXPECT_FALSE(NodeChildNames(comm(QStringLiteral("QOR1"))).contains(QStringLiteral("HTTP")));
}

// A declaration can also run without creating a transport. DeclareCommObject takes the declarer
// from its caller, and the library's policy changes the wording of the message.
TEST_F(CommDefinitionsTest, LibraryDeclaresWithItsOwnPortMessage)
{
    config(node(QStringLiteral("QOR1"), QStringLiteral("KOVA"), QStringLiteral("Layer1=\"TCP/S\" Port=\"5001\">"))
           + node(QStringLiteral("QOR2"), QStringLiteral("KOVA"),
                  complete(QStringLiteral("TCP/S"), QStringLiteral("5001"))));
    // One declarer serves both objects, while the claims on ports still pass through the shared
    // table; otherwise the second could not collide with the first.
    ConfDeclarer library(DeclarePolicy::Library);
    ObjPropertyCol first;
    first.set(QStringLiteral("ObjName"), QStringLiteral("QOR1"));
    ObjPropertyCol second;
    second.set(QStringLiteral("ObjName"), QStringLiteral("QOR2"));
    DeclareCommObject(first, library, desc, false);
    DeclareCommObject(second, library, desc, false);
    // The text speaks of ConfigXml and does not give the file name "Qor5Config.Xml" that appears
    // in the message of the editor's declaration.
    EXPECT_TRUE(desc.startsWith(QStringLiteral("Invalid value in ConfigXml XmlPath:<"))) << desc.toStdString();
}

// Checks how a configured transport and the side of an object lead to a class name, and how names
// without a creator are reported.
TEST(TransportFactory, NamesAndSides)
{
    // TCP and WCF leave the end open and the side completes them: QOR gives the server form, PMS
    // the client form.
    EXPECT_EQ(TransportClassName(QStringLiteral("TCP"), QStringLiteral("QOR")), QStringLiteral("TCP/S"));
    EXPECT_EQ(TransportClassName(QStringLiteral("TCP"), QStringLiteral("PMS")), QStringLiteral("TCP/C"));
    EXPECT_EQ(TransportClassName(QStringLiteral("WCF"), QStringLiteral("PMS")), QStringLiteral("WCF/C"));
    // An unknown side, a transport without a class and a name in the wrong case all give an empty
    // name. Callers have to treat that as nothing to create.
    EXPECT_EQ(TransportClassName(QStringLiteral("TCP"), QStringLiteral("SRV")), QString());
    EXPECT_EQ(TransportClassName(QStringLiteral("DLL_FEI"), QStringLiteral("QOR")), QString());
    EXPECT_EQ(TransportClassName(QStringLiteral("tcp/s"), QStringLiteral("QOR")), QString());

    // A local factory is used, apart from the shared instance, so its single creator does not
    // depend on other tests.
    TransportFactory factory;
    factory.add(QStringLiteral("TCP/S"), [] { return std::make_unique<FakeTransport>(QStringLiteral("TCP/S")); });
    // A name that depends on the side is complete when both ends can be created. With just TCP/S
    // registered, TCP counts as missing while TCP/S itself does not.
    const QStringList missing = TransportNamesWithoutCreator(factory);
    std::cout << "Transports without a class yet: " << missing.join(u' ').toStdString() << '\n';
    EXPECT_TRUE(missing.contains(QStringLiteral("TCP"))); // its client is missing
    EXPECT_FALSE(missing.contains(QStringLiteral("TCP/S")));
    EXPECT_FALSE(missing.contains(QStringLiteral("DLL_FEI"))); // no class is ever made for it
}

} // namespace

namespace {

// Covers the defaults and limits of the serial transports, which depend on the transport, on the
// type and on the side of the object.
TEST_F(CommDefinitionsTest, SerialPortItems)
{
    struct Case
    {
        const char *objName;
        const char *fktLogo;
        const char *commInner;
        const char *item;
        // Says where the item is to be looked up: Port and Param are on the COMM node, the items
        // beginning with COM_ one level below.
        const char *layerNode; // nullptr: the transport node
        const char *after;     // nullptr: not declared
    };
    // COM refuses port 20 and returns to 1, while COMEx accepts 20 and starts at 17. ZVT has two
    // stop bits in its default line settings where HON has one. A valid stored setting stays, and
    // the values 300 and X are replaced by 0 and N. The last row shows that the buffer mode is not
    // declared on the PMS side.
    const Case cases[] = {
        {"QOR1", "HON", "Layer1=\"COM\" Port=\"20\">", "Port", nullptr, "1"},
        {"QOR1", "HON", "Layer1=\"COMEx\" Port=\"20\">", "Port", nullptr, "20"},
        {"QOR1", "HON", "Layer1=\"COMEx\">", "Port", nullptr, "17"},
        {"QOR1", "ZVT", "Layer1=\"COM\">", "Param", nullptr, "9600,N,8,2"},
        {"QOR1", "HON", "Layer1=\"COM\">", "Param", nullptr, "9600,N,8,1"},
        {"QOR1", "HON", "Layer1=\"COM\" Param=\"19200,N,8,1\">", "Param", nullptr, "19200,N,8,1"},
        {"QOR1", "HON", "Layer1=\"COM\"><COM COM_PollEvents=\"300\" COM_BufferMode=\"X\"/>", "COM_PollEvents", "COM",
         "0"},
        {"QOR1", "HON", "Layer1=\"COM\"><COM COM_PollEvents=\"300\" COM_BufferMode=\"X\"/>", "COM_BufferMode", "COM",
         "N"},
        {"PMS1", "HON", "Layer1=\"COM\">", "COM_BufferMode", "COM", nullptr},
    };
    for (const Case &c : cases) {
        const QString objName = QString::fromLatin1(c.objName);
        config(node(objName, QString::fromLatin1(c.fktLogo), QString::fromLatin1(c.commInner)));
        PortUseTable::instance().clear();
        declare(objName);
        const QString path = c.layerNode ? comm(objName) + u'/' + QString::fromLatin1(c.layerNode) : comm(objName);
        if (c.after)
            EXPECT_EQ(attr(path, QString::fromLatin1(c.item)), QString::fromLatin1(c.after)) << c.commInner;
        else
            EXPECT_FALSE(has(path, QString::fromLatin1(c.item))) << c.commInner;
    }
}

// Checks two things that can differ: the stored RecJournal value, and whether the journal is in
// effect for the object.
TEST_F(CommDefinitionsTest, ReceiveJournalItem)
{
    struct Case
    {
        const char *objName;
        const char *commInner;
        const char *after; // nullptr: not declared
        // What RecJournalOn reports after the declaration, which takes more than the stored value
        // into account.
        bool on;
    };
    // An invalid X becomes Y and a chosen N is kept. On COM the item is not declared and the
    // journal is off. A Y stored there by hand remains in the node but has no effect, so the
    // attribute alone must not be taken as the answer.
    const Case cases[] = {
        {"QOR1", "Layer1=\"TCP/S\" Port=\"5001\">", "Y", true},
        {"PMS1", "Layer1=\"TCP/C\" Port=\"5011\">", "Y", true},
        {"QOR1", "Layer1=\"FILE\" Port=\"/data\" Param=\"QOR1File\">", "Y", true},
        {"QOR1", "Layer1=\"TCP/S\" Port=\"5001\" RecJournal=\"X\">", "Y", true},
        {"PMS1", "Layer1=\"TCP/C\" Port=\"5011\" RecJournal=\"N\">", "N", false},
        {"QOR1", "Layer1=\"COM\">", nullptr, false},
        {"QOR1", "Layer1=\"COM\" RecJournal=\"Y\">", "Y", false},
    };
    for (const Case &c : cases) {
        const QString objName = QString::fromLatin1(c.objName);
        config(node(objName, QStringLiteral("KOVA"), QString::fromLatin1(c.commInner)));
        PortUseTable::instance().clear();
        declare(objName);
        if (c.after)
            EXPECT_EQ(attr(comm(objName), QStringLiteral("RecJournal")), QString::fromLatin1(c.after)) << c.commInner;
        else
            EXPECT_FALSE(has(comm(objName), QStringLiteral("RecJournal"))) << c.commInner;
        EXPECT_EQ(RecJournalOn(objName), c.on) << c.commInner;
    }
    // The default: a Kova link on either side, and a device link whose
    // framing acknowledges nothing; a peer that is acknowledged sends again.
    EXPECT_EQ(RecJournalDefault(QStringLiteral("KOVA"), QStringLiteral("PMS"), QStringLiteral("STD")),
              QStringLiteral("Y"));
    EXPECT_EQ(RecJournalDefault(QStringLiteral("HON"), QStringLiteral("QOR"), QStringLiteral("N")),
              QStringLiteral("Y"));
    EXPECT_EQ(RecJournalDefault(QStringLiteral("HON"), QStringLiteral("QOR"), QStringLiteral("LLC_BSC")),
              QStringLiteral("N"));
    // The framing N that turns the journal on for a device link does not do so for SERV on the PMS
    // side.
    EXPECT_EQ(RecJournalDefault(QStringLiteral("SERV"), QStringLiteral("PMS"), QStringLiteral("N")),
              QStringLiteral("N"));
}

// The terminal's transport keeps its serial port in Param, the COM transport in Port. Both end up
// in the same form in the table, so that they can collide across transports.
TEST_F(CommDefinitionsTest, TerminalOnASerialPortMeetsTheSerialTransport)
{
    config(node(QStringLiteral("QOR1"), QStringLiteral("HON"), QStringLiteral("Layer1=\"COM\" Port=\"3\">"))
           + node(QStringLiteral("QOR2"), QStringLiteral("SRP"),
                  QStringLiteral("Layer1=\"OCX_SRP\" Param=\"com3\" Port=\"9600\">")));
    declare(QStringLiteral("QOR1"));
    declare(QStringLiteral("QOR2"));
    // Slot 3 is QOR2. Its "com3" is put in upper case, otherwise it would not match the COM3 that
    // QOR1 claims from Port 3.
    EXPECT_EQ(PortUseTable::instance().key(3), QStringLiteral("COM3"));
    // After the collision Port reads 115200 instead of the stored 9600, while the serial port in
    // Param still gives the key above. The definition does not fail and the transport is created.
    EXPECT_EQ(attr(comm(QStringLiteral("QOR2")), QStringLiteral("Port")), QStringLiteral("115200"));
    EXPECT_EQ(attr(comm(QStringLiteral("QOR2")) + QStringLiteral("/OCX_SRP"),
                   QStringLiteral("OCX_SRP_OptionalConfigParameter")),
              QStringLiteral("0"));
    EXPECT_EQ(createdName(), QStringLiteral("OCX_SRP"));
}

// For a file exchange the folder in Port and the name in Param make up the key together, so two
// objects may share a folder as long as their file names differ.
TEST_F(CommDefinitionsTest, FileExchangeKeysNameFolderAndFile)
{
    // Kept in a variable because the second half gives both objects exactly this node.
    const QString first = QStringLiteral("Layer1=\"FILE\" Port=\"/data\" Param=\"QOR1File\">");
    config(node(QStringLiteral("QOR1"), QStringLiteral("KOVA"), first)
           + node(QStringLiteral("QOR2"), QStringLiteral("KOVA"),
                  QStringLiteral("Layer1=\"FILE\" Port=\"/data\" Param=\"OtherFile\">")));
    declare(QStringLiteral("QOR1"));
    EXPECT_EQ(declare(QStringLiteral("QOR2")), 0);
    // The key is the prefix FILE, the folder /data, a slash and the file name. The different name
    // is enough to avoid a collision.
    EXPECT_EQ(PortUseTable::instance().key(3), QStringLiteral("FILE/data/OtherFile"));

    // The same folder and name are one port: the folder goes back to the
    // default, the current folder.
    config(node(QStringLiteral("QOR1"), QStringLiteral("KOVA"), first)
           + node(QStringLiteral("QOR2"), QStringLiteral("KOVA"), first));
    PortUseTable::instance().clear();
    declare(QStringLiteral("QOR1"));
    // Here the number of the collision is the result, though nothing is raised: the call returns
    // normally and the folder is already reset.
    EXPECT_EQ(declare(QStringLiteral("QOR2")), Config_InvValue_CommPort);
    EXPECT_EQ(attr(comm(QStringLiteral("QOR2")), QStringLiteral("Port")), platform.folder);
}

// The Port text of this transport holds server, user and password parted by bars. The password is
// enciphered when the node is declared, and must not show up in the node, the suggestions or a
// message.
TEST_F(CommDefinitionsTest, FtpCredentialsAreKeptEnciphered)
{
    const QString plain = QStringLiteral("ftp.example|hotel|s3cret");
    config(node(QStringLiteral("QOR1"), QStringLiteral("KOVA"),
                QStringLiteral("Layer1=\"FTP\" Port=\"") + plain + QStringLiteral("\">"))
           + node(QStringLiteral("QOR2"), QStringLiteral("KOVA"),
                  QStringLiteral("Layer1=\"FTP\" Port=\"") + plain + QStringLiteral("\">")));
    declare(QStringLiteral("QOR1"));
    const QString stored = attr(comm(QStringLiteral("QOR1")), QStringLiteral("Port"));
    EXPECT_FALSE(stored.contains(QStringLiteral("s3cret")));
    // Reading the stored text back gives the original, so nothing is lost by enciphering it in
    // place.
    EXPECT_EQ(PlainCredentialPort(stored), plain);
    // The transports read the server and the user as they are.
    EXPECT_TRUE(stored.startsWith(QStringLiteral("ftp.example|hotel|"))) << stored.toStdString();
    // The key is built from the server, the user and the file name. The password is left out, so
    // the table holds no secret. The node gave no Param, so QOR1File is a declared default.
    EXPECT_EQ(PortUseTable::instance().key(1), QStringLiteral("FTPftp.example/hotel/QOR1File"));
    EXPECT_FALSE(suggestions(comm(QStringLiteral("QOR1")), QStringLiteral("Port"))
                     .join(u' ')
                     .contains(QStringLiteral("s3cret")));

    // A second object on the same server and file gets the placeholder
    // server only: its own user and password stay; the message never shows
    // the password.
    declare(QStringLiteral("QOR2"));
    const QString reset = attr(comm(QStringLiteral("QOR2")), QStringLiteral("Port"));
    // Just the first of the three parts is exchanged. Resetting the whole text would lose a login
    // that the user could not read back from the enciphered value. The placeholder is compared
    // literally, spelling included.
    EXPECT_EQ(PlainCredentialPort(reset), QStringLiteral("Ftp_Adrr|hotel|s3cret"));
    EXPECT_FALSE(reset.contains(QStringLiteral("s3cret")));
    EXPECT_TRUE(desc.contains(QStringLiteral("in use by QOR1"))) << desc.toStdString();
    EXPECT_FALSE(desc.contains(QStringLiteral("s3cret")));
}

// The HTTP counterpart of the case above: resetting the address must leave the login of the object
// that gives way, and the other object, as they were.
TEST_F(CommDefinitionsTest, ACollidingHttpUrlKeepsItsCredentials)
{
    // A device-side object on the URL of a PMS-side one collides.
    config(node(QStringLiteral("PMS1"), QStringLiteral("CC9"),
                QStringLiteral("Layer1=\"HTTP\" Port=\"https://pay|u1|pw1\">"))
           + node(QStringLiteral("QOR2"), QStringLiteral("CC9"),
                  QStringLiteral("Layer1=\"HTTP\" Port=\"https://pay|u2|pw2\">")));
    // PMS1 has slot 2 and QOR2 slot 3, so PMS1 is declared first and QOR2 is the one that gives
    // way.
    PortUseTable::instance().clear();
    declare(QStringLiteral("PMS1"));
    declare(QStringLiteral("QOR2"));
    // The users u1 and u2 differ and the URLs still collide, so the login is no part of the
    // comparison. QOR2 keeps u2 and pw2 behind the placeholder address.
    EXPECT_EQ(PlainCredentialPort(attr(comm(QStringLiteral("QOR2")), QStringLiteral("Port"))),
              QStringLiteral("Https://Url|u2|pw2"));
    EXPECT_EQ(PlainCredentialPort(attr(comm(QStringLiteral("PMS1")), QStringLiteral("Port"))),
              QStringLiteral("https://pay|u1|pw1"));
}

// An earlier way of storing enciphers the three parts as one text. The declaration accepts it and
// rewrites it so that the password alone is enciphered.
TEST_F(CommDefinitionsTest, CredentialsEncipheredAsAWholeAreStoredInThePartForm)
{
    const QString plain = QStringLiteral("ftp.example|hotel|s3cret");
    // The whole text is enciphered, bars included, so server and user cannot be read from it
    // without deciphering.
    const QString whole = EncryptText(plain, GetDefCryptParam(), CryptForm_Base64);
    config(node(QStringLiteral("QOR1"), QStringLiteral("KOVA"),
                QStringLiteral("Layer1=\"FTP\" Port=\"") + whole + QStringLiteral("\">")));
    declare(QStringLiteral("QOR1"));
    const QString stored = attr(comm(QStringLiteral("QOR1")), QStringLiteral("Port"));
    EXPECT_TRUE(stored.startsWith(QStringLiteral("ftp.example|hotel|"))) << stored.toStdString();
    EXPECT_EQ(PlainCredentialPort(stored), plain);
    // Read again, the part form stays as it is.
    declare(QStringLiteral("QOR1"));
    // The comparison is exact: a second pass recognises the part form and does not encipher it
    // again, which would wrap the password twice.
    EXPECT_EQ(attr(comm(QStringLiteral("QOR1")), QStringLiteral("Port")), stored);
}

// The HTTP items, their defaults and even their number depend on the type; CC9 and XML are
// compared.
TEST_F(CommDefinitionsTest, HttpItemsByType)
{
    config(node(QStringLiteral("QOR1"), QStringLiteral("CC9"),
                QStringLiteral("Layer1=\"HTTP\" Port=\"https://pay|u|pw\"><HTTP PollReceiveData=\"5000\" "
                               "RequestHeader_Poll=\"kept\"/>")));
    declare(QStringLiteral("QOR1"));
    const QString http = comm(QStringLiteral("QOR1")) + QStringLiteral("/HTTP");
    // The stored 5000 is refused for this type and replaced by 0.
    EXPECT_EQ(attr(http, QStringLiteral("PollReceiveData")), QStringLiteral("0"));
    // CC9 does not declare the poll header. The stored value is left alone but has no definition
    // for the editor, so an undeclared item is ignored and not deleted.
    EXPECT_EQ(attr(http, QStringLiteral("RequestHeader_Poll")), QStringLiteral("kept"));
    EXPECT_FALSE(definitions(http).contains(QStringLiteral("RequestHeader_Poll")));
    EXPECT_FALSE(definitions(http).contains(QStringLiteral("RequestHeader_Conn")));
    EXPECT_EQ(attr(http, QStringLiteral("RequestHeader")), QStringLiteral("\"Connection\",\"Keep-Alive\""));
    EXPECT_EQ(attr(http, QStringLiteral("HttpsClientCert")), QStringLiteral("CURRENT_USER\\MY\\SixCardSolutions"));
    EXPECT_EQ(attr(http, QStringLiteral("ReceiveTimeout")), QStringLiteral("80000"));
    // The key is the prefix Http and the URL without user and password, which is why two logins on
    // one URL can collide.
    EXPECT_EQ(PortUseTable::instance().key(1), QStringLiteral("Httphttps://pay"));
    EXPECT_FALSE(attr(comm(QStringLiteral("QOR1")), QStringLiteral("Port")).endsWith(QStringLiteral("|pw")));

    config(node(QStringLiteral("QOR1"), QStringLiteral("XML"), QStringLiteral("Layer1=\"HTTP\">")));
    PortUseTable::instance().clear();
    declare(QStringLiteral("QOR1"));
    EXPECT_EQ(attr(http, QStringLiteral("RequestHeader")),
              QStringLiteral("\"Action-Type\",\"SendDataRequest\"|\"DestAddr\",\"[SohId]\""));
    // XML does declare the poll header, which CC9 lacked. Its receive timeout is also shorter,
    // 10000 against 80000.
    EXPECT_TRUE(has(http, QStringLiteral("RequestHeader_Poll")));
    EXPECT_EQ(attr(http, QStringLiteral("ReceiveTimeout")), QStringLiteral("10000"));
    EXPECT_EQ(attr(http, QStringLiteral("HttpsClientCert")), QString());
}

} // namespace

namespace {

// Simulated objects share one port text by design, so their keys are entered in the table but not
// compared.
TEST_F(CommDefinitionsTest, SimulatedTransportKeepsItsKeyUnchecked)
{
    config(node(QStringLiteral("QOR1"), QStringLiteral("SIM"), QStringLiteral("Layer1=\"SIM\">"))
           + node(QStringLiteral("QOR2"), QStringLiteral("SIM"), QStringLiteral("Layer1=\"SIM\">")));
    declare(QStringLiteral("QOR1"));
    declare(QStringLiteral("QOR2"));
    EXPECT_EQ(attr(comm(QStringLiteral("QOR2")), QStringLiteral("Port")), QStringLiteral("SIM"));
    // The key is the prefix SIM followed by the port text SIM. QOR1 has the same, and the absence
    // of "in use" shows that no comparison took place.
    EXPECT_EQ(PortUseTable::instance().key(3), QStringLiteral("SIMSIM"));
    EXPECT_FALSE(desc.contains(QStringLiteral("in use")));
    EXPECT_EQ(createdName(), QStringLiteral("SIM"));
}

// The database transport takes its choices for Param from the connections in the GENERAL node, and
// a port from the object number and its own QorNum.
TEST_F(CommDefinitionsTest, DatabaseTransportItems)
{
    // The numbers at the end of the GlobalDbsConnect nodes become the choices: 1 and 3 here, while
    // Other is passed over. The stored Param 2 has no such node and falls back to 1.
    const QString general = QStringLiteral("<GENERAL><GlobalDbsConnect1/><Other/><GlobalDbsConnect3/></GENERAL>");
    config(general
           + node(QStringLiteral("PMS2"), QStringLiteral("SERV"),
                  QStringLiteral("Layer1=\"DBS\" Param=\"2\"><DBS MsqTcpDns=\"Y\" PmsUserPwd=\"geheim\"/>")));
    declare(QStringLiteral("PMS2"));
    const QString path = comm(QStringLiteral("PMS2"));
    const QString dbs = path + QStringLiteral("/DBS");
    EXPECT_EQ(suggestions(path, QStringLiteral("Param")), QStringList({QStringLiteral("1"), QStringLiteral("3")}));
    EXPECT_EQ(attr(path, QStringLiteral("Param")), QStringLiteral("1"));
    // Unlike the other port lists this one begins with 0, followed by the ten ports from 5511 to
    // 5520. The default is still 5511 and not the first entry.
    QStringList ports = {QStringLiteral("0")};
    ports += numbers(5511, 10);
    EXPECT_EQ(suggestions(dbs, QStringLiteral("MsqTcpPort")), ports);
    EXPECT_EQ(attr(dbs, QStringLiteral("MsqTcpPort")), QStringLiteral("5511"));
    EXPECT_EQ(suggestions(dbs, QStringLiteral("MsqTcpDns")), QStringList({QStringLiteral("Y"), QStringLiteral("N")}));
    EXPECT_EQ(ReadConfProtected(dbs, QStringLiteral("PmsUserPwd")), QStringLiteral("geheim"));
    // The whole document is searched and not just the attribute, so a copy in the editor's nodes
    // would be noticed too.
    EXPECT_FALSE(GetConfDoc().Xml(false, false).contains(QStringLiteral("geheim")));
    EXPECT_EQ(createdName(), QStringLiteral("DBS"));

    // The object's own QorNum moves the default, rounded half to even; one
    // beyond 64 bits is an overflow, which ends the definition.
    for (const auto &[qorNum, port] : {std::pair{"3", "5513"}, std::pair{"3.5", "5514"}, std::pair{"2.5", "5512"},
                                       std::pair{"1e30", ""}}) {
        SCOPED_TRACE(qorNum);
        // For 3 the port is 5511 + 3 - 1 = 5513. The numbers 3.5 and 2.5 give 5513.5 and 5512.5,
        // which round to the even 5514 and 5512.
        config(general
               + node(QStringLiteral("PMS2"), QStringLiteral("SERV"), QStringLiteral("Layer1=\"DBS\">"),
                      QStringLiteral("<SERV QorNum=\"%1\"/>").arg(QLatin1String(qorNum))));
        PortUseTable::instance().clear();
        // An empty port text marks the row in which no port is expected but an error; its first
        // character is the terminating zero.
        if (*port == 0) {
            try {
                declare(QStringLiteral("PMS2"));
                ADD_FAILURE() << "no overflow";
            } catch (const RaisedError &e) {
                EXPECT_EQ(e.number(), System_Overflow);
            }
            continue;
        }
        declare(QStringLiteral("PMS2"));
        EXPECT_EQ(attr(dbs, QStringLiteral("MsqTcpPort")), QLatin1String(port));
    }
}

// An object without a COMM node gets the shared connection because its type prefers it. CheckState
// offers just Y, as for a new KOVA link on TCP.
TEST_F(CommDefinitionsTest, SharedConnectionTransport)
{
    config(node(QStringLiteral("PMS1"), QStringLiteral("XML_ZMPOS_EFT")));
    declare(QStringLiteral("PMS1"));
    const QString path = comm(QStringLiteral("PMS1"));
    EXPECT_EQ(attr(path, QStringLiteral("Layer1")), QStringLiteral("TCP_IDX"));
    EXPECT_EQ(suggestions(path, QStringLiteral("CheckState")), QStringList({QStringLiteral("Y")}));
    EXPECT_EQ(attr(path, QStringLiteral("Port")), QStringLiteral("5001"));
    EXPECT_EQ(attr(path, QStringLiteral("Param")), QStringLiteral("LOCAL"));
    EXPECT_EQ(createdName(), QStringLiteral("TCP_IDX"));
}

// One stored name, WCF, gives a host on the device side and a client on the PMS side. The two
// differ in how they treat the address, in the second port and in the timeouts.
TEST_F(CommDefinitionsTest, WebServiceHostAndClient)
{
    config(node(QStringLiteral("QOR2"), QStringLiteral("KOVA"),
                QStringLiteral("Layer1=\"WCF\" Param=\"other\"><WCF HostPwd=\"hpw\"/>"))
           + QStringLiteral("<PMS1><PARSE FktLogo=\"SERV\"><SERV QorNum=\"5\"/></PARSE></PMS1>"));
    declare(QStringLiteral("QOR2"));
    const QString host = comm(QStringLiteral("QOR2"));
    EXPECT_EQ(createdName(), QStringLiteral("WCF/S"));
    EXPECT_EQ(suggestions(host, QStringLiteral("Port")), numbers(8011, 10));
    // Computed as for TCP: the first port of QOR2 is 8011, and the server number 5 gives 8011 + 5
    // - 1 = 8015.
    EXPECT_EQ(attr(host, QStringLiteral("Port")), QStringLiteral("8015"));
    // The host listens on its own machine, so the stored "other" is replaced; the client below
    // keeps the same text, as it is the address it calls.
    EXPECT_EQ(attr(host, QStringLiteral("Param")), QStringLiteral("localhost"));
    EXPECT_EQ(attr(host + QStringLiteral("/WCF"), QStringLiteral("SendTimeOut")), QStringLiteral("11000"));
    // The host's own peer check and login: empty unless set, the password
    // enciphered.
    EXPECT_EQ(attr(host + QStringLiteral("/WCF"), QStringLiteral("AllowedPeers")), QString());
    EXPECT_EQ(attr(host + QStringLiteral("/WCF"), QStringLiteral("ListenAddress")), QString());
    EXPECT_EQ(ReadConfProtected(host + QStringLiteral("/WCF"), QStringLiteral("HostPwd")), QStringLiteral("hpw"));
    // The pair of checks is needed: the value read with deciphering is the password, and the raw
    // attribute is not, so it was enciphered on the way.
    EXPECT_NE(attr(host + QStringLiteral("/WCF"), QStringLiteral("HostPwd")), QStringLiteral("hpw"));

    config(node(QStringLiteral("PMS1"), QStringLiteral("KOVA"),
                QStringLiteral("Layer1=\"WCF\" Param=\"other\"><WCF HostPwd=\"pw\"/>")));
    PortUseTable::instance().clear();
    declare(QStringLiteral("PMS1"));
    const QString client = comm(QStringLiteral("PMS1"));
    EXPECT_EQ(createdName(), QStringLiteral("WCF/C"));
    EXPECT_EQ(attr(client, QStringLiteral("Param")), QStringLiteral("other"));
    // The client claims two ports, its target 8001 and its callback port with the default 80. PMS1
    // has slot 2.
    EXPECT_EQ(PortUseTable::instance().key(2), QStringLiteral("TCP8001|TCP80"));
    EXPECT_EQ(suggestions(client + QStringLiteral("/WCF"), QStringLiteral("SendTimeOut")),
              QStringList({QStringLiteral("2000"), QStringLiteral("4000"), QStringLiteral("3000"),
                           QStringLiteral("7000"), QStringLiteral("10000"), QStringLiteral("60000")}));
    EXPECT_EQ(ReadConfProtected(client + QStringLiteral("/WCF"), QStringLiteral("HostPwd")), QStringLiteral("pw"));
    EXPECT_NE(attr(client + QStringLiteral("/WCF"), QStringLiteral("HostPwd")), QStringLiteral("pw"));
}

// The client's callback port is checked apart from its Port item. PMS1 has no Port stored, so the
// collision on 8000 comes from the callback port alone.
TEST_F(CommDefinitionsTest, WebServiceCallbackPortIsCheckedToo)
{
    // With Layer1 written as WCF/C the transport's node is WCF_C, not the WCF node that the short
    // name uses. The callback port has to be put there to be found.
    config(node(QStringLiteral("QOR1"), QStringLiteral("KOVA"), QStringLiteral("Layer1=\"TCP/S\" Port=\"8000\">"))
           + node(QStringLiteral("PMS1"), QStringLiteral("KOVA"),
                  QStringLiteral("Layer1=\"WCF/C\"><WCF_C ClientBasePort=\"8000\"/>")));
    declare(QStringLiteral("QOR1"));
    declare(QStringLiteral("PMS1"));
    // The reset reaches just the item that collided and gives it the default 80; the definition
    // goes on without an error.
    EXPECT_EQ(attr(comm(QStringLiteral("PMS1")) + QStringLiteral("/WCF_C"), QStringLiteral("ClientBasePort")),
              QStringLiteral("80"));
}

} // namespace
