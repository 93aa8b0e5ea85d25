// The transfer tables a device object builds from the configuration each
// PMS sends over its link, and the routing by extension and payment method
// that they allow.
#include "MultiPmsRig.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Every input arrives as a record fed to an object, and results are read back from the
// configuration, the monitor texts and the errors seen, so no test touches a transfer table
// directly.
class TransferTest : public HotelTest
{
protected:
    // The attributes go into the element as they are, so the caller writes the quotes and any XML
    // escaping.
    void pmsConf(const QString &pms, const QString &attrs)
    {
        feed(pms, QStringLiteral("<LinkPmsConf %1/>").arg(attrs));
    }
    QString qor3(const QString &attr) { return ReadConf(QStringLiteral("./QOR5/QOR3"), attr, true); }
    // Filters on both the object and the number, so a test can demand an exact count without other
    // objects' errors disturbing it. The texts keep the order in which they were seen.
    QStringList objectErrors(const QString &object, qint32 number) const
    {
        QStringList d;
        for (const Seen &e : errors)
            if (e.object == object && e.number == number)
                d << e.descr;
        return d;
    }
};

TEST_F(TransferTest, APmsConfigurationNamesItsObjectAndFillsTheTables)
{
    build();
    // VISA carries the outlets 1 and 2 after its comma, CASH has no outlets, and ROOM is also
    // named by RoomPayMethod. The checks below depend on these three forms.
    pmsConf(QStringLiteral("PMS2"),
            QStringLiteral("PathId=\"2\" DefRef5=\"100|200...203\" DefRef6=\"VISA,1:2|CASH|ROOM\" RoomPayMethod=\"ROOM\""));
    EXPECT_EQ(qor3(QStringLiteral("PathId2")), u"PMS2");
    EXPECT_TRUE(monHas(QStringLiteral("QOR3"), QStringLiteral("Added PathId2=\"PMS2\" in ")));
    EXPECT_TRUE(monHas(QStringLiteral("QOR3"), QStringLiteral("Receiving ExtNum(5) TransTable for PathId=\"2\"")));
    EXPECT_TRUE(monHas(QStringLiteral("QOR3"), QStringLiteral("Receiving PayMeth(3) TransTable for PathId=\"2\"")));
    // The path's payment methods may be cross-posted from the other path.
    const Variant addX = GetColItem(form(QStringLiteral("QOR3")).PropertyCol(), QStringLiteral("AddXPayMeth"));
    // Both checks are fatal, because the lines below index elements 0 and 1.
    ASSERT_TRUE(addX.isArray());
    ASSERT_EQ(addX.elements().size(), 2);
    // Of "VISA,1:2|CASH|ROOM" the outlet list is dropped, and ROOM is left out as the room payment
    // method.
    EXPECT_EQ(addX.elements()[0].toString(), u"VISA|CASH");
    EXPECT_EQ(addX.elements()[1].toString(), u"");
    EXPECT_EQ(qor3(QStringLiteral("AddXPost")), u"0");
    EXPECT_TRUE(monHas(QStringLiteral("QOR3"), QStringLiteral("Added \"AddXPost\" property in ")));
    // The editor shows what the objects learnt.
    EXPECT_GT(host.reopened, 0);

    // A repeated configuration writes nothing again, and the editor is left
    // as it is.
    mon.clear();
    // Set back together with the monitor, since the first configuration already raised the counter
    // and left a PathId2 text that would spoil the two checks below.
    host.reopened = 0;
    // Only the path number is the same as before: the extension list is shorter and DefRef6 is
    // missing, yet the editor must not be reopened.
    pmsConf(QStringLiteral("PMS2"), QStringLiteral("PathId=\"2\" DefRef5=\"100\""));
    EXPECT_FALSE(monHas(QStringLiteral("QOR3"), QStringLiteral("PathId2=")));
    EXPECT_EQ(host.reopened, 0);

    // Another PMS object that serves path 2 now: the attribute is replaced.
    build(HotelConf(), QStringLiteral("1|2"), QStringLiteral("3"));
    // Reset after the build, so that only the record fed next can satisfy the check for a reopened
    // editor.
    host.reopened = 0;
    pmsConf(QStringLiteral("PMS1"), QStringLiteral("PathId=\"2\""));
    EXPECT_EQ(ReadConf(QStringLiteral("./QOR5/QOR1"), QStringLiteral("PathId2")), u"PMS1");
    EXPECT_TRUE(monHas(QStringLiteral("QOR1"), QStringLiteral("Overwrite PathId2=\"PMS2\"-->\"PMS1\" in ")));
    EXPECT_GT(host.reopened, 0);
}

