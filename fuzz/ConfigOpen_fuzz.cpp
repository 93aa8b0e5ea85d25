// A configuration file of corrupted bytes: opened and read as the program
// opens it at start; it is refused or read, never more. One that opens is
// saved and opened again, and must come back as the same configuration.
#include "FuzzKit.h"

#include "core/RaisedError.h"
#include "xml/XmlConfigModule.h"
#include "xml/XmlDocClass.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    qorfuzz::Prepare();
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Corrupt.Xml"));
    const QString savedPath = dir.filePath(QStringLiteral("Saved.Xml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();
    try {
        if (!qor::OpenConf(path))
            return 0;
        (void)qor::ReadConf(QStringLiteral("./QOR5/PMS1/PARSE"), QStringLiteral("FktLogo"), true);
        (void)qor::ReadConf(QStringLiteral("./QOR5/GENERAL"), QStringLiteral("Version"), true);
    } catch (const qor::RaisedError &) {
        return 0;
    }
    const QString opened = qor::StripConfNodes(qor::GetConfDoc());
    if (!qor::SaveConf(savedPath))
        return 0; // not written: nothing to open again
    try {
        if (!qor::OpenConf(savedPath))
            __builtin_trap(); // the program cannot open what it saved
    } catch (const qor::RaisedError &) {
        __builtin_trap();
    }
    if (qor::StripConfNodes(qor::GetConfDoc()) != opened)
        __builtin_trap(); // saved and opened again, it is another configuration
    return 0;
}
