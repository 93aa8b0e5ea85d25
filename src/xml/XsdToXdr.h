// Conversion of the XSD of one action, as a PMS may send it over the XML
// link, into the XDR schema that the schema cache takes. Only the shape that
// describes an action is understood: one top-level element with attributes
// and at most one list of item elements, written without namespace prefixes.
#pragma once

#include <QString>

namespace qor {

class XmlDocClass;

// The XDR text (indented, characters above 127 as references), or empty
// text when the document is no such XSD or the conversion fails.
QString XsdToXdr(XmlDocClass &xsd);

} // namespace qor
