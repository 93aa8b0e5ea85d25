// Reading the option tables: slips in a table are numbered errors that name
// the list and the step.
#include "definitions/PbxOptionTable.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace qor;

namespace {

// A malformed literal gives no error here: fromJson then returns a null document whose array is
// empty, so a typo in a test's JSON shows up as a wrong step count.
QJsonArray steps(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).array();
}

TEST(PbxOptionTable, StepsOfEveryKind)
{
    const OptionSteps parsed = ParseOptionSteps(
        steps(R"([{"defaults": {"charSet": 2, "part2": "GE_UML"}},
                  {"item": "_Mode", "node": "parse", "sheet": 18, "default": 1, "min": 0, "max": 9, "items": [1, "2"],
                   "only": true, "raise": false, "when": "MS2", "help": "Mode"},
                  {"item": "_Char", "sheet": 18, "default": "", "items": "default"},
                  {"folder": "/Pools", "name": "Pools", "help": "Pools of {FktLogo}"},
                  {"walk": "_Pool", "node": "/Pools", "first": "_Pool_1", "items": ["T"]},
                  {"lang": "01"}, {"vip": "0|1", "help": "VIP Codes"},
                  {"typeList": ["ParseRec", "ProtRec"]}, {"stop": true, "unless": "MS2"}])"),
        QStringLiteral("sample"));
    // An assertion that ends the test, because the checks below index up to parsed[8].
    ASSERT_EQ(parsed.size(), 9);
    EXPECT_EQ(parsed[0].kind, OptionStep::Kind::Defaults);
    ASSERT_EQ(parsed[0].moduleDefaults.size(), 2);
    const OptionStep &item = parsed[1];
    EXPECT_EQ(item.kind, OptionStep::Kind::Item);
    EXPECT_EQ(item.name, QStringLiteral("_Mode"));
    EXPECT_EQ(item.node, QStringLiteral("parse"));
    // Compares the kind, not the value: the JSON number 1 has to arrive as the same kind that a
    // C++ int gives.
    EXPECT_EQ(item.defaultValue.kind(), Variant(1).kind());
    // The list mixes the number 1 and the text "2"; quoting in the table decides the kind, so "2"
    // must not turn into a number.
    EXPECT_TRUE(item.items.at(1).isText());
    EXPECT_EQ(item.maxValue.integerValue(), 9);
    EXPECT_TRUE(item.onlyThese);
    EXPECT_FALSE(item.raise);
    EXPECT_EQ(item.whenType, QStringLiteral("MS2"));
    // The word "default" in place of a list is kept as a suggestion mode.
    EXPECT_EQ(parsed[2].suggest, OptionStep::Suggest::Default);
    // This step leaves "raise" out, so a missing key means true.
    EXPECT_TRUE(parsed[2].raise);
    // A folder's path lands in node, the same field that an item fills from its "node" key.
    EXPECT_EQ(parsed[3].node, QStringLiteral("/Pools"));
    EXPECT_EQ(parsed[4].first, QStringLiteral("_Pool_1"));
    // The "lang" step carries no help in the JSON; the parser supplies this text itself.
    EXPECT_EQ(parsed[5].help, QStringLiteral("<ToolTipGuestLanguage>"));
    // The value of the "vip" key becomes the step's default value.
    EXPECT_EQ(parsed[6].defaultValue.toString(), QStringLiteral("0|1"));
    EXPECT_EQ(parsed[7].typeList, QStringList({"ParseRec", "ProtRec"}));
    EXPECT_EQ(parsed[8].unlessType, QStringLiteral("MS2"));
}

TEST(PbxOptionTable, SlipsAreNumberedErrors)
{
    // Steps count from 0, so a slip in the second object is reported as step 1. Module default
    // names are case-sensitive: "charset" is refused where "charSet" is accepted above.
    const QList<QPair<const char *, const char *>> cases = {
        {R"([{"item": "_A"}, {"item": "_B", "onyl": true}])", "step 1: unknown key onyl"},
        {R"([{"defaults": {"charset": 2}}])", "step 0: unknown module default"},
        {R"([{"help": "no kind"}])", "step 0: no step kind"},
        {R"([7])", "step 0: not an object"},
    };
    for (const auto &[json, message] : cases) {
        try {
            ParseOptionSteps(steps(json), QStringLiteral("ParseX"));
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << json;
        } catch (const RaisedError &error) {
            EXPECT_EQ(error.number(), Err_Global);
            EXPECT_EQ(error.description(), QStringLiteral("Option table ParseX, ") + QString::fromLatin1(message));
        }
    }
    // Cut off in the middle of the array. This entry point takes raw bytes with their length, and
    // the test asks just for the exception type, not for its number or text.
    const QByteArray broken("{\"stems\": [");
    EXPECT_THROW(ParseOptionTableData(broken.constData(), std::size_t(broken.size()), QStringLiteral("broken")),
                 RaisedError);
}

} // namespace
