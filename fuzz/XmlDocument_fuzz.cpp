// A document from a peer: loaded, walked, written both ways and loaded
// again; what the program wrote must load, and after one way round it must
// write the same text again.
#include "FuzzKit.h"

#include "core/RaisedError.h"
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
    // Comments and instructions may lose a CR on the first way round (the
    // parser reads it as a line feed); from then on the text must stay.
    (void)doc.Xml(true, false);
    QString text = doc.Xml(false, true);
    QString previous;
    for (int round = 0; round < 2; ++round) {
        qor::XmlDocClass again;
        again.Init(QStringLiteral("N"), true);
        try {
            again.LoadXml(text);
        } catch (const qor::RaisedError &) {
            __builtin_trap(); // the program cannot read what it wrote
        }
        previous = text;
        text = again.Xml(false, true);
    }
    if (text != previous)
        __builtin_trap();
    return 0;
}
