// A configuration file of corrupted bytes: opened and read as the program
// opens it at start; it is refused or read, never more.
#include "FuzzKit.h"

#include "xml/XmlConfigModule.h"
#include "core/RaisedError.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    qorfuzz::Prepare();
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Corrupt.Xml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();
    try {
        if (qor::OpenConf(path)) {
            (void)qor::ReadConf(QStringLiteral("./QOR5/PMS1/PARSE"), QStringLiteral("FktLogo"), true);
            (void)qor::ReadConf(QStringLiteral("./QOR5/GENERAL"), QStringLiteral("Version"), true);
        }
    } catch (const qor::RaisedError &) {
    }
    return 0;
}
