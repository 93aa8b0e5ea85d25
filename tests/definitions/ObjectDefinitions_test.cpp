// The object node: routing targets and attributes, cross postings and the
// printer node with its routing per workstation.
#include "DefinitionTestKit.h"

#include "core/ObjPropertyCol.h"
#include "definitions/ObjectDefinitions.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

using namespace qor;
using namespace qortest;

namespace {

// Declares a whole object node, including its printer child, for the object a test names. Device
// objects (QOR) and the PMS side go through the same entry point, and ObjName alone decides which
// set of attributes results.
class ObjectDefinitionsTest : public DefinitionTest
{
protected:
    qint32 declare(const QString &objName, bool raise = false)
    {
        objects.set(QStringLiteral("ObjName"), objName);
        return DefQorObject(objects, editor, desc, raise);
    }
    ObjPropertyCol objects;
    QString desc;
};

const QString Qor1 = QStringLiteral("./QOR5/QOR1");
const QString Prn1 = QStringLiteral("./QOR5/QOR1/PRN");

// A QOR object is routed to PMS objects and a PMS object to QOR objects.
TEST_F(ObjectDefinitionsTest, TargetLists)
{
    struct Case
    {
        const char *xml;
        const char *objName;
        QStringList targets;
    };
    // Required="N" does not exclude PMS2. NoProcess joins the list where PMS1 finds QOR1 and QOR2;
    // with QOR2 but no QOR1 the answer is the single name QOR1. PMS7X and PMS07 are passed over,
    // so the suffix must be a plain number without a leading zero.
    const Case cases[] = {
        {"<QOR5><QOR1/><PMS1/></QOR5>", "QOR1", {"PMS1"}},
        {"<QOR5><QOR1/><PMS1 Required=\"Y\"/><PMS2 Required=\"N\"/></QOR5>", "QOR1", {"PMS1", "PMS2"}},
        // A gap in the numbering does not hide the later objects.
        {"<QOR5><QOR1/><PMS1 Required=\"Y\"/><PMS3 Required=\"Y\"/></QOR5>", "QOR1", {"PMS1", "PMS3"}},
        {"<QOR5><QOR1 Required=\"Y\"/><QOR2 Required=\"Y\"/><PMS1/></QOR5>", "PMS1", {"QOR1", "QOR2", "NoProcess"}},
        {"<QOR5><QOR2 Required=\"Y\"/><PMS1/></QOR5>", "PMS1", {"QOR1"}},
        {"<QOR5><QOR1/><PMS1 Required=\"Y\"/><PMS7X Required=\"Y\"/><PMS07 Required=\"Y\"/></QOR5>", "QOR1", {"PMS1"}},
    };
    for (const Case &c : cases) {
        load(QString::fromLatin1(c.xml));
        EXPECT_EQ(GetRoutingTargets(QString::fromLatin1(c.objName)), c.targets) << c.xml;
    }
}

// PMS3 exists and stays, while PMS2 and PMS9 do not exist and fall back to PMS1. The suffix of a
// routing attribute carries over to its partner: PathId1 brings SetPathId1 with the value 1.
TEST_F(ObjectDefinitionsTest, PathIdNamingALaterPmsObjectStays)
{
    load(QStringLiteral("<QOR5><QOR1 PathId1=\"PMS3\" PathId2=\"PMS2\" PathIdX=\"PMS9\"/><PMS1 Required=\"Y\"/>"
                        "<PMS3 Required=\"Y\"/><GENERAL/></QOR5>"));
    declare(QStringLiteral("QOR1"));
    EXPECT_EQ(attr(Qor1, QStringLiteral("PathId1")), QStringLiteral("PMS3"));
    EXPECT_EQ(attr(Qor1, QStringLiteral("PathId2")), QStringLiteral("PMS1"));
    EXPECT_EQ(attr(Qor1, QStringLiteral("PathIdX")), QStringLiteral("PMS1"));
    EXPECT_EQ(attr(Qor1, QStringLiteral("SetPathId1")), QStringLiteral("1"));
    EXPECT_EQ(suggestions(Qor1, QStringLiteral("PathId1")), QStringList({"PMS1", "PMS3"}));
}

// The node has just an empty PathId. It is filled with PMS1, and since its name has no suffix,
// SetPathId is written with an empty value.
TEST_F(ObjectDefinitionsTest, FreshDeviceObject)
{
    load(QStringLiteral("<QOR5><QOR1 PathId=\"\"/><PMS1/><GENERAL/></QOR5>"));
    declare(QStringLiteral("QOR1"));
    for (const auto &[name, value] : QList<QPair<const char *, const char *>>{
             {"ObjCaption", "QOR1"}, {"Required", "Y"}, {"GetPathId", "PathId"}, {"PathId", "PMS1"},
             {"SetPathId", ""}, {"PathIdX", "PMS1"}, {"RefNum", "20"}})
        EXPECT_EQ(attr(Qor1, QString::fromLatin1(name)), QString::fromLatin1(value)) << name;
    // The expected value is empty, so comparing the text might not prove that the attribute was
    // written; presence is checked separately.
    EXPECT_TRUE(has(Qor1, QStringLiteral("SetPathId")));
    EXPECT_FALSE(has(Qor1, QStringLiteral("AddXPost")));
    // RouteBy is read on the PMS side, as the last test of these shows, and a device object does
    // not get it.
    EXPECT_FALSE(has(Qor1, QStringLiteral("RouteBy")));
    EXPECT_EQ(attr(Qor1 + QStringLiteral("/CONFIG/ObjCaption"), QStringLiteral("ToolTip")),
              QStringLiteral("Define an individual object name for the QOR5Form.Caption (max. 20 character, "
                             "default=\"QOR1\")"));
    // The printer node: no printer, the fifth format, and one routing for
    // this computer to the standard printer.
    EXPECT_EQ(attr(Prn1, QStringLiteral("PrinterName")), QStringLiteral("\\No Printer\\"));
    // No tray is declared as long as no printer is chosen.
    EXPECT_FALSE(has(Prn1, QStringLiteral("PaperTray")));
    EXPECT_EQ(attr(Prn1, QStringLiteral("FormatOptions")), QStringLiteral("(112) NewPage+CenterPage"));
    EXPECT_EQ(attr(Prn1, QStringLiteral("PageSize")), QStringLiteral("0"));
    EXPECT_EQ(attr(Prn1, QStringLiteral("ControlChars")), QString());
    EXPECT_EQ(attr(Prn1, QStringLiteral("PrinterName_FRONT01")), QStringLiteral("\\Standard Printer\\"));
}

// The node has what it needs except the routing for this computer, so the run passes the object
// attributes and raises in the printer part. In the XML literal, \\\" stands for a backslash
// followed by the closing quote of the attribute.
TEST_F(ObjectDefinitionsTest, RaiseFlagOnAPrinterNodeWithoutRouting)
{
    load(QStringLiteral("<QOR5><QOR1 ObjCaption=\"A\" Required=\"Y\" GetPathId=\"PathId\" PathIdX=\"PMS1\" "
                        "RefNum=\"20\"><PRN PrinterName=\"\\No Printer\\\" FormatOptions=\"(0) LinePrint\" "
                        "PageSize=\"0\" ControlChars=\"\"/></QOR1><PMS1/><GENERAL/></QOR5>"));
    try {
        declare(QStringLiteral("QOR1"), true);
        FAIL() << "no error";
    } catch (const RaisedError &error) {
        EXPECT_EQ(error.number(), Config_AttrNotFound);
        EXPECT_EQ(error.source(), QStringLiteral("DefObjCol/DefQorObject"));
    }
    // The missing routing is written before the error is raised, so the same call succeeds the
    // second time. The 0 also confirms that nothing else was missing.
    EXPECT_EQ(attr(Prn1, QStringLiteral("PrinterName_FRONT01")), QStringLiteral("\\Standard Printer\\"));
    EXPECT_EQ(declare(QStringLiteral("QOR1"), true), 0);
}

// Covers the printer choices side by side: a named printer with trays, one without a choice of
// trays, the standard printer, and a name that is not among the known printers.
TEST_F(ObjectDefinitionsTest, PrintersTraysAndWorkstations)
{
    load(QStringLiteral("<QOR5><QOR1><PRN PrinterName=\"Front Desk\" PrinterName_WS1=\"Slip\" "
                        "PrinterName_WS2=\"\\Standard Printer\\\" PrinterName_WS3=\"Gone\" PageSize_WS1=\"5\"/>"
                        "</QOR1><PMS1/><GENERAL/></QOR5>"));
    declare(QStringLiteral("QOR1"));
    EXPECT_EQ(suggestions(Prn1, QStringLiteral("PaperTray")), QStringList({"(1) Upper", "(7) Manual"}));
    // With two trays to choose from, the default is the second one, not the first in the list.
    EXPECT_EQ(attr(Prn1, QStringLiteral("PaperTray")), QStringLiteral("(7) Manual"));
    EXPECT_EQ(attr(Prn1, QStringLiteral("PaperTray_WS1")), QStringLiteral("(4) standard only"));
    // A workstation's paper size accepts only 0.
    EXPECT_EQ(attr(Prn1, QStringLiteral("PageSize_WS1")), QStringLiteral("0"));
    EXPECT_FALSE(has(Prn1, QStringLiteral("PaperTray_WS2")));
    // "Gone" is not among the suggested printers, so the entry falls back to no printer and, like
    // the standard printer on WS2, gets no tray.
    EXPECT_EQ(attr(Prn1, QStringLiteral("PrinterName_WS3")), QStringLiteral("\\No Printer\\"));
    EXPECT_FALSE(has(Prn1, QStringLiteral("PaperTray_WS3")));
    // The routing for this computer is added when there is none at all; here three workstations
    // already have one.
    EXPECT_FALSE(has(Prn1, QStringLiteral("PrinterName_FRONT01")));
    EXPECT_EQ(suggestions(Prn1, QStringLiteral("PrinterName_WS1")),
              QStringList({"\\No Printer\\", "\\Standard Printer\\", "Front Desk", "Slip"}));
}

TEST_F(ObjectDefinitionsTest, CrossPostingPaymentMethods)
{
    load(QStringLiteral("<QOR5><QOR1 PathId2=\"PMS1\" AddXPost=\"1\" PathIdA=\"PMS1\"/><PMS1/><GENERAL/></QOR5>"));
    // The routing suffix is the index into this array. PathId2 picks element 2, "VI|MC", which is
    // split at '|' and offered after an empty choice. The suffix A is no number, so PathIdA gets
    // the empty choice alone.
    objects.set(QStringLiteral("AddXPayMeth"),
                Variant::array({Variant(QString()), Variant(QString()), Variant(QStringLiteral("VI|MC"))}));
    declare(QStringLiteral("QOR1"));
    EXPECT_EQ(suggestions(Qor1, QStringLiteral("AddXPostPM_2")), QStringList({"", "VI", "MC"}));
    EXPECT_EQ(suggestions(Qor1, QStringLiteral("AddXPostPM_A")), QStringList({""}));
    EXPECT_TRUE(has(Qor1, QStringLiteral("AddXPostPM_2")));
    // Two routings share one AddXPost switch, which must be defined once and not per routing.
    EXPECT_EQ(definitions(Qor1).count(QStringLiteral("AddXPost")), 1);
}

// A routing suffix is a number from the configuration's attribute names; one
// at the edge of 64 bits names no payment-method element of a list that
// starts at 1, it does not wrap onto one.
TEST_F(ObjectDefinitionsTest, CrossPostingSuffixAtTheEdgeOf64Bits)
{
    struct Case {
        const char *suffix;
        QStringList methods;
    };
    // Subtracting the lower bound 1 turns suffix 1 into offset 0, which is VI. For
    // -9223372036854775807 it gives the smallest 64-bit value, and for -9223372036854775808 the
    // difference no longer fits. These two and the largest value must offer the empty choice
    // alone.
    const Case cases[] = {
        {"1", {"", "VI"}},
        {"-9223372036854775807", {""}},
        {"-9223372036854775808", {""}},
        {"9223372036854775807", {""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.suffix);
        const QString suffix = QString::fromLatin1(c.suffix);
        // The suffix is pasted into the attribute name. A minus sign is allowed there because it
        // is not the first character.
        load(QStringLiteral("<QOR5><QOR1 PathId%1=\"PMS1\" AddXPost=\"1\"/><PMS1/><GENERAL/></QOR5>").arg(suffix));
        // The second argument makes the list start at 1, unlike the previous test, where elements
        // count from 0.
        objects.set(QStringLiteral("AddXPayMeth"), Variant::array({Variant(QStringLiteral("VI"))}, 1));
        declare(QStringLiteral("QOR1"));
        EXPECT_EQ(suggestions(Qor1, QStringLiteral("AddXPostPM_") + suffix), c.methods);
    }
}

// RouteBy names the attribute family that is checked: the unknown QOR9 in KeyCoder1 becomes QOR1,
// whereas the same value in WSNum1 stays untouched. NoProcess is a valid target on this side. The
// GetPathId and Set... attributes of a device object are not created.
TEST_F(ObjectDefinitionsTest, PmsSideRoutesByItsAttribute)
{
    load(QStringLiteral("<QOR5><QOR1 Required=\"Y\"/><PMS1 RouteBy=\"KeyCoder\" KeyCoder1=\"QOR9\" "
                        "KeyCoderX=\"NoProcess\" WSNum1=\"QOR9\"/><GENERAL/></QOR5>"));
    declare(QStringLiteral("PMS1"));
    const QString pms = QStringLiteral("./QOR5/PMS1");
    EXPECT_EQ(attr(pms, QStringLiteral("KeyCoder1")), QStringLiteral("QOR1"));
    EXPECT_EQ(attr(pms, QStringLiteral("KeyCoderX")), QStringLiteral("NoProcess"));
    EXPECT_EQ(attr(pms, QStringLiteral("WSNum1")), QStringLiteral("QOR9"));
    EXPECT_FALSE(has(pms, QStringLiteral("GetPathId")));
    EXPECT_FALSE(has(pms, QStringLiteral("SetKeyCoder1")));
}

} // namespace
