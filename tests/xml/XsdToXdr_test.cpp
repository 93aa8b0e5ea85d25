// XSD to XDR conversion of action schemas.
#include "support/Printers.h"
#include "xml/XmlDocClass.h"
#include "xml/XsdToXdr.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

// Turns schema text into the string that XsdToXdr returns, through a fresh document on each call,
// so no test sees a schema left by an earlier one. The document is initialised before the text is
// loaded. Most tests build their input with xsd() and compare the whole result, so a change in
// attribute order, tabs or line ends in the conversion shows up here as a failure.
QString convert(const QString &xsdText)
{
    XmlDocClass xsd;
    xsd.Init(QStringLiteral("N"), true);
    xsd.LoadXml(xsdText);
    return XsdToXdr(xsd);
}

// Wraps body in the complexType of a PostList element. Both values go into one arg() call, which
// fills %1 and %2 in a single pass, so a percent sign inside the target namespace is not taken for
// a placeholder.
QString xsd(const QString &body, const QString &targetNamespace = QStringLiteral("PostListSchema_O"))
{
    return QStringLiteral("<schema xmlns=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"%1\">"
                          "<element name=\"PostList\"><complexType>%2</complexType></element></schema>")
        .arg(targetNamespace, body);
}

// Start tag for the default targetNamespace of xsd(), which comes back as the name attribute. It
// must end in ">", because the empty schema test cuts off that last character.
const QString Head = QStringLiteral("<Schema name=\"PostListSchema_O\" xmlns=\"urn:schemas-microsoft-com:xml-data\">");

TEST(XsdToXdrTest, PostListBecomesItemTypeThenActionType)
{
    // The three item attributes cover required, optional and defaulted use. Only "required" leaves
    // a mark: GuestNum with use="optional" comes out just like WSNum, which has no use at all.
    const QString text = convert(xsd(QStringLiteral(
        "<sequence><element name=\"PostListItem\" maxOccurs=\"unbounded\"><complexType>"
        "<attribute name=\"RoomNum\" type=\"string\" use=\"required\"/>"
        "<attribute name=\"GuestNum\" type=\"string\" use=\"optional\"/>"
        "<attribute name=\"NoPost\" type=\"string\" default=\"0\"/>"
        "</complexType></element></sequence>"
        "<attribute name=\"WSNum\" type=\"string\"/>"
        "<attribute name=\"UserID\" type=\"string\" use=\"required\"/>")));
    // "unbounded" becomes "*", and the reference to the item follows the action's attributes
    // although the sequence comes first in the input. Lines end in CRLF, with none after the
    // closing tag.
    EXPECT_EQ(text, Head + QStringLiteral("\r\n"
                                          "\t<ElementType name=\"PostListItem\" model=\"closed\">\r\n"
                                          "\t\t<AttributeType name=\"RoomNum\" required=\"yes\"/>\r\n"
                                          "\t\t<attribute type=\"RoomNum\"/>\r\n"
                                          "\t\t<AttributeType name=\"GuestNum\"/>\r\n"
                                          "\t\t<attribute type=\"GuestNum\"/>\r\n"
                                          "\t\t<AttributeType name=\"NoPost\" default=\"0\"/>\r\n"
                                          "\t\t<attribute type=\"NoPost\"/>\r\n"
                                          "\t</ElementType>\r\n"
                                          "\t<ElementType name=\"PostList\" model=\"closed\">\r\n"
                                          "\t\t<AttributeType name=\"WSNum\"/>\r\n"
                                          "\t\t<attribute type=\"WSNum\"/>\r\n"
                                          "\t\t<AttributeType name=\"UserID\" required=\"yes\"/>\r\n"
                                          "\t\t<attribute type=\"UserID\"/>\r\n"
                                          "\t\t<element type=\"PostListItem\" maxOccurs=\"*\"/>\r\n"
                                          "\t</ElementType>\r\n"
                                          "</Schema>"));
    // The result is a schema that the cache takes.
    XmlDocClass doc;
    doc.Init(QStringLiteral("N"), true);
    EXPECT_EQ(doc.AddSchemaCache(text), 0);
    // The part after "x-schema:" has to equal the name in Head for the cached schema to apply. The
    // instance gives the required UserID and RoomNum and leaves out the optional attributes.
    EXPECT_NO_THROW(doc.LoadXml(QStringLiteral("<PostList xmlns=\"x-schema:PostListSchema_O\" UserID=\"u\">"
                                               "<PostListItem RoomNum=\"1\"/></PostList>")));
    EXPECT_EQ(doc.GetAttrNameVal(QStringLiteral("UserID")).toString(), QStringLiteral("u"));
}

TEST(XsdToXdrTest, NumericMaxOccursIsKept)
{
    const QString text = convert(xsd(QStringLiteral(
        "<sequence><element name=\"PostListItem\" maxOccurs=\"5\"><complexType>"
        "<attribute name=\"RoomNum\"/></complexType></element></sequence>")));
    // Without action attributes the item type is the only one and takes
    // the reference.
    EXPECT_EQ(text, Head + QStringLiteral("\r\n"
                                          "\t<ElementType name=\"PostListItem\" model=\"closed\">\r\n"
                                          "\t\t<AttributeType name=\"RoomNum\"/>\r\n"
                                          "\t\t<attribute type=\"RoomNum\"/>\r\n"
                                          "\t\t<element type=\"PostListItem\" maxOccurs=\"5\"/>\r\n"
                                          "\t</ElementType>\r\n"
                                          "</Schema>"));
}

TEST(XsdToXdrTest, ShapesThatGiveNoOrEmptyResult)
{
    // An empty complexType still gives a root element, but a self-closed one: Head without its ">"
    // plus "/>".
    EXPECT_EQ(convert(xsd(QString())), Head.left(Head.size() - 1) + QStringLiteral("/>"));
    EXPECT_EQ(convert(QStringLiteral("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                                     "targetNamespace=\"PostListSchema_O\"/>")),
              QString());
    EXPECT_EQ(convert(QStringLiteral("<Schema targetNamespace=\"PostListSchema_O\"/>")), QString());
    // The body is the same as in the first case, so the namespace alone makes the result empty.
    EXPECT_EQ(convert(xsd(QString(), QStringLiteral("Short"))), QString());
}

TEST(XsdToXdrTest, AttributeNamedTwiceIsDefinedOnce)
{
    // The two declarations differ in use, which shows which one wins: the first is kept, so
    // "required" from the second must not appear anywhere in the text.
    const QString text = convert(xsd(QStringLiteral("<attribute name=\"WSNum\"/><attribute name=\"WSNum\" use=\"required\"/>")));
    EXPECT_EQ(text.count(QStringLiteral("AttributeType name=\"WSNum\"")), 1);
    EXPECT_FALSE(text.contains(QStringLiteral("required")));
}

} // namespace
