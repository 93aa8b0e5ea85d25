// The workstation link parser over a played channel: the link states, the
// schema caches, the server's key, the gate on every record, and the
// outgoing action with its parameter walk.
#include "BusiTestKit.h"
#include "support/Printers.h"

#include "core/QorErrorModule.h"
#include "qorbusi/BusiErrorClass.h"
#include "qorbusi/ParseBusiClass.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::busi;
using qorbusitest::FakeChannel;

namespace {

class ParseBusiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        error.setOccurredHandler([this](qint32 number, bool) { errors.push_back(number); });
        ParseBusiClass::Events events;
        events.changeLinkState = [this](qint16 s) { linkStates.push_back(s); };
        events.changeCommState = [this](qint32 s) { commStates.push_back(s); };
        events.changeSchema = [this] { ++schemaEvents; };
        events.onComm = [this](const QString &r) { passedOn << r; };
        parse.Init(&error, events);
        parse.setTransportMaker([this](qint32 kind) {
            madeKinds.push_back(kind);
            auto made = std::make_unique<FakeChannel>();
            made->state = channelState;
            channel = made.get();
            return made;
        });
    }

    // Link allowed, connected, link description and one outgoing schema.
    void bringUp(qint32 state = 0)
    {
        channelState = state;
        parse.SetLinkAllow(0);
        ASSERT_TRUE(parse.Connect(QStringLiteral("out"), QStringLiteral("in"), 1, nullptr) || state == -2);
        parse.ReadTableRec(QStringLiteral("<LinkDescription FktLogo=\"XML_SERV\" Cryptogram=\"TABLEKEY\"/>"));
        parse.ReadTableRec(qorbusitest::GuestInSchemaO());
        parse.SetLinkState(0);
    }

    BusiErrorClass error;
    ParseBusiClass parse;
    FakeChannel *channel = nullptr;
    qint32 channelState = 0;
    std::vector<qint32> errors;
    std::vector<qint16> linkStates;
    std::vector<qint32> commStates;
    std::vector<qint32> madeKinds;
    int schemaEvents = 0;
    QStringList passedOn;
};

TEST_F(ParseBusiTest, LinkDescriptionIsRefusedUntilTheLinkIsAllowed)
{
    parse.ReadRec(QStringLiteral("<LinkDescription FktLogo=\"X\"/>"));
    EXPECT_EQ(error.Number(), Parse_LinkState);
    EXPECT_EQ(error.Description(),
              QStringLiteral("undef. state LinkAllow=\"-2\"/LinkState=\"-2\"  for \"LinkDescription\" "));
    EXPECT_EQ(error.Sorce(), QStringLiteral("ParseXmlClass/ReadRec"));
    EXPECT_EQ(parse.LinkState(), -2);
    EXPECT_TRUE(linkStates.empty());

    // Allowed, the same record starts the link and empties both caches.
    bringUp();
    ASSERT_EQ(parse.moXmlOut().SchemaItemNum(), 1);
    parse.moXmlIn().AddSchemaCache(
        qorbusitest::SchemaNamed(QStringLiteral("GuestInSchema_I"), QStringLiteral("GuestIn")));
    parse.ReadRec(QStringLiteral("<LinkDescription FktLogo=\"X\" Cryptogram=\"TABLEKEY\"/>"));
    EXPECT_EQ(parse.LinkState(), -1);
    EXPECT_EQ(parse.moXmlOut().SchemaItemNum(), 0);
    EXPECT_EQ(parse.moXmlIn().SchemaItemNum(), 0);
    EXPECT_TRUE(passedOn.isEmpty());
}

