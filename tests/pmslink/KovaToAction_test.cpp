// Kova records into action documents and declared schemas.
#include "KovaTestKit.h"

#include "core/DateTimeFormat.h"
#include "core/DayCode.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "pmslink/KovaSchemaText.h"
#include "pmslink/KovaToAction.h"
#include "actions/XmlLogicModule.h"
#include "core/CodePage.h"
#include "pmslink/ActionToKova.h"

using namespace qor;
using namespace qortest;

namespace {

class KovaToActionTest : public KovaStage
{
};

TEST_F(KovaToActionTest, CheckKovaRecRefusesRecordsWithoutTheirEnds)
{
    for (const char *text : {"PS|RN101", "P|RN101|", "PS"}) {
        QString rec = QLatin1String(text);
        try {
            CheckKovaRec(rec);
            ADD_FAILURE() << text;
        } catch (const RaisedError &error) {
            EXPECT_EQ(error.number(), Parse_InvRecType);
            EXPECT_EQ(error.description(), QStringLiteral("Invalid KOVA-Record:\"%1\"").arg(QLatin1String(text)));
        }
        EXPECT_FALSE(KovaToXml(QLatin1String(text), doc, link));
    }
    EXPECT_EQ(sink.errorNumbers(), QList<qint32>({Parse_InvRecType, Parse_InvRecType, Parse_InvRecType}));
    EXPECT_EQ(sink.actions.first(), QStringLiteral("Transformation not possible!"));
}

TEST_F(KovaToActionTest, MalformedCardRecordIsQuotedMasked)
{
    EXPECT_FALSE(KovaToXml(QStringLiteral("$A|RN1|$#4111111111111111"), doc, link));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Parse_InvRecType);
    EXPECT_TRUE(sink.errors[0].descr.startsWith(QStringLiteral("Invalid KOVA-Record:\"$A|RN1|$#")));
    EXPECT_FALSE(sink.errors[0].descr.contains(QStringLiteral("4111111111111111"))) << sink.errors[0].descr.toStdString();
}

TEST_F(KovaToActionTest, CheckKovaRecSplitsArticlePairs)
{
    QString rec = QStringLiteral("PS|RN101|M#12|MA2|M#13|MA1|");
    EXPECT_TRUE(CheckKovaRec(rec));
    EXPECT_EQ(rec, QStringLiteral("PS|RN101|M#12|MA2||PS|RN101|M#13|MA1|"));
    for (const char *kept : {"PS|RN101|TA5|M#12|MA2|M#13|MA1|", "PS|RN101|M#12|MA2|", "PS|RN101|M#12|M#13|MA1|"}) {
        QString same = QLatin1String(kept);
        EXPECT_FALSE(CheckKovaRec(same));
        EXPECT_EQ(same, QLatin1String(kept));
    }
    QString description = QStringLiteral("LD|FS||VN1|");
    CheckKovaRec(description);
    EXPECT_EQ(description, QStringLiteral("LD|VN1|"));
    QString conf = QStringLiteral("LC|FS||VN1|");
    CheckKovaRec(conf);
    EXPECT_EQ(conf, QStringLiteral("LC|FS||VN1|"));
}

TEST_F(KovaToActionTest, UnknownRecordTypeEndsTheConversion)
{
    EXPECT_FALSE(KovaToXml(QStringLiteral("ZZ|RN1|"), doc, link));
    EXPECT_FALSE(KovaToXml(QStringLiteral("RA|RN1|"), doc, link));
    ASSERT_EQ(sink.errors.size(), 2u);
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("RecordType \"ZZ\" not supported"));
    EXPECT_TRUE(sink.errors[1].descr.contains(QStringLiteral("RoomAssignment")));
}

TEST_F(KovaToActionTest, ActionWithoutSchemaIsRefused)
{
    EXPECT_FALSE(KovaToXml(QStringLiteral("GI|RN101|"), doc, link));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Xml_Schema);
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("LinkRecord for \"GuestIn\" not found"));
}

