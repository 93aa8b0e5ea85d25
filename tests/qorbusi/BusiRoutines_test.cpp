// The workstation library's small routines: masking for its log, its crypt
// routines, the list routines, the state names and the error object.
#include "support/Printers.h"

#include "core/QorErrorModule.h"
#include "qorbusi/BusiCrypt.h"
#include "qorbusi/BusiErrorClass.h"
#include "qorbusi/BusiMasking.h"
#include "qorbusi/BusiStateTexts.h"
#include "qorbusi/BusiXmlLogic.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace qor;
using namespace qor::busi;

namespace {

// Calls MaskField() with an empty mask character, and with 0 for both percentages unless a test
// gives them, so its defaults apply. The percentages are copies here and the mask character is a
// local, so what MaskField() writes back is lost; the test of the defaults calls it directly for
// that reason.
QString mask(const QString &value, qint32 type, qint32 start = 0, qint32 end = 0, const QString &option = QString())
{
    QString maskChar;
    return MaskField(value, type, option, maskChar, start, end);
}

TEST(BusiMasking, KeepsPercentagesWhereTheMonitorKeepsTheLastFour)
{
    // Of 16 digits the first four and the last four stay, and the eight between them are masked.
    EXPECT_EQ(mask(QStringLiteral("4111111111111111"), 0), QStringLiteral("4111XXXXXXXX1111"));
    // With 20 and 10 given, ten characters keep two in front and one at the end, and seven are
    // masked.
    EXPECT_EQ(mask(QStringLiteral("ABCDEFGHIJ"), 0, 20, 10), QStringLiteral("ABXXXXXXXJ"));
    // Type 2 with "D=": the nine characters before "=" by percentages, the rest masked.
    const QString track = QStringLiteral("12345678=90123456789");
    EXPECT_EQ(mask(track, 2, 0, 0, QStringLiteral("D=")), QStringLiteral("12XXX678XXXXXXXXXXXX"));
    // Type 5 looks for a card number inside free text. The blanks keep their places, the first
    // four and last five digits stay, and seven are masked. The six digits after "ref" are left as
    // they are.
    EXPECT_EQ(mask(QStringLiteral("card 4111 1111 1111 1111 ref 123456"), 5),
              QStringLiteral("card 4111 XXXX XXX1 1111 ref 123456"));
    // The label has 11 characters and stars fill up to the length of the value: 25 leaves 14,
    // seven on each side. With 20 there are nine left, four in front and five behind, so the odd
    // star goes to the end.
    EXPECT_EQ(mask(QString(25, u'a'), 8), QStringLiteral("*******MASKED-DATA*******"));
    EXPECT_EQ(mask(QString(20, u'a'), 8), QStringLiteral("****MASKED-DATA*****"));
    // Type 12 gives the value back unchanged.
    EXPECT_EQ(mask(QStringLiteral("keep me"), 12), QStringLiteral("keep me"));
}

TEST(BusiMasking, DefaultsAreWrittenBack)
{
    QString maskChar = QStringLiteral("#");
    qint32 start = 0, end = 0;
    // The last three arguments are passed by reference and overwritten. Type 1 turns the two zeros
    // into 25 and 33 and replaces even the "#" it was given by "X". A caller that uses the same
    // variables again passes these values on to the next call.
    MaskField(QStringLiteral("12345678"), 1, QString(), maskChar, start, end);
    EXPECT_EQ(start, 25);
    EXPECT_EQ(end, 33);
    EXPECT_EQ(maskChar, QStringLiteral("X"));
}

TEST(BusiMaskedXml, CardAttributesAreMaskedInEveryRecord)
{
    // A declaration in front, an action that is no card action, and an item
    // element: the card values are masked all the same.
    const QString text = QStringLiteral("<?xml version=\"1.0\"?><PostSimple CreditcardNum=\"4111111111111111\" "
                                        "Track2=\"\" Amount=\"100\"><Item CvvNum=\"123\"/></PostSimple>");
    // Masking goes by attribute name, wherever the attribute stands. An empty card value stays
    // empty and the amount stays readable, so the log still shows what was posted.
    const QString masked = GetMaskedXml(text);
    EXPECT_TRUE(masked.contains(QStringLiteral("CreditcardNum=\"4111XXXXXXXX1111\""))) << masked.toStdString();
    EXPECT_TRUE(masked.contains(QStringLiteral("CvvNum=\"XXX\"")));
    EXPECT_TRUE(masked.contains(QStringLiteral("Track2=\"\"")));
    EXPECT_TRUE(masked.contains(QStringLiteral("Amount=\"100\"")));
    // A name that only ends in a card field's name is no card field.
    EXPECT_EQ(GetMaskedXml(QStringLiteral("<A MyTrack2=\"12345678\"/>")), QStringLiteral("<A MyTrack2=\"12345678\"/>"));
    // An enciphered value keeps 20 % and 10 %.
    const QString tagged = QStringLiteral("MorCryptAB|QUJDREVGR0hJSktMTU5PUA==");
    // The tagged text has 35 characters, so 20 % keeps seven of them; the check asks for the first
    // six. The tag in front counts as part of the value, which is why the visible beginning is the
    // tag and not the data.
    const QString out = GetMaskedXml(QStringLiteral("<CcAuth Track2=\"%1\"/>").arg(tagged));
    EXPECT_TRUE(out.startsWith(QStringLiteral("<CcAuth Track2=\"MorCry"))) << out.toStdString();
    EXPECT_FALSE(out.contains(tagged));
}

TEST(BusiCrypt, SplitCryptValue)
{
    // Both start at -1, a value none of the cases expects, so a 0 afterwards shows that the call
    // wrote it.
    qint32 form = -1, kind = -1;
    EXPECT_EQ(SplitCryptValue(QStringLiteral("MorCryptAS|plain"), form, kind), QStringLiteral("plain"));
    EXPECT_EQ(kind, 5);
    EXPECT_EQ(form, 0);
    // The two letters behind "MorCrypt" decide how the rest is treated: with "RB" it is decoded
    // from Base64, QUJD giving ABC, while with "AS" it comes back as it stands.
    EXPECT_EQ(SplitCryptValue(QStringLiteral("MorCryptRB|QUJD"), form, kind), QStringLiteral("ABC"));
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(form, 2);
    // Without the tag the whole text is returned and kind goes back from 2 to 0, so kind 0 tells a
    // caller that the value was not tagged.
    EXPECT_EQ(SplitCryptValue(QStringLiteral("untagged"), form, kind), QStringLiteral("untagged"));
    EXPECT_EQ(kind, 0);
}

TEST(BusiCrypt, HashTextAndHexToText)
{
    // An empty text is the answer here, not an exception, so a caller has to check for it.
    EXPECT_EQ(HashText(QStringLiteral("x"), 2, 5), QString());
    // Holds for each of the four methods whatever their digest length: two hex digits for a byte
    // make the size even, and the letters are capitals.
    for (qint32 method = 1; method <= 4; ++method) {
        const QString hex = HashText(QStringLiteral("x"), 1, method);
        EXPECT_EQ(hex.size() % 2, 0);
        EXPECT_EQ(hex, hex.toUpper());
        EXPECT_FALSE(hex.isEmpty());
    }
    // The published SHA-256 digest of "abc", so method 3 is SHA-256. It also fixes how the text
    // becomes bytes: one byte for each of these letters, not the two of a QString character.
    EXPECT_EQ(HashText(QStringLiteral("abc"), 1, 3),
              QStringLiteral("BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"));
    EXPECT_EQ(HexToText(QStringLiteral("414243"), QString()), QStringLiteral("ABC"));
}

TEST(BusiLists, DeleteAddAndFind)
{
    const QString sep = QStringLiteral("|");
    // One separator goes with the item, so no empty entry is left, whether the item stood in the
    // middle, at the end or alone.
    EXPECT_EQ(DelListItem(QStringLiteral("A|B|C"), QStringLiteral("B"), sep), QStringLiteral("A|C"));
    EXPECT_EQ(DelListItem(QStringLiteral("A|B"), QStringLiteral("B"), sep), QStringLiteral("A"));
    EXPECT_EQ(DelListItem(QStringLiteral("B"), QStringLiteral("B"), sep), QString());
    EXPECT_EQ(DelListItem(QStringLiteral("A|C"), QStringLiteral("B"), sep), QStringLiteral("A|C"));
    // An item that ends an earlier one is not cut out of it.
    EXPECT_EQ(DelListItem(QStringLiteral("AB|B"), QStringLiteral("B"), sep), QStringLiteral("AB"));
    // A null list counts as empty: the first item gets no separator in front of it, and a search
    // in it gives -1.
    EXPECT_EQ(AddListItem(Variant(), QStringLiteral("X"), sep), QStringLiteral("X"));
    EXPECT_EQ(AddListItem(QStringLiteral("A"), QStringLiteral("X"), sep), QStringLiteral("A|X"));
    EXPECT_EQ(GetListItemIndex(Variant(), QStringLiteral("X"), sep), -1);
    // A leading "*" marks a value as not given, just as an empty text does. The text is not
    // trimmed first, so a blank before the star makes it a given value.
    EXPECT_FALSE(IsValueGiven(QStringLiteral("*x")));
    EXPECT_TRUE(IsValueGiven(QStringLiteral(" *x")));
    EXPECT_FALSE(IsValueGiven(QStringLiteral("")));
    EXPECT_EQ(DefaultYN(), QStringLiteral("N"));
}

TEST(BusiStateTexts, Names)
{
    // The same number has a different name in each table: -1 is "Asyn" for a communication state
    // and "LinkStart" for a link state. The numbers are therefore not interchangeable between
    // these functions.
    EXPECT_EQ(CommStateToStr(-3), QStringLiteral("UnDef"));
    EXPECT_EQ(CommStateToStr(-1), QStringLiteral("Asyn"));
    EXPECT_EQ(LinkStateToStr(1), QStringLiteral("UnDef"));
    EXPECT_EQ(LinkStateToStr(-1), QStringLiteral("LinkStart"));
    EXPECT_EQ(MsqTypeToStr(3), QStringLiteral("UnDef"));
    EXPECT_EQ(MsqTypeToStr(2), QStringLiteral("DbsMq"));
}

TEST(BusiErrorClass, StoresAnnouncesAndFormats)
{
    BusiErrorClass error;
    int raised = 0;
    error.setOccurredHandler([&](qint32, bool) { ++raised; });
    // Number 0 is no error: the source is stored, but the call returns false and the handler is
    // not called.
    EXPECT_FALSE(error.SetError(0, QStringLiteral("S"), QStringLiteral("D")));
    EXPECT_EQ(error.Sorce(), QStringLiteral("S"));
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(error.NumDescr(), QStringLiteral("OK"));

    EXPECT_TRUE(error.SetError(Parse_Schema, QStringLiteral("ParseXmlClass/ReadRec"), QStringLiteral("bad\r\n")));
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(error.Description(), QStringLiteral("bad\r\n"));
    // The number is printed as a signed decimal with its name behind it. No action was given, so
    // the message ends with the description and has no action line.
    EXPECT_EQ(error.ErrMsg(), QStringLiteral("Error:\r\n\t-Code: -2147221402 (Parse_Schema) \r\n\t-Source: "
                                             "ParseXmlClass/ReadRec\r\n\t-Description: bad\r\n"));
    // A number without a name is stored as it is and called "Unknown". It is announced like any
    // other, which makes this the second raise counted below.
    error.SetError(0x12345, QStringLiteral("S"), QStringLiteral("D"), QStringLiteral("A"));
    EXPECT_EQ(error.Number(), 0x12345);
    EXPECT_EQ(error.NumDescr(), QStringLiteral("Unknown"));
    EXPECT_TRUE(error.ErrMsg().endsWith(QStringLiteral("\r\n\t-Action: A")));

    EXPECT_TRUE(error.SetEventOff(true));
    // With events off the error is still stored and the call still returns true; the counter stays
    // at 2. The return value speaks of the error, not of the announcement.
    EXPECT_TRUE(error.SetError(Parse_Schema, QString(), QString()));
    EXPECT_EQ(raised, 2);
    // Switching off twice is itself an error: it returns false and replaces the error stored
    // before. As events are off, this one is not announced either.
    EXPECT_FALSE(error.SetEventOff(true));
    EXPECT_EQ(error.Number(), Err_Global);
    EXPECT_EQ(error.Description(), QStringLiteral("The EventOff is already=\"True\""));
    EXPECT_EQ(error.Action(), QStringLiteral("EventOff not changed!"));
    EXPECT_EQ(raised, 2);
}

// On a road of the event loop nothing of the owner's own is above a report:
// what the owner's handler raises on it is stored and announced in turn
// under the report's source (what that raises goes no further) and the road
// goes on. A call of the owner's made inside the road is the owner's again:
// the raise travels up that call.
TEST(BusiErrorClass, ARaiseOnAReportOfAnEventLoopRoadStaysThereButACallOfTheOwnersInsideItGetsIt)
{
    BusiErrorClass error;
    QStringList announced;
    // Notes the report before it throws, so the list shows each call of the handler, even one
    // whose exception is swallowed.
    error.setOccurredHandler([&](qint32, bool) {
        announced << error.Sorce() + u':' + error.Description();
        throw std::runtime_error("the host's handler failed");
    });
    const QString lost = QStringLiteral("CommDbs/State:lost");
    const QString failed = QStringLiteral("CommDbs/State:the host's handler failed");
    // Outside a road the handler's exception travels through SetError() to the caller.
    EXPECT_THROW(error.SetError(Comm_State, QStringLiteral("CommTcp/Send"), QStringLiteral("refused")),
                 std::runtime_error);
    {
        // A scope object: the road lasts as long as this block, and the last check of the test
        // runs after its end.
        const BusiErrorClass::EventLoopRoad road(&error);
        announced.clear();
        EXPECT_NO_THROW(EXPECT_TRUE(error.SetError(DataBase_Global, QStringLiteral("CommDbs/State"),
                                                   QStringLiteral("lost"), QStringLiteral("an action"))));
        // Two announcements for one report: the report itself, and then the text of the handler's
        // exception under the same source. The handler throws the second time too, and the list
        // ending there shows that no third one follows.
        EXPECT_EQ(announced, (QStringList{lost, failed}));
        // The second report is the one left in the object. Its number is Err_Global and not
        // DataBase_Global, and the action of the first report is gone.
        EXPECT_EQ(error.Number(), qint32(Err_Global));
        EXPECT_EQ(error.Sorce(), QStringLiteral("CommDbs/State"));
        EXPECT_EQ(error.Description(), QStringLiteral("the host's handler failed"));
        EXPECT_EQ(error.Action(), QString());
        {
            // Suspends the road for this inner block, so the same handler's exception reaches the
            // caller again, and the source stays that of the refused send.
            const BusiErrorClass::OwnerCall call(&error);
            EXPECT_THROW(error.SetError(Comm_State, QStringLiteral("CommTcp/Send"), QStringLiteral("refused")),
                         std::runtime_error);
            EXPECT_EQ(error.Sorce(), QStringLiteral("CommTcp/Send"));
        }
        // Back on the road once the call has returned.
        announced.clear();
        // The inner scope has ended and the road applies again, with the same two announcements as
        // before.
        EXPECT_NO_THROW(error.SetError(DataBase_Global, QStringLiteral("CommDbs/State"), QStringLiteral("lost")));
        EXPECT_EQ(announced, (QStringList{lost, failed}));
    }
    // The road's scope is over, so the report that was absorbed on it now throws.
    EXPECT_THROW(error.SetError(DataBase_Global, QStringLiteral("CommDbs/State"), QStringLiteral("lost")),
                 std::runtime_error);
}

} // namespace
