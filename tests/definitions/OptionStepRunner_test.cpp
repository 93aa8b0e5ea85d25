// Running option steps on a driver node: conditions on the driver stem, on
// stored values and on the attributes a folder holds, routines named by a
// step, folders below the driver node, and the groups of a table file.
#include "DriverOptionTestKit.h"

#include "definitions/DefinitionRun.h"
#include "definitions/PbxOptionTable.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <QJsonDocument>

using namespace qor;
using namespace qortest;

namespace {

// Runs steps given as JSON text on the driver node of type CKS, without a table file. Tests load
// the node first and then look at what the steps left in the configuration.
class OptionStepRunnerTest : public DriverOptionTest
{
protected:
    OptionRunResult run(const char *json, const QMap<QString, DriverOptionRoutine> &routines = {})
    {
        // Malformed JSON yields a null document and an empty array, so no step would run and a
        // case expecting no declaration would pass unnoticed. Keep the fragments valid.
        const OptionSteps steps
            = ParseOptionSteps(QJsonDocument::fromJson(QByteArray(json)).array(), QStringLiteral("sample"));
        ObjPropertyCol objects;
        // The values are matched by position, so this list has to follow the order of the struct.
        // The stem ParseCKS given here is what whenStem and unlessStem compare with.
        DriverNodeRun node{driver,
                           objects,
                           editor,
                           desc,
                           false,
                           QStringLiteral("QOR"),
                           QStringLiteral("QOR1"),
                           ParsePath,
                           QStringLiteral("CKS"),
                           QStringLiteral("ParseCKS"),
                           typePath(QStringLiteral("CKS"))};
        // The routines passed in are looked up by the name a step gives; most tests need none and
        // use the empty default.
        OptionTarget target{QStringLiteral("CKS"), typePath(QStringLiteral("CKS")), {}, routines};
        return RunOptionSteps(node, steps, target);
    }
};

// One item with one condition per row: the item is declared exactly when the condition holds.
// "_Extra" is written as CKS_Extra, so a leading underscore takes the type as prefix.
TEST_F(OptionStepRunnerTest, ConditionsChooseTheSteps)
{
    struct Case
    {
        const char *condition;
        const char *stored; // attributes of the type node
        bool declared;
    };
    // The limits are strict: with 4 as the bound, 5 is above and 3 below, while 4 itself is not
    // above. Text that is no number and a missing attribute fail the comparison. whenNone looks
    // for names that begin with the type and the given text, so "_Pool" is blocked by CKS_Pool_2
    // but not by CKS_Mode.
    const QList<Case> cases = {
        {R"("whenStem": "ParseCKS")", "", true},
        {R"("whenStem": "ParseFNT")", "", false},
        {R"("unlessStem": "ParseCKS")", "", false},
        {R"("storedNot": ["CKS_Mode", "1"])", "CKS_Mode=\"2\"", true},
        {R"("storedNot": ["CKS_Mode", "1"])", "CKS_Mode=\"1\"", false},
        {R"("storedAbove": ["CKS_Mode", 4])", "CKS_Mode=\"5\"", true},
        {R"("storedAbove": ["CKS_Mode", 4])", "CKS_Mode=\"4\"", false},
        {R"("storedAbove": ["CKS_Mode", 4])", "CKS_Mode=\"x\"", false},
        {R"("storedBelow": ["CKS_Mode", 4])", "CKS_Mode=\"3\"", true},
        {R"("storedBelow": ["CKS_Mode", 4])", "", false},
        {R"("whenNone": "")", "", true},
        {R"("whenNone": "")", "CKS_Mode=\"1\"", false},
        {R"("whenNone": "_Pool")", "CKS_Mode=\"1\"", true},
        {R"("whenNone": "_Pool")", "CKS_Pool_2=\"T\"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.condition) + " / " + c.stored);
        // Loads a new node for each row, so that CKS_Extra from an earlier row cannot make this
        // one pass.
        loadType(QStringLiteral("CKS"), QString::fromLatin1(c.stored));
        // The condition is pasted in after the trailing comma, so each row must hold a complete
        // JSON member and no comma of its own.
        const QByteArray json = QByteArray(R"([{"item": "_Extra", "default": "E", )") + c.condition + "}]";
        run(json.constData());
        EXPECT_EQ(has(typePath(QStringLiteral("CKS")), QStringLiteral("CKS_Extra")), c.declared);
    }
}

TEST_F(OptionStepRunnerTest, RoutinesFoldersBelowTheDriverNodeAndTheLastFailure)
{
    loadType(QStringLiteral("CKS"));
    int calls = 0;
    // The key must equal the name in the "routine" step below. The lambda counts through a
    // reference to the local variable, which works because the steps run before run() returns.
    const QMap<QString, DriverOptionRoutine> routines
        = {{QStringLiteral("own"), [&calls](DefinitionRun &, DriverNodeRun &node) {
                ++calls;
                EXPECT_EQ(node.stem, QStringLiteral("ParseCKS"));
                return 0;
            }}};
    // The folder step comes first and creates the node that the second step fills. {FktLogo} in
    // the help text becomes CKS, while Right_1 has no leading underscore and is stored without a
    // prefix. The default of one blank must survive untrimmed.
    const OptionRunResult outcome = run(R"([{"folder": "parse/Rights", "name": "Rights", "help": "Rights of {FktLogo}"},
                                           {"item": "Right_1", "node": "parse/Rights", "default": " "},
                                           {"routine": "own"}])",
                                        routines);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(attr(ParsePath + QStringLiteral("/Rights"), QStringLiteral("Right_1")), QStringLiteral(" "));
    EXPECT_EQ(attr(ParsePath + QStringLiteral("/Rights/CONFIG"), QStringLiteral("ToolTip")),
              QStringLiteral("Rights of CKS"));
    // The item was missing and was added (a nonzero result); the routine
    // after it succeeded. The last result is the routine's, the last
    // failure the item's.
    EXPECT_EQ(outcome.result, 0);
    EXPECT_NE(outcome.lastFailure, 0);
}

