// Fixtures of the workstation library tests.
#include "BusiTestKit.h"

namespace qorbusitest {

QString SchemaNamed(const QString &schemaName, const QString &elementName)
{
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

QString ThreeElementSchema()
{
    return QStringLiteral("<Schema name=\"TripleSchema_O\" xmlns=\"urn:schemas-microsoft-com:xml-data\">"
                          "<AttributeType name=\"a1\"/><AttributeType name=\"b1\"/><AttributeType name=\"c1\"/>"
                          "<AttributeType name=\"c2\"/>"
                          "<ElementType name=\"A\" content=\"empty\"><attribute type=\"a1\"/></ElementType>"
                          "<ElementType name=\"B\" content=\"empty\"><attribute type=\"b1\"/></ElementType>"
                          "<ElementType name=\"C\" content=\"eltOnly\"><attribute type=\"c1\"/>"
                          "<attribute type=\"c2\"/><element type=\"A\"/></ElementType></Schema>");
}

} // namespace qorbusitest
