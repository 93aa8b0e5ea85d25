// Registration of the core drivers' option groups and the common tail.
#include "definitions/CoreDriverOptions.h"

#include "definitions/DriverFactory.h"
#include "definitions/DriverTailDefinitions.h"
#include "definitions/KovaDefinitions.h"
#include "definitions/LudraDefinitions.h"
#include "definitions/ServerLinkDefinitions.h"
#include "definitions/SimDefinitions.h"
#include "definitions/VxaDefinitions.h"
#include "definitions/XmlDeviceDefinitions.h"
#include "definitions/XmlLinkDefinitions.h"

namespace qor {

namespace {

struct CoreGroup
{
    const char *stem;
    qint32 (*declare)(DriverNodeRun &);
};

// The field-position drivers ("ParseUNI", "ParsePRN") declare their record
// layouts with the telephone drivers' options.
constexpr CoreGroup CoreGroups[] = {
    {"ParseSERV", DefSvrOptions},         {"ParseSvrEft", DefSvrEftOptions}, {"ParseSvrVXC", DefSvrVxaOptions},
    {"ParseXML", DefXmlOptions},          {"ParseXML_Dls", DefXmlDlsOptions}, {"ParseXML_Pos", DefXmlPosOptions},
    {"ParseXML_Ludra", DefLudraOptions},  {"ParseSIM", DefSimOptions},        {"ParseKOVA", DefKovaOptions},
    {"ParseVXCCONV", DefVxcConvOptions},
};

} // namespace

void RegisterCoreDriverOptions(DriverFactory &factory)
{
    for (const CoreGroup &group : CoreGroups) {
        const QString stem = QString::fromLatin1(group.stem);
        const DriverEntry *entry = factory.find(stem);
        factory.add(stem, entry ? entry->create : DriverCreator(), group.declare);
    }
    factory.setCommonTail(DefParseCommonTail);
}

} // namespace qor
