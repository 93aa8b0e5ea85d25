// Guest-language and VIP translation, their folders and help texts, and the
// two definition lists.
#include "DefinitionTestKit.h"

#include "core/ObjPropertyCol.h"
#include "definitions/DefinitionLists.h"
#include "definitions/GuestLanguageCodes.h"

using namespace qor;
using namespace qortest;

namespace {

const QString Parse = QStringLiteral("./QOR5/QOR1/PARSE");

class GuestLanguageCodesTest : public DefinitionTest
{
protected:
    void SetUp() override
    {
        DefinitionTest::SetUp();
        objects.set(QStringLiteral("ObjName"), QStringLiteral("QOR1"));
    }
    ObjPropertyCol objects;
    QString desc;
};

TEST_F(GuestLanguageCodesTest, LanguageTableTranslations)
{
    load(QStringLiteral("<QOR5><QOR1><PARSE><Language Lang_EN=\"E\" Lang_Default=\"0\"/></PARSE></QOR1><PMS1/>"
                        "</QOR5>"));
    QStringList table;
    EXPECT_EQ(GetLangTable(objects, table), 187);
    ASSERT_EQ(table.size(), 188);
    const QList<QPair<const char *, const char *>> cases = {
        {"EN", "E"}, {" EN ", "E"}, {"ENG", "E"}, {"PL", "0"}, {"", "0"}, {"en", "0"}, {"XYZ1", "0"}};
    for (const auto &[code, expected] : cases)
        EXPECT_EQ(TransLangCode(QString::fromLatin1(code), table), QString::fromLatin1(expected)) << code;
    // A table never filled.
    EXPECT_EQ(TransLangCode(QStringLiteral("EN"), QStringList()), QStringLiteral("0"));

    // Without Lang_Default the read fails and the table stays empty.
    load(QStringLiteral("<QOR5><QOR1><PARSE><Language Lang_EN=\"E\"/></PARSE></QOR1><PMS1/></QOR5>"));
    EXPECT_EQ(GetLangTable(objects, table), -1);
    EXPECT_EQ(TransLangCode(QStringLiteral("EN"), table), QString());
    EXPECT_EQ(GetLangCodeList().size(), 187);
    EXPECT_EQ(GetLangCodeList().first(), QStringLiteral("EN"));
}

TEST_F(GuestLanguageCodesTest, VipTranslations)
{
    load(QStringLiteral("<QOR5><QOR1><PARSE><VIP VIP_1=\"5\" VIP_2=\"DISABLED\" VIP_Default=\"0\"/></PARSE></QOR1>"
                        "<QOR2><PARSE><VIP VIP_Default=\"DISABLED\"/></PARSE></QOR2><PMS1/></QOR5>"));
    const QList<QPair<const char *, const char *>> cases = {{"1", "5"}, {" 1 ", "5"}, {"7", "0"}, {" 2 ", " 2 "}};
    for (const auto &[code, expected] : cases)
        EXPECT_EQ(TransVipCode(QStringLiteral("QOR1"), QString::fromLatin1(code), QStringLiteral("D")),
                  QString::fromLatin1(expected))
            << code;
    EXPECT_EQ(TransVipCode(QStringLiteral("QOR2"), QStringLiteral("7"), QStringLiteral("D")), QStringLiteral("7"));
    EXPECT_EQ(TransVipCode(QStringLiteral("QOR3"), QStringLiteral("7"), QStringLiteral("D")), QStringLiteral("D"));
}

TEST_F(GuestLanguageCodesTest, LanguageFolderDeclaresHeldAndStandardItems)
{
    load(QStringLiteral("<QOR5><QOR1><PARSE><Language Lang_PL=\"P\"/></PARSE></QOR1><PMS1/></QOR5>"));
    DefLanguageCodes(Parse, editor, desc, false, QStringLiteral("<ToolTipGuestLanguage>"), QStringLiteral("01"));
    const QString folder = Parse + QStringLiteral("/Language");
    EXPECT_EQ(definitions(folder),
              QStringList({"Lang_PL", "Lang_Default", "Lang_EN", "Lang_FR", "Lang_DE", "Lang_IT", "Lang_ES",
                           "Lang_PT", "Lang_NL", "Lang_TR", "Lang_RU", "Lang_EL", "Lang_JA"}));
    EXPECT_EQ(attr(folder, QStringLiteral("Lang_PL")), QStringLiteral("P"));
    EXPECT_EQ(attr(folder, QStringLiteral("Lang_JA")), QStringLiteral("01"));
    EXPECT_FALSE(has(folder, QStringLiteral("Lang_XY")));
    EXPECT_EQ(attr(folder + QStringLiteral("/CONFIG/Lang_EN"), QStringLiteral("Image")),
              QStringLiteral("SheetSpecInit"));

    // Help texts as the editor shows them.
    EXPECT_EQ(GetLangToolTip(folder, QStringLiteral("Lang_EN")),
              QStringLiteral("Transformation for GuestLanguage=\"EN\" (English)"));
    EXPECT_EQ(GetLangToolTip(folder, QStringLiteral("Lang_Default")),
              QStringLiteral("Transformation for GuestLanguage=\"\" (Default)"));
    WriteConf(folder, QStringLiteral("Lang_XY"), false, QStringLiteral("x"));
    DefLanguageCodes(Parse, editor, desc, false, QStringLiteral("<ToolTipKovaGuestLanguage>"), QStringLiteral("01"));
    EXPECT_EQ(GetLangToolTip(folder, QStringLiteral("Lang_XY")),
              QStringLiteral("Transformation (ISO->ISO for languages not supported by vendor) for PMS "
                             "GuestLanguage=\"XY\" (invalid definition)"));
    EXPECT_EQ(GetLangToolTip(folder, QStringLiteral("Lang_None")), QString());
    EXPECT_EQ(GetNodeToolTip(folder), QStringLiteral("Language Codes"));
}

TEST_F(GuestLanguageCodesTest, VipFolderDeclaresOnlyVipItems)
{
    load(QStringLiteral("<QOR5><QOR1><PARSE><VIP VIP_3=\"2\" Other=\"1\"/></PARSE></QOR1><PMS1/></QOR5>"));
    EXPECT_EQ(DefVipCodes(Parse, editor, desc, false, QStringLiteral("VIP Codes"), QStringLiteral("DISABLED|0|1")),
              0x80040054);
    const QString folder = Parse + QStringLiteral("/VIP");
    EXPECT_EQ(definitions(folder), QStringList({"VIP_3", "VIP_Default"}));
    EXPECT_EQ(attr(folder, QStringLiteral("VIP_Default")), QStringLiteral("DISABLED"));
    EXPECT_EQ(suggestions(folder, QStringLiteral("VIP_3")), QStringList({"DISABLED", "0", "1"}));
}

TEST(DefinitionLists, DoublePostingSizesAndRecordFormats)
{
    QList<Variant> list;
    GetDoublePostingList(list, 5);
    EXPECT_EQ(list, NumberValues({0, 1, -1, -2, -3, -4, -5}));
    EXPECT_TRUE(list.first().isNumber());
    for (qint16 n : {0, -3}) {
        GetDoublePostingList(list, n);
        EXPECT_EQ(list, NumberValues({0, 1}));
    }
    EXPECT_TRUE(HasRecFormat(QStringLiteral("ParseA24")));
    EXPECT_TRUE(HasRecFormat(QStringLiteral("ParseS25")));
    EXPECT_FALSE(HasRecFormat(QStringLiteral("parsea24")));
    EXPECT_FALSE(HasRecFormat(QStringLiteral("ParseA25")));
}

} // namespace
