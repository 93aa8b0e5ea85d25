// The schemas of a Kova link: derived from what the peer declares, the
// inline defaults, and the set announced back to the peer.
#include "KovaTestKit.h"

#include "pmslink/KovaSchemaAdaptation.h"
#include "pmslink/KovaSchemaDerivation.h"
#include "pmslink/KovaSchemaText.h"

using namespace qor;
using namespace qortest;

namespace {

// A declared schema with one element type and the attributes given.
QString declared(const QString &action, const QStringList &attrs)
{
    KovaSchemaText schema = KovaSchemaText::create(action + QStringLiteral("Schema"));
    schema.addElementType(action);
    for (const QString &attr : attrs)
        schema.declare(attr);
    return schema.text();
}

QStringList schemaNames(const XmlDocClass &doc)
{
    // Names are collected in index order, so comparing the list also checks the order in which the
    // schemas were added.
    QStringList names;
    for (qint32 i = 0; i < doc.SchemaItemNum(); ++i)
        names.append(KovaSchemaText(doc.GetSchemaItemXml(i)).name());
    return names;
}

// Holds one cache per direction, shared by the derive calls of a test, so a later declaration sees
// what earlier ones left behind. GoogleTest builds a new fixture for each test, so nothing passes
// from one test to the next.
class KovaSchemasTest : public ::testing::Test
{
protected:
    KovaSchemasTest()
    {
        // Both caches are initialised before any schema goes in; tests that create their own
        // caches repeat the same two calls.
        out.Init(QStringLiteral("N"), true);
        in.Init(QStringLiteral("N"), true);
    }
    // Derivation has two results: the returned set holds what this one declaration yields, while
    // the caches in the fixture are updated as a side effect. Tests look at both, because a schema
    // can be cached without being returned.
    std::unique_ptr<XmlDocClass> derive(const QString &text, const QString &fktLogo = QStringLiteral("KOVA"))
    {
        return DeriveKovaSchemas(text, out, in, fktLogo);
    }
    QStringList attrsOf(const XmlDocClass &doc, const QString &name, const QString &type = QString())
    {
        const QString text = doc.GetSchemaNameXml(name);
        return text.isEmpty() ? QStringList({QStringLiteral("<none>")}) : KovaSchemaText(text).attributes(type);
    }
    // Caches already holding the data-resynchronisation schemas.
    void withDefaults() { GetKovaSchemaDef(out, in); }

