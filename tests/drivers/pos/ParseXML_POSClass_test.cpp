// The generic XML point-of-sale driver on the rig: the vendor's link set-up,
// its documents renamed into actions and the PMS side's answers renamed back,
// and the documents it refuses or drops.
#include "drivers/common/DriverRig.h"
#include "support/EntryForm.h"

#include "drivers/pos/ParseXML_POSClass.h"
#include "drivers/pos/PosDrivers.h"
#include "core/QorErrorModule.h"
#include "monitor/MonLineTags.h"
#include "monitor/LinkStateNames.h"
#include "xml/XmlConfigModule.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Runs the XML_POS driver in both directions: vendor XML goes in through receive() and comes out
// as actions, PMS-side answers go in through send() and come out as vendor text. Each rig test
// starts the driver with startWith() and then calls describe(), because a document that arrives
// before the vendor's LinkDescription yields nothing. What the driver produces lands in the rig's
// sink (received, sent, errors, mon), and the assertions read it after each step. The name mapping
// is also checked directly, without a rig, and the simulation test puts an EntryForm in the user's
// place.
class XmlPosTest : public DriverRig
{
protected:
    void startWith() { start(QStringLiteral("XML_POS"), RegisterPosDrivers); }
    // The vendor describes itself; what the controller got, by root name.
    QStringList describe(const QString &description = QStringLiteral(R"(<LinkDescription VerNum="1.0"/>)"))
    {
        // A letter must follow the bracket, so an XML declaration or a closing tag is passed over
        // and the first match is the root element.
        static const QRegularExpression root(QStringLiteral("<([A-Za-z]\\w*)"));
        receive(description);
        QStringList roots;
        for (const QString &xml : sink.received)
            roots.append(root.match(xml).captured(1));
        return roots;
    }
    // Returns the action when the document gave exactly one. With another count it returns a
    // placeholder such as "<0 documents>", so a comparison fails with the count in its message
    // instead of indexing an empty list.
    QString received(const QString &vendorXml)
    {
        const QStringList actions = receive(vendorXml);
        return actions.size() == 1 ? actions[0] : QStringLiteral("<%1 documents>").arg(actions.size());
    }
};

// The vendor's name depends on the schema as well as the attribute: ClearText is
// PostingDescription in a request but ResponseText in an answer. DefRef0 is a case of its own,
// while DefRef5 and DefRef100 keep their number behind "Reference". A name that doesn't match
// exactly comes back unchanged, as DefRef5x and the lower-case postnum do.
TEST(XmlPosNames, VendorNamesFollowTheTableCaseIncluded)
{
    const struct
    {
        const char *name, *schema, *vendor;
    } cases[] = {
        {"PostInformation", "PostInquirySchema_I", "InquiryInformation"},
        {"PostNum", "PostAnswerSchema_O", "SequenceNumber"},
        {"ClearText", "PostRequestSchema_I", "PostingDescription"},
        {"ClearText", "PostAnswerSchema_O", "ResponseText"},
        {"DefRef0", "PostListSchema_O", "ProfileId"},
        {"DefRef5", "PostListSchema_O", "Reference5"},
        {"DefRef100", "PostListSchema_O", "Reference100"},
        {"DefRef5x", "PostListSchema_O", "DefRef5x"},
        {"GuestVip", "PostListSchema_O", "Vip"},
        {"postnum", "PostAnswerSchema_O", "postnum"},
        {"TotalAmount", "PostRequestSchema_I", "TotalAmount"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParseXML_POSClass::VendorAttrName(QLatin1String(c.name), QLatin1String(c.schema)),
                  QLatin1String(c.vendor))
            << c.name;
}

TEST_F(XmlPosTest, TheVendorsDescriptionBringsTheSchemasAndALinkAlive)
{
    startWith();
    // Before the description no document passes.
    EXPECT_EQ(receive(QStringLiteral(R"(<PostInquiry InquiryInformation="1204"/>)")).size(), 0);
    // The early document is dropped silently, so a vendor that talks too soon causes no error
    // record.
    EXPECT_TRUE(sink.errors.empty());
    const QStringList roots = describe();
    // The order counts: the description comes first, then the five schemas, and LinkAlive last,
    // after the schemas it depends on.
    EXPECT_EQ(roots, (QStringList{"LinkDescription", "Schema", "Schema", "Schema", "Schema", "Schema", "LinkAlive"}));
    // The description sent here has no InterfaceFamily, so "PO" is the driver's default. The
    // second description brings its own value, "XY", which must survive.
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("InterfaceFamily=\"PO\"")));
    // The host's link is not yet alive, so the description goes up to the controller but the
    // vendor gets no answer.
    EXPECT_TRUE(sink.sent.isEmpty());
    describe(QStringLiteral(R"(<LinkDescription InterfaceFamily="XY"/>)"));
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("InterfaceFamily=\"XY\"")));
    // On a running link the vendor is answered at once.
    host.linkState = LinkAlive;
    describe();
    ASSERT_EQ(sink.sent.size(), 1);
    EXPECT_TRUE(sink.sent[0].startsWith(QStringLiteral("<LinkAlive")));
}

