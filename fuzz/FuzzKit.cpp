// The shared stage of the fuzz targets.
#include "FuzzKit.h"

#include "core/ConfStoreHost.h"
#include "core/UserPrompt.h"
#include "core/VirtualEventLoop.h"
#include "core/XmlConfigModule.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace qorfuzz {

QString Utf8Text(const std::uint8_t *data, std::size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

QString DeviceText(const std::uint8_t *data, std::size_t size)
{
    return QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
}

QStringList Messages(const QString &text)
{
    return text.split(QChar(0));
}

namespace {

class SilentPrompt : public qor::UserPrompt
{
public:
    int messageBox(const QString &, int, const QString &) override { return NoBox; }
};

QString KovaObject(const QString &obj, const QString &fktLogo)
{
    return QStringLiteral("<%1><PARSE FktLogo=\"%2\" ParseCharSet=\"-1\" XmlPackEmptyAttr=\"Y\" XmlDecl=\"N\" "
                          "InLineSchema=\"N\"><%2 PackReRights=\"Y\" PostInfoFix=\"7\" DataResyncOption=\"0\"/>"
                          "</PARSE><COMM Layer1=\"TCP_SVR\"/></%1>")
        .arg(obj, fktLogo);
}

QString XmlObject(const QString &obj)
{
    return QStringLiteral("<%1><PARSE FktLogo=\"XML\" XmlPackEmptyAttr=\"Y\" XmlDecl=\"N\"><XML DataResyncOption=\"0\"/>"
                          "</PARSE><COMM Layer1=\"TCP_SVR\"/></%1>")
        .arg(obj);
}

const QString Config = QStringLiteral("<QOR5>") + KovaObject(QStringLiteral("QOR1"), QStringLiteral("KOVA_PBX"))
                       + KovaObject(QStringLiteral("PMS1"), QStringLiteral("KOVA")) + XmlObject(QStringLiteral("QOR2"))
                       + XmlObject(QStringLiteral("PMS2"))
                       + QStringLiteral("<PMS3><PARSE FktLogo=\"LUDRA\" XmlPackEmptyAttr=\"Y\" XmlDecl=\"N\">"
                                        "<LUDRA Enable_UTF8=\"Y\" QorNum=\"3\" CcDecSeparator=\".\" CcMerchantId=\"\" "
                                        "MaxTrack2Length=\"-1\" QorCryptMeth=\"RsaAes|RsaPad:OAEP\"/></PARSE>"
                                        "<COMM Layer1=\"TCP_SVR\"/></PMS3><GENERAL/></QOR5>");

} // namespace

void Prepare()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    static int argc = 1;
    static char name[] = "qor5-fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static qor::VirtualEventLoop loop;
    static qor::ScopedEventLoop scope(&loop);
    static SilentPrompt prompt;
    qor::UserPrompt::install(&prompt);
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Qor5Config.Xml"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(Config.toUtf8());
    file.close();
    qor::ConfStoreHost::current().setConfigXmlName(false, path);
    qor::OpenConf(path);
    qor::SetConfFileName(path);
    qor::SetConfChanged(false);
}

} // namespace qorfuzz
