// The answer texts: loading the interface's rows on both backends in the
// order that puts generic rows first, and filling the ClearText of answers.
#include "CommDbsRig.h"

#include "actions/ActionAttributes.h"
#include "actions/ActionRecord.h"
#include "actions/AnswerStatus.h"
#include "actions/GuestLanguages.h"
#include "core/RegionalSettings.h"
#include "core/ValueTests.h"
#include "layers/ParseMainClass.h"
#include "RecordingDriverEvents.h"
#include "server/SvrErrorTexts.h"

using namespace qor;
using namespace qor::test;

namespace {

using DriverEvents = RecordingDriverEvents;

// Builds the answer record that SetIerrText fills in. RoomNum is fixed at "1234", so the SUBSTR
// expectations below can be worked out by hand. A clearText or request left out is stored as an
// empty string, not left unset, and the lookup has to treat that as "no value".
ActionValue Answer(const char *action, const char *status, const char *clearText = "", const char *request = "")
{
    ActionRecord rec = ActionRecord::create(QStringLiteral("Qor_Gbl_Action")).value();
    rec.setMember(QStringLiteral("ActionName"), Variant(QString::fromLatin1(action)));
    rec.setMember(QStringLiteral("AnswerStat"), Variant(QString::fromLatin1(status)));
    rec.setMember(QStringLiteral("ClearText"), Variant(QString::fromLatin1(clearText)));
    rec.setMember(QStringLiteral("RequestType"), Variant(QString::fromLatin1(request)));
    rec.setMember(QStringLiteral("RoomNum"), Variant(QStringLiteral("1234")));
    return ActionValue(rec);
}

QString ClearText(const ActionValue &answer)
{
    return GetActionAttr(answer, Variant(QStringLiteral("ClearText"))).toString();
}

// The expected fallback text. It is looked up in the language of the current regional settings, so
// the comparison does not depend on the machine the test runs on.
QString Standard(const char *status)
{
    return GetAnswerStatusText(StrToAnswerStatus(QString::fromLatin1(status)), GetLangNum(GetLangAbbrev()));
}

class SvrErrorTextsTest : public CommDbsTest
{
protected:
    void SetUp() override
    {
        CommDbsTest::SetUp();
        // A skip or a fatal failure in the base SetUp merely returns from that function, so it has
        // to be checked here before the database is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(up());
        driver.SetParseEvt(&events);
        // The demo hotel's answer texts stay out of the way of the rows a
        // test writes.
        if (!keepDemoRows) {
            qint32 result = 0;
            ASSERT_TRUE(comm.Send(QStringLiteral("DELETE FROM IERR WHERE IERR_ICFG_ID = 1"), result));
        }
    }

    // Writes one IERR row for interface 1. A nullptr becomes SQL NULL, which leaves that column
    // generic, while an empty string would be stored as ''. The texts are quoted with inner quotes
    // doubled; req goes in unquoted as a number.
    void row(int id, const char *act, const char *stat, const char *req, const char *def)
    {
        const auto text = [](const char *v) {
            return v ? QStringLiteral("'") + QString::fromLatin1(v).replace(u'\'', QStringLiteral("''")) + u'\''
                     : QStringLiteral("NULL");
        };
        qint32 result = 0;
        ASSERT_TRUE(comm.Send(QStringLiteral("INSERT INTO IERR (IERR_ID, IERR_ICFG_ID, IERR_ACT_TYPE, IERR_ANS_STAT, "
                                             "IERR_REQ_TYPE, IERR_TXT_DEF) VALUES (%1, 1, %2, %3, %4, %5)")
                                  .arg(id)
                                  .arg(text(act), text(stat), req ? QString::fromLatin1(req) : QStringLiteral("NULL"),
                                       text(def)),
                              result));
    }