TEST_F(ParseBusiTest, TheServersKeyComesFromTheTableOnly)
{
    bringUp();
    errors.clear();
    parse.ReadRec(QStringLiteral("<LinkDescription FktLogo=\"X\" Cryptogram=\"WIREKEY\"/>"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], Parse_QorAuthKey);
    EXPECT_EQ(parse.moLinkDescription().GetAttrNameVal(QStringLiteral("Cryptogram")).toString(),
              QStringLiteral("TABLEKEY"));
    // A wire record without a key keeps the table's key, too.
    parse.ReadRec(QStringLiteral("<LinkDescription FktLogo=\"X\"/>"));
    EXPECT_EQ(parse.moLinkDescription().GetAttrNameVal(QStringLiteral("Cryptogram")).toString(),
              QStringLiteral("TABLEKEY"));
    // The same key is no error.
    errors.clear();
    parse.ReadRec(QStringLiteral("<LinkDescription FktLogo=\"X\" Cryptogram=\"TABLEKEY\"/>"));
    EXPECT_TRUE(errors.empty());
}

TEST_F(ParseBusiTest, SchemasLandInTheCacheTheirNameSays)
{
    bringUp();
    parse.ReadRec(QStringLiteral("<LinkDescription/>"));
    parse.ReadRec(qorbusitest::SchemaNamed(QStringLiteral("RoomEquipmentSchema_I"), QStringLiteral("RoomEquipment")));
    EXPECT_EQ(parse.moXmlIn().GetSchemaNum(QStringLiteral("RoomEquipmentSchema_I")), 0);
    EXPECT_EQ(parse.moXmlOut().SchemaItemNum(), 0);
    parse.ReadRec(qorbusitest::SchemaNamed(QStringLiteral("RoomEquipmentSchema_O"), QStringLiteral("RoomEquipment")));
    EXPECT_EQ(parse.moXmlOut().GetSchemaNum(QStringLiteral("RoomEquipmentSchema_O")), 0);
    EXPECT_EQ(schemaEvents, 0) << "no ChangeSchema while starting";

    parse.SetLinkState(0);
    parse.ReadRec(qorbusitest::SchemaNamed(QStringLiteral("RoomEquipmentSchema"), QStringLiteral("RoomEquipment")));
    EXPECT_EQ(error.Number(), Parse_Schema);
    EXPECT_EQ(error.Description(),
              QStringLiteral("\"RoomEquipmentSchema\" invalid schema name (without \"_I\" or \"_O\")"));
    EXPECT_EQ(parse.moXmlOut().GetSchemaNum(QStringLiteral("RoomEquipmentSchema")), 1);
    EXPECT_EQ(parse.moXmlIn().GetSchemaNum(QStringLiteral("RoomEquipmentSchema")), 1);
    EXPECT_EQ(schemaEvents, 1);
}

TEST_F(ParseBusiTest, RecordsArePassedOnOnlyWithAKnownSchema)
{
    // Link records pass even before the link is allowed.
    parse.ReadRec(QStringLiteral("<LinkAlive Date=\"261219\" Time=\"101010\"/>"));
    ASSERT_EQ(passedOn.size(), 1);
    parse.ReadRec(QStringLiteral("<GuestIn RoomNum=\"1\"/>"));
    EXPECT_EQ(error.Description(), QStringLiteral("undef. state LinkAllow=\"-2\"/LinkState=\"-2\"  for \"GuestIn\""));

    bringUp();
    parse.ReadRec(qorbusitest::SchemaNamed(QStringLiteral("GuestInSchema_I"), QStringLiteral("GuestIn")));
    passedOn.clear();
    parse.ReadRec(QStringLiteral("<GuestIn RoomNum=\"1\"/>"));
    EXPECT_EQ(error.Description(), QStringLiteral("no valid Schema for \"GuestIn\""));
    parse.ReadRec(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_I\" RoomNum=\"1\"/>"));
    EXPECT_EQ(passedOn.size(), 1);
    // A record that breaks its schema is reported and dropped.
    errors.clear();
    parse.ReadRec(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_I\" RoomNum=\"1\" Stranger=\"x\"/>"));
    EXPECT_FALSE(errors.empty());
    EXPECT_EQ(passedOn.size(), 1);
    // Text that does not parse has no name and no schema.
    parse.ReadRec(QStringLiteral("<GuestIn"));
    EXPECT_EQ(error.Description(), QStringLiteral("no valid Schema for \"\""));
    EXPECT_EQ(passedOn.size(), 1);
    // LinkPmsConf never comes from the server.
    parse.ReadRec(QStringLiteral("<LinkPmsConf/>"));
    EXPECT_EQ(error.Number(), Parse_InvRecType);
    EXPECT_EQ(error.Action(), QStringLiteral("Please update the Qor5.Exe >= 4.0.0"));
}