TEST_F(KovaToActionTest, DeclaredFieldsBecomeASchema)
{
    const KovaSchemaText schema(declare(QStringLiteral("LR|RIGI|FLRNG#GNGL|")));
    EXPECT_EQ(schema.name(), QStringLiteral("GuestInSchema"));
    EXPECT_EQ(schema.elementTypeNames(), QStringList({QStringLiteral("GuestIn")}));
    EXPECT_EQ(schema.attributes(), QStringList({QStringLiteral("RoomNum"), QStringLiteral("GuestNum"),
                                                QStringLiteral("GuestName"), QStringLiteral("GuestFormattedname"),
                                                QStringLiteral("GuestLanguage")}));
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(KovaToActionTest, PostListDeclarationPutsRoomAndGuestFirst)
{
    const KovaSchemaText schema(declare(QStringLiteral("LR|RIPL|FLTAGNG#RNP#|")));
    EXPECT_EQ(schema.elementTypeNames(), QStringList({QStringLiteral("PostListItem"), QStringLiteral("PostList")}));
    EXPECT_EQ(schema.attributes(QStringLiteral("PostListItem")),
              QStringList({QStringLiteral("RoomNum"), QStringLiteral("GuestNum"), QStringLiteral("GuestName"),
                           QStringLiteral("GuestFormattedname"), QStringLiteral("TotalAmount")}));
    EXPECT_EQ(schema.attributes(QStringLiteral("PostList")), QStringList({QStringLiteral("PostNum")}));
    EXPECT_EQ(schema.items(QStringLiteral("PostList")), QStringList({QStringLiteral("PostListItem")}));
}

TEST_F(KovaToActionTest, RoomChangeDeclarationGetsItsFixedOrder)
{
    const KovaSchemaText schema(declare(QStringLiteral("LR|RIGC|FLGSRNG#ROSIUO|")));
    EXPECT_EQ(schema.attributes(), QStringList({QStringLiteral("GuestNum"), QStringLiteral("RoomNum"),
                                                QStringLiteral("GuestShareflag"), QStringLiteral("SuiteInfo"),
                                                QStringLiteral("RoomOldNum"), QStringLiteral("GuestShareflagOld"),
                                                QStringLiteral("SuiteOldInfo")}));
}

TEST_F(KovaToActionTest, RoomChangeOrderIsTakenOnlyFromWholeFieldIds)
{
    // "GGSI" holds "GS" across two ids: no share flag is declared.
    const KovaSchemaText schema(declare(QStringLiteral("LR|RIGC|FLRNGGSIRO|")));
    EXPECT_EQ(schema.attributes(), QStringList({QStringLiteral("RoomNum"), QStringLiteral("GuestGroupNum"),
                                                QStringLiteral("SuiteInfo"), QStringLiteral("RoomOldNum")}));
}

TEST_F(KovaToActionTest, UnknownDeclaredFieldIsReportedAndLeftOut)
{
    const KovaSchemaText schema(declare(QStringLiteral("LR|RIGI|FLRNQQ|")));
    EXPECT_EQ(schema.attributes(), QStringList({QStringLiteral("RoomNum")}));
    EXPECT_EQ(sink.errorNumbers(), QList<qint32>({Parse_ItemNotFound}));
}

TEST_F(KovaToActionTest, DeclarationBeforeLinkDescriptionIsRefused)
{
    linkDescription.CreateXml(QStringLiteral("X"));
    link.linkDescription = nullptr;
    EXPECT_FALSE(KovaToXml(QStringLiteral("LR|RIGI|FLRN|"), doc, link));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Parse_LinkState);
    EXPECT_EQ(sink.actions[0], QStringLiteral("Transformation not possible!"));
}

// The special posting fields of a declared posting, per link type.
struct SpecialCase
{
    const char *fktLogo;
    bool validDayCode;
    const char *fields;
    bool accepted;
};

const SpecialCase SpecialCases[] = {
    {"KOVA", false, "RN+5", true},         {"KOVA_ZPR", true, "RN+5", true},    {"KOVA_ZMPOS", true, "RN&0", true},
    {"KOVA_ZPR", false, "RN+5", false},    {"KOVA_PBX", true, "RN+5", false},   {"KOVA_PBX", false, "RN+A", false},
    {"KOVA_PBX", false, "RN+B", true},     {"KOVA_PBX", false, "RN%C", false},  {"KOVA_PBX", false, "RNTA", true},
};

