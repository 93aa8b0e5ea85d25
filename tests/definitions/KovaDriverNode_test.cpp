// The Kova link's options on both sides and the PMS side's authorization key, as a
// driver node declared through the registered option groups gets them.
#include "DefinitionTestKit.h"

#include "core/ByteConv.h"
#include "core/CryptMethods.h"
#include "core/DeclarationDefaults.h"
#include "core/ObjPropertyCol.h"
#include "definitions/ConfDeclarer.h"
#include "definitions/DriverFactory.h"
#include "definitions/FktLogoBuilders.h"
#include "definitions/LinkAuthKeys.h"
#include "definitions/ParseDefinitions.h"
#include "layers/ParseMainClass.h"
#include "core/QorErrorModule.h"

using namespace qor;
using namespace qortest;

namespace {

const QString PmsType = QStringLiteral("./QOR5/PMS1/PARSE/KOVA");
const QString QorParse = QStringLiteral("./QOR5/QOR1/PARSE");
const QString QorType = QStringLiteral("./QOR5/QOR1/PARSE/KOVA_PBX");

class KovaLinkDefinitionsTest : public DefinitionTest
{
protected:
    void SetUp() override
    {
        DefinitionTest::SetUp();
        InitFktLogoList();
        DriverFactory::instance().clear();
        RegisterDrivers();
        DriverFactory::instance().setCreator(QStringLiteral("ParseKOVA"),
                                             [] { return std::make_unique<ParseMainClass>(); });
    }
    void TearDown() override
    {
        DriverFactory::instance().clear();
        RegisterDrivers();
        DefinitionTest::TearDown();
    }
    void declare(const QString &objName, bool raise = false)
    {
        ObjPropertyCol objects;
        objects.set(QStringLiteral("ObjName"), objName);
        DefParseObject(driver, objects, &editor, desc, raise);
    }
    std::unique_ptr<ParseMainClass> driver;
    QString desc;
};

// Length of the key inside a stored value: keys are kept enciphered.
qint32 keyBytes(const QString &stored)
{
    const QString key = IsCrypted(stored) && GetCryptKind(stored, 0) == CryptKind_Conf
                            ? DecryptText(stored, GetDefCryptParam())
                            : stored;
    return qint32(Base64ToBytes(StripCryptTag(key)).size());
}

TEST_F(KovaLinkDefinitionsTest, FreshPmsObjectGetsTheKovaItems)
{
    load(QStringLiteral("<QOR5><QOR1/><PMS1/><GENERAL/></QOR5>"));
    declare(QStringLiteral("PMS1"));
    EXPECT_NE(driver, nullptr);
    EXPECT_EQ(attr(QStringLiteral("./QOR5/PMS1/PARSE"), QStringLiteral("ParseCharSet")), QStringLiteral("850"));
    EXPECT_EQ(suggestions(QStringLiteral("./QOR5/PMS1/PARSE"), QStringLiteral("ParseCharSet")),
              QStringList({"850", "1252"}));
    // No key yet: the empty entry and a new AES key are offered, no method,
    // and nothing raised although the flag is set.
    EXPECT_EQ(attr(PmsType, QStringLiteral("QorAuthKey")), QString());
    const QStringList keys = suggestions(PmsType, QStringLiteral("QorAuthKey"));
    ASSERT_EQ(keys.size(), 2);
    EXPECT_EQ(keys.first(), QString());
    EXPECT_EQ(keyBytes(keys.at(1)), 16);
    EXPECT_FALSE(has(PmsType, QStringLiteral("QorCryptMeth")));
    EXPECT_EQ(attr(PmsType, QStringLiteral("ChargeOutMultiply")), QStringLiteral("100"));
    EXPECT_EQ(suggestions(PmsType, QStringLiteral("ChargeOutMultiply")), QStringList({"100", "10", "1", "0,1"}));

    // A missing key is not raised, whatever the flag says.
    GetConfDoc().RemoveItemSelection(PmsType + QStringLiteral("/@QorAuthKey"));
    EXPECT_NO_THROW(declare(QStringLiteral("PMS1"), true));
}

TEST_F(KovaLinkDefinitionsTest, UsableKeyAndItsMethod)
{
    const QString aes = EncryptText(NewAuthKey(PmsType, false), GetDefCryptParam(), CryptForm_Base64);
    load(QStringLiteral("<QOR5><QOR1/><PMS1><PARSE FktLogo=\"KOVA\"><KOVA QorAuthKey=\"") + aes
         + QStringLiteral("\"/></PARSE></PMS1><GENERAL/></QOR5>"));
    declare(QStringLiteral("PMS1"));
    EXPECT_EQ(attr(PmsType, QStringLiteral("QorAuthKey")), aes);
    EXPECT_EQ(attr(PmsType, QStringLiteral("QorCryptMeth")), QStringLiteral("RsaAes|RsaPad:OAEP"));

    // An AES key with the triple-DES method gets a new fitting key.
    load(QStringLiteral("<QOR5><QOR1/><PMS1><PARSE FktLogo=\"KOVA\"><KOVA QorCryptMeth=\"RsaDes3\" QorAuthKey=\"") + aes
         + QStringLiteral("\"/></PARSE></PMS1><GENERAL/></QOR5>"));
    declare(QStringLiteral("PMS1"));
    const QString key = attr(PmsType, QStringLiteral("QorAuthKey"));
    EXPECT_NE(key, aes);
    EXPECT_EQ(keyBytes(key), 24);
    EXPECT_EQ(attr(PmsType, QStringLiteral("QorCryptMeth")), QStringLiteral("RsaDes3"));
}

TEST_F(KovaLinkDefinitionsTest, DeviceSideItems)
{
    load(QStringLiteral("<QOR5><QOR1><PARSE FktLogo=\"KOVA_PBX\" ParseCharSet=\"437\"><KOVA_PBX "
                        "DoublePostingSize=\"0\"/></PARSE></QOR1><PMS1/><GENERAL/></QOR5>"));
    declare(QStringLiteral("QOR1"));
    EXPECT_EQ(attr(QorParse, QStringLiteral("ParseCharSet")), QStringLiteral("437"));
    EXPECT_FALSE(has(QorType, QStringLiteral("DoublePostingFixAttr")));
    for (const auto &[name, value] : QList<QPair<const char *, const char *>>{
             {"QorAuthKey", ""}, {"EFT_RequestTimeout", "80%"}, {"DLS_RequestTimeout", "80%"},
             {"PackReRights", "Y"}, {"PostInfoFix", "0"}, {"GetInLineSchema", "InLineSchemaConfig"},
             {"DataResyncOption", "2"}, {"UseKeyCount", "N"}, {"ChargeOutMultiply", "100"}})
        EXPECT_EQ(attr(QorType, QString::fromLatin1(name)), QString::fromLatin1(value)) << name;
    EXPECT_EQ(attr(QorParse + QStringLiteral("/Language"), QStringLiteral("Lang_EN")), QStringLiteral("EN"));
    EXPECT_EQ(attr(QorParse + QStringLiteral("/VIP"), QStringLiteral("VIP_Default")), QStringLiteral("DISABLED"));
    EXPECT_EQ(GetSingleThreadDef(), 3);
    const QStringList items = definitions(QorType);
    EXPECT_EQ(items.value(0), QStringLiteral("DoublePostingSize"));
    for (const char *item : {"QorAuthKey", "EFT_RequestTimeout", "DLS_RequestTimeout"})
        EXPECT_TRUE(items.contains(QString::fromLatin1(item))) << item;
    EXPECT_EQ(attr(QorType + QStringLiteral("/CONFIG/DoublePostingSize"), QStringLiteral("Image")),
              QStringLiteral("SheetSpecInit"));

    WriteConf(QorType, QStringLiteral("DoublePostingSize"), false, QStringLiteral("-1"));
    declare(QStringLiteral("QOR1"));
    EXPECT_EQ(attr(QorType, QStringLiteral("DoublePostingFixAttr")), QString());
    EXPECT_TRUE(has(QorType, QStringLiteral("DoublePostingFixAttr")));
}

} // namespace

// The running program declares without the editor's definitions: the same
// values, the declared nodes still marked (so none is taken for stale on the
// next declaration), and no item definitions.
TEST_F(KovaLinkDefinitionsTest, DeclaringWithoutDefinitionsGivesTheSameValues)
{
    const QString fresh = QStringLiteral("<QOR5><QOR1><PARSE FktLogo=\"KOVA_PBX\"/></QOR1><PMS1/><GENERAL/></QOR5>");
    auto declaredValues = [&](bool recorded) {
        ConfDeclarer::SetDefinitionsRecorded(recorded);
        load(fresh);
        declare(QStringLiteral("QOR1"));
        declare(QStringLiteral("QOR1"));
        ConfDeclarer::SetDefinitionsRecorded(true);
        return StripConfNodes(GetConfDoc());
    };
    const QString withDefinitions = declaredValues(true);
    const QString without = declaredValues(false);
    EXPECT_EQ(without, withDefinitions);
    EXPECT_TRUE(GetConfDoc().SelectItemList(QorType + QStringLiteral("/CONFIG")));
    EXPECT_TRUE(definitions(QorType).isEmpty());
    EXPECT_TRUE(GetConfDoc().SelectItemList(QorParse + QStringLiteral("/Language/CONFIG")));
}
