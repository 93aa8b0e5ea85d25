// Action documents into Kova records, and back unchanged.
#include "KovaTestKit.h"

#include "core/RegionalSettings.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "pmslink/ActionToKova.h"
#include "pmslink/KovaToAction.h"

using namespace qor;
using namespace qortest;

namespace {

// Holds the helpers for conversions in both directions. The document, the link and the error sink
// are shared by all steps of a test, so a new document replaces the last one while declarations
// and recorded errors stay.
class ActionToKovaTest : public KovaStage
{
protected:
    // Loads the document text and converts it.
    QString write(const QString &xml)
    {
        // The conversion works on the shared document and may change it, so what a test reads from
        // doc afterwards is the converted state.
        doc.LoadXml(xml);
        return XmlToKova(doc, link);
    }
    // The document's root attributes as name=value pairs in order.
    QStringList rootAttrs()
    {
        // Attributes are read from the selected element, and the conversion may have left another
        // one selected.
        doc.SelectRootElement();
        QStringList pairs;
        // The namespace is left out so that a document loaded from text and one built by the
        // reader can be compared by their data alone.
        for (qint32 i = 0; i < doc.AttrItemNum(); ++i)
            if (doc.GetAttrName(i) != QLatin1String("xmlns"))
                pairs.append(doc.GetAttrName(i) + QLatin1Char('=') + doc.GetAttrNumVal(i).toString());
        return pairs;
    }
};

// Documents a PMS link sends, the record a PMS expects, the declaration
// that lets the reader take the record back.
struct RoundTrip
{
    // A link record: RI names the record type and FL lists two-character field ids without
    // separators. "LR|RIGI|FLRNG#GLGVDN|" declares a GI record with RN, G#, GL, GV and DN.
    const char *declaration;
    const char *xml;
    const char *record;
};

// The fields follow the order of the attributes in the document. Some values are translated and
// must come back: language EN is sent as EA, DoNotdisturb 1 as Y, and SwapFlag Y as an SF field
// with no value.
const RoundTrip RoundTrips[] = {
    {"LR|RIGI|FLRNG#GLGVDN|", "<GuestIn RoomNum=\"101\" GuestNum=\"4711\" GuestLanguage=\"EN\" GuestVip=\"2\" DoNotdisturb=\"1\"/>",
     "GI|RN101|G#4711|GLEA|GV2|DNY|"},
    {"LR|RIGO|FLRNG#SF|", "<GuestOut RoomNum=\"101\" GuestNum=\"4711\" SwapFlag=\"Y\"/>", "GO|RN101|G#4711|SF|"},
    {"LR|RIPS|FLRNTAM#MAPTDATI|",
     "<PostSimple RoomNum=\"12\" TotalAmount=\"350\" MinibarArtNum=\"7\" MinibarArticle=\"2\" PostType=\"1\" "
     "Date=\"240101\" Time=\"101010\"/>",
     "PS|RN12|TA350|M#7|MA2|PT1|DA240101|TI101010|"},
    {"LR|RIWR|FLRNDATI|", "<WakeupSet RoomNum=\"5\" Date=\"240101\" Time=\"063000\"/>", "WR|RN5|DA240101|TI063000|"},
};

TEST_F(ActionToKovaTest, DocumentsBecomeTheRecordsAPmsExpectsAndComeBackUnchanged)
{
    for (const RoundTrip &c : RoundTrips) {
        // The declaration has to come first, since the reader needs it to turn the record back
        // into a document.
        declare(QLatin1String(c.declaration));
        const QString record = write(QLatin1String(c.xml));
        EXPECT_EQ(record, QLatin1String(c.record)) << c.xml;
        // Taken before KovaToXml, which fills the same document with what it reads from the
        // record.
        const QStringList sentAttrs = rootAttrs();
        ASSERT_TRUE(KovaToXml(record, doc, link)) << c.record;
        EXPECT_EQ(rootAttrs(), sentAttrs) << c.record;
    }
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(ActionToKovaTest, LinkRecordsGoBothWays)
{
    const QString record = write(QStringLiteral("<LinkDescription Date=\"240101\" Time=\"101010\" "
                                                "InterfaceFamily=\"PO\" VerNum=\"KOVA:4.3\" DefRef1=\"a|b;c\"/>"));
    // A bar inside a value becomes a single semicolon and a semicolon in that value is doubled, so
    // "a|b;c" goes out as "a;b;;c" and can be told apart on the way back.
    EXPECT_EQ(record, QStringLiteral("LD|DA240101|TI101010|IFPO|V#KOVA:4.3|A0a;b;;c|"));
    const QStringList sentAttrs = rootAttrs();
    // No declaration is made in this test; a link description is read back without one.
    ASSERT_TRUE(KovaToXml(record, doc, link));
    EXPECT_EQ(rootAttrs(), sentAttrs);
    EXPECT_EQ(write(QStringLiteral("<LinkAlive/>")), QStringLiteral("LA|"));
}

TEST_F(ActionToKovaTest, PostListItemsGoIntoOneRecordAndBack)
{
    declare(QStringLiteral("LR|RIPL|FLP#RNG#GN|"));
    const QString xml = QStringLiteral(
        "<PostList PostNum=\"9\"><PostListItem RoomNum=\"101\" GuestNum=\"1\" GuestName=\"Ann\"/>"
        "<PostListItem RoomNum=\"102\" GuestNum=\"2\" GuestName=\"Bob\"/>"
        "<PostListItem RoomNum=\"103\" GuestNum=\"3\" GuestName=\"Cid\"/></PostList>");
    const QString record = write(xml);
    // The root's field comes first and the items follow in one flat row. Nothing but the repeated
    // ids marks where an item ends, and the reader makes three items from it again.
    EXPECT_EQ(record, QStringLiteral("PL|P#9|RN101|G#1|GNAnn|RN102|G#2|GNBob|RN103|G#3|GNCid|"));
    ASSERT_TRUE(KovaToXml(record, doc, link));
    EXPECT_EQ(attr(QStringLiteral("PostNum")), QStringLiteral("9"));
    // Stops the test here if the number of items is wrong, before the loop reads them by index.
    ASSERT_EQ(count(QStringLiteral("//PostListItem")), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(itemAttr(QStringLiteral("PostListItem"), i, QStringLiteral("RoomNum")), QString::number(101 + i));
        EXPECT_EQ(itemAttr(QStringLiteral("PostListItem"), i, QStringLiteral("GuestNum")), QString::number(1 + i));
    }
    // The declared schema knows the formatted name, so the name comes back
    // under it.
    EXPECT_EQ(itemAttr(QStringLiteral("PostListItem"), 1, QStringLiteral("GuestFormattedname")), QStringLiteral("Bob"));
}

TEST_F(ActionToKovaTest, TextMessageGivesOneRecordPerItem)
{
    const QString record = write(QStringLiteral("<GuestMessText RoomNum=\"101\" GuestNum=\"5\">"
                                                "<GuestMessTextItem MessageText=\"Hi\"/>"
                                                "<GuestMessTextItem MessageText=\"Bye\"/></GuestMessText>"));
    // The root's RN and G# are repeated in each record, so every text can be delivered on its own.
    // Two records meet in "||": the bar that ends the last field and one more between the records.
    EXPECT_EQ(record, QStringLiteral("XT|RN101|G#5|MTHi||XT|RN101|G#5|MTBye|"));
}

TEST_F(ActionToKovaTest, BillItemsComeBeforeTheirBalanceAndTakeItsRoom)
{
    const QString record = write(QStringLiteral(
        "<GuestBillBalance RoomNum=\"101\" BalanceAmount=\"15.5\"><GuestBillItem ItemAmount=\"12.5\"/>"
        "<GuestBillItem/><GuestBillItem RoomNum=\"102\" ItemAmount=\"3\"/></GuestBillBalance>"));
    // Amounts go out in hundredths: 12.5 as 1250, 15.5 as 1550. The item without attributes gives
    // no record, the first item takes room 101 from the balance, and the last keeps its own 102.
    EXPECT_EQ(record, QStringLiteral("XI|BI1250|RN101||XI|RN102|BI300||XB|RN101|BA1550|"));
    // The room is written into the document's item itself and not just into the record, which is
    // why it stands behind the amount there.
    EXPECT_EQ(itemAttr(QStringLiteral("GuestBillItem"), 0, QStringLiteral("RoomNum")), QStringLiteral("101"));
}

TEST_F(ActionToKovaTest, SchemaBecomesTheLinkRecordThatDeclaresIt)
{
    const QString record =
        write(QStringLiteral("<Schema name=\"GuestInSchema\" xmlns=\"urn:schemas-microsoft-com:xml-data\">"
                             "<ElementType name=\"GuestIn\" model=\"closed\">"
                             "<AttributeType name=\"RoomNum\"/><attribute type=\"RoomNum\"/>"
                             "<AttributeType name=\"GuestNum\"/><attribute type=\"GuestNum\"/>"
                             "<AttributeType name=\"GuestName\"/><attribute type=\"GuestName\"/>"
                             "<AttributeType name=\"GuestFormattedname\"/><attribute type=\"GuestFormattedname\"/>"
                             "<AttributeType name=\"ActionNameReq\"/><attribute type=\"ActionNameReq\"/>"
                             "<AttributeType name=\"Bogus\"/><attribute type=\"Bogus\"/>"
                             "</ElementType></Schema>"));
    // GuestName and GuestFormattedname share the id GN, which is listed once. ActionNameReq has no
    // field and is passed over in silence, while the unknown Bogus is left out and reported.
    EXPECT_EQ(record, QStringLiteral("LR|RIGI|FLRNG#GN|"));
    EXPECT_EQ(sink.errorNumbers(), QList<qint32>({Parse_ItemNotFound}));
    // What the writer declares, the reader turns back into the schema.
    EXPECT_EQ(declare(record).count(QStringLiteral("<attribute ")), 4);
}

// Attribute values into field values.
struct ValueCase
{
    // Parsed anew for every case; the expected record names just the fields that the attributes
    // give.
    const char *xml;
    // A trailing bar closes every field. An attribute whose value gives nothing leaves no trace,
    // so a record may consist of its type alone, as in "RE|".
    const char *record;
};

// Halves go to the even digit: 12.125 × 100 = 1212.5 gives 1212, and 12.375 × 100 = 1237.5 gives
// 1238. Text that is no amount passes unchanged. The card authorisation's total is not scaled: 5
// becomes 5.00 and 5.125 keeps its third decimal.
const ValueCase ValueCases[] = {
    {"<GuestIn ItemAmount=\"12.125\"/>", "GI|BI1212|"},
    {"<GuestIn ItemAmount=\"12.375\"/>", "GI|BI1238|"},
    {"<GuestIn ItemAmount=\"abc\"/>", "GI|BIabc|"},
    {"<CcAuthor TotalAmount=\"5\"/>", "$A|TA5.00|"},
    {"<CcAuthor TotalAmount=\"5.125\"/>", "$A|TA5.125|"},
    {"<RoomEquipment DoNotdisturb=\"*1\" Tvright=\"7\" VideoRight=\"x\" MinibarRights=\"2\"/>",
     "RE|DNY|TV7|MRMU|"},
    // Another number stays as it is, one with a fraction or beyond 32 bits
    // too; what is no number gives nothing.
    {"<RoomEquipment Tvright=\"3\"/>", "RE|TVTU|"},
    {"<RoomEquipment Tvright=\"1.5\"/>", "RE|TV1.5|"},
    {"<RoomEquipment Tvright=\"2147483647\"/>", "RE|TV2147483647|"},
    {"<RoomEquipment Tvright=\"4294967296\"/>", "RE|TV4294967296|"},
    {"<RoomEquipment Tvright=\"-1\"/>", "RE|TV-1|"},
    {"<RoomEquipment Tvright=\"x\"/>", "RE|"},
    {"<GuestOut SwapFlag=\"N\" RoomNum=\"1\"/>", "GO|RN1|"},
    {"<CcAuthor Installments=\"\"/>", "$A|IM1|"},
    {"<CcAuthor AvsInfo=\"a;b|c\"/>", "$A|$Wa;;b;c|"},
    {"<CcAuthor CreditcardNum=\"MorCrypt42|abc\" ExpyDate=\"1225\"/>", "$A|$#MorCrypt42;abc|$D2512|"},
    {"<GuestIn DepartureTime=\"1430\" StartDate=\"240101\" LocatorExpiry=\"123456\"/>", "GI|DT14:30|SD2401|LT1234|"},
    {"<KeyAnswer AnswerStat=\"CO\" GuestName=\"a;b\" GuestShareflag=\"O\"/>", "KA|ASFX|GNa;;b|GSY|"},
    {"<GuestIn GuestName=\"Ann\" GuestFormattedname=\"Ann B\"/>", "GI|GNAnn B|"},
    {"<GuestIn MessageText=\"a|b\" SuiteInfo=\"1|2\" KeyOptions=\"AB   \"/>", "GI|MTa;b|SI1;2|KOAB|"},
    {"<PostSimple NoPost=\"1\" ItemdisplayFlag=\"0\"/>", "PS|NPY|FDN|"},
};

// Several cases rearrange or shorten the value: expiry 1225 becomes 2512, time 1430 becomes 14:30,
// start date 240101 is cut to 2401 and locator expiry 123456 to 1234, and key options lose their
// trailing blanks. Empty instalments are sent as 1.
TEST_F(ActionToKovaTest, AttributeValuesBecomeFieldValues)
{
    for (const ValueCase &c : ValueCases)
        EXPECT_EQ(write(QLatin1String(c.xml)), QLatin1String(c.record)) << c.xml;
    // The odd values in the table, such as an amount of "abc" or a right of "x", are converted or
    // dropped without a report.
    EXPECT_TRUE(sink.errors.empty());
}

// A value must never become a field or a record of its own.
TEST_F(ActionToKovaTest, SeparatorsInAnyValueAreEscaped)
{
    // The name imitates a record end followed by a link record. Written unescaped, its "||" would
    // start a new record at the receiver.
    const QString record = write(QStringLiteral("<GuestIn RoomNum=\"1\" GuestName=\"Eve||LE|DA260101|TI120000\" "
                                                "GuestFirstname=\"a;b|c\"/>"));
    EXPECT_EQ(record, QStringLiteral("GI|RN1|GNEve;;LE;DA260101;TI120000|GFa;;b;c|"));
    // "||" parts records, so one piece means that the value stayed inside its field.
    EXPECT_EQ(record.split(QStringLiteral("||")).size(), 1);
    // Without a bar in this name the semicolon stays single, while "a;b|c" above becomes "a;;b;c".
    // The KeyAnswer case in the value table doubles it even without a bar.
    EXPECT_EQ(write(QStringLiteral("<GuestIn RoomNum=\"1\" GuestName=\"a;b\"/>")), QStringLiteral("GI|RN1|GNa;b|"));
    // The formatted name's attribute, not its name in a value, stands in for
    // the name.
    EXPECT_EQ(write(QStringLiteral("<GuestIn RoomNum=\"1\" GuestName=\"GuestFormattedname\"/>")),
              QStringLiteral("GI|RN1|GNGuestFormattedname|"));
}

TEST_F(ActionToKovaTest, ValuesThatWouldBreakTheRecordRefuseIt)
{
    // The first two names hold control characters (end and start of text, then a line feed), for
    // which there is no escape. The card fields have a bar where none is taken: in a plain number,
    // or as a second one. A single bar after "MorCrypt42" passes in the value table.
    for (const char *xml : {"<GuestIn RoomNum=\"1\" GuestName=\"Eve&#x3;&#x2;LE|\"/>",
                            "<GuestIn RoomNum=\"1\" GuestName=\"Eve&#xA;\"/>",
                            "<CcAuthor CreditcardNum=\"4111|LE\"/>", "<CcAuthor Track2=\"MorCrypt42|ab|LE\"/>"}) {
        try {
            // The next statement is reached only when nothing was raised, so a quietly written
            // record counts as a failure.
            write(QLatin1String(xml));
            ADD_FAILURE() << xml;
        } catch (const RaisedError &error) {
            EXPECT_EQ(error.number(), Parse_NotSupported) << xml;
        }
    }
}

// The scaled amount is a currency value: one beyond its range is an overflow,
// not a number cast out of range.
TEST_F(ActionToKovaTest, AnAmountBeyondTheCurrencysRangeIsAnOverflow)
{
    // Scaled by 100, 1e17 is 1e19, beyond even a signed 64-bit integer's 9.2e18. Both amounts fit
    // a double, so the range has to be checked before the value is converted.
    for (const char *amount : {"1e17", "1e300"}) {
        try {
            write(QStringLiteral("<GuestIn ItemAmount=\"%1\"/>").arg(QLatin1String(amount)));
            ADD_FAILURE() << amount;
        } catch (const RaisedError &error) {
            EXPECT_EQ(error.number(), System_Overflow) << amount;
        }
    }
}

// Field ids are two characters wide: "GN" or "PM" across two ids is neither.
TEST_F(ActionToKovaTest, DeclaredFieldsAreTestedIdByIdNotAsText)
{
    const QString record =
        write(QStringLiteral("<Schema name=\"GuestInSchema\" xmlns=\"urn:schemas-microsoft-com:xml-data\">"
                             "<ElementType name=\"GuestIn\" model=\"closed\">"
                             "<AttributeType name=\"GuestGroupNum\"/><attribute type=\"GuestGroupNum\"/>"
                             "<AttributeType name=\"NoPost\"/><attribute type=\"NoPost\"/>"
                             "<AttributeType name=\"GuestName\"/><attribute type=\"GuestName\"/>"
                             "</ElementType></Schema>"));
    // GuestGroupNum and NoPost give "GGNP", whose middle letters read "GN". A plain text search
    // would take GN as already listed and drop GuestName.
    EXPECT_EQ(record, QStringLiteral("LR|RIGI|FLGGNPGN|"));
}

// Without packing, an empty attribute goes out as an empty field when the
// document's schema declares it; a schema declared anew for the same action
// decides from then on, on the same link.
TEST_F(ActionToKovaTest, EmptyFieldsFollowTheSchemaTheDocumentNamesNow)
{
    // The second argument turns packing off; with packing on, the other tests' documents would not
    // show the empty fields that matter here.
    doc.Init(QStringLiteral("N"), false);
    declare(QStringLiteral("LR|RIGO|FLRNG#|"));
    // The document is built by the reader so that it refers to the schema just declared.
    ASSERT_TRUE(KovaToXml(QStringLiteral("GO|RN1|G#7|"), doc, link));
    doc.SelectRootElement();
    doc.SetAttrNameVal(QStringLiteral("GuestNum"), QString());
    doc.SetAttrNameVal(QStringLiteral("GuestFirstname"), QString());
    const QString xml = doc.Xml(false, true);
    // Both attributes are empty: GuestNum is declared and goes out as "G#", GuestFirstname is not
    // declared and is left out.
    EXPECT_EQ(XmlToKova(doc, link), QStringLiteral("GO|RN1|G#|"));

    // The new declaration adds GF. The same document text now gives an empty GF field as well,
    // which an answer remembered from the first conversion would miss.
    declare(QStringLiteral("LR|RIGO|FLRNG#GF|"));
    EXPECT_EQ(write(xml), QStringLiteral("GO|RN1|G#|GF|"));
    EXPECT_EQ(sink.errors.size(), 0u);
}

// GuestName gives way to GuestFormattedname only where that is an attribute
// of the document, not where the name stands in a value or in text.
TEST_F(ActionToKovaTest, GuestNameGivesWayOnlyToTheAttribute)
{
    // The attribute is looked for in the whole document: the second item's formatted name also
    // silences the first item's GuestName, so Ann is not sent.
    EXPECT_EQ(write(QStringLiteral("<PostList><PostListItem GuestName=\"Ann\"/>"
                                   "<PostListItem GuestFormattedname=\"Bob\"/></PostList>")),
              QStringLiteral("PL|GNBob|"));
    EXPECT_EQ(write(QStringLiteral("<GuestIn RoomNum=\"1\" GuestName=\"Ann\">GuestFormattedname</GuestIn>")),
              QStringLiteral("GI|RN1|GNAnn|"));
}

TEST_F(ActionToKovaTest, UnchangedRightsAreSentEmptyOnTheDeviceSide)
{
    // With this flag on, the value "*1" leaves no DN field. The value table has the same attribute
    // without setting the flag and expects "DNY".
    link.packReRights = true;
    EXPECT_EQ(write(QStringLiteral("<RoomEquipment RoomNum=\"1\" DoNotdisturb=\"*1\"/>")), QStringLiteral("RE|RN1|"));
}

TEST_F(ActionToKovaTest, BadValuesAreReportedAndTheRecordGoesOut)
{
    // The two bad attributes are treated differently: the unknown one is dropped, as it has no
    // field, while the language that is not an ISO code is sent as it stands.
    EXPECT_EQ(write(QStringLiteral("<GuestIn RoomNum=\"1\" Unknown=\"x\" GuestLanguage=\"xx\"/>")),
              QStringLiteral("GI|RN1|GLxx|"));
    // The reports come in the order of the attributes. The count is asserted first because the
    // lines below read both entries.
    ASSERT_EQ(sink.errors.size(), 2u);
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("Attribute \"Unknown\" not supported"));
    EXPECT_EQ(sink.errors[1].number, Parse_InvAttrValue);
    EXPECT_EQ(sink.errors[1].descr, QStringLiteral("Invalid (non ISO) GuestLanguage=\"xx\" detected"));
    EXPECT_EQ(sink.errors[1].msgBox, -1);
}

// Unlike a bad attribute, an unknown action has no record type to write, so the conversion ends
// with an exception instead of a report.
TEST_F(ActionToKovaTest, UnknownActionRaisesAndReturnsNothing)
{
    try {
        write(QStringLiteral("<NoSuchAction RoomNum=\"1\"/>"));
        ADD_FAILURE();
    } catch (const RaisedError &error) {
        EXPECT_EQ(error.number(), Parse_InvRecType);
        EXPECT_EQ(error.description(), QStringLiteral("Action \"NoSuchAction\" not supported"));
    }
}

TEST(ActionToKovaConfigTest, ConfiguredMultiplierAndLanguage)
{
    // The configuration has to be in place before the driver and the link are made, and it stays
    // until the end of the test.
    ConfFile conf(KovaConfig(QStringLiteral("KOVA"), QStringLiteral("ChargeOutMultiply=\"1000\""),
                             QStringLiteral("<Language Lang_EN=\"DE\"/>")));
    ParseMainClass driver;
    KovaLinkContext link(&driver, nullptr, QStringLiteral("./QOR5/PMS1/PARSE"));
    XmlDocClass doc;
    doc.Init(QStringLiteral("N"), true);
    doc.LoadXml(QStringLiteral("<GuestIn ItemAmount=\"1.5\" GuestLanguage=\"EN\"/>"));
    // The configured factor gives 1.5 × 1000 = 1500. The configured language turns EN into DE,
    // which is sent as GE, where EN would otherwise be EA.
    EXPECT_EQ(XmlToKova(doc, link), QStringLiteral("GI|BI1500|GLGE|"));
    // A link record keeps the default multiplier.
    doc.LoadXml(QStringLiteral("<LinkAlive ItemAmount=\"1.5\"/>"));
    // With the default factor the same amount is 1.5 × 100 = 150.
    EXPECT_EQ(XmlToKova(doc, link), QStringLiteral("LA|BI150|"));
}

} // namespace