TEST_F(TransferTest, ExtensionsRouteToTheirPath)
{
    struct Case
    {
        const char *ext;
        QStringList reaches;
        QString note;
    };
    // 202 lies inside 200...203, 0103 is the upper end of its range and keeps its leading zero,
    // and 999 is in neither table, so it goes to the default object with a note.
    const Case cases[] = {
        {"100", {"PMS2"}, {}},
        {"202", {"PMS2"}, {}},
        {"0101", {"PMS1"}, {}},
        {"0103", {"PMS1"}, {}},
        {"999", {"PMS1"},
         QStringLiteral("\"PathId\" for ExtNum=\"999\" not found in PmsTrTab, sending record to default object "
                        "PathIdX=\"PMS1\"")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ext);
        build();
        pmsConf(QStringLiteral("PMS1"), QStringLiteral("PathId=\"1\" DefRef5=\"0101...0103\""));
        // The range 300...299 runs backwards. No case dials either number; it must merely leave
        // the entries before it working.
        pmsConf(QStringLiteral("PMS2"), QStringLiteral("PathId=\"2\" DefRef5=\"100|200...203|300...299\""));
        clearSeen();
        feed(QStringLiteral("QOR3"),
             record(QStringLiteral("PostSimpleSchema_I"), {{"WSNum", "7"},
                                                           {"PostType", "1"},
                                                           {"RequestType", "16"},
                                                           {"PostInformation", QString::fromLatin1(c.ext)}}));
        EXPECT_EQ(reached(QStringLiteral("PostSimple")), c.reaches);
        // An empty note means nothing is checked here, not that the monitor must stay silent.
        if (!c.note.isEmpty())
            EXPECT_TRUE(monHas(QStringLiteral("QOR3"), c.note));
    }
}

