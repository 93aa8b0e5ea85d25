// The framing default set: base values, the rule of a type with its framing,
// transport and port-selection conditions, code ranges, and that nothing of
// an earlier object stays.
#include "definitions/ProtDefaults.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

// One row of the table below. The first four fields are the inputs of SetProtDefaults, the next
// two name the value to look up, and the last is what must come back.
struct DefaultCase
{
    const char *layer2;
    const char *fktLogo;
    const char *layer1;
    // Changes the result within one type: for A26, selection 2 gives a RecBuffTimeOut of 500 and
    // selection 1 gives 5000.
    qint16 portSelection;
    // The group in which the item is looked up: "COMMON", "DEFAULT" or a framing name. It need not
    // equal layer2; the row with LLC_UNI and NK1 reads an item of LLC_BLK and expects 0 there,
    // while the same type under LLC_BLK gives 150.
    const char *framing;
    const char *item;
    // Text or number is part of the expectation. For MIA on COM, LLC_ENQTimeOut is the text "5000"
    // while LLC_DataTimeOut is the number 5000, so the quotes in a row must not be dropped or
    // added casually.
    Variant expected;
};

// Types of different families, each with the inputs its rule looks at.
const DefaultCase Cases[] = {
    // Types without a rule keep the base values.
    {"N", "SERV", "DBS", 0, "COMMON", "CheckSum", "N"},
    {"N", "SERV", "DBS", 0, "COMMON", "RecBuffTimeOut", 500},
    {"N", "SERV", "DBS", 0, "COMMON", "ReInit_On_ExpEnq", "X"},
    {"N", "NOSUCH", "", 0, "COMMON", "MaxStackCount", 32},
    {"LLC_CME", "CME", "COM", 0, "COMMON", "MaxStackCount", 15},
    // Code ranges: taken by character codes, bounds included.
    {"LLC_SAE", "SAE_1A", "COM", 0, "COMMON", "CheckSum", "CKS_SAE"},
    {"LLC_SAE", "SAE_", "COM", 0, "COMMON", "CheckSum", "N"},
    {"LLC_SAE", "sae_100", "COM", 0, "COMMON", "CheckSum", "N"},
    {"LLC_BMP", "TGL_ABC", "COM", 0, "LLC_BMP", "BMP_SendENQ", "0"},
    {"LLC_BMP", "TGL_abc", "COM", 0, "LLC_BMP", "BMP_SendENQ", "1"},
    // The N2S settings of the JIS framing that its tests use.
    {"LLC_JIS", "N2S", "COM", 0, "COMMON", "CheckSum", "CKS_XOR"},
    {"LLC_JIS", "N2S", "COM", 0, "COMMON", "RecBuffTimeOut", 35000},
    {"LLC_JIS", "N2S", "COM", 0, "LLC_JIS", "JIS_ENQ_String", "48;32;5"},
    {"LLC_JIS", "N2S", "COM", 0, "LLC_JIS", "JIS_Record_Header", "48;32;15"},
    {"LLC_JIS", "N2S", "COM", 0, "LLC_JIS", "JIS_AnswerRVIWithEOT", "N"},
    {"LLC_JIS", "N2S", "COM", 0, "LLC_JIS", "LLC_ENQRetries", "60"},
    {"LLC_JIS", "N2S", "COM", 0, "LLC_JIS", "LLC_ENQTimeOut", "5000"},
    // Door lock MIA: the transport decides the time-outs.
    {"LLC_BMP", "MIA", "COM", 0, "LLC_BMP", "LLC_ENQTimeOut", "5000"},
    {"LLC_BMP", "MIA", "COM", 0, "LLC_BMP", "LLC_DataTimeOut", 5000},
    {"LLC_BMP", "MIA", "TCP/C", 0, "LLC_BMP", "LLC_ACKTimeOut", "1000"},
    {"LLC_BMP", "MIA", "TCP/C", 0, "LLC_BMP", "LLC_DataTimeOut", 1000},
    {"LLC_BMP", "MIA", "TCP/C", 0, "COMMON", "CheckSum", "CKS_XOR"},
    {"LLC_BMP", "MIA", "TCP/C", 0, "LLC_BMP", "BMP_SupportEmbeddedACK", "Y"},
    // Telephone switch A26: the port selection decides.
    {"LLC_BLK", "A26", "COM", 2, "LLC_BLK", "BLK_ReceiveStartCharacter", "7"},
    {"LLC_BLK", "A26", "COM", 2, "LLC_BLK", "BLK_ReceiveStopCharacter", "10"},
    {"LLC_BLK", "A26", "COM", 2, "COMMON", "RecBuffTimeOut", 500},
    {"LLC_BLK", "A26", "COM", 1, "LLC_BLK", "BLK_ReceiveStopCharacter", "9"},
    {"LLC_BLK", "A26", "COM", 1, "COMMON", "RecBuffTimeOut", 5000},
    {"LLC_BLK", "A26", "COM", 0, "LLC_BLK", "BLK_InterbyteDelay", 100},
    {"LLC_BLK", "A26", "COM", 0, "LLC_BLK", "BLK_SendStopCharacter", "2"},
    {"LLC_BLK", "KPG", "COM", 0, "LLC_BLK", "BLK_SendStopCharacter", "0"},
    // Door lock TLP: the framing decides.
    {"LLC_BMP", "TLP", "COM", 0, "COMMON", "CheckSum", "CKS_AXOR"},
    {"LLC_BMP", "TLP", "COM", 0, "LLC_BMP", "BMP_CheckSumPos", "1"},
    {"LLC_BLK", "TLP", "COM", 0, "COMMON", "CheckSum", "CKS_NONE"},
    {"LLC_BLK", "TLP", "COM", 0, "LLC_BLK", "BLK_SendStopCharacter", "5"},
    // Telephone switch HCX: the field-position framing decides.
    {"LLC_UNI", "HCX", "COM", 0, "COMMON", "CheckSum", "N"},
    {"LLC_UNI", "HCX", "COM", 0, "LLC_UNI", "UNI_StartCharacter", 2},
    {"LLC_UNI", "HCX", "COM", 0, "LLC_UNI", "UNI_ACKAnswerDelay", "100"},
    {"LLC_BMP", "HCX", "COM", 0, "COMMON", "CheckSum", "CKS_NONE"},
    {"LLC_BMP", "HCX", "COM", 0, "LLC_BMP", "BMP_IgnoreChecksum", "Y"},
    // Payment: MNC and everyone else.
    {"LLC_MNS", "MNC", "TCP/NC", 0, "LLC_MNS", "MNS_POS_Interface_ID", 20501},
    {"LLC_MNS", "MNS", "TCP/NC", 0, "LLC_MNS", "MNS_POS_Interface_ID", 23555},
    {"N", "CC9", "TCP/C", 0, "DEFAULT", "ReplyTimeOut", 4000},
    {"ISO", "ZVT", "COM", 0, "DEFAULT", "ReplyTimeOut", 5000},
    // Point of sale: VXC conversions keep the re-initialisation, VXA not.
    {"N", "VXCCONV", "TCP", 0, "COMMON", "CheckSum", "VXCCS"},
    {"N", "VXCCONV", "TCP", 0, "COMMON", "ReInit_On_ExpEnq", "X"},
    {"N", "VXA_100", "TCP", 0, "COMMON", "ReInit_On_ExpEnq", "N"},
    // Empty texts and lists with commas survive the table.
    {"LLC_BSC", "TEC", "COM", 0, "LLC_BSC", "BSC_SyncCharacterList", ""},
    {"LLC_BSC", "AD6", "COM", 0, "LLC_BSC", "BSC_SyncCharacterList", "22,22"},
    {"LLC_BLK", "NK1", "COM", 0, "LLC_BLK", "BLK_ReceiveStopCharacter", "*63,32"},
    {"LLC_BLK", "NK1", "COM", 0, "LLC_BLK", "BLK_InitialDelay", 150},
    {"LLC_UNI", "NK1", "COM", 0, "LLC_BLK", "BLK_InitialDelay", 0},
    {"LLC_N2I", "N2I", "COM", 0, "LLC_N2I", "N2I_ACK_NAK_Handling", "Y"},
    {"LLC_N2I", "N2I", "TCP/C", 0, "LLC_N2I", "N2I_ACK_NAK_Handling", "N"},
};