TEST_F(KovaToActionTest, SpecialPostingFieldsDependOnTheDialect)
{
    for (const SpecialCase &c : SpecialCases) {
        sink.errors.clear();
        sink.actions.clear();
        const QString dayCode = c.validDayCode ? MakeDayCode(GetDateYymmdd()) : QStringLiteral("1");
        linkDescription.LoadXml(QStringLiteral("<LinkDescription FktLogo=\"%1\" DefRef0=\"%2\"/>")
                                    .arg(QLatin1String(c.fktLogo), dayCode));
        const QString rec = QStringLiteral("LR|RIPR|FL%1|").arg(QLatin1String(c.fields));
        EXPECT_EQ(KovaToXml(rec, doc, link), c.accepted) << c.fktLogo << " " << c.fields;
        if (!c.accepted) {
            ASSERT_EQ(sink.errors.size(), 1u) << c.fktLogo << " " << c.fields;
            EXPECT_EQ(sink.errors[0].number, Parse_NotSupported);
            EXPECT_EQ(sink.errors[0].msgBox, 48);
            EXPECT_EQ(sink.actions[0], QStringLiteral("Program terminates!"));
            EXPECT_TRUE(sink.errors[0].descr.endsWith(QStringLiteral("not supported for FktLogo=\"%1\"")
                                                          .arg(QLatin1String(c.fktLogo))));
        }
    }
    // The same ids in another record type pass everywhere.
    sink.errors.clear();
    EXPECT_TRUE(KovaToXml(QStringLiteral("LR|RIGI|FLRN+5|"), doc, link));
}

TEST_F(KovaToActionTest, PostingRequestBecomesInquiryByItsFields)
{
    declare(QStringLiteral("LR|RIPR|FLRNPIPG$2TA|"));
    // PostInquiry's schema: the same declaration under the inquiry's name.
    KovaSchemaText inquiry(doc.GetSchemaNameXml(QStringLiteral("PostRequestSchema")));
    inquiry.setName(QStringLiteral("PostInquirySchema"));
    QString text = inquiry.text();
    text.replace(QStringLiteral("name=\"PostRequest\""), QStringLiteral("name=\"PostInquiry\""));
    doc.AddSchemaCache(text);
    ASSERT_TRUE(KovaToXml(QStringLiteral("PR|RN101|PIinfo|"), doc, link));
    EXPECT_EQ(doc.GetElementName(), QStringLiteral("PostInquiry"));
    ASSERT_TRUE(KovaToXml(QStringLiteral("PR|RN101|$2track|TA5|"), doc, link));
    doc.SelectRootElement();
    EXPECT_EQ(doc.GetElementName(), QStringLiteral("PostRequest"));
    ASSERT_TRUE(KovaToXml(QStringLiteral("PR|RN101|$2track|"), doc, link));
    doc.SelectRootElement();
    EXPECT_EQ(doc.GetElementName(), QStringLiteral("PostInquiry"));
}

TEST_F(KovaToActionTest, RepeatedItemFieldsFillTheItemsInOrder)
{
    declare(QStringLiteral("LR|RIPL|FLP#RNGNTA|"));
    ASSERT_TRUE(KovaToXml(QStringLiteral("PL|P#7|RN101|GNAnn|TA1|RN102|GN|TA2|RN103|GNCid|TA3|"), doc, link));
    EXPECT_EQ(attr(QStringLiteral("PostNum")), QStringLiteral("7"));
    EXPECT_EQ(count(QStringLiteral("//PostListItem")), 3);
    EXPECT_EQ(itemAttr(QStringLiteral("PostListItem"), 2, QStringLiteral("RoomNum")), QStringLiteral("103"));
    EXPECT_EQ(itemAttr(QStringLiteral("PostListItem"), 0, QStringLiteral("GuestFormattedname")), QStringLiteral("Ann"));
    // The empty second name leaves the second item without it; the third
    // name goes to the second item.
    EXPECT_EQ(itemAttr(QStringLiteral("PostListItem"), 1, QStringLiteral("GuestFormattedname")), QStringLiteral("Cid"));
    EXPECT_EQ(itemAttr(QStringLiteral("PostListItem"), 2, QStringLiteral("GuestFormattedname")), QStringLiteral("<absent>"));
    EXPECT_EQ(itemAttr(QStringLiteral("PostListItem"), 2, QStringLiteral("TotalAmount")), QStringLiteral("3"));
}