TEST_F(XmlPosTest, VendorDocumentsBecomeActions)
{
    startWith();
    describe();
    // The expected text lists the attributes alphabetically by their new names, not in the
    // vendor's order.
    EXPECT_EQ(
        received(QStringLiteral(R"(<PostInquiry InquiryInformation="1204" MaximumReturnedMatches="5" )"
                                R"(SequenceNumber="77" RevenueCenter="3" WaiterId="12" WorkstationId="2"/>)")),
        QStringLiteral(
            R"(<PostInquiry MaximumGuestsNum="5" PostInformation="1204" PostNum="77" SalesOutlet="3" UserID="12" WSNum="2"/>)"));
    // PostingDescription turns into ClearText, CreditLimitOverride changes only the case of one
    // letter, and TotalAmount has no entry in the table and passes as it is.
    EXPECT_EQ(
        received(QStringLiteral(R"(<PostRequest RoomNumber="101" PostingDescription="Dinner" )"
                                R"(CreditLimitOverride="Y" TotalAmount="12.50" SequenceNumber="8"/>)")),
        QStringLiteral(
            R"(<PostRequest ClearText="Dinner" CreditlimitOverride="Y" PostNum="8" RoomNum="101" TotalAmount="12.50"/>)"));
    // Both spellings map to the same action attribute. The one already under the action's name
    // keeps its value, so N stays and the renamed Y does not overwrite it.
    EXPECT_TRUE(received(QStringLiteral(R"(<PostRequest CreditlimitOverride="N" CreditLimitOverride="Y"/>)"))
                    .contains(QStringLiteral("CreditlimitOverride=\"N\"")));
    // The same ClearText is fed from ResponseText here and from PostingDescription in a
    // PostRequest, so the reverse mapping must look at the document too.
    EXPECT_EQ(received(QStringLiteral(R"(<GuestCheckdetail CheckNumber="5" ResponseText="Table 4"/>)")),
              QStringLiteral(R"(<GuestCheckdetail CheckNum="5" ClearText="Table 4"/>)"));
    // A document no schema of this driver names is dropped without a word.
    EXPECT_EQ(receive(QStringLiteral(R"(<GuestIn RoomNumber="1"/>)")).size(), 0);
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(XmlPosTest, RefusedVendorDocumentsAreReported)
{
    startWith();
    describe();
    const struct
    {
        const char *xml;
        qint32 number;
        // Matched as a prefix of the description. The empty text of the truncated document matches
        // anything, so that case checks just the number and the source.
        const char *text;
    } cases[] = {
        {"<LinkAlive/>", Parse_NotSupported, "Incomming \"LinkAlive\" are not supported"},
        {"<Schema/>", Parse_NotSupported, "Incomming \"Schema\" are not supported"},
        {"<PostInquiry SequenceNumber=\"1\"/>", Xml_Parse, "Invalid moXmlIn:"},
        {"<PostInquiry", Xml_Parse, ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(receive(QLatin1String(c.xml)).size(), 0) << c.xml;
        // Exactly one error per document; the ASSERT also guards the errors[0] reads below.
        ASSERT_EQ(sink.errors.size(), 1u) << c.xml;
        EXPECT_EQ(sink.errors[0].number, c.number) << c.xml;
        EXPECT_TRUE(sink.errors[0].descr.startsWith(QLatin1String(c.text))) << sink.errors[0].descr.toStdString();
        EXPECT_EQ(sink.errors[0].source, QStringLiteral("ParseXML_POSClass/Received"));
    }
}

TEST_F(XmlPosTest, PmsAnswersGoToTheVendorUnderItsNames)
{
    startWith();
    describe();
    // The xmlns value names the schema that picks the vendor's names. The empty ClearText is
    // missing from the expected text because empty attributes are packed away by default.
    QStringList sent = send(QStringLiteral(R"(<PostAnswer xmlns="x-schema:PostAnswerSchema_O" AnswerStat="OK" )"
                                           R"(ClearText="" PostNum="77" RoomNum="101" WSNum="2"/>)"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(
        ActionText(sent[0]),
        QStringLiteral(R"(<PostAnswer AnswerStatus="OK" RoomNumber="101" SequenceNumber="77" WorkstationId="2"/>)"));
    EXPECT_FALSE(sent[0].contains(QStringLiteral("xmlns")));
    // Renaming must reach the child items as well as the root, and the umlaut must leave as the
    // numeric reference &#xFC;.
    sent = send(
        QStringLiteral(R"(<PostList xmlns="x-schema:PostListSchema_O" PostNum="77">)"
                       R"(<PostListItem RoomNum="101" GuestName="M&#xFC;ller" GuestFirstname="Ann" DefRef1="R1"/>)"
                       R"(<PostListItem RoomNum="102" GuestName="Roe"/></PostList>)"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].contains(QStringLiteral(R"(<PostList SequenceNumber="77">)"))) << sent[0].toStdString();
    // This looks at the raw text, where the attributes keep the order in which the PMS side gave
    // them.
    EXPECT_TRUE(sent[0].contains(
        QStringLiteral(R"(<PostListItem RoomNumber="101" LastName="M&#xFC;ller" FirstName="Ann" Reference1="R1"/>)")))
        << sent[0].toStdString();
    EXPECT_TRUE(sent[0].contains(QStringLiteral(R"(<PostListItem RoomNumber="102" LastName="Roe"/>)")));
    EXPECT_TRUE(sent[0].contains(QStringLiteral("\n"))) << "indented";
    // Link records pass as the PMS side sent them; LinkStart not at all.
    EXPECT_TRUE(send(QStringLiteral("<LinkStart/>")).isEmpty());
    sent = send(QStringLiteral(R"(<LinkPmsConf DefRef1="30" PostNum="1"/>)"));
    ASSERT_EQ(sent.size(), 1);
    // In a PostAnswer this attribute would become SequenceNumber, so finding PostNum shows that
    // the link record was not renamed.
    EXPECT_TRUE(sent[0].contains(QStringLiteral("PostNum=\"1\"")));
    qint32 result = 0;
    send(QString(), &result);
    // An empty text is refused in two ways: a bit in the caller's result and an error record. The
    // mask leaves other bits of the result open.
    EXPECT_NE(result & 0x40, 0);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].source, QStringLiteral("ParseXML_POSClass/Send"));
}

TEST_F(XmlPosTest, WithoutPackingEmptyAttributesTravel)
{
    startWith();
    WriteConf(QStringLiteral("./QOR5/QOR1/PARSE"), QStringLiteral("XmlPackEmptyAttr"), false, QStringLiteral("N"));
    // The setting is written after the driver has started, so Init runs again to pick it up before
    // the vendor describes itself.
    ASSERT_TRUE(driver->Init(col));
    describe();
    const QStringList sent = send(QStringLiteral(
        R"(<PostAnswer xmlns="x-schema:PostAnswerSchema_O" AnswerStat="OK" ClearText="" PostNum="7"/>)"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].contains(QStringLiteral("ResponseText=\"\""))) << sent[0].toStdString();
    // With packing on, the same document is refused as invalid. With packing off, the missing
    // InquiryInformation is supplied as an empty PostInformation and the document passes.
    EXPECT_TRUE(received(QStringLiteral(R"(<PostInquiry SequenceNumber="1"/>)"))
                    .contains(QStringLiteral("PostInformation=\"\"")));
}

TEST_F(XmlPosTest, SimulationEntriesOfferTheVendorsForm)
{
    startWith();
    describe();
    EntryForm form;
    // An incoming sample is the vendor's document, received as if sent.
    qint16 inquiry = EntryForm::SchemaNumber(*driver->XmlIn(), QStringLiteral("PostInquirySchema_I"));
    ASSERT_GT(inquiry, 0);
    sink.clear();
    // The edit stands for the user filling in the empty field. If the form did not offer
    // InquiryInformation="" the replace would change nothing, and the check for "101" below would
    // fail.
    form.edit = [](QString text) {
        return text.replace(QStringLiteral("InquiryInformation=\"\""), QStringLiteral("InquiryInformation=\"101\""));
    };
    driver->ReadSimRec(inquiry);
    ASSERT_EQ(form.offered.size(), 1);
    EXPECT_TRUE(form.offered[0].startsWith(QStringLiteral("<PostInquiry")));
    EXPECT_TRUE(form.offered[0].contains(QStringLiteral("InquiryInformation=\"")));
    // The form shows the vendor's name, while the received action further down carries
    // PostInformation. The renaming therefore happens after the user's edit.
    EXPECT_FALSE(form.offered[0].contains(QStringLiteral("PostInformation=")));
    ASSERT_EQ(sink.received.size(), 1u);
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(PostInformation="101")")));
    QStringList shown;
    for (const MonLine &line : sink.mon)
        if (line.type == MonRecSend)
            shown.append(line.value.toString());
    // The monitor must show one line: the edited vendor text, masked. Running the edit again on
    // the offered text rebuilds what the user handed back.
    EXPECT_EQ(shown, QStringList{driver->GetMonMask(Variant(form.edit(form.offered[0])))});

    // An outgoing one goes to the vendor as the user left it, not renamed
    // again by Send.
    qint16 answer = EntryForm::SchemaNumber(*driver->XmlOut(), QStringLiteral("PostAnswerSchema_O"));
    ASSERT_GT(answer, 0);
    sink.clear();
    // The edit ignores what was offered and returns a whole new document, already under the
    // vendor's names.
    form.edit
        = [](const QString &) { return QStringLiteral(R"(<PostAnswer SequenceNumber="9" ResponseText="Done"/>)"); };
    driver->WriteSimRec(answer);
    ASSERT_EQ(form.offered.size(), 2);
    EXPECT_TRUE(form.offered[1].contains(QStringLiteral("SequenceNumber=\"")));
    ASSERT_EQ(sink.sent.size(), 1);
    EXPECT_TRUE(sink.sent[0].contains(QStringLiteral(R"(SequenceNumber="9")")));
    EXPECT_TRUE(sink.sent[0].contains(QStringLiteral(R"(ResponseText="Done")")));

    // Cancel sends and receives nothing.
    sink.clear();
    // An empty text from the form means Cancel. Both directions run before the checks, so neither
    // may leave anything in the sink.
    form.edit = [](const QString &) { return QString(); };
    driver->WriteSimRec(answer);
    driver->ReadSimRec(inquiry);
    EXPECT_TRUE(sink.sent.isEmpty());
    EXPECT_TRUE(sink.received.isEmpty());
}

} // namespace