    // Read in SetUp, so a derived fixture has to set it in its constructor, which the test
    // framework runs earlier.
    bool keepDemoRows = false;
    ParseMainClass driver;
    DriverEvents events;
    SvrErrorTexts texts;
};

class SvrDemoErrorTextsTest : public SvrErrorTextsTest
{
protected:
    SvrDemoErrorTextsTest() { keepDemoRows = true; }
};

// With no rows for the interface, GetIERR reports one error and still leaves a single row behind.
// SetIerrText then returns false although ClearText is filled: the result says whether the rows
// settled the text, not whether there is one.
TEST_P(SvrErrorTextsTest, AnEmptyTableGivesTheStandardTextsAndOneReport)
{
    texts.GetIERR(comm, 1, driver);
    ASSERT_EQ(events.errors.size(), 1u);
    EXPECT_EQ(events.errors[0].number, DataBase_NotFound);
    EXPECT_EQ(events.errors[0].descr, QStringLiteral("Missing IERR table definition"));
    ASSERT_TRUE(texts.rows());
    ASSERT_EQ(texts.rows()->size(), 1);
    ActionValue answer = Answer("PostSimple", "NG");
    EXPECT_FALSE(texts.SetIerrText(answer, driver));
    EXPECT_EQ(ClearText(answer), Standard("NG"));
}

// Walks the status numbers 0 to 21: the number gives the code, the code goes into the answer, and
// the text found must equal the built-in one for the same number in language 0.
TEST_P(SvrDemoErrorTextsTest, TheHotelsRowsGiveEveryStatusItsEnglishText)
{
    texts.GetIERR(comm, 1, driver);
    EXPECT_TRUE(events.errors.empty());
    for (qint32 n = 0; n <= 21; ++n) {
        const QString code = AnswerStatusToStr(n);
        SCOPED_TRACE(code.toStdString());
        // The Latin-1 temporary lives until the end of this statement, long enough for Answer to
        // copy the characters.
        ActionValue answer = Answer("PostSimple", code.toLatin1().constData());
        EXPECT_TRUE(texts.SetIerrText(answer, driver));
        EXPECT_EQ(ClearText(answer), GetAnswerStatusText(n, 0));
    }
}

// Rows 1 to 3 go from generic to exact. PostSimple/NG without a request type takes row 3, where
// SUBSTR of "1234" from 2 gives "Room 234 refused". With request type 7 row 3 no longer matches
// and row 2 gives "Refused". PostSimple/OK falls through to row 1.
TEST_P(SvrErrorTextsTest, AnExactRowOverridesTheGenericOne)
{
    row(1, nullptr, nullptr, nullptr, "\"Standard\"");
    row(2, "PostSimple", "NG", nullptr, "\"Refused\"");
    row(3, "PostSimple", "NG", "0", "\"Room \" SUBSTR(RoomNum, 2) \" refused\"");
    // The definition is a quoted empty string, not NULL, so the row matches but evaluates to
    // nothing.
    row(4, "GuestIn", "OK", "5", "\"\"");
    texts.GetIERR(comm, 1, driver);
    EXPECT_TRUE(events.errors.empty());
    ASSERT_EQ(texts.rows()->size(), 4);
    // Generic rows come first, whatever the backend sorts nulls as.
    EXPECT_FALSE(HasValue(texts.rows()->at(0).ActType));

    const struct
    {
        const char *action;
        const char *status;
        // The text the answer already carries. It survives the generic row (GuestIn/NG keeps "Own
        // text") but is overwritten by a row for its own action and status (PostSimple/NG/7
        // becomes "Refused").
        const char *clearText;
        const char *request;
        const char *expected; // nullptr: the standard text of the status
        // The expected return of SetIerrText. It is also true where the answer keeps its own text.
        bool fromRows;
    } cases[] = {
        {"PostSimple", "NG", "", "", "Room 234 refused", true},  // request type 0 matches no request type
        {"PostSimple", "NG", "", "7", "Refused", true},
        {"PostSimple", "OK", "", "", "Standard", true},
        {"GuestIn", "NG", "", "", "Standard", true},
        {"GuestIn", "NG", "Own text", "", "Own text", true},
        {"PostSimple", "NG", "Own text", "7", "Refused", true},
        {"GuestIn", "OK", "", "5", nullptr, false}, // an empty definition of its own replaces the generic text
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.action) + "/" + c.status + "/" + c.clearText + "/" + c.request);
        ActionValue answer = Answer(c.action, c.status, c.clearText, c.request);
        EXPECT_EQ(texts.SetIerrText(answer, driver), c.fromRows);
        EXPECT_EQ(ClearText(answer), c.expected ? QString::fromLatin1(c.expected) : Standard(c.status));
    }
}

