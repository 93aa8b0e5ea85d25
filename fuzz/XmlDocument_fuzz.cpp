// A document from a peer or from a file: loaded as a text and as a file,
// walked, written both ways and loaded again; what the program wrote must
// load, and after one way round it must write the same text again. A file
// of plain UTF-8 that names no encoding must give what the same bytes give
// as a text: the same document, or a refusal by both.
#include "FuzzKit.h"

#include "core/RaisedError.h"
#include "xml/XmlDocClass.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

bool loads(qor::XmlDocClass &doc, const auto &load)
{
    doc.Init(QStringLiteral("N"), true);
    try {
        load();
        return true;
    } catch (const qor::RaisedError &) {
        return false;
    }
}

void walk(qor::XmlDocClass &doc)
{
    if (!doc.SelectItemList(QStringLiteral(".//*")))
        return;
    for (qint32 i = 0; i < doc.ElementItemNum() && i < 1000; ++i) {
        doc.SelectItem(i);
        (void)doc.GetElementName();
        (void)doc.GetItemPath(i);
        for (qint32 a = 0; a < doc.AttrItemNum() && a < 100; ++a)
            (void)doc.GetAttrNumVal(a);
        (void)doc.GetElementVal();
    }
}

void writesBack(qor::XmlDocClass &doc)
{
    // Comments and instructions may lose a CR on the first way round (the
    // parser reads it as a line feed); from then on the text must stay.
    (void)doc.Xml(true, false);
    QString text = doc.Xml(false, true);
    QString previous;
    for (int round = 0; round < 2; ++round) {
        qor::XmlDocClass again;
        if (!loads(again, [&] { again.LoadXml(text); }))
            __builtin_trap(); // the program cannot read what it wrote
        previous = text;
        text = again.Xml(false, true);
    }
    if (text != previous)
        __builtin_trap();
}

// Bytes that a file and a text read alike: valid UTF-8 without a
// byte-order mark, no wide pattern at the start, no encoding named.
bool readAlike(const QByteArray &bytes)
{
    return !bytes.startsWith("\xEF\xBB\xBF") && !bytes.left(4).contains('\0') && !bytes.contains("encoding")
           && QString::fromUtf8(bytes).toUtf8() == bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    qorfuzz::Prepare();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    qor::XmlDocClass fromText;
    const bool textLoaded = loads(fromText, [&] { fromText.LoadXml(qorfuzz::Utf8Text(data, size)); });

    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Document.Xml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(bytes);
    file.close();
    qor::XmlDocClass fromFile;
    const bool fileLoaded = loads(fromFile, [&] { fromFile.LoadXmlUrl(path); });

    if (readAlike(bytes)
        && (textLoaded != fileLoaded || (textLoaded && fromText.Xml(false, true) != fromFile.Xml(false, true))))
        __builtin_trap(); // one document, two readings
    if (textLoaded) {
        walk(fromText);
        writesBack(fromText);
    }
    if (fileLoaded)
        writesBack(fromFile);
    return 0;
}
