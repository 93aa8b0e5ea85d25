// Action documents validated against the built-in schema set loaded into the
// caches of a driver's two documents.
#include "actions/BuiltInSchemas.h"
#include "actions/PaymentSchemas.h"
#include "xml/XmlDocClass.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

class ActionSchemaValidationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        outDoc.Init(QStringLiteral("N"), true);
        inDoc.Init(QStringLiteral("N"), true);
        SetStdSchemaCache(outDoc, inDoc);
    }
    // The validation error of the text loaded into a document that shares
    // the cache; empty when the document is valid.
    static QString errorOf(const XmlDocClass &cacheOwner, const QString &xml)
    {
        XmlDocClass doc;
        doc.Init(QStringLiteral("N"), true);
        doc.SetSchemaCache(cacheOwner.SchemaCache());
        try {
            doc.LoadXml(xml);
        } catch (const std::exception &error) {
            return QString::fromUtf8(error.what());
        }
        return doc.XmlError();
    }

    XmlDocClass outDoc;
    XmlDocClass inDoc;
};

TEST_F(ActionSchemaValidationTest, BuiltInSetFillsBothCaches)
{
    EXPECT_EQ(outDoc.SchemaItemNum(), 34);
    EXPECT_EQ(inDoc.SchemaItemNum(), 31);
    EXPECT_GE(outDoc.GetSchemaNum(QStringLiteral("GuestInSchema_O")), 0);
    EXPECT_LT(inDoc.GetSchemaNum(QStringLiteral("GuestInSchema_O")), 0);
}

TEST_F(ActionSchemaValidationTest, DocumentsAgainstTheirSchemas)
{
    struct Case
    {
        const char *name;
        bool outgoing;
        const char *xml;
        bool valid;
    };
    const Case cases[] = {
        {"GuestIn without GuestNum", true,
         "<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\" DefRef0=\"1\"/>", false},
        {"GuestIn without RoomNum", true, "<GuestIn xmlns=\"x-schema:GuestInSchema_O\" GuestNum=\"7\" DefRef0=\"1\"/>",
         true},
        {"GuestIn with an undeclared attribute", true,
         "<GuestIn xmlns=\"x-schema:GuestInSchema_O\" GuestNum=\"7\" DefRef0=\"1\" Colour=\"red\"/>", false},
        {"PostList item without its required RoomNum", true,
         "<PostList xmlns=\"x-schema:PostListSchema_O\"><PostListItem GuestNum=\"7\"/></PostList>", false},
        {"PostList with two whole items", true,
         "<PostList xmlns=\"x-schema:PostListSchema_O\" WSNum=\"1\"><PostListItem RoomNum=\"1\" GuestNum=\"7\"/>"
         "<PostListItem RoomNum=\"2\" GuestNum=\"8\"/></PostList>",
         true},
        {"an outgoing schema in the incoming cache", false,
         "<GuestIn xmlns=\"x-schema:GuestInSchema_O\" GuestNum=\"7\" DefRef0=\"1\"/>", false},
        {"KeyRead towards the PMS without AnswerStat", false,
         "<KeyRead xmlns=\"x-schema:KeyReadSchema_I\" WSNum=\"1\"/>", false},
    };
    for (const Case &c : cases) {
        const QString error = errorOf(c.outgoing ? outDoc : inDoc, QString::fromLatin1(c.xml));
        EXPECT_EQ(error.isEmpty(), c.valid) << c.name << ": " << error.toStdString();
    }
}

TEST_F(ActionSchemaValidationTest, PaymentSetValidatesItsOwnActions)
{
    XmlDocClass eftOut;
    XmlDocClass eftIn;
    eftOut.Init(QStringLiteral("N"), true);
    eftIn.Init(QStringLiteral("N"), true);
    SetEftSchemaCache(eftOut, eftIn);
    ASSERT_GT(eftOut.SchemaItemNum(), 0);
    const QString name = eftOut.GetSchemaName(0);
    const QString action = name.left(name.size() - 8);
    // Every attribute of the payment set is optional: the bare action is valid.
    EXPECT_TRUE(errorOf(eftOut, QLatin1Char('<') + action + QStringLiteral(" xmlns=\"x-schema:") + name
                                    + QStringLiteral("\"/>"))
                    .isEmpty());
}

} // namespace
