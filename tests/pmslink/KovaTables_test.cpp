// The Kova identifier tables both ways and the field reader.
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "pmslink/KovaTables.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

// Checks the lookups between XML names and two-character Kova ids, the reading of fields from a
// record, and the escaping of values. Pairs that map evenly are run through both directions from
// tables, while names or ids that share a partner have tests of their own. Failures go through
// this helper, which runs a call and returns the number of the RaisedError, or 0 if none was
// raised. It fills the description only on an error, so a caller that reuses the string keeps the
// earlier text otherwise.
qint32 errorOf(const std::function<void()> &call, QString *description = nullptr)
{
    try {
        call();
    } catch (const RaisedError &error) {
        if (description)
            *description = error.description();
        return error.number();
    }
    return 0;
}

// One table row: the XML name and the Kova id that belongs to it.
struct Pair
{
    const char *name;
    const char *id;
};

// Rows that map the same both ways, the numbered families among them.
const Pair RoundTrips[] = {
    {"LinkAlive", "LA"},        {"Schema", "LR"},          {"GuestIn", "GI"},         {"RoomAssignment", "VA"},
    {"PostRequest", "PR"},      {"CcCurrency", "$X"},      {"CancelReply", "$Y"},     {"GuestCheckdetail", "CK"},
    {"GuestMessText", "XT"},    {"DataThrough", "DX"},
};

// The numbered families change prefix or digit along the way. DefRef0 is "G+" and DefRef1 starts
// at "A0", so DefRef10 is "A9". ServiceCharge0 is "SC", 1 is "%1", and from 10 on letters continue
// the count, so 12 is "%C" and 19 is "%J".
const Pair FieldRoundTrips[] = {
    {"CreditcardNum", "$#"}, {"GuestNum", "G#"},       {"DefRef0", "G+"},      {"DefRef1", "A0"},
    {"DefRef10", "A9"},      {"Discount0", "D0"},      {"Discount13", "&3"},   {"Subtotal9", "S9"},
    {"Subtotal15", "+5"},    {"Subtotal20", "+A"},     {"ServiceCharge0", "SC"}, {"ServiceCharge1", "%1"},
    {"ServiceCharge12", "%C"}, {"ServiceCharge19", "%J"}, {"Tax7", "T7"},      {"CrossReference3", "X3"},
    {"GuestName", "GN"},     {"GuestShareflag", "GS"}, {"DialedDigits", "DD"}, {"WSNum", "WS"},
};

TEST(KovaTables, RecordTypesMapBothWays)
{
    for (const Pair &row : RoundTrips) {
        EXPECT_EQ(XmlToKovaRec(QLatin1String(row.name)), QLatin1String(row.id)) << row.name;
        EXPECT_EQ(KovaToXmlRec(QLatin1String(row.id)), QLatin1String(row.name)) << row.id;
    }
}

TEST(KovaTables, UnevenRecordRows)
{
    // PostInquiry is written as "PR", which reads back as PostRequest; only "PQ" reads as
    // PostInquiry.
    EXPECT_EQ(XmlToKovaRec(QStringLiteral("PostInquiry")), QStringLiteral("PR"));
    EXPECT_EQ(KovaToXmlRec(QStringLiteral("PQ")), QStringLiteral("PostInquiry"));
    EXPECT_EQ(XmlToKovaRec(QStringLiteral("GuestMessTextItem")), QStringLiteral("XT"));
    QString description;
    // Names are matched with case, so "guestin" is refused although GuestIn exists.
    EXPECT_EQ(errorOf([] { XmlToKovaRec(QStringLiteral("guestin")); }, &description), Parse_InvRecType);
    EXPECT_EQ(description, QStringLiteral("Action \"guestin\" not supported"));
    EXPECT_EQ(errorOf([] { XmlToKovaRec(QStringLiteral("PQ")); }), Parse_InvRecType);
    EXPECT_EQ(errorOf([] { KovaToXmlRec(QStringLiteral("RA")); }, &description), Parse_InvRecType);
    // Only the start is compared because the message for "RA" goes on with a hint that "ZZ" does
    // not get.
    EXPECT_TRUE(description.startsWith(QStringLiteral("RecordType \"RA\" not supported (\"RA\" for")));
    EXPECT_EQ(errorOf([] { KovaToXmlRec(QStringLiteral("ZZ")); }, &description), Parse_InvRecType);
    EXPECT_EQ(description, QStringLiteral("RecordType \"ZZ\" not supported"));
}

