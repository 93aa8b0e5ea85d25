// A schema a peer declares, compiled into a cache, and a document that names
// it validated against it. The input is the schema, a NUL, then the
// document; the document's root names the schema when it names none.
#include "FuzzKit.h"

#include "core/RaisedError.h"
#include "xml/XmlDocClass.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    qorfuzz::Prepare();
    const QStringList parts = qorfuzz::Messages(qorfuzz::Utf8Text(data, size));
    qor::XmlDocClass doc;
    doc.Init(QStringLiteral("N"), true);
    try {
        if (doc.AddSchemaCache(parts.at(0)) != 0)
            return 0;
    } catch (const qor::RaisedError &) {
        return 0;
    }
    const QString name = doc.SchemaItemNum() > 0 ? doc.GetSchemaName(0) : QString();
    if (parts.size() < 2)
        return 0;
    try {
        doc.LoadXml(parts.at(1));
        (void)doc.XmlError();
        doc.SelectRootElement();
        doc.SetSchemaName(name);
        (void)doc.XmlError();
        (void)doc.Xml(true, true);
    } catch (const qor::RaisedError &) {
    }
    return 0;
}