    // Receives the schemas whose names end in "_O"; the cache below receives those ending in "_I".
    XmlDocClass out;
    XmlDocClass in;
};

TEST_F(KovaSchemasTest, FirstDeclarationSuppliesTheResyncSchemas)
{
    // Both caches are still empty here, so three resynchronisation schemas come first in the set,
    // ahead of the declared one.
    auto set = derive(declared(QStringLiteral("GuestOut"), {QStringLiteral("RoomNum")}));
    EXPECT_EQ(schemaNames(*set), QStringList({QStringLiteral("DataResyncSchema_I"), QStringLiteral("DataresyncStartSchema_O"),
                                              QStringLiteral("DataresyncEndSchema_O"), QStringLiteral("GuestOutSchema_O")}));
    EXPECT_EQ(attrsOf(in, QStringLiteral("DataResyncSchema_I")),
              QStringList({QStringLiteral("RequestType"), QStringLiteral("RoomNum"), QStringLiteral("GuestNum"),
                           QStringLiteral("Date"), QStringLiteral("Time")}));
    // The caches now hold the resynchronisation schemas, so the second declaration returns only
    // its own. WakeupSet is made for both directions, the outgoing one first.
    auto next = derive(declared(QStringLiteral("WakeupSet"), {QStringLiteral("RoomNum")}));
    EXPECT_EQ(schemaNames(*next), QStringList({QStringLiteral("WakeupSetSchema_O"), QStringLiteral("WakeupSetSchema_I")}));
}

TEST_F(KovaSchemasTest, DeclaredResyncTakesThePlaceOfTheSuppliedOne)
{
    auto set = derive(declared(QStringLiteral("DataResync"), {QStringLiteral("RoomNum")}));
    EXPECT_EQ(schemaNames(*set).count(QStringLiteral("DataResyncSchema_I")), 1);
    // The declared attributes are kept and RequestType is appended because the declaration lacks
    // it. GuestNum, Date and Time of the supplied schema are not merged in.
    EXPECT_EQ(attrsOf(in, QStringLiteral("DataResyncSchema_I")),
              QStringList({QStringLiteral("RoomNum"), QStringLiteral("RequestType")}));
}

// Declared name and attributes, FktLogo, then the attributes of each
// direction ("<none>" when it is not made).
struct DerivationCase
{
    const char *action;
    QStringList attrs;
    const char *fktLogo;
    QStringList out;
    QStringList in;
};

// Equals what attrsOf returns for a missing schema, so a direction that is not made is compared
// like any other attribute list.
const QStringList None = {QStringLiteral("<none>")};

TEST_F(KovaSchemasTest, DirectionsAndAttributesPerAction)
{
    // A direction is made only if an attribute of its own is declared; shared ones such as RoomNum
    // go along but do not suffice. RoomEquipment with RoomNum and GuestNum thus gives nothing,
    // while DoNotdisturb opens the outgoing and PrinterPort the incoming schema. FktLogo moves
    // RoomStatus: incoming for "KOVA", outgoing for "KOVA_RsOut", both for "KOVA_RsInOut". For
    // KeyRead the numbered DefRef0 and DefRef12 stay out of the outgoing schema and RequestType
    // out of the incoming one.
    const DerivationCase cases[] = {
        {"RoomEquipment", {"RoomNum", "RoomStatus"}, "KOVA", None, {"RoomNum", "RoomStatus"}},
        {"RoomEquipment", {"RoomNum", "RoomStatus"}, "KOVA_RsOut", {"RoomNum", "RoomStatus"}, None},
        {"RoomEquipment", {"RoomNum", "RoomStatus"}, "KOVA_RsInOut", {"RoomNum", "RoomStatus"}, {"RoomNum", "RoomStatus"}},
        {"RoomEquipment", {"RoomNum", "GuestNum"}, "KOVA", None, None},
        {"RoomEquipment", {"RoomNum", "DoNotdisturb", "PrinterPort"}, "KOVA", {"RoomNum", "DoNotdisturb"}, {"RoomNum", "PrinterPort"}},
        {"GuestMess", {"RoomNum", "MessageId", "TransNum"}, "KOVA", {"RoomNum", "MessageId"}, {"RoomNum", "TransNum"}},
        {"GuestMess", {"RoomNum", "MessageId"}, "KOVA", {"RoomNum", "MessageId"}, None},
        {"GuestMess", {"RoomNum", "TransNum"}, "KOVA", None, {"RoomNum", "TransNum"}},
        {"CcSettl", {"AuthNum", "TransNum", "AnswerStat"}, "KOVA", {"AuthNum"}, {"TransNum", "AnswerStat"}},
        {"CcPayOnly", {"AuthNum", "TransNum", "AnswerStat"}, "KOVA", {"AuthNum"}, {"AuthNum", "TransNum", "AnswerStat"}},
        {"KeyRead", {"KeyCoder", "DefRef", "DefRef0", "DefRef12", "RequestType"}, "KOVA", {"KeyCoder", "DefRef", "RequestType"},
         {"KeyCoder", "DefRef", "DefRef0", "DefRef12"}},
        {"GuestDataChange", {"RoomNum"}, "KOVA", {"RoomNum"}, {"RoomNum"}},
        {"PostSimple", {"RoomNum"}, "KOVA", None, {"RoomNum"}},
    };
    for (const DerivationCase &c : cases) {
        XmlDocClass freshOut;
        XmlDocClass freshIn;
        freshOut.Init(QStringLiteral("N"), true);
        freshIn.Init(QStringLiteral("N"), true);
        const QString action = QLatin1String(c.action);
        // The returned set is ignored; the row is judged by what reached the two caches.
        DeriveKovaSchemas(declared(action, c.attrs), freshOut, freshIn, QLatin1String(c.fktLogo));
        EXPECT_EQ(attrsOf(freshOut, action + QStringLiteral("Schema_O")), c.out) << c.action << " " << c.fktLogo;
        EXPECT_EQ(attrsOf(freshIn, action + QStringLiteral("Schema_I")), c.in) << c.action << " " << c.fktLogo;
    }
}

TEST_F(KovaSchemasTest, CheckInGainsTheEquipmentOfTheGuestDataChange)
{
    derive(declared(QStringLiteral("GuestdataChange"), {QStringLiteral("RoomNum"), QStringLiteral("EquipmentStatus")}));
    // The check-in comes second and finds the cached guest data change. EquipmentNumber is already
    // declared, so only EquipmentStatus is appended and nothing appears twice.
    derive(declared(QStringLiteral("GuestIn"), {QStringLiteral("RoomNum"), QStringLiteral("EquipmentNumber")}));
    EXPECT_EQ(attrsOf(out, QStringLiteral("GuestInSchema_O")),
              QStringList({QStringLiteral("RoomNum"), QStringLiteral("EquipmentNumber"), QStringLiteral("EquipmentStatus")}));
    // The other order renews the cached check-in schema.
    XmlDocClass out2;
    // Separate caches are used because those of the fixture already hold both schemas from the
    // first order.
    XmlDocClass in2;
    out2.Init(QStringLiteral("N"), true);
    in2.Init(QStringLiteral("N"), true);
    DeriveKovaSchemas(declared(QStringLiteral("GuestIn"), {QStringLiteral("RoomNum")}), out2, in2, QStringLiteral("KOVA"));
    DeriveKovaSchemas(declared(QStringLiteral("GuestdataChange"), {QStringLiteral("EquipmentStatus")}), out2, in2,
                      QStringLiteral("KOVA"));
    // Both equipment attributes are added although the guest data change declared only
    // EquipmentStatus. They follow the check-in's own RoomNum, which shows that the cached schema
    // was extended and not replaced.
    EXPECT_EQ(attrsOf(out2, QStringLiteral("GuestInSchema_O")),
              QStringList({QStringLiteral("RoomNum"), QStringLiteral("EquipmentStatus"), QStringLiteral("EquipmentNumber")}));
}

TEST_F(KovaSchemasTest, BillItemsWaitForTheBalanceAndJoinIt)
{
    // Without the defaults the first derivation would also return the resynchronisation schemas,
    // and the set could not be empty below.
    withDefaults();
    KovaSchemaText item = KovaSchemaText::create(QStringLiteral("GuestBillItemSchema"));
    item.addElementType(QStringLiteral("GuestBillItem"));
    item.declare(QStringLiteral("ItemAmount"));
    auto set = derive(item.text());
    // The item schema is held back: it is not returned, yet it is cached so that a later balance
    // can pick it up.
    EXPECT_EQ(set->SchemaItemNum(), 0);
    EXPECT_GE(out.GetSchemaNum(QStringLiteral("GuestBillItemSchema_O")), 0);

    KovaSchemaText balance = KovaSchemaText::create(QStringLiteral("GuestBillBalanceSchema"));
    balance.addElementType(QStringLiteral("GuestBillBalance"));
    balance.declare(QStringLiteral("BalanceAmount"));
    derive(balance.text());
    // GetSchemaNum gives a negative number for a name that is not cached. The separate item schema
    // must be gone once the balance has absorbed it.
    EXPECT_LT(out.GetSchemaNum(QStringLiteral("GuestBillItemSchema_O")), 0);
    const KovaSchemaText joined(out.GetSchemaNameXml(QStringLiteral("GuestBillBalanceSchema_O")));
    // The item type stands before the balance type, although the balance declaration triggered the
    // join.
    EXPECT_EQ(joined.elementTypeNames(), QStringList({QStringLiteral("GuestBillItem"), QStringLiteral("GuestBillBalance")}));

    // A second balance replaces the balance part and keeps the items.
    KovaSchemaText second = KovaSchemaText::create(QStringLiteral("GuestBillBalanceSchema"));
    second.addElementType(QStringLiteral("GuestBillBalance"));
    second.declare(QStringLiteral("RoomNum"));
    derive(second.text());
    // BalanceAmount from the first balance is gone, so the new declaration replaces this part and
    // does not add to it.
    EXPECT_EQ(attrsOf(out, QStringLiteral("GuestBillBalanceSchema_O"), QStringLiteral("GuestBillBalance")),
              QStringList({QStringLiteral("RoomNum")}));
    // The separate item schema was already removed, so the items can only have survived through
    // the joined balance schema.
    EXPECT_EQ(attrsOf(out, QStringLiteral("GuestBillBalanceSchema_O"), QStringLiteral("GuestBillItem")),
              QStringList({QStringLiteral("ItemAmount")}));
}

TEST_F(KovaSchemasTest, PostRequestAlsoGivesTheInquiry)
{
    withDefaults();
    auto set = derive(declared(QStringLiteral("PostRequest"),
                               {QStringLiteral("RoomNum"), QStringLiteral("GuestNum"), QStringLiteral("PostInformation"),
                                QStringLiteral("MaximumGuestsNum"), QStringLiteral("TotalAmount")}));
    // One declaration yields two incoming schemas. PostInformation and MaximumGuestsNum go to the
    // inquiry only, RoomNum and GuestNum to the request only, and TotalAmount to both.
    EXPECT_EQ(schemaNames(*set), QStringList({QStringLiteral("PostRequestSchema_I"), QStringLiteral("PostInquirySchema_I")}));
    EXPECT_EQ(attrsOf(in, QStringLiteral("PostRequestSchema_I")),
              QStringList({QStringLiteral("RoomNum"), QStringLiteral("GuestNum"), QStringLiteral("TotalAmount")}));
    // The element type is asked for by its new name, which checks that the inquiry does not keep
    // the declared type PostRequest.
    EXPECT_EQ(attrsOf(in, QStringLiteral("PostInquirySchema_I"), QStringLiteral("PostInquiry")),
              QStringList({QStringLiteral("PostInformation"), QStringLiteral("MaximumGuestsNum"),
                           QStringLiteral("TotalAmount")}));
}

TEST_F(KovaSchemasTest, DefaultSchemasFillBothCaches)
{
    GetKovaSchemaDef(out, in);
    EXPECT_EQ(schemaNames(out), QStringList({QStringLiteral("PostAnswerSchema_O"), QStringLiteral("GuestInSchema_O"),
                                             QStringLiteral("GuestOutSchema_O"), QStringLiteral("DataresyncStartSchema_O"),
                                             QStringLiteral("DataresyncEndSchema_O")}));
    EXPECT_EQ(schemaNames(in), QStringList({QStringLiteral("PostSimpleSchema_I"), QStringLiteral("DataResyncSchema_I")}));
    EXPECT_EQ(attrsOf(in, QStringLiteral("PostSimpleSchema_I")).size(), 16);
    // The raw text is searched because the attribute list gives names only and would not show the
    // required flag.
    EXPECT_TRUE(out.GetSchemaNameXml(QStringLiteral("PostAnswerSchema_O"))
                    .contains(QStringLiteral("<AttributeType name=\"AnswerStat\" required=\"yes\"/>")));
    // With the defaults in place no declaration supplies the resync schemas.
    auto set = derive(declared(QStringLiteral("GuestOut"), {QStringLiteral("RoomNum")}));
    // GuestOutSchema_O is among the defaults too, yet the declaration still returns it.
    EXPECT_EQ(schemaNames(*set), QStringList({QStringLiteral("GuestOutSchema_O")}));
}

TEST_F(KovaSchemasTest, MergeIsTheUnionWithTheBaseFirst)
{
    // The base has RoomNum only. The second schema repeats it, adds a required GuestNum to the
    // same type and brings a type Y of its own, so the merge meets a duplicate, a new attribute
    // and a new type.
    KovaSchemaText a = KovaSchemaText::create(QStringLiteral("XSchema_I"));
    a.addElementType(QStringLiteral("X"));
    a.declare(QStringLiteral("RoomNum"));
    KovaSchemaText b = KovaSchemaText::create(QStringLiteral("XSchema_O"));
    b.addElementType(QStringLiteral("X"));
    b.declare(QStringLiteral("GuestNum"), QString(), true);
    b.declare(QStringLiteral("RoomNum"));
    b.addElementType(QStringLiteral("Y"));
    b.declare(QStringLiteral("Date"), QStringLiteral("Y"));
    const KovaSchemaText merged(MergeSchemaXml(a.text(), b.text(), QStringLiteral("XSchema")));
    EXPECT_EQ(merged.name(), QStringLiteral("XSchema"));
    EXPECT_EQ(merged.attributes(QStringLiteral("X")), QStringList({QStringLiteral("RoomNum"), QStringLiteral("GuestNum")}));
    EXPECT_EQ(merged.attributes(QStringLiteral("Y")), QStringList({QStringLiteral("Date")}));
    // The required flag of GuestNum is dropped in the merge.
    EXPECT_FALSE(merged.text().contains(QStringLiteral("required")));
    // With an empty base the other schema is taken over, but still under the name passed in.
    EXPECT_EQ(KovaSchemaText(MergeSchemaXml(QString(), b.text(), QStringLiteral("N"))).name(), QStringLiteral("N"));
}

TEST_F(KovaSchemasTest, AnnouncedSetWithItsAdaptations)
{
    // Empty caches announce nothing; the adaptation supplies no schemas of its own.
    EXPECT_EQ(AdaptKovaSchemas(out, in)->SchemaItemNum(), 0);
    // Puts a schema straight into a cache without deriving it, so the test sees the effect of the
    // adaptation alone.
    auto add = [](XmlDocClass &doc, const QString &name, const QString &type, const QStringList &attrs) {
        KovaSchemaText schema = KovaSchemaText::create(name);
        schema.addElementType(type);
        for (const QString &attr : attrs)
            schema.declare(attr);
        doc.AddSchemaCache(schema.text());
    };
    add(out, QStringLiteral("GuestMessSchema_O"), QStringLiteral("GuestMess"), {QStringLiteral("RoomNum")});
    add(in, QStringLiteral("GuestMessSchema_I"), QStringLiteral("GuestMess"), {QStringLiteral("MessageId")});
    add(in, QStringLiteral("PostInquirySchema_I"), QStringLiteral("PostInquiry"), {QStringLiteral("PostInformation")});
    add(out, QStringLiteral("WakeupSetSchema_O"), QStringLiteral("WakeupSet"), {QStringLiteral("Time")});
    // PathId is declared on both the item and the list, so the check below can tell from which of
    // the two it is removed. The type is named for the second declaration because the schema then
    // has two element types.
    KovaSchemaText postList = KovaSchemaText::create(QStringLiteral("PostListSchema_O"));
    postList.addElementType(QStringLiteral("PostListItem"));
    postList.declare(QStringLiteral("RoomNum"));
    postList.declare(QStringLiteral("PathId"));
    postList.addElementType(QStringLiteral("PostList"));
    postList.declare(QStringLiteral("PathId"), QStringLiteral("PostList"));
    postList.addItemRef(QStringLiteral("PostList"), QStringLiteral("PostListItem"));
    out.AddSchemaCache(postList.text());
    // This is the joined form that derivation leaves in the cache: the item type first, then the
    // balance type with a reference to it.
    KovaSchemaText bill = KovaSchemaText::create(QStringLiteral("GuestBillBalanceSchema_O"));
    bill.addElementType(QStringLiteral("GuestBillItem"));
    bill.declare(QStringLiteral("ItemAmount"));
    bill.addElementType(QStringLiteral("GuestBillBalance"));
    bill.declare(QStringLiteral("RoomNum"), QStringLiteral("GuestBillBalance"));
    bill.addItemRef(QStringLiteral("GuestBillBalance"), QStringLiteral("GuestBillItem"));
    out.AddSchemaCache(bill.text());

    auto set = AdaptKovaSchemas(out, in);
    // Both directions become one schema without the suffix. The incoming attributes come first,
    // then the outgoing ones, and TransNum is added although neither side has it.
    EXPECT_EQ(attrsOf(*set, QStringLiteral("GuestMessSchema")),
              QStringList({QStringLiteral("MessageId"), QStringLiteral("RoomNum"), QStringLiteral("TransNum")}));
    // The inquiry is not announced under its own name. Its attributes appear as a post request,
    // with the element type renamed to match.
    EXPECT_LT(set->GetSchemaNum(QStringLiteral("PostInquirySchema")), 0);
    EXPECT_EQ(attrsOf(*set, QStringLiteral("PostRequestSchema"), QStringLiteral("PostRequest")),
              QStringList({QStringLiteral("PostInformation")}));
    EXPECT_EQ(attrsOf(*set, QStringLiteral("WakeupSetSchema")), QStringList({QStringLiteral("Time")}));
    EXPECT_EQ(attrsOf(*set, QStringLiteral("PostListSchema"), QStringLiteral("PostListItem")),
              QStringList({QStringLiteral("RoomNum")}));
    EXPECT_EQ(attrsOf(*set, QStringLiteral("PostListSchema"), QStringLiteral("PostList")),
              QStringList({QStringLiteral("PathId")}));
    const KovaSchemaText balance(set->GetSchemaNameXml(QStringLiteral("GuestBillBalanceSchema")));
    // The joined schema is split again for the peer. The balance loses the item type and the
    // reference to it, since a leftover reference would name a type this schema no longer has.
    EXPECT_EQ(balance.elementTypeNames(), QStringList({QStringLiteral("GuestBillBalance")}));
    EXPECT_TRUE(balance.items(QStringLiteral("GuestBillBalance")).isEmpty());
    // The items become a schema of their own and carry RoomNum, which only the balance type had in
    // the cache.
    EXPECT_EQ(attrsOf(*set, QStringLiteral("GuestBillItemSchema")),
              QStringList({QStringLiteral("ItemAmount"), QStringLiteral("RoomNum")}));
    // The caches themselves stay as they were.
    EXPECT_EQ(schemaNames(out).size(), 4);
    EXPECT_EQ(schemaNames(in).size(), 2);
}

} // namespace