TEST(KovaTables, FieldIdsMapBothWays)
{
    for (const Pair &row : FieldRoundTrips) {
        EXPECT_EQ(XmlToKovaField(QLatin1String(row.name)), QLatin1String(row.id)) << row.name;
        EXPECT_EQ(KovaToXmlField(QLatin1String(row.id)), QLatin1String(row.name)) << row.id;
    }
}

TEST(KovaTables, UnevenFieldRowsAndFamilyBounds)
{
    // Two names may share an id, but the id reads back as one of them: "GN" gives GuestName and
    // "GS" gives GuestShareflag.
    EXPECT_EQ(XmlToKovaField(QStringLiteral("GuestFormattedname")), QStringLiteral("GN"));
    EXPECT_EQ(XmlToKovaField(QStringLiteral("GuestShareflagOld")), QStringLiteral("GS"));
    EXPECT_EQ(KovaToXmlField(QStringLiteral("PD")), QStringLiteral("DialedDigits"));
    // FieldSeparator can be read but not written; the loop below expects the name to be refused.
    EXPECT_EQ(KovaToXmlField(QStringLiteral("FS")), QStringLiteral("FieldSeparator"));
    // The numbered names lie just past the end of their family, such as Subtotal21 after
    // Subtotal20, "+A".
    for (const char *name : {"FieldSeparator", "DefRef11", "Discount20", "Subtotal21", "ServiceCharge20", "Tax10",
                             "DefRefX", "Unknown"}) {
        QString description;
        EXPECT_EQ(errorOf([name] { XmlToKovaField(QLatin1String(name)); }, &description), Parse_ItemNotFound) << name;
        EXPECT_EQ(description, QStringLiteral("Attribute \"%1\" not supported").arg(QLatin1String(name)));
    }
    // "%0" is refused because ServiceCharge0 has the id "SC", and "%K" because the family ends
    // with "%J".
    for (const char *id : {"%0", "%K", "ZZ", "A"}) {
        QString description;
        EXPECT_EQ(errorOf([id] { KovaToXmlField(QLatin1String(id)); }, &description), Parse_ItemNotFound) << id;
        EXPECT_EQ(description, QStringLiteral("Field \"%1\" not supported").arg(QLatin1String(id)));
    }
}

TEST(KovaTables, GetKovaFieldWalksRepeatedFields)
{
    const QString rec = QStringLiteral("PL|PMCA|P#1|PMVI|");
    qint32 next = -1;
    EXPECT_EQ(GetKovaField(QStringLiteral("PM"), rec, 0, &next), QStringLiteral("CA"));
    // Counted from one, 15 is the position of the "V" in "PMVI", the value of the next PM field.
    // Passing it back as the start returns that value, and 0 then says that no further PM follows.
    EXPECT_EQ(next, 15);
    EXPECT_EQ(GetKovaField(QStringLiteral("PM"), rec, 15, &next), QStringLiteral("VI"));
    EXPECT_EQ(next, 0);
    EXPECT_EQ(GetKovaFieldValues(QStringLiteral("PM"), rec), QStringList({QStringLiteral("CA"), QStringLiteral("VI")}));
}

TEST(KovaTables, GetKovaFieldEdges)
{
    qint32 next = -1;
    EXPECT_EQ(GetKovaField(QStringLiteral("rn"), QStringLiteral("GI|RN101|G#4|"), 0, &next), QStringLiteral("101"));
    EXPECT_EQ(GetKovaField(QStringLiteral("GL"), QStringLiteral("GI|RN101|"), 0, &next), QString());
    // A field that is not found sets the position to 0, while the empty record below leaves it
    // untouched at 7.
    EXPECT_EQ(next, 0);
    next = 7;
    EXPECT_EQ(GetKovaField(QStringLiteral("RN"), QString(), 0, &next), QString());
    EXPECT_EQ(next, 7);
    // A field that is present but empty reads the same as a missing one.
    EXPECT_EQ(GetKovaField(QStringLiteral("SF"), QStringLiteral("GI|RN101|SF|"), 0, &next), QString());
    // A value that no "|" closes is a malformed record, not a crash.
    EXPECT_EQ(errorOf([] { GetKovaField(QStringLiteral("RN"), QStringLiteral("GI|RN101"), 0); }), Parse_InvRecType);
}

TEST(KovaTables, EscapeRoundTrip)
{
    // The semicolon has to be doubled before "|" turns into a single one. The other way round,
    // "a;b|c" would become "a;;b;;c" and read back as "a;b;c", losing the "|".
    EXPECT_EQ(KovaEscape(QStringLiteral("a;b|c")), QStringLiteral("a;;b;c"));
    EXPECT_EQ(KovaUnescape(QStringLiteral("a;;b;c")), QStringLiteral("a;b|c"));
}

} // namespace
