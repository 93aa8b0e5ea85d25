// Typed action records to the parser's current action and back, walking
// the parameters of the server's schema.
#include "BusiTestKit.h"
#include "support/Printers.h"

#include "actions/ActionAttributes.h"
#include "actions/ActionRecord.h"
#include "core/QorErrorModule.h"
#include "qorbusi/BusiActionConv.h"
#include "qorbusi/BusiErrorClass.h"
#include "qorbusi/ParseBusiClass.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::busi;

namespace {

// Converts a GuestIn record into the parser's current action and back, and checks what a refused
// conversion leaves in the error object. The fixture gives the parser an empty link description
// and then the GuestIn schema, the only one it loads. Parser and conversions share one error
// object, whose handler counts reports in a counter the tests can reset.
class BusiActionConvTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        error.setOccurredHandler([this](qint32, bool) { ++events; });
        parse.Init(&error, {});
        parse.SetLinkAllow(0);
        parse.ReadTableRec(QStringLiteral("<LinkDescription/>"));
        parse.ReadTableRec(qorbusitest::GuestInSchemaO());
    }
    // Declared before the parser, which is given its address in SetUp, so it is destroyed after
    // the parser.
    BusiErrorClass error;
    ParseBusiClass parse;
    int events = 0;
};

TEST_F(BusiActionConvTest, RecordBecomesTheCurrentAction)
{
    auto record = ActionRecord::create(QStringLiteral("Qor_Out_Action_GuestIn"));
    ASSERT_TRUE(record);
    Variant room(QStringLiteral("101")), name(QStringLiteral("Ann"));
    SetActionAttr(*record, Variant(QStringLiteral("RoomNum")), room);
    SetActionAttr(*record, Variant(QStringLiteral("GuestName")), name);
    ASSERT_TRUE(ActionSetToXml(*record, parse, error)) << error.Description().toStdString();
    Variant value;
    ASSERT_TRUE(parse.ParamGet(QStringLiteral("GuestName"), value));
    EXPECT_EQ(value.toString(), QStringLiteral("Ann"));

    // This second record starts without values, so the room number read from it below must have
    // come through the parser's current action.
    auto back = ActionRecord::create(QStringLiteral("Qor_Out_Action_GuestIn"));
    ASSERT_TRUE(XmlToActionSet(*back, parse, error));
    EXPECT_EQ(GetActionAttr(ActionValue(*back), Variant(QStringLiteral("RoomNum"))).toString(), QStringLiteral("101"));
}

TEST_F(BusiActionConvTest, AMissingRequiredValueIsRefused)
{
    auto record = ActionRecord::create(QStringLiteral("Qor_Out_Action_GuestIn"));
    // No attribute was set on this record, so the conversion stops at RoomNum and names it in the
    // error.
    ASSERT_FALSE(ActionSetToXml(*record, parse, error));
    EXPECT_EQ(error.Number(), Parse_InvAttrValue);
    EXPECT_EQ(error.Description(), QStringLiteral("ReqParam:\"RoomNum\" is not set in ActionType:\"GuestIn\""));
    EXPECT_EQ(error.Sorce(), QStringLiteral("ParseServ/ActionSetToXml"));
    EXPECT_EQ(error.Action(), QStringLiteral("Action Not Accepted"));

    // No schema for the record's action: the parser's error stays, unannounced.
    events = 0;
    // The record type exists, but its schema was not loaded: action GuestOut is looked up as
    // GuestOutSchema_O.
    auto other = ActionRecord::create(QStringLiteral("Qor_Out_Action_GuestOut"));
    ASSERT_TRUE(other);
    EXPECT_FALSE(ActionSetToXml(*other, parse, error));
    EXPECT_EQ(error.Description(), QStringLiteral("Invalid SchemaName:\"GuestOutSchema_O\""));
    // The counter was cleared after the first refusal, so zero covers this conversion alone.
    EXPECT_EQ(events, 0);
}

} // namespace