TEST_F(KovaToActionTest, BillItemsWaitForTheirBill)
{
    EXPECT_FALSE(KovaToXml(QStringLiteral("XI|BDRoom|BI1250|"), doc, link));
    EXPECT_FALSE(KovaToXml(QStringLiteral("XI|BDBar|BI300|"), doc, link));
    EXPECT_TRUE(sink.errors.empty());
    declare(QStringLiteral("LR|RIXB|FLRNBABDBI|"));
    // The bill's schema holds its item element type: declare put every
    // field into the balance, so give the items theirs.
    KovaSchemaText bill(doc.GetSchemaNameXml(QStringLiteral("GuestBillBalanceSchema")));
    bill.declare(QStringLiteral("ItemDescription"), QStringLiteral("GuestBillItem"));
    bill.declare(QStringLiteral("ItemAmount"), QStringLiteral("GuestBillItem"));
    doc.AddSchemaCache(bill.text());
    ASSERT_TRUE(KovaToXml(QStringLiteral("XB|RN101|BA1550|"), doc, link));
    EXPECT_EQ(attr(QStringLiteral("BalanceAmount")), QStringLiteral("15.5"));
    EXPECT_EQ(count(QStringLiteral("//GuestBillItem")), 2);
    EXPECT_EQ(itemAttr(QStringLiteral("GuestBillItem"), 1, QStringLiteral("ItemDescription")), QStringLiteral("Bar"));
    EXPECT_EQ(itemAttr(QStringLiteral("GuestBillItem"), 0, QStringLiteral("ItemAmount")), QStringLiteral("12.5"));
    EXPECT_TRUE(link.pendingBillItems.isEmpty());
}

TEST_F(KovaToActionTest, BillItemsWaitingBeyondTheLimitAreRefusedAndTheWaitingOnesKept)
{
    link.maxPendingBillItems = 2;
    EXPECT_FALSE(KovaToXml(QStringLiteral("XI|BDRoom|BI1250|"), doc, link));
    EXPECT_FALSE(KovaToXml(QStringLiteral("XI|BDBar|BI300|"), doc, link));
    EXPECT_TRUE(sink.errors.empty());
    for (int i = 0; i < 1000; ++i)
        EXPECT_FALSE(KovaToXml(QStringLiteral("XI|BDMore|BI1|"), doc, link));
    EXPECT_EQ(sink.errorNumbers(), QList<qint32>(1000, Parse_Global));
    EXPECT_EQ(link.pendingBillItemCount, 2);
    EXPECT_EQ(link.pendingBillItems, QStringLiteral("XI|BDRoom|BI1250|XI|BDBar|BI300|"));
}

TEST_F(KovaToActionTest, PostingWithTooManyArticlePairsIsRefused)
{
    const QString pairs = QStringLiteral("M#1|MA1|").repeated(KovaArticleSplit::MaxPairs + 1);
    QString rec = QStringLiteral("PS|RN101|") + pairs;
    try {
        CheckKovaRec(rec);
        ADD_FAILURE() << "split";
    } catch (const RaisedError &error) {
        EXPECT_EQ(error.number(), Parse_InvRecType);
        EXPECT_LT(error.description().size(), 400);
    }
    QString most = QStringLiteral("PS|RN101|") + QStringLiteral("M#1|MA1|").repeated(KovaArticleSplit::MaxPairs);
    KovaArticleSplit split;
    ASSERT_TRUE(CheckKovaRec(most, &split));
    EXPECT_EQ(split.count(), KovaArticleSplit::MaxPairs);
    EXPECT_EQ(split.common, QStringLiteral("PS|RN101|"));
    EXPECT_EQ(split.record(3), QStringLiteral("PS|RN101|M#1|MA1|"));
    QString joined = QStringLiteral("PS|RN101|M#12|MA2|GNx|M#13|MA1|");
    ASSERT_TRUE(CheckKovaRec(joined));
    QString kept = QStringLiteral("PS|RN101|M#12|MA2|GNx|M#13|MA1|");
    ASSERT_TRUE(CheckKovaRec(kept, &split));
    EXPECT_EQ(kept, QStringLiteral("PS|RN101|M#12|MA2|GNx|M#13|MA1|"));
    EXPECT_EQ(split.record(0) + QLatin1Char('|') + split.record(1), joined);
}

