// Fixtures of the workstation library tests.
#include "BusiTestKit.h"

namespace qorbusitest {

QString SchemaNamed(const QString &schemaName, const QString &elementName)
{
    // The two-argument arg() fills both places in one pass, so a percent sign in a name is not
    // taken for a place marker.
    return QStringLiteral("<Schema name=\"%1\" xmlns=\"urn:schemas-microsoft-com:xml-data\">"
                          "<AttributeType name=\"RoomNum\" required=\"yes\"/>"
                          "<AttributeType name=\"GuestName\"/>"
                          "<AttributeType name=\"Hidden\" default=\"\"/>"
                          "<ElementType name=\"%2\" content=\"empty\" model=\"closed\">"
                          "<attribute type=\"RoomNum\"/><attribute type=\"GuestName\"/><attribute type=\"Hidden\"/>"
                          "</ElementType></Schema>")
        .arg(schemaName, elementName);
}

QString GuestInSchemaO()
{
    return SchemaNamed(QStringLiteral("GuestInSchema_O"), QStringLiteral("GuestIn"));
}

// Each name is written twice: as a declaration ahead of the element type and as a reference inside
// it, both in list order. KeyRead with WSNum gives the schema KeyReadSchema_O, whose element
// KeyRead has the one attribute WSNum. An empty list gives an element without attributes.
QString OutgoingSchema(const QString &action, const QStringList &attributes)
{
    QString types, refs;
    for (const QString &name : attributes) {
        types += QStringLiteral("<AttributeType name=\"%1\"/>").arg(name);
        refs += QStringLiteral("<attribute type=\"%1\"/>").arg(name);
    }
    return QStringLiteral("<Schema name=\"%1Schema_O\" xmlns=\"urn:schemas-microsoft-com:xml-data\">%2"
                          "<ElementType name=\"%1\" content=\"empty\" model=\"closed\">%3</ElementType></Schema>")
        .arg(action, types, refs);
}

QString ThreeElementSchema()
{
    // C refers to A but not to B, so a document built from this schema shows which types are used:
    // CreateActionXml is expected to give C with A inside and no B.
    return QStringLiteral("<Schema name=\"TripleSchema_O\" xmlns=\"urn:schemas-microsoft-com:xml-data\">"
                          "<AttributeType name=\"a1\"/><AttributeType name=\"b1\"/><AttributeType name=\"c1\"/>"
                          "<AttributeType name=\"c2\"/>"
                          "<ElementType name=\"A\" content=\"empty\"><attribute type=\"a1\"/></ElementType>"
                          "<ElementType name=\"B\" content=\"empty\"><attribute type=\"b1\"/></ElementType>"
                          "<ElementType name=\"C\" content=\"eltOnly\"><attribute type=\"c1\"/>"
                          "<attribute type=\"c2\"/><element type=\"A\"/></ElementType></Schema>");
}

QString IprnTable()
{
    // IPRN_DATA stands before IPRN_PRN_NAME here. An INSERT without a column list has to follow
    // this order, which differs from the IPRN table that the workstation settings tests make for
    // themselves.
    return QStringLiteral("CREATE TABLE IPRN (IPRN_ID INTEGER PRIMARY KEY, IPRN_ICFG_ID INTEGER, IPRN_PMS_WS "
                          "VARCHAR(40), IPRN_ACT_TYPE VARCHAR(40), IPRN_DATA TEXT, IPRN_PRN_NAME VARCHAR(200), "
                          "IPRN_FRM INTEGER, IPRN_TRAY INTEGER, IPRN_SIZE INTEGER)");
}

} // namespace qorbusitest