TEST_F(ParseBusiTest, WriteRecRefusesOnlyAtLinkAllowMinusTwo)
{
    bringUp();
    parse.SetLinkAllow(-2);
    EXPECT_FALSE(parse.WriteRec(QStringLiteral("<LinkAlive/>"), false));
    EXPECT_EQ(error.Description(), QStringLiteral("invalid state LinkAllow=\"-2\" to write record:\"LinkAlive\""));
    parse.SetLinkAllow(-1);
    EXPECT_TRUE(parse.WriteRec(QStringLiteral("<LinkAlive/>"), false));
    ASSERT_EQ(channel->sent.size(), 1u);
    EXPECT_EQ(channel->sent[0].record, QStringLiteral("<LinkAlive/>"));
    EXPECT_FALSE(parse.WriteRec(QString(), false));
    EXPECT_EQ(error.Number(), Xml_Parse);
}

TEST_F(ParseBusiTest, ClosedSendsLinkEndOnlyWhenSyncAndUp)
{
    bringUp(-1);
    EXPECT_TRUE(parse.Closed());
    EXPECT_EQ(parse.LinkState(), -2);
    EXPECT_TRUE(channel->sent.empty()) << "no LinkEnd while Asyn";
    EXPECT_EQ(channel->closedCalls, 1);
    linkStates.clear();
    EXPECT_TRUE(parse.Closed());
    EXPECT_TRUE(linkStates.empty());
    EXPECT_EQ(channel->closedCalls, 2);

    bringUp(0);
    parse.Closed();
    ASSERT_EQ(channel->sent.size(), 1u);
    EXPECT_TRUE(channel->sent[0].record.startsWith(QStringLiteral("<LinkEnd Date=\"")));
    EXPECT_TRUE(channel->sent[0].sync);
}

TEST_F(ParseBusiTest, ConnectMakesTheKindAndReportsStateChangesOnce)
{
    EXPECT_EQ(parse.CommState(), -2);
    parse.Connect(QString(), QString(), 5, nullptr);
    parse.Connect(QString(), QString(), 0, nullptr);
    EXPECT_EQ(madeKinds, (std::vector<qint32>{5, 0}));
    commStates.clear();
    channel->state = -1;
    parse.CommState();
    parse.CommState();
    EXPECT_EQ(commStates, (std::vector<qint32>{-1}));
}

TEST_F(ParseBusiTest, ParameterWalkSkipsHiddenAndEndsWithEot)
{
    bringUp();
    ASSERT_TRUE(parse.ActionSet(QStringLiteral("GuestIn")));
    QStringList walked;
    bool eot = false;
    while (!eot) {
        QString name;
        bool required = false;
        ASSERT_TRUE(parse.ParamGetNext(name, required, eot));
        walked << name + (required ? QStringLiteral("*") : QString());
    }
    EXPECT_EQ(walked, (QStringList{QStringLiteral("RoomNum*"), QStringLiteral("GuestName")}));
    QString name;
    bool required = false;
    EXPECT_FALSE(parse.ParamGetNext(name, required, eot));
    EXPECT_EQ(error.Description(), QStringLiteral("Param number:\"4\" not exist"));
    EXPECT_TRUE(parse.ParamListReset());

    EXPECT_FALSE(parse.ActionSet(QStringLiteral("GuestOut")));
    EXPECT_EQ(error.Description(), QStringLiteral("Invalid SchemaName:\"GuestOutSchema_O\""));
    EXPECT_EQ(parse.ActionName(), QStringLiteral("GuestIn")) << "the previous action stays";
}