TEST_P(SvrErrorTextsTest, ABrokenDefinitionIsShownAndGivesTheStandardText)
{
    // The closing quote is left out on purpose: the row is found, but its definition cannot be
    // evaluated.
    row(1, "PostSimple", "NG", nullptr, "\"Refused");
    texts.GetIERR(comm, 1, driver);
    ActionValue answer = Answer("PostSimple", "NG");
    EXPECT_FALSE(texts.SetIerrText(answer, driver));
    EXPECT_EQ(ClearText(answer), Standard("NG"));
    // Has to stop the test on an empty list, because back() below would be undefined.
    ASSERT_FALSE(events.mon.empty());
    EXPECT_EQ(events.mon.back().type, 5);
    EXPECT_TRUE(events.mon.back().value.toString().startsWith(
        QStringLiteral("Invalid IERR table definition for ActionType=\"PostSimple\"/AnswerStat=\"NG\"")));
}

// Positions count from 1 and the third argument is a length: on "1234", (2) gives "234" and (2,2)
// gives "23". A start of 0 returns the whole value despite the length of 2. The function name may
// be in either case, and blanks around the arguments are ignored.
TEST(SvrErrorTextsEval, SubstrCutsTheAttributeValue)
{
    const ActionValue answer = Answer("PostSimple", "NG");
    EXPECT_EQ(SvrErrorTexts::EvalTxtDef(QStringLiteral("SUBSTR(RoomNum,2)"), answer), QStringLiteral("234"));
    EXPECT_EQ(SvrErrorTexts::EvalTxtDef(QStringLiteral("substr( RoomNum , 2 , 2 )"), answer), QStringLiteral("23"));
    EXPECT_EQ(SvrErrorTexts::EvalTxtDef(QStringLiteral("SUBSTR(RoomNum,0,2)"), answer), QStringLiteral("1234"));
    EXPECT_EQ(SvrErrorTexts::EvalTxtDef(QStringLiteral("\"Acc. for TM=\" RoomNum \" not found\""), answer),
              QStringLiteral("Acc. for TM=1234 not found"));
    EXPECT_EQ(SvrErrorTexts::EvalTxtDef(QStringLiteral("\"\""), answer), QString());
    // Words outside quotes that form no valid definition give an empty text. A null and an empty
    // QString compare equal, so this does not tell the two apart.
    EXPECT_EQ(SvrErrorTexts::EvalTxtDef(QStringLiteral("Error not defined"), answer), QString());
}

// An unset value equals both an empty string and zero, and numbers match their text form, but
// letters are compared with their case. The zero rule fits the case above where an answer with no
// request type finds the row with request type 0.
TEST(SvrErrorTextsEval, ValuesCompareAsAttributes)
{
    EXPECT_TRUE(SvrErrorTexts::SameValue(Variant(), Variant(QString())));
    EXPECT_TRUE(SvrErrorTexts::SameValue(Variant(), Variant(qint32(0))));
    EXPECT_TRUE(SvrErrorTexts::SameValue(Variant(qint32(7)), Variant(QStringLiteral("7"))));
    EXPECT_FALSE(SvrErrorTexts::SameValue(Variant(QStringLiteral("ng")), Variant(QStringLiteral("NG"))));
}

// SetIerrText may be called before GetIERR: it falls back to the standard text and leaves one
// monitor line.
TEST(SvrErrorTextsEval, NeverLoadedRowsGiveTheStandardText)
{
    SvrErrorTexts texts;
    ParseMainClass driver;
    DriverEvents events;
    driver.SetParseEvt(&events);
    ActionValue answer = Answer("PostSimple", "NG");
    EXPECT_FALSE(texts.SetIerrText(answer, driver));
    EXPECT_EQ(ClearText(answer), Standard("NG"));
    EXPECT_EQ(events.mon.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Backends, SvrErrorTextsTest, BothBackends(), BackendNamer());
// Parameterized tests are registered per fixture class, so the derived fixture needs its own line;
// without it the demo test would not run.
INSTANTIATE_TEST_SUITE_P(Backends, SvrDemoErrorTextsTest, BothBackends(), BackendNamer());

} // namespace
