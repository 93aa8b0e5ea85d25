// The layers of an object as the definitions make them.
#include "controller/ControllerLayers.h"

#include "definitions/CommDefinitions.h"
#include "definitions/ConfDeclarer.h"
#include "definitions/MonitorDefinitions.h"
#include "definitions/ObjectDefinitions.h"
#include "definitions/ParseDefinitions.h"
#include "definitions/ProtDefinitions.h"
#include "layers/CommMainClass.h"
#include "layers/ParseMainClass.h"
#include "layers/ProtMainClass.h"
#include "monitor/MonClass.h"

namespace qor {

namespace {
// One form serves every Declare and Create call here. Init runs on each call, not only the first,
// so a reference kept from an earlier call sees the form initialised again.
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

// The pointer starts out null and the definition fills it by reference, so a driver that was not
// made comes back as nullptr.
std::unique_ptr<ParseMainClass> DefinitionLayers::CreateParse(ObjPropertyCol &poCol, QString &psErrDesc,
                                                              bool pbRaiseErr)
{
    std::unique_ptr<ParseMainClass> parse;
    // The form is static, so its address outlives this call.
    DefParseObject(parse, poCol, &declarer(), psErrDesc, pbRaiseErr);
    return parse;
}

std::unique_ptr<ProtMainClass> DefinitionLayers::CreateProt(ObjPropertyCol &poCol, QString &psErrDesc,
                                                            bool pbRaiseErr)
{
    std::unique_ptr<ProtMainClass> prot;
    // If this throws, prot destroys whatever it already holds and the caller gets no half-made
    // layer.
    DefProtObject(prot, poCol, declarer(), psErrDesc, pbRaiseErr);
    return prot;
}

std::unique_ptr<CommMainClass> DefinitionLayers::CreateComm(ObjPropertyCol &poCol, QString &psErrDesc,
                                                            bool pbRaiseErr)
{
    std::unique_ptr<CommMainClass> comm;
    DefCommObject(comm, poCol, declarer(), psErrDesc, pbRaiseErr);
    return comm;
}

// Does not run DeclareMonitor itself; the caller gets the result of Init unchanged.
bool DefinitionLayers::InitMonitor(MonClass &poMon, ObjPropertyCol &poCol)
{
    return poMon.Init(poCol);
}

// The class holds no data, so one instance, built on first use, can serve all controllers.
DefinitionLayers &DefinitionLayers::instance()
{
    static DefinitionLayers layers;
    return layers;
}

} // namespace qor