namespace {

TEST(ActionToKovaConfigTest, DialectAndVersionRules)
{
    // The VIP entry maps GOLD to 7 and gives 0 as the default, which is what SILVER, not being
    // listed, is sent as.
    ConfFile conf(KovaConfig(QStringLiteral("KOVA_PPP"), QString(),
                             QStringLiteral("<VIP VIP_Default=\"0\" VIP_GOLD=\"7\"/>")));
    ParseMainClass driver;
    ObjPropertyCol col;
    KovaLinkContext link(&driver, &col, QStringLiteral("./QOR5/PMS1/PARSE"));
    XmlDocClass doc;
    doc.Init(QStringLiteral("N"), true);
    // RequestType numbers with a code are sent as that code and others as the number, so 1 gives
    // CN and 257 stays 257. With rounding, 1.5 and 2.5 both become 2 and give DP, while 127.5
    // becomes 128 and gives CO.
    const struct
    {
        const char *xml;
        const char *record;
    } cases[] = {
        {"<CcAuthor RequestType=\"1\"/>", "$A|RTCN|"}, {"<CcAuthor RequestType=\"257\"/>", "$A|RT257|"},
        {"<CcAuthor RequestType=\"640\"/>", "$A|RTCO|"},
        {"<CcAuthor RequestType=\"x\"/>", "$A|"},
        // The integer value is the nearest one, halves to the even one; a
        // number no integer holds is sent as one that is no number.
        {"<CcAuthor RequestType=\"1.5\"/>", "$A|RTDP|"}, {"<CcAuthor RequestType=\"2.5\"/>", "$A|RTDP|"},
        {"<CcAuthor RequestType=\"127.5\"/>", "$A|RTCO|"}, {"<CcAuthor RequestType=\"1e20\"/>", "$A|"},
        {"<GuestIn RequestType=\"257\" GuestVip=\"GOLD\"/>", "GI|RT257|GV7|"},
        {"<GuestIn GuestVip=\"SILVER\"/>", "GI|GV0|"},
        {"<RoomEquipment PrinterPort=\"9\"/>", "RE|PP9|"},
    };
    for (const auto &c : cases) {
        doc.LoadXml(QLatin1String(c.xml));
        EXPECT_EQ(XmlToKova(doc, link), QLatin1String(c.record)) << c.xml;
    }
    // Towards a PMS of main version 7 a printer port is one of the first
    // seven.
    col.set(QStringLiteral("LinkPmsMainVers"), QStringLiteral("7.1"));
    // Ports are rounded first and then checked against 1 to 7, and what falls outside is sent as
    // 1. So 2.5 becomes 2 and stays, while 7.5 becomes 8 and ends as 1. Text and numbers too large
    // for an integer give 1 as well.
    for (const auto &[xml, record] : {std::pair{"<RoomEquipment PrinterPort=\"9\"/>", "RE|PP1|"},
                                      std::pair{"<RoomEquipment PrinterPort=\"8\"/>", "RE|PP1|"},
                                      std::pair{"<RoomEquipment PrinterPort=\"x\"/>", "RE|PP1|"},
                                      std::pair{"<RoomEquipment PrinterPort=\"1.5\"/>", "RE|PP2|"},
                                      std::pair{"<RoomEquipment PrinterPort=\"2.5\"/>", "RE|PP2|"},
                                      std::pair{"<RoomEquipment PrinterPort=\"7.5\"/>", "RE|PP1|"},
                                      std::pair{"<RoomEquipment PrinterPort=\"1e20\"/>", "RE|PP1|"}}) {
        doc.LoadXml(QLatin1String(xml));
        EXPECT_EQ(XmlToKova(doc, link), QLatin1String(record)) << xml;
    }
}

TEST(ActionToKovaConfigTest, MissingTypeFailsTheConversion)
{
    // The PARSE element here carries nothing but the character set.
    ConfFile conf(QStringLiteral("<QOR5><QOR1/><PMS1><PARSE ParseCharSet=\"-1\"/></PMS1></QOR5>"));
    ParseMainClass driver;
    KovaLinkContext link(&driver, nullptr, QStringLiteral("./QOR5/PMS1/PARSE"));
    XmlDocClass doc;
    doc.Init(QStringLiteral("N"), true);
    doc.LoadXml(QStringLiteral("<GuestIn RoomNum=\"1\"/>"));
    // The driver, the link and the document are set up outside the check, so it is the conversion
    // that must raise. The document itself is an ordinary one and not the cause.
    EXPECT_THROW(XmlToKova(doc, link), RaisedError);
}

} // namespace
