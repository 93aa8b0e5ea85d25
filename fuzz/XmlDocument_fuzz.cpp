// A document from a peer: loaded, walked, written both ways and loaded
// again; what the program wrote must load and write the same once more.
#include "FuzzKit.h"

#include "monitor/RaisedError.h"
#include "xml/XmlDocClass.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    qorfuzz::Prepare();
    qor::XmlDocClass doc;
    doc.Init(QStringLiteral("N"), true);
    try {
        doc.LoadXml(qorfuzz::Utf8Text(data, size));
    } catch (const qor::RaisedError &) {
        return 0;
    }
    if (doc.SelectItemList(QStringLiteral(".//*"))) {
        for (qint32 i = 0; i < doc.ElementItemNum() && i < 1000; ++i) {
            doc.SelectItem(i);
            (void)doc.GetElementName();
            (void)doc.GetItemPath(i);
            for (qint32 a = 0; a < doc.AttrItemNum() && a < 100; ++a)
                (void)doc.GetAttrNumVal(a);
            (void)doc.GetElementVal();
        }
    }
    const QString compact = doc.Xml(false, true);
    const QString indented = doc.Xml(true, false);
    qor::XmlDocClass again;
    again.Init(QStringLiteral("N"), true);
    try {
        again.LoadXml(compact);
    } catch (const qor::RaisedError &) {
        __builtin_trap(); // the program cannot read what it wrote
    }
    if (again.Xml(false, true) != compact)
        __builtin_trap();
    (void)indented;
    return 0;
}
