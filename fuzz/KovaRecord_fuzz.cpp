// Kova records as a PMS sends them, converted as the Kova driver converts
// them: the pre-check with its split postings, each record into an action
// document (a declared schema goes into the cache for the records after
// it), and every converted document back into Kova records. Records are
// separated by NUL bytes.
#include "FuzzKit.h"

#include "layers/ParseMainClass.h"
#include "core/RaisedError.h"
#include "pmslink/ActionToKova.h"
#include "pmslink/KovaLinkContext.h"
#include "pmslink/KovaToAction.h"
#include "xml/XmlDocClass.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    qorfuzz::Prepare();
    qor::ObjPropertyCol col;
    col.set(QStringLiteral("ObjName"), QStringLiteral("PMS1"));
    qor::ParseMainClass driver;
    qorfuzz::DropSink sink;
    driver.SetParseEvt(&sink);
    qor::KovaLinkContext link(&driver, &col, QStringLiteral("./QOR5/PMS1/PARSE"));
    qor::XmlDocClass linkDescription;
    linkDescription.Init(QStringLiteral("N"), true);
    linkDescription.LoadXml(QStringLiteral("<LinkDescription FktLogo=\"KOVA\"/>"));
    link.linkDescription = &linkDescription;
    qor::XmlDocClass doc;
    doc.Init(QStringLiteral("N"), true);
    for (const QString &message : qorfuzz::Messages(qorfuzz::DeviceText(data, size))) {
        QString buffer = message;
        qor::KovaArticleSplit split;
        try {
            qor::CheckKovaRec(buffer, &split);
        } catch (const qor::RaisedError &) {
            continue;
        }
        QStringList records;
        if (split.count() > 0)
            for (qsizetype k = 0; k < split.count(); ++k)
                records += split.record(k).split(QStringLiteral("||"));
        else
            records = buffer.split(QStringLiteral("||"));
        for (QString record : records) {
            if (!record.endsWith(QLatin1Char('|')))
                record += QLatin1Char('|');
            qor::XmlDocClass converted;
            converted.Init(QStringLiteral("N"), true);
            converted.SetSchemaCache(doc.SchemaCache());
            if (!qor::KovaToXml(record, converted, link))
                continue;
            converted.SelectRootElement();
            try {
                if (converted.GetElementName() == QLatin1String("Schema")) {
                    doc.AddSchemaCache(converted.Xml(false, true));
                    continue;
                }
                (void)qor::XmlToKova(converted, link);
            } catch (const qor::RaisedError &) {
            }
        }
    }
    driver.SetParseEvt(nullptr);
    return 0;
}