// Empty on purpose of the framework: the class just ties the parameter type to the test name. It
// resets nothing, so each case depends on its own SetProtDefaults call.
class ProtDefaultsCase : public ::testing::TestWithParam<DefaultCase>
{
};

// SetProtDefaults fills a shared default set and GetProtDefault reads from it, so the two calls
// must stay in this order.
TEST_P(ProtDefaultsCase, GivesTheValueOfTheTypesRule)
{
    const DefaultCase &c = GetParam();
    SetProtDefaults(QString::fromLatin1(c.layer2), QString::fromLatin1(c.fktLogo), QString::fromLatin1(c.layer1),
                    c.portSelection);
    const Variant value = GetProtDefault(QString::fromLatin1(c.framing), QString::fromLatin1(c.item));
    // Checked apart from the content, because the number 5000 and the text "5000" give the same
    // string and the next comparison could not tell them apart.
    EXPECT_EQ(value.isText(), c.expected.isText()) << c.fktLogo << " " << c.item;
    EXPECT_EQ(value.toString(), c.expected.toString()) << c.fktLogo << " " << c.item;
}

// Makes one test per row, numbered by its position from 0. Inserting a row shifts the numbers of
// those after it, which is why the failure messages print the type and the item.
INSTANTIATE_TEST_SUITE_P(Types, ProtDefaultsCase, ::testing::ValuesIn(Cases));