TEST_F(KovaToActionTest, LinkRecordTakesEveryField)
{
    ASSERT_TRUE(KovaToXml(QStringLiteral("LD|FS||IFPO|V#KOVA:4.3|A0a;b;;c|"), doc, link));
    EXPECT_EQ(doc.GetElementName(), QStringLiteral("LinkDescription"));
    EXPECT_EQ(attr(QStringLiteral("InterfaceFamily")), QStringLiteral("PO"));
    EXPECT_EQ(attr(QStringLiteral("DefRef1")), QStringLiteral("a|b;c"));
    EXPECT_EQ(attr(QStringLiteral("FieldSeparator")), QStringLiteral("<absent>"));
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(KovaToActionTest, FieldSeparatorOtherThanBarIsRefused)
{
    EXPECT_FALSE(KovaToXml(QStringLiteral("LD|FS;|IFPO|"), doc, link));
    EXPECT_FALSE(KovaToXml(QStringLiteral("LC|FS;|IFPO|"), doc, link));
    ASSERT_EQ(sink.errors.size(), 2u);
    EXPECT_EQ(sink.errors[0].number, Parse_NotSupported);
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("Field FS=\";\" not supported in QOR5"));
    EXPECT_EQ(sink.actions[0], QStringLiteral("Program terminates!"));
    EXPECT_EQ(sink.actions[1], QStringLiteral("Transformation not possible!"));
}

TEST_F(KovaToActionTest, InvalidLinkDateIsCorrectedWithOneWarning)
{
    ASSERT_TRUE(KovaToXml(QStringLiteral("LS|DA991332|TI101010|"), doc, link));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Parse_InvAttrValue);
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("Detected invalid Date format, Date and Time will be corrected"));
    EXPECT_EQ(attr(QStringLiteral("Date")), GetXmlDate());
    sink.errors.clear();
    ASSERT_TRUE(KovaToXml(QStringLiteral("LS|DA240101|TI256161|"), doc, link));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("Detected invalid Time format, Time will be corrected"));
    EXPECT_EQ(attr(QStringLiteral("Date")), QStringLiteral("240101"));
}

TEST_F(KovaToActionTest, OldClientVersionFieldsAreExchanged)
{
    ASSERT_TRUE(KovaToXml(QStringLiteral("LC|A17.5|A27.0|A3x|"), doc, link));
    EXPECT_EQ(attr(QStringLiteral("DefRef3")), QStringLiteral("x"));
    EXPECT_EQ(attr(QStringLiteral("DefRef4")), QStringLiteral("7.0."));
    for (const char *rec : {"LC|A18|A27.0|A3x|", "LC|A17.5|A27.0.1|A3x|"}) {
        ASSERT_TRUE(KovaToXml(QLatin1String(rec), doc, link));
        EXPECT_EQ(attr(QStringLiteral("DefRef4")), QStringLiteral("x")) << rec;
    }
}

// Field values into attribute values.
struct ValueCase
{
    const char *element;
    const char *attr;
    const char *in;
    const char *out;
};

const ValueCase ValueCases[] = {
    {"GuestIn", "DoNotdisturb", "Y", "1"},        {"GuestIn", "MinibarRights", "MU", "2"},
    {"GuestIn", "Tvright", "TX", "2"},            {"GuestIn", "VideoRight", "VB", "1"},
    {"GuestIn", "EquipmentStatus", "A", "1"},     {"GuestIn", "RequestType", "AR", "256"},
    {"GuestIn", "ItemAmount", "1250", "12.5"},    {"GuestIn", "ItemAmount", "abc", "abc"},
    {"GuestIn", "ExpyDate", "2512", "1225"},      {"GuestIn", "DepartureTime", "14:30", "143000"},
    {"GuestIn", "GuestLanguage", "GE", "DE"},     {"GuestIn", "GuestLanguage", "ge", "ge"},
    {"GuestIn", "GuestLanguage", "EA", "EN"},     {"GuestIn", "KeyOptions", "AB", "AB                  "},
    {"GuestIn", "SuiteInfo", "1;2", "1|2"},       {"GuestIn", "PrinterPort", "x", "0"},
    {"GuestIn", "LocatorExpiry", "1230", "123000"}, {"GuestIn", "LocatorExpiry", "", "000000"},
    {"GuestIn", "MaximumGuestsNum", "", "3"},     {"GuestIn", "AvsInfo", "a;;b;c", "a;b|c"},
    {"GuestIn", "CreditcardNum", "MorCrypt41;xyz", "MorCrypt41|xyz"},
    {"CcAuthor", "TotalAmount", "5.5", "5.5"},    {"KeyAnswer", "GuestName", "a;b", "a|b"},
    {"GuestIn", "GuestName", "a;b", "a;b"},
};

