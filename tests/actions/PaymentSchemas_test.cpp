/*
 * Checks the payment set of schema texts, the functions that build such texts from pieces, and the
 * loading of the set into two caches. A text consists of a head, two lines for each attribute and
 * a fixed end, and the tests use this regular layout to predict line counts and contents. The set
 * is also compared with the built-in one, whose texts of the same name must be covered apart from
 * one named attribute.
 */
#include "core/RaisedError.h"
#include "support/Printers.h"
#include "actions/BuiltInSchemas.h"
#include "actions/PaymentSchemas.h"
#include "xml/SchemaTestKit.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::testkit;

namespace {

// Built once on first use, so the pointers that findSchema returns into the list remain valid
// between tests.
const QList<SchemaText> &texts()
{
    static const QList<SchemaText> all = EftSchemaTexts();
    return all;
}

// The length counts characters as QString does, with a line break as two.
struct SizeCase
{
    const char *schema;
    int attributes;
    int characters;
};

// Attribute count and length of every text of the set, in load order.
const SizeCase sizes[] = {
    {"CancelRequestSchema_O", 120, 8128}, {"CancelReplySchema_I", 8, 678},     {"NightauditStartSchema_O", 4, 392},
    {"NightauditEndSchema_O", 4, 388},    {"CcUsageSchema_O", 84, 5534},       {"CcUsageSchema_I", 84, 5540},
    {"CpUsageSchema_O", 74, 4890},        {"CpUsageSchema_I", 84, 5536},       {"CcAuthorSchema_O", 98, 6528},
    {"CcAuthorSchema_I", 82, 5430},       {"CpAuthorSchema_O", 94, 6218},      {"CpAuthorSchema_I", 103, 6956},
    {"CcPayOnlySchema_O", 98, 6512},      {"CcPayOnlySchema_I", 119, 8076},    {"CpPayOnlySchema_O", 83, 5494},
    {"CpPayOnlySchema_I", 125, 8532},     {"CcSettlSchema_O", 121, 8136},      {"CcSettlSchema_I", 120, 8158},
    {"CpSettlSchema_O", 122, 8204},       {"CpSettlSchema_I", 117, 8022},      {"CcCurrencySchema_O", 84, 5526},
    {"CcCurrencySchema_I", 85, 5646},     {"CcCourtesySchema_O", 178, 12018},  {"CcCourtesySchema_I", 108, 7290},
    {"CcBatchStartSchema_O", 9, 712},     {"CcBatchEndSchema_O", 9, 708},      {"CcBatchEnteredSchema_I", 8, 652},
};

TEST(PaymentSchemasTest, StatedLengthsLinesAndTotal)
{
    // The table is indexed by the position in the list, so unequal lengths must stop the test
    // before the loop reads past its end.
    ASSERT_EQ(texts().size(), std::size(sizes));
    qsizetype total = 0;
    for (int i = 0; i < texts().size(); ++i) {
        const SchemaText &t = texts().at(i);
        const SizeCase &size = sizes[i];
        SCOPED_TRACE(size.schema);
        // Comparing the names by position also fixes the load order.
        EXPECT_EQ(t.name, QString::fromLatin1(size.schema));
        EXPECT_EQ(t.text.size(), size.characters);
        EXPECT_EQ(declaredAttributes(t.text).size(), size.attributes);
        // CancelReplySchema_I with 8 attributes has 20 lines: two opening ones, 16 for the
        // attributes and two closing ones.
        EXPECT_EQ(t.text.split(QStringLiteral("\r\n")).size(), 2 * size.attributes + 4);
        total += t.text.size();
    }
    EXPECT_EQ(total, 149904);
}

TEST(PaymentSchemasTest, LayoutOfEveryText)
{
    int out = 0;
    for (const SchemaText &t : texts()) {
        SCOPED_TRACE(t.name.toStdString());
        EXPECT_EQ(t.out, t.name.endsWith(u"Schema_O"));
        out += t.out;
        EXPECT_TRUE(t.text.startsWith(XdrSchemaHead(t.name)));
        EXPECT_TRUE(t.text.endsWith(u"</ElementType>\r\n</Schema>"));
        // Unlike most built-in texts, these have no XML declaration, and none of them marks an
        // attribute as required.
        EXPECT_FALSE(t.text.contains(u"<?xml"));
        EXPECT_FALSE(t.text.contains(u"required"));
        // A single element type means that no text of this set has child items.
        EXPECT_EQ(t.text.count(u"<ElementType "), 1);
    }
    // The other 12 of the 27 texts are incoming.
    EXPECT_EQ(out, 15);
}

TEST(PaymentSchemasTest, CcBatchEnteredInExactly)
{
    QString expected = QStringLiteral("<Schema name=\"CcBatchEnteredSchema_I\" xmlns=\"urn:schemas-microsoft-com:xml-data\">\r\n"
                                      "<ElementType name=\"CcBatchEntered\" model=\"closed\">\r\n");
    // The names must stand in the order of the text. QString::arg fills both places marked %1 with
    // the same name, giving the declaration and its reference.
    for (const char *name : {"AnswerStat", "BatchNum", "ClearText", "Date", "KeyCoder", "PathId", "Time", "WSNum"})
        expected += QStringLiteral("<AttributeType name=\"%1\"/>\r\n<attribute type=\"%1\"/>\r\n").arg(QLatin1String(name));
    expected += QStringLiteral("</ElementType>\r\n</Schema>");
    EXPECT_EQ(findSchema(texts(), QStringLiteral("CcBatchEnteredSchema_I"))->text, expected);
}

TEST(PaymentSchemasTest, RangesFollowTheSingleAttributes)
{
    const QStringList courtesy = declaredNames(findSchema(texts(), QStringLiteral("CcCourtesySchema_O"))->text);
    // Positions 0 to 39 hold the single attributes. The ten CrossReference names fill 40 to 49,
    // and the next range begins at 50.
    EXPECT_EQ(courtesy.at(40), u"CrossReference0");
    EXPECT_EQ(courtesy.at(49), u"CrossReference9");
    EXPECT_EQ(courtesy.at(50), u"DefRef0");
    EXPECT_EQ(courtesy.last(), u"Subtotal63");
    const QStringList payOnly = declaredNames(findSchema(texts(), QStringLiteral("CcPayOnlySchema_I"))->text);
    // The upper end of a range is included, so Subtotal10 is declared and Subtotal11 is not.
    EXPECT_TRUE(payOnly.contains(u"Subtotal10"));
    EXPECT_FALSE(payOnly.contains(u"Subtotal11"));
    EXPECT_TRUE(payOnly.contains(u"ServiceCharge10"));
}

TEST(PaymentSchemasTest, DeclaresEveryAttributeOfItsNamesake)
{
    const QList<SchemaText> standard = StdSchemaTexts();
    for (const SchemaText &t : texts()) {
        SCOPED_TRACE(t.name.toStdString());
        const SchemaText *namesake = findSchema(standard, t.name);
        // Asserted because the pointer is dereferenced below. It also means that each payment text
        // needs a built-in text of the same name.
        ASSERT_NE(namesake, nullptr);
        const QStringList here = declaredNames(t.text);
        for (const QString &name : declaredNames(namesake->text)) {
            const bool missingByDesign = t.name == u"CcPayOnlySchema_I" && name == u"TransNum";
            // The check works both ways: a built-in attribute absent here fails, and so does
            // TransNum if it is ever added to CcPayOnlySchema_I. Attributes that only the payment
            // text has are not looked at.
            EXPECT_EQ(here.contains(name), !missingByDesign) << name.toStdString();
        }
    }
}

TEST(PaymentSchemasTest, Builders)
{
    EXPECT_EQ(XdrAttrDef(QStringLiteral("Date")), u"<AttributeType name=\"Date\"/>\r\n<attribute type=\"Date\"/>\r\n");
    EXPECT_EQ(XdrSchemaEnd(), u"</ElementType>\r\n</Schema>");
    EXPECT_EQ(XdrSchemaHead(QStringLiteral("CcAuthorSchema_O")),
              u"<Schema name=\"CcAuthorSchema_O\" xmlns=\"urn:schemas-microsoft-com:xml-data\">\r\n"
              u"<ElementType name=\"CcAuthor\" model=\"closed\">\r\n");
    EXPECT_TRUE(XdrSchemaHead(QStringLiteral("CcBatchEnteredSchema_I")).endsWith(u"<ElementType name=\"CcBatchEntered\" model=\"closed\">\r\n"));
    // Any last eight characters are cut.
    EXPECT_TRUE(XdrSchemaHead(QStringLiteral("12345678")).endsWith(u"<ElementType name=\"\" model=\"closed\">\r\n"));
    try {
        // Eight characters are cut from the name, so seven are too few and raise error 5. FAIL
        // records the failure and leaves the test if the call returns.
        XdrSchemaHead(QStringLiteral("Schema_"));
        FAIL() << "no error for a name of seven characters";
    } catch (const RaisedError &e) {
        EXPECT_EQ(e.number(), 5);
    }
}

TEST(PaymentSchemasTest, NumberedRange)
{
    // Both ends are included, so 0 to 63 gives 64 names. Positions 9 and 10 show that they run by
    // number, not alphabetically, where DefRef10 would follow DefRef1.
    const QStringList defRefs = declaredNames(XdrAttrDefRange(QStringLiteral("DefRef"), 0, 63));
    ASSERT_EQ(defRefs.size(), 64);
    EXPECT_EQ(defRefs.first(), u"DefRef0");
    EXPECT_EQ(defRefs.at(10), u"DefRef10");
    EXPECT_EQ(defRefs.at(9), u"DefRef9");
    EXPECT_EQ(defRefs.last(), u"DefRef63");
    // A start above the end gives an empty text, and equal ends give one attribute. A negative
    // number keeps its sign in the name, as in N-1.
    EXPECT_EQ(XdrAttrDefRange(QStringLiteral("DefRef"), 1, 0), u"");
    EXPECT_EQ(XdrAttrDefRange(QStringLiteral("DefRef"), 5, 5), XdrAttrDef(QStringLiteral("DefRef5")));
    EXPECT_EQ(XdrAttrDefRange(QStringLiteral("N"), -1, 0), XdrAttrDef(QStringLiteral("N-1")) + XdrAttrDef(QStringLiteral("N0")));
    // The top of the counter's range ends the loop instead of overflowing.
    EXPECT_EQ(XdrAttrDefRange(QStringLiteral("N"), 32766, 32767),
              XdrAttrDef(QStringLiteral("N32766")) + XdrAttrDef(QStringLiteral("N32767")));
}

TEST(PaymentSchemasTest, LoadsEachTextIntoItsCacheInOrder)
{
    FakeSchemaDoc outDoc;
    FakeSchemaDoc inDoc;
    outDoc.reject = {QStringLiteral("CancelRequestSchema_O")};
    SetEftSchemaCache(outDoc, inDoc);
    // The rejected first text is counted too, and the text at position 1 shows that loading went
    // on after it.
    ASSERT_EQ(outDoc.added.size(), 15);
    ASSERT_EQ(inDoc.added.size(), 12);
    EXPECT_EQ(outDoc.added.at(1), u"NightauditStartSchema_O");
    EXPECT_EQ(inDoc.added.first(), u"CancelReplySchema_I");
    EXPECT_EQ(inDoc.added.last(), u"CcBatchEnteredSchema_I");
    // A set drops duplicates, so 15 entries mean that no text was handed over twice.
    EXPECT_EQ(QSet<QString>(outDoc.added.begin(), outDoc.added.end()).size(), 15);
}

} // namespace