// The stems of a group share one list of steps. A mistake in the table is raised while parsing,
// before a step can run.
TEST(OptionGroups, GroupsShareTheirStepsAndSlipsAreNumberedErrors)
{
    const QJsonObject table = QJsonDocument::fromJson(QByteArray(R"({"groups": [
        {"stems": ["ParseA", "ParseB"], "steps": [{"item": "_X"}]},
        {"stems": ["ParseC"], "steps": [{"routine": "own"}, {"lang": "01", "help": "Languages"}]}]})"))
                                  .object();
    const QList<OptionGroup> groups = ParseOptionGroups(table, QStringLiteral("sample"));
    // Fatal, since the groups are accessed by index right after.
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].stems, QStringList({"ParseA", "ParseB"}));
    EXPECT_EQ(groups[1].steps.at(0).kind, OptionStep::Kind::Routine);
    EXPECT_EQ(groups[1].steps.at(0).name, QStringLiteral("own"));

    // A group without stems can be named just by its index; otherwise the message gives the stem
    // and the step, counted from 0. storedAbove needs a name and a limit, so one element is
    // refused. A second stored condition in the same step is refused as well, although it is well
    // formed by itself.
    const QList<QPair<const char *, const char *>> cases = {
        {R"({"groups": [{"steps": []}]})", "Option table sample, group 0: no stems"},
        {R"({"groups": [{"stems": ["ParseA"], "steps": [{"item": "_X", "storedAbove": ["_X"]}]}]})",
         "Option table sample/ParseA, step 0: bad condition storedAbove"},
        {R"({"groups": [{"stems": ["ParseA"], "steps": [{"item": "_X", "storedNot": ["_X", "1"], "storedBelow": ["_X", 2]}]}]})",
         "Option table sample/ParseA, step 0: bad condition storedBelow"},
    };
    for (const auto &[json, message] : cases) {
        try {
            ParseOptionGroups(QJsonDocument::fromJson(QByteArray(json)).object(), QStringLiteral("sample"));
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << json;
        } catch (const RaisedError &error) {
            // The three mistakes share one error number, so the description is what tells them
            // apart.
            EXPECT_EQ(error.number(), Err_Global);
            EXPECT_EQ(error.description(), QString::fromLatin1(message));
        }
    }
}

} // namespace