TEST_F(ParseBusiTest, ActionSendOmitsEmptyParametersAndKeepsTheAction)
{
    bringUp();
    ASSERT_TRUE(parse.ActionSet(QStringLiteral("GuestIn")));
    Variant room(QStringLiteral("101"));
    ASSERT_TRUE(parse.ParamSet(QStringLiteral("RoomNum"), room));
    Variant nothing;
    ASSERT_TRUE(parse.ParamSet(QStringLiteral("GuestName"), nothing));
    EXPECT_TRUE(nothing.isText());
    EXPECT_FALSE(parse.ParamSet(QStringLiteral("Unknown"), room));
    EXPECT_EQ(error.Description(), QStringLiteral("Attribute:\"Unknown\" not found in Schema"));

    ASSERT_TRUE(parse.ActionSend(QStringLiteral("GuestIn")));
    ASSERT_EQ(channel->sent.size(), 1u);
    // GuestName goes; Hidden comes back from its schema default when the
    // copy is checked against the schema.
    EXPECT_EQ(channel->sent[0].record,
              QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\" Hidden=\"\"/>"));
    EXPECT_FALSE(channel->sent[0].sync);
    Variant kept;
    EXPECT_TRUE(parse.ParamGet(QStringLiteral("GuestName"), kept));
    EXPECT_EQ(kept.toString(), QString());
    EXPECT_FALSE(parse.ParamGet(QStringLiteral("Unknown"), kept));
    EXPECT_EQ(error.Number(), Parse_ItemNotFound);

    EXPECT_FALSE(parse.ActionSend(QStringLiteral("GuestOut")));
    EXPECT_EQ(error.Description(),
              QStringLiteral("Invalid ActionName:\"GuestOut\" / The current ActionSet is:\"GuestIn\""));
    EXPECT_EQ(channel->sent.size(), 1u);
}

TEST_F(ParseBusiTest, ActionSendNeedsTheStateItsExchangeKindAsks)
{
    struct Case
    {
        const char *action;
        qint32 state;
        bool sent;
        bool sync;
        const char *description;
    };
    const Case cases[] = {
        {"GuestIn", -1, true, false, ""},
        {"GuestIn", -2, false, false, "Insufficient CommState=\"Off\" for ActionType:\"GuestIn\""},
        {"KeyRequest", 0, true, true, ""},
        {"KeyRequest", -1, false, false, "Insufficient CommState=\"Asyn\" for ActionType:\"KeyRequest\""},
        {"WakeupSet", 0, true, true, ""},
        {"NoSuchAction", 0, false, false, "Undefined ActionType: \"NoSuchAction\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        channelState = 0;
        parse.SetLinkAllow(0);
        parse.Connect(QString(), QString(), 1, nullptr);
        const QString name = QString::fromLatin1(c.action);
        parse.ReadTableRec(QStringLiteral("<LinkDescription/>"));
        parse.ReadTableRec(qorbusitest::SchemaNamed(name + QStringLiteral("Schema_O"), name));
        ASSERT_TRUE(parse.ActionSet(name));
        Variant room(QStringLiteral("7"));
        parse.ParamSet(QStringLiteral("RoomNum"), room);
        channel->state = c.state;
        EXPECT_EQ(parse.ActionSend(name), c.sent);
        EXPECT_EQ(channel->sent.size(), c.sent ? 1u : 0u);
        if (c.sent)
            EXPECT_EQ(channel->sent[0].sync, c.sync);
        else
            EXPECT_EQ(error.Description(), QString::fromLatin1(c.description));
    }
}

} // namespace