TEST_F(KovaToActionTest, FieldValuesBecomeAttributeValues)
{
    for (const ValueCase &c : ValueCases) {
        doc.CreateXml(QLatin1String(c.element));
        QString value = QLatin1String(c.in);
        KovaToXmlValue(doc, QStringLiteral("GI|"), QLatin1String(c.attr), value, 100.0, link);
        EXPECT_EQ(value, QLatin1String(c.out)) << c.element << " " << c.attr << " " << c.in;
    }
}

TEST_F(KovaToActionTest, SwapFlagIsYesWhenTheRecordHoldsIt)
{
    doc.CreateXml(QStringLiteral("RoomEquipment"));
    QString value;
    KovaToXmlValue(doc, QStringLiteral("RE|RN1|SF|"), QStringLiteral("SwapFlag"), value, 100.0, link);
    EXPECT_EQ(value, QStringLiteral("Y"));
    value.clear();
    KovaToXmlValue(doc, QStringLiteral("RE|RN1|"), QStringLiteral("SwapFlag"), value, 100.0, link);
    EXPECT_EQ(value, QString());
}

TEST_F(KovaToActionTest, OverlongKeyOptionsEndTheConversion)
{
    declare(QStringLiteral("LR|RIKA|FLRNKO|"));
    ASSERT_TRUE(KovaToXml(QStringLiteral("KA|RN1|KOAB|"), doc, link));
    EXPECT_EQ(attr(QStringLiteral("KeyOptions")).size(), 20);
    EXPECT_FALSE(KovaToXml(QStringLiteral("KA|RN1|KO%1|").arg(QString(21, QLatin1Char('x'))), doc, link));
    EXPECT_EQ(sink.actions.last(), QStringLiteral("Transformation not possible!"));
}

TEST(KovaToXmlLangTest, TranslationsOfTheDriverNode)
{
    ConfFile conf(KovaConfig(QStringLiteral("KOVA"), QString(), QStringLiteral("<Language Lang_XX=\"DE\"/>")));
    EXPECT_EQ(KovaToXmlLang(QStringLiteral("GE"), QStringLiteral("./QOR5/PMS1/PARSE")), QStringLiteral("XX"));
    EXPECT_EQ(KovaToXmlLang(QStringLiteral("FR"), QStringLiteral("./QOR5/PMS1/PARSE")), QStringLiteral("FR"));
}

} // namespace

namespace {

TEST_F(KovaToActionTest, SecondShareFlagOfARoomChangeIsTheOldOne)
{
    declare(QStringLiteral("LR|RIGC|FLRNGSROGS|"));
    ASSERT_TRUE(KovaToXml(QStringLiteral("GC|RN101|GSY|RO100|GSN|"), doc, link));
    EXPECT_EQ(attr(QStringLiteral("GuestShareflag")), QStringLiteral("Y"));
    EXPECT_EQ(attr(QStringLiteral("GuestShareflagOld")), QStringLiteral("N"));
    EXPECT_EQ(attr(QStringLiteral("RoomOldNum")), QStringLiteral("100"));
}

} // namespace

namespace {

// Values as a peer may send them, with the characters of the markup, of
// other scripts and of the control block.
const char16_t *const MarkupValues[] = {
    u"O'Brien & <Sons> \"Ltd\"", u"&amp;&#65;", u"\u00e9t\u00e9 \u4e2d \U0001F600", u"a\u0001b\u001fc", u"]]>",
};

} // namespace