TEST(ProtDefaults, NothingOfTheEarlierObjectStays)
{
    // MIA gives 3 retries where the base value is 4. The assertion makes sure that there is a
    // changed value to lose before the second call is judged.
    SetProtDefaults(QStringLiteral("LLC_BMP"), QStringLiteral("MIA"), QStringLiteral("COM"), 0);
    ASSERT_EQ(GetProtDefault(QStringLiteral("LLC_BMP"), QStringLiteral("LLC_ENQRetries")).toString(),
              QStringLiteral("3"));
    // Called with no reset in between: SetProtDefaults itself has to go back to the base values
    // before it applies the rule of the new type. SERV has no rule, so what is read next is the
    // base.
    SetProtDefaults(QStringLiteral("N"), QStringLiteral("SERV"), QString(), 0);
    EXPECT_EQ(GetProtDefault(QStringLiteral("LLC_BMP"), QStringLiteral("LLC_ENQRetries")).toString(),
              QStringLiteral("4"));
    // The common group is checked along with the framing's own, since a type's rule can write to
    // both.
    EXPECT_EQ(GetProtDefault(QStringLiteral("COMMON"), QStringLiteral("CheckSum")).toString(), QStringLiteral("N"));
    EXPECT_EQ(GetProtDefault(QStringLiteral("LLC_BMP"), QStringLiteral("BMP_SupportEmbeddedACK")).toString(),
              QStringLiteral("N"));
}

TEST(ProtDefaults, UnknownItemHasNoDefault)
{
    SetProtDefaults(QStringLiteral("N"), QStringLiteral("SERV"), QString(), 0);
    // An empty text can be a real default, as BSC_SyncCharacterList of TEC shows, so the existence
    // of an item is asked separately through HasProtDefault.
    EXPECT_TRUE(GetProtDefault(QStringLiteral("LLC_BMP"), QStringLiteral("NoSuchItem")).isEmpty());
    EXPECT_FALSE(HasProtDefault(QStringLiteral("LLC_BMP"), QStringLiteral("NoSuchItem")));
    // The item is found although the current framing is "N": the set holds the items of framings
    // that are not selected.
    EXPECT_TRUE(HasProtDefault(QStringLiteral("LLC_NKT"), QStringLiteral("NKT_SendENQ")));
}

// Both bounds belong to the range, and the first differing character decides, whatever the
// lengths. "TGL_1" lies inside because "1" (49) is above "0" (48) at the fifth place. "TGL" and
// "TGL_" are mere beginnings of the lower bound and so sort before it. "TGL_abc" lies outside
// because "a" (97) is above "Z" (90); a comparison that ignores case or follows a locale would
// break this.
TEST(ProtDefaults, RangesCompareByCharacterCodes)
{
    const QString low = QStringLiteral("TGL_000");
    const QString high = QStringLiteral("TGL_ZZZ");
    EXPECT_TRUE(FktLogoInRange(QStringLiteral("TGL_000"), low, high));
    EXPECT_TRUE(FktLogoInRange(QStringLiteral("TGL_ZZZ"), low, high));
    EXPECT_TRUE(FktLogoInRange(QStringLiteral("TGL_1"), low, high));
    EXPECT_FALSE(FktLogoInRange(QStringLiteral("TGL"), low, high));
    EXPECT_FALSE(FktLogoInRange(QStringLiteral("TGL_"), low, high));
    EXPECT_FALSE(FktLogoInRange(QStringLiteral("TGL_abc"), low, high));
}

} // namespace
