// Where a link controller gets its object's layers from: the definitions run
// for the object node and the monitor, and the creation of the driver, the
// framing layer and the transport by their configured names. The default
// creates them through the definitions; tests hand in scripted layers.
#pragma once

#include <QString>

#include <memory>

namespace qor {

class CommMainClass;
class MonClass;
class ObjPropertyCol;
class ParseMainClass;
class ProtMainClass;

class ControllerLayers
{
public:
    virtual ~ControllerLayers() = default;

    // Declares the object node's items (before the monitor is put in).
    virtual void DeclareObject(ObjPropertyCol &poCol, QString &psErrDesc, bool pbRaiseErr) = 0;
    // Declares the monitor node's items.
    virtual void DeclareMonitor(ObjPropertyCol &poCol, QString &psErrDesc, bool pbRaiseErr) = 0;
    // Each declares its layer's items and creates the layer; nullptr when
    // none could be made. Errors are raised to the caller.
    virtual std::unique_ptr<ParseMainClass> CreateParse(ObjPropertyCol &poCol, QString &psErrDesc,
                                                        bool pbRaiseErr) = 0;
    virtual std::unique_ptr<ProtMainClass> CreateProt(ObjPropertyCol &poCol, QString &psErrDesc,
                                                      bool pbRaiseErr) = 0;
    virtual std::unique_ptr<CommMainClass> CreateComm(ObjPropertyCol &poCol, QString &psErrDesc,
                                                      bool pbRaiseErr) = 0;
    // Sets the monitor up from the object's configuration.
    virtual bool InitMonitor(MonClass &poMon, ObjPropertyCol &poCol) = 0;
};

// The layers of the definitions: the object, monitor, driver, framing and
// transport definitions, which also create the three layers by name.
class DefinitionLayers : public ControllerLayers
{
public:
    void DeclareObject(ObjPropertyCol &poCol, QString &psErrDesc, bool pbRaiseErr) override;
    void DeclareMonitor(ObjPropertyCol &poCol, QString &psErrDesc, bool pbRaiseErr) override;
    std::unique_ptr<ParseMainClass> CreateParse(ObjPropertyCol &poCol, QString &psErrDesc,
                                                bool pbRaiseErr) override;
    std::unique_ptr<ProtMainClass> CreateProt(ObjPropertyCol &poCol, QString &psErrDesc, bool pbRaiseErr) override;
    std::unique_ptr<CommMainClass> CreateComm(ObjPropertyCol &poCol, QString &psErrDesc, bool pbRaiseErr) override;
    bool InitMonitor(MonClass &poMon, ObjPropertyCol &poCol) override;

    static DefinitionLayers &instance();
};

} // namespace qor