// Every value reads back from the document as the record carried it, and the
// document is the one the attribute members write.
TEST_F(KovaToActionTest, ValuesWithMarkupCharactersReadBackAsSent)
{
    declare(QStringLiteral("LR|RIGI|FLRNG#GNGF|"));
    for (const char16_t *value : MarkupValues) {
        const QString text = QString::fromUtf16(value);
        ASSERT_TRUE(KovaToXml(QStringLiteral("GI|RN1|G#2|GN%1|GF%1|").arg(text), doc, link)) << text.toStdString();
        EXPECT_EQ(attr(QStringLiteral("GuestFirstname")), text);
        EXPECT_EQ(attr(QStringLiteral("RoomNum")), QStringLiteral("1"));
        XmlDocClass members;
        members.Init(QStringLiteral("N"), true);
        members.SetSchemaCache(doc.SchemaCache());
        members.CreateXml(QStringLiteral("GuestIn"));
        members.SetSchemaName(doc.SchemaName());
        doc.SelectRootElement();
        for (qint32 i = 0; i < doc.AttrItemNum(); ++i)
            if (doc.GetAttrName(i) != QLatin1String("xmlns"))
                members.AppendAttr(doc.GetAttrName(i), doc.GetAttrNumVal(i));
        EXPECT_EQ(members.Xml(false, true), doc.Xml(false, true));
        EXPECT_EQ(members.Xml(true, false), doc.Xml(true, false));
    }
}

// A conversion that fails on a value leaves the document as far as it had
// come: the attributes before the value, none after it.
TEST_F(KovaToActionTest, FailedConversionLeavesTheDocumentAsFarAsItCame)
{
    declare(QStringLiteral("LR|RIKA|FLRNKOG#|"));
    EXPECT_FALSE(KovaToXml(QStringLiteral("KA|RN7|KO%1|G#9|").arg(QString(21, QLatin1Char('x'))), doc, link));
    doc.SelectRootElement();
    EXPECT_EQ(doc.GetElementName(), QStringLiteral("KeyAnswer"));
    EXPECT_EQ(attr(QStringLiteral("RoomNum")), QStringLiteral("7"));
    EXPECT_EQ(attr(QStringLiteral("KeyOptions")), QStringLiteral("<absent>"));
    EXPECT_EQ(attr(QStringLiteral("GuestNum")), QStringLiteral("<absent>"));
    EXPECT_FALSE(doc.SchemaName().isEmpty());
}

namespace {

// A link in the code page 850 with control characters replaced by blanks:
// plain ASCII values come through as they stand, the others are converted
// both ways.
class KovaCodePageTest : public KovaStage
{
protected:
    KovaCodePageTest()
        : KovaStage(KovaConfig().replace(QStringLiteral("ParseCharSet=\"-1\""),
                                         QStringLiteral("ParseCharSet=\"850\" CharPlaceHolder_Def=\"63||32|32\"")))
    {
        link.readSettings();
    }
};

TEST_F(KovaCodePageTest, ValuesAreConvertedUnlessPlainAscii)
{
    declare(QStringLiteral("LR|RIGI|FLRNG#GNGFGT|"));
    const struct
    {
        QString field; // as the peer sends it, in its code page
        QString value; // as the program reads it
    } cases[] = {
        {QStringLiteral("Smith-Jones & Co. <1>"), QStringLiteral("Smith-Jones & Co. <1>")},
        {QStringLiteral("M") + QChar(CharOfByte(0x81)) + QStringLiteral("ller"), QStringLiteral("M\u00FCller")},
        {QStringLiteral("Ann") + QChar(1) + QStringLiteral("e\t"), QStringLiteral("Ann e ")},
        {QStringLiteral("~[]{}\\^`"), QStringLiteral("~[]{}\\^`")},
    };
    for (const auto &c : cases) {
        const QString record = QStringLiteral("GI|RN101|G#4711|GN%1|GF%1|GTMr|").arg(c.field);
        ASSERT_TRUE(KovaToXml(record, doc, link)) << record.toStdString();
        EXPECT_EQ(attr(QStringLiteral("GuestFormattedname")), c.value) << record.toStdString();
        EXPECT_EQ(attr(QStringLiteral("GuestFirstname")), c.value);
        EXPECT_EQ(attr(QStringLiteral("RoomNum")), QStringLiteral("101"));
        EXPECT_EQ(attr(QStringLiteral("GuestTitle")), QStringLiteral("Mr"));
        // And back into the peer's code page (the blanks stay blanks).
        QString back = c.field;
        back.replace(QChar(1), QLatin1Char(' ')).replace(QLatin1Char('\t'), QLatin1Char(' '));
        EXPECT_EQ(XmlToKova(doc, link), QStringLiteral("GI|RN101|G#4711|GN%1|GF%1|GTMr|").arg(back));
    }
    EXPECT_TRUE(sink.errors.empty());
}

} // namespace
