// The layers of an object as the definitions make them.
#include "controller/ControllerLayers.h"

#include "definitions/ConfDeclarer.h"
#include "definitions/MonitorDefinitions.h"
#include "definitions/ObjectDefinitions.h"
#include "definitions/ParseDefinitions.h"
#include "layers/CommMainClass.h"
#include "layers/ParseMainClass.h"
#include "layers/ProtClass.h"
#include "monitor/MonClass.h"

namespace qor {

namespace {
ConfDeclarer &declarer()
{
    static ConfDeclarer form(DeclarePolicy::Editor);
    form.Init();
    return form;
}
} // namespace

void DefinitionLayers::DeclareObject(ObjPropertyCol &poCol, QString &psErrDesc, bool pbRaiseErr)
{
    DefQorObject(poCol, declarer(), psErrDesc, pbRaiseErr);
}

void DefinitionLayers::DeclareMonitor(ObjPropertyCol &poCol, QString &psErrDesc, bool pbRaiseErr)
{
    DefMonObject(poCol, declarer(), psErrDesc, pbRaiseErr);
}

std::unique_ptr<ParseMainClass> DefinitionLayers::CreateParse(ObjPropertyCol &poCol, QString &psErrDesc,
                                                              bool pbRaiseErr)
{
    std::unique_ptr<ParseMainClass> parse;
    DefParseObject(parse, poCol, &declarer(), psErrDesc, pbRaiseErr);
    return parse;
}

std::unique_ptr<ProtMainClass> DefinitionLayers::CreateProt(ObjPropertyCol &, QString &, bool)
{
    return std::make_unique<ProtClass>();
}

std::unique_ptr<CommMainClass> DefinitionLayers::CreateComm(ObjPropertyCol &, QString &, bool)
{
    return std::make_unique<CommMainClass>();
}

bool DefinitionLayers::InitMonitor(MonClass &poMon, ObjPropertyCol &poCol)
{
    return poMon.Init(poCol);
}

DefinitionLayers &DefinitionLayers::instance()
{
    static DefinitionLayers layers;
    return layers;
}

} // namespace qor
