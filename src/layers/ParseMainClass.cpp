// Abstract driver: the bodies that a driver does not override.
#include "layers/ParseMainClass.h"

namespace qor {

ParseMainClass::ParseMainClass(QObject *parent) : LayerObject(parent) {}

ParseMainClass::~ParseMainClass() = default;

bool ParseMainClass::Init(ObjPropertyCol &)
{
    return false;
}

XmlDocClass *ParseMainClass::XmlOut()
{
    return nullptr;
}

XmlDocClass *ParseMainClass::XmlIn()
{
    return nullptr;
}

XmlDocClass *ParseMainClass::XmlLinkDescription()
{
    return nullptr;
}

void ParseMainClass::SetSchemaCache(XmlDocClass *, XmlDocClass *) {}

void ParseMainClass::WriteSimRec(qint16 &) {}

void ParseMainClass::ReadSimRec(qint16 &) {}

void ParseMainClass::Send(const QString &, qint32 &) {}

void ParseMainClass::Received(const QString &) {}

QString ParseMainClass::GetMonMask(const Variant &)
{
    return QString();
}

void ParseMainClass::OnSend(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer)
{
    if (ParseMainEvents *sink = ParseEvt())
        sink->OnSend(psBuffer, piResult, psMonBuffer);
}

void ParseMainClass::OnReceived(XmlDocClass *poXmlIn)
{
    if (ParseMainEvents *sink = ParseEvt())
        sink->OnReceived(poXmlIn);
}

} // namespace qor
