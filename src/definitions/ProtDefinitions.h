// The framing node of an object (./QOR5/<ObjName>/PROT): the choice of its
// framing among those its interface type allows, the declaration of the
// items every framing has and of the chosen framing's own items with the
// defaults of the type, the creation of the framing through the framing
// factory, and the removal of nodes of framings no longer chosen.
#pragma once

#include <QString>

#include <memory>

namespace qor {

class ConfDeclarer;
class ObjPropertyCol;
class ProtMainClass;

// Declares the framing node of the collection's "ObjName" and creates its
// framing. Returns the result of the last value item (0 when it passed);
// with pbRaiseErr the first failing item ends the call. A framing whose class
// is not built yet raises Prot_Global after the declarations. Errors leave
// with the source "DefObjCol/DefProtObject" and an empty framing.
qint32 DefProtObject(std::unique_ptr<ProtMainClass> &poProt, ObjPropertyCol &poObjCol, ConfDeclarer &poPropertyForm,
                     QString &psErrDesc, bool pbRaiseErr);

// The same declarations without creating a framing, for the
// configuration-definition library.
qint32 DeclareProtObject(ObjPropertyCol &poObjCol, ConfDeclarer &poPropertyForm, QString &psErrDesc,
                         bool pbRaiseErr);

} // namespace qor
