/*
 * Checks which actions have card data masked in their XML text, and how the masked text looks. A
 * table pairs texts with their expected forms and drives a parameterised test. The same table and
 * some odder texts form a corpus on which MaskCardActionText must agree with
 * MaskCardActionTextResolved, also after a text is cut short or loses a character. The last tests
 * work below whole texts, on the choice of the action by its first element and on single field
 * values. The tests share only constant data, so they can run in any order.
 */
#include "monitor/ActionTextMasking.h"

#include "support/Printers.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace qor;

namespace {

// One text and what must come out of it. A masked value keeps its length: a 16-digit CreditcardNum
// becomes twelve X and its last four digits, and the 28 characters of Track1 in "whole attribute
// names only" become 7 kept, 12 masked and 9 kept. Track10 and XTrack2 beside it stay, since an
// attribute name has to match in full.
struct TextCase
{
    // Printed when the case fails, because the generated test names carry only an index.
    const char *what;
    // The action decides what is masked. CcAuthor or CpPay mask their card fields, key actions
    // only their tracks, RoomEquipment only with a PrinterPort that is not empty. CancelRequest
    // masks only in the namespace ending in _O, and then if the requested action is a card action
    // or is not named.
    const char *text;
    // The same as the text where nothing is masked. If a part that has to be read breaks off, the
    // placeholder replaces the whole text, so no half-read number is left in it. GuestIn is
    // settled by its first tag and survives a broken item behind it; KeyRequest with the same
    // broken item does not.
    const char *masked;
};

// Card and non-card actions, key actions, declarations, comments, cancel
// requests, room equipment and malformed texts, with their masked forms.
const TextCase kTextCases[] = {
    TextCase{
        "card fields by their types, others unchanged",
        R"(<CcAuthor CreditcardNum="4111111111111111" ExpyDate="1225" Track2="4111111111111111=2512101" Amount="12.50" WSNum="4"/>)",
        R"(<CcAuthor CreditcardNum="XXXXXXXXXXXX1111" ExpyDate="XXXX" Track2="XXXXXXXXXXXX1111XXXXXXXX" Amount="12.50" WSNum="4"/>)"},
    TextCase{"no card action", R"(<GuestIn RoomNum="101" CreditcardNum="4111111111111111"/>)",
             R"(<GuestIn RoomNum="101" CreditcardNum="4111111111111111"/>)"},
    TextCase{
        "whole attribute names only",
        R"(<CcAuthor Track10="4111111111111111" Track1="B4111111111111111^DOE/J^2512" XTrack2="4111111111111111"/>)",
        R"(<CcAuthor Track10="4111111111111111" Track1="B411111XXXXXXXXXXXXOE/J^2512" XTrack2="4111111111111111"/>)"},
    TextCase{"the same value elsewhere stays", R"(<CpPay Ref="4111111111111111" CreditcardNum="4111111111111111"/>)",
             R"(<CpPay Ref="4111111111111111" CreditcardNum="XXXXXXXXXXXX1111"/>)"},
    TextCase{
        "item elements too",
        R"(<CcBill CvvNum="123"><PostListItem CreditcardNum="5500000000000004" Amount="1"/><PostListItem CreditcardNum="4111111111111111"/></CcBill>)",
        R"(<CcBill CvvNum="XXX"><PostListItem CreditcardNum="XXXXXXXXXXXX0004" Amount="1"/><PostListItem CreditcardNum="XXXXXXXXXXXX1111"/></CcBill>)"},
    TextCase{"declaration and comment in front",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- from PMS1 --><CcAuthor CvvNum=\"999\"/>",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- from PMS1 --><CcAuthor CvvNum=\"XXX\"/>"},
    TextCase{"receipt through room equipment",
             R"(<RoomEquipment PrinterPort="1" ClearText="Card 4111 1111 1111 1111 Room 123"/>)",
             R"(<RoomEquipment PrinterPort="1" ClearText="Card XXXX XXXX XXXX 1111 Room 123"/>)"},
    TextCase{"room equipment without printer", R"(<RoomEquipment PrinterPort="" ClearText="4111111111111111"/>)",
             R"(<RoomEquipment PrinterPort="" ClearText="4111111111111111"/>)"},
    TextCase{
        "cancel of a card request",
        R"(<CancelRequest xmlns="x-schema:CancelRequestSchema_O" ActionNameReq="CcAuthor" CreditcardNum="4111111111111111"/>)",
        R"(<CancelRequest xmlns="x-schema:CancelRequestSchema_O" ActionNameReq="CcAuthor" CreditcardNum="XXXXXXXXXXXX1111"/>)"},
    TextCase{"cancel without requested action",
             R"(<CancelRequest xmlns="x-schema:CancelRequestSchema_O" CvvNum="12"/>)",
             R"(<CancelRequest xmlns="x-schema:CancelRequestSchema_O" CvvNum="XX"/>)"},
    TextCase{"cancel of another request",
             R"(<CancelRequest xmlns="x-schema:CancelRequestSchema_O" ActionNameReq="GuestIn" CvvNum="12"/>)",
             R"(<CancelRequest xmlns="x-schema:CancelRequestSchema_O" ActionNameReq="GuestIn" CvvNum="12"/>)"},
    TextCase{"cancel towards the PMS", R"(<CancelRequest xmlns="x-schema:CancelRequestSchema_I" CvvNum="12"/>)",
             R"(<CancelRequest xmlns="x-schema:CancelRequestSchema_I" CvvNum="12"/>)"},
    TextCase{"enciphered values and cryptograms keep their last four",
             R"(<CcAuthor CreditcardNum="MorCryptPB|QUJDREVGR0hJSktM" Cryptogram="ABCDEFGH1234"/>)",
             R"(<CcAuthor CreditcardNum="XXXXXXXXXXXXXXXXXXXXXXXSktM" Cryptogram="XXXXXXXX1234"/>)"},
    TextCase{
        "references resolved and written again",
        R"(<CcAuthor ClearText='Tom &amp; Jerry&apos;s 4111111111111111 &lt;ok&gt;' Track1="&#66;4111111111111111"/>)",
        R"(<CcAuthor ClearText='Tom &amp; Jerry&apos;s XXXXXXXXXXXX1111 &lt;ok&gt;' Track1="B411XXXXXXX111111"/>)"},
    TextCase{"empty card fields stay", R"(<CcAuthor CvvNum="" Track2=" "/>)", R"(<CcAuthor CvvNum="" Track2=" "/>)"},
    TextCase{"unclosed value", R"(<CcAuthor CreditcardNum="4111111111111111/>)", "<MASKED-DATA>"},
    TextCase{"unclosed item", R"(<CcAuthor CvvNum="1"><PostListItem CreditcardNum="4111)", "<MASKED-DATA>"},
    TextCase{"unclosed declaration", R"(<?xml version="1.0")", "<MASKED-DATA>"},
    TextCase{"no element", "just text", "just text"},
    TextCase{
        "key actions mask their tracks only",
        R"(<KeyAnswer RoomNum="101" Track2="4111111111111111=2512101" ClearText="Key 1 of 2" Cryptogram="AB12"/>)",
        R"(<KeyAnswer RoomNum="101" Track2="XXXXXXXXXXXX1111XXXXXXXX" ClearText="Key 1 of 2" Cryptogram="AB12"/>)"},
    TextCase{"key request from the PMS", R"(<KeyRequest KeyCoder="A21" Track1="B4111111111111111^DOE/J^2512"/>)",
             R"(<KeyRequest KeyCoder="A21" Track1="B411111XXXXXXXXXXXXOE/J^2512"/>)"},
    TextCase{"non-card action unreadable in its first tag", R"(<GuestIn RoomNum="101)", "<MASKED-DATA>"},
    TextCase{"non-card action decided by its first tag", R"(<GuestIn RoomNum="101"><Item CreditcardNum="4111)",
             R"(<GuestIn RoomNum="101"><Item CreditcardNum="4111)"},
    TextCase{"key action read to its end", R"(<KeyRequest RoomNum="101"><Item Track2="4111)", "<MASKED-DATA>"},
    TextCase{"printer port given by a reference", R"(<RoomEquipment PrinterPort="&#49;" CvvNum="123"/>)",
             R"(<RoomEquipment PrinterPort="&#49;" CvvNum="XXX"/>)"},
    TextCase{"requested action given by a reference",
             R"(<CancelRequest xmlns='x-schema:CancelRequestSchema_O' ActionNameReq="&#67;cAuthor" CvvNum="12"/>)",
             R"(<CancelRequest xmlns='x-schema:CancelRequestSchema_O' ActionNameReq="&#67;cAuthor" CvvNum="XX"/>)"},
    TextCase{"cancel named by a reference",
             R"(<CancelRequest xmlns="x-schema:CancelRequestSchema&#95;O" ActionNameReq="CpPay" CvvNum="12"/>)",
             R"(<CancelRequest xmlns="x-schema:CancelRequestSchema&#95;O" ActionNameReq="CpPay" CvvNum="XX"/>)"},
    TextCase{"namespace too short for a cancel request",
             R"(<CancelRequest xmlns="x-schema:CancelRequest" ActionNameReq="CcAuthor" CvvNum="12"/>)",
             R"(<CancelRequest xmlns="x-schema:CancelRequest" ActionNameReq="CcAuthor" CvvNum="12"/>)"},
};

// Texts beside the cases above that the quick decision must read alike:
// values with references, repeated and oddly spaced attributes, passages
// skipped before the action.
const char *const kMoreTexts[] = {
    R"(<KeyRequest xmlns="x-schema:KeyRequestSchema_I" KeyCoder="A21" RoomNum="101" GuestNum="4711" WSNum="1" KeyType="1"/>)",
    R"(<KeyAnswer xmlns="x-schema:KeyAnswerSchema_O" RoomNum="101" AnswerStatus="OK" KeyCount="1"/>)",
    R"(<RoomEquipment PrinterPort="&amp;" PrinterPort="" ClearText="4111111111111111"/>)",
    R"(<RoomEquipment PrinterPort="" PrinterPort="1" ClearText="4111111111111111"/>)",
    R"(<RoomEquipment PrinterPort="&#;" ClearText="4111111111111111"/>)",
    R"(<CancelRequest ActionNameReq="" xmlns="x-schema:CancelRequestSchema_O" CvvNum="12"/>)",
    R"(<CancelRequest xmlns="x-schema:CancelRequestSchema_O" ActionNameReq="Cp&amp;" Track1="B41111"/>)",
    R"(<CancelRequest xmlns="x-schema:CancelRequestSchema_O" xmlns="other" ActionNameReq="GuestIn" CvvNum="12"/>)",
    "<GuestIn\r\n  RoomNum = '101'\tCreditcardNum=\"4111111111111111\" >text<![CDATA[<CcAuthor "
    "CvvNum=\"1\"/>]]></GuestIn>",
    "<!DOCTYPE CcAuthor><!-- <KeyRequest> --><CcAuthor CvvNum=\"123\"/>",
    "<?xml version=\"1.0\"?><!-- no end <GuestIn/>",
    "</GuestIn><GuestIn/>",
    "<>",
    "< GuestIn/>",
    "<GuestIn RoomNum/>",
    "<GuestIn RoomNum=101/>",
};

// Takes the masked forms as inputs too, so values that already consist of X are read as well. The
// texts of kMoreTexts have no expected form and serve only for comparing the two readings.
QStringList corpus()
{
    QStringList texts;
    for (const TextCase &c : kTextCases)
        texts << QString::fromUtf8(c.text) << QString::fromUtf8(c.masked);
    for (const char *text : kMoreTexts)
        texts << QString::fromUtf8(text);
    return texts;
}

// The quick reading against the plain one, on a text and on every text made
// from it by cutting it short or leaving one character out; a text left
// unchanged comes back as the same text, not a copy.
void expectReadAlike(const QString &text)
{
    // Comparing two readings needs no expected text, which is what allows thousands of damaged
    // variants. A mistake made by both would pass here; the table of expected forms is there for
    // that.
    const QString quick = MaskCardActionText(text);
    EXPECT_EQ(quick, MaskCardActionTextResolved(text)) << text.toStdString();
    // Equal addresses show that the result shares the buffer of the argument, as implicitly shared
    // Qt strings do. A string rebuilt with the same characters would pass the comparison above and
    // fail here. constData() is used because it does not detach.
    if (quick == text)
        EXPECT_EQ(quick.constData(), text.constData()) << text.toStdString();
}

// The only comparison on the complete texts, as the cuts in the next test end one character short
// of the full length.
TEST(MaskCardActionText, QuickReadingAsPlainOnTheCorpus)
{
    for (const QString &text : corpus())
        expectReadAlike(text);
}

TEST(MaskCardActionText, QuickReadingAsPlainOnCutTexts)
{
    for (const QString &text : corpus()) {
        // For "abc" the cuts are "", "a" and "ab", and the omissions "bc", "ac" and "ab". The
        // empty text is therefore covered too. The work grows with the square of the text length,
        // so long texts in the corpus are costly.
        for (qsizetype length = 0; length < text.size(); ++length) {
            expectReadAlike(text.left(length));
            // At the last index mid() starts at the end and yields nothing, so this text equals
            // the cut one.
            expectReadAlike(text.left(length) + text.mid(length + 1));
        }
    }
}

class MaskCardActionTextTest : public ::testing::TestWithParam<TextCase>
{};

// References are resolved before masking. Track1 beginning with the reference to character 66
// counts as 17 characters, of which 4 stay, 7 are masked and 6 stay, and the B comes back as a
// plain letter. An attribute that is not masked, such as PrinterPort, keeps its references as they
// were written.
TEST_P(MaskCardActionTextTest, Masked)
{
    EXPECT_EQ(MaskCardActionText(QString::fromUtf8(GetParam().text)), QString::fromUtf8(GetParam().masked))
        << GetParam().what;
}

// A new row in the table is run from here without further code, and corpus() picks it up for the
// comparisons as well.
INSTANTIATE_TEST_SUITE_P(Texts, MaskCardActionTextTest, ::testing::ValuesIn(kTextCases));

TEST(IsCardActionText, FirstElementDecides)
{
    EXPECT_TRUE(IsCardActionText(QStringLiteral("<?xml version=\"1.0\"?><CpPay/>")));
    // CcX counts while cCAuthor below does not, so the case of the letters matters.
    EXPECT_TRUE(IsCardActionText(QStringLiteral("<CcX/>")));
    // A card action nested in another element does not count; only the outermost, first one is
    // looked at.
    EXPECT_FALSE(IsCardActionText(QStringLiteral("<GuestIn><CcAuthor/></GuestIn>")));
    EXPECT_FALSE(IsCardActionText(QStringLiteral("<cCAuthor/>")));
    EXPECT_FALSE(IsCardActionText(QString()));
}

TEST(MaskCardFieldValue, OnlyCardFields)
{
    // Address data loses its digits only: 12 becomes XX and 10115 becomes XXXXX, while letters and
    // spaces stay.
    EXPECT_EQ(MaskCardFieldValue(QStringLiteral("AvsInfo"), QStringLiteral("12 Main St 10115")),
              QStringLiteral("XX Main St XXXXX"));
    // Of 13 characters 2 stay, 5 are masked and 6 stay. The share that is kept depends on the
    // length, as the 17 and 28 character tracks in the table show.
    EXPECT_EQ(MaskCardFieldValue(QStringLiteral("Track3"), QStringLiteral("0123456789=12")),
              QStringLiteral("01XXXXX789=12"));
    // The name of the field decides, not the look of the value, so a card number under Amount
    // stays.
    EXPECT_EQ(MaskCardFieldValue(QStringLiteral("Amount"), QStringLiteral("4111111111111111")),
              QStringLiteral("4111111111111111"));
    EXPECT_TRUE(IsCardField(QStringLiteral("Track1")));
    EXPECT_FALSE(IsCardField(QStringLiteral("track1")));
    EXPECT_FALSE(IsCardField(QStringLiteral("Track10")));
}

} // namespace