TEST_F(TransferTest, PaymentMethodsAndOutletsRouteToThePmsThatTakesThem)
{
    struct Case
    {
        const char *what;
        const char *schema;
        const char *method;
        const char *outlet;
        QStringList reaches;
        QString note;
    };
    // The outcome follows from the two tables fed below. VISA at 10 misses PMS2's outlet 20, and
    // CA at 12 misses 10:11, so both fall back to PMS1. AMEX at 10 fits PMS1, which names no
    // outlet for it, and PMS2, which names 10.
    const Case cases[] = {
        {"only PMS2 takes VISA", "PostRequestSchema_I", "VISA", "20", {"PMS2"}, {}},
        {"VISA at an outlet PMS2 does not serve", "PostRequestSchema_I", "VISA", "10", {"PMS1"},
         QStringLiteral("MultiPMS Outlet configuration(IACC) for PaymentMethod=\"VISA\"")},
        {"CA of outlet 10", "PostRequestSchema_I", "CA", "11", {"PMS1"}, {}},
        {"CA without outlet", "PostRequestSchema_I", "CA", "", {"PMS1"}, {}},
        {"nobody takes CA at outlet 12", "PostRequestSchema_I", "CA", "12", {"PMS1"},
         QStringLiteral("MultiPMS Outlet configuration(IACC) for PaymentMethod=\"CA\" is invalid")},
        {"both take AMEX: an inquiry asks both", "PostInquirySchema_I", "AMEX", "10", {"PMS1", "PMS2"}, {}},
        {"both take AMEX: a request goes to the first", "PostRequestSchema_I", "AMEX", "10", {"PMS1"},
         QStringLiteral("MultiPMS Outlet configuration(IACC) for PaymentMethod=\"AMEX\"")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        build();
        pmsConf(QStringLiteral("PMS1"), QStringLiteral("PathId=\"1\" DefRef6=\"CA,10:11|AMEX|ROOM\" RoomPayMethod=\"ROOM\""));
        pmsConf(QStringLiteral("PMS2"), QStringLiteral("PathId=\"2\" DefRef6=\"VISA,20|AMEX,10\""));
        clearSeen();
        // The array behind this list lives as long as the variable itself, so it may be passed on
        // within this pass but not kept beyond it.
        std::initializer_list<std::pair<const char *, QString>> attrs = {
            {"WSNum", "7"}, {"TotalAmount", "5"}, {"PaymentMethod", QString::fromLatin1(c.method)},
            {"SalesOutlet", QString::fromLatin1(c.outlet)}};
        QString xml = record(QString::fromLatin1(c.schema), attrs);
        feed(QStringLiteral("QOR3"), xml);
        // The element name is taken from the record built, so one check serves both the request
        // and the inquiry schema.
        EXPECT_EQ(reached(ElementOf(xml)), c.reaches);
        if (!c.note.isEmpty())
            EXPECT_TRUE(monHas(QStringLiteral("QOR3"), c.note)) << c.note.toStdString();
    }
}

TEST_F(TransferTest, APathThatNoPmsNamedYetIsLeftOutOfThePaymentRouting)
{
    build();
    pmsConf(QStringLiteral("PMS2"), QStringLiteral("PathId=\"2\" DefRef6=\"VISA\""));
    // Precondition of the test: PMS1 sent no configuration, so path 1 has no object name.
    ASSERT_TRUE(qor3(QStringLiteral("PathId1")).isEmpty());
    clearSeen();
    feed(QStringLiteral("QOR3"), record(QStringLiteral("PostRequestSchema_I"),
                                        {{"WSNum", "7"}, {"TotalAmount", "5"}, {"PaymentMethod", "VISA"}}));
    EXPECT_EQ(reached(QStringLiteral("PostRequest")), QStringList{"PMS2"});
    EXPECT_TRUE(errors.empty());
}

// Outlet 11 is claimed by path 1 for CA and by path 2 for VISA. The differing payment methods do
// not resolve it, because the outlet alone must lead to one path.
TEST_F(TransferTest, AnOutletOfTwoPathsIsAConflict)
{
    build();
    pmsConf(QStringLiteral("PMS1"), QStringLiteral("PathId=\"1\" DefRef6=\"CA,10:11\""));
    pmsConf(QStringLiteral("PMS2"), QStringLiteral("PathId=\"2\" DefRef6=\"VISA,11\""));
    const QStringList d = objectErrors(QStringLiteral("QOR3"), Config_InvValue);
    ASSERT_EQ(d.size(), 1);
    EXPECT_EQ(d[0], QStringLiteral("Invalid MultiPms configuration:\r\nNo integer PathId2/PathId1<-->PayMethode(VISA)/"
                                   "SalesOutlet(11) relation detected"));
}

TEST_F(TransferTest, TwoPmsObjectsWithOnePathNumberChangeNothing)
{
    // Both PMS objects get path 2, so the configuration fed next cannot be tied to one of them.
    build(HotelConf(), QStringLiteral("2"), QStringLiteral("2"));
    pmsConf(QStringLiteral("PMS2"), QStringLiteral("PathId=\"2\" DefRef5=\"100\""));
    const QStringList d = objectErrors(QStringLiteral("QOR3"), Config_InvValue);
    ASSERT_EQ(d.size(), 1);
    EXPECT_EQ(d[0], u"Invalid MultiPms configuration: PMS1/PMS2 have the same PathId=\"2\"");
    // The conflict must stop the record before the path's name is written and before its extension
    // table is taken in.
    EXPECT_TRUE(qor3(QStringLiteral("PathId2")).isEmpty());
    EXPECT_FALSE(monHas(QStringLiteral("QOR3"), QStringLiteral("Receiving ExtNum")));
}

TEST_F(TransferTest, APathNumberThatIsNoPlainNumberChangesNothing)
{
    struct Case
    {
        const char *pathId;
        bool reported;
    };
    // The first three values hold no leading number above zero and are dropped silently. 1.5 and
    // 12345678 do begin with one and are reported, once each.
    const Case cases[] = {{"0", false}, {"", false}, {"X1", false}, {"1.5", true}, {"12345678", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pathId);
        build();
        pmsConf(QStringLiteral("PMS2"), QStringLiteral("PathId=\"%1\" DefRef5=\"100\"").arg(QString::fromLatin1(c.pathId)));
        EXPECT_FALSE(monHas(QStringLiteral("QOR3"), QStringLiteral("Receiving ExtNum")));
        EXPECT_FALSE(monHas(QStringLiteral("QOR3"), QStringLiteral("Added PathId")));
        EXPECT_EQ(objectErrors(QStringLiteral("QOR3"), Parse_InvAttrValue).size(), c.reported ? 1 : 0);
    }
}

} // namespace
