// Name table of the error numbers.
#include "core/QorErrorModule.h"

#include <algorithm>
#include <array>

namespace qor {

namespace {

struct ErrName
{
    qint32 number;
    const char16_t *name;
};

// Sorted by number (as signed values) so that lookup is a binary search.
constexpr auto buildTable()
{
    std::array<ErrName, 53> t{{
        {EMail_InvAccount, u"EMail_InvAccount"},
        {ComObj_NotRegistered, u"ComObj_NotRegistered"},
        {WcfUrl_NotRegistered, u"WcfUrl_NotRegistered"},
        {ComObj_Incompatible, u"ComObj_Incompatible"},
        {LinkState_AliveTimeOut, u"LinkState_AliveTimeOut"},
        {DataBase_Global, u"DataBase_Global"},
        {DataBase_NotConnect, u"DataBase_NotConnect"},
        {DataBase_LogIn, u"DataBase_LogIn"},
        {DataBase_NotFound, u"DataBase_NotFound"},
        {DataBase_NotFoundFatal, u"DataBase_NotFoundFatal"},
        {DataBase_InvValue, u"DataBase_InvValue"},
        {Config_Global, u"Config_Global"},
        {Config_InvValue, u"Config_InvValue"},
        {Config_InvValue_CommPort, u"Config_InvValue_CommPort"},
        {Config_ElementNotFound, u"Config_ElementNotFound"},
        {Config_AttrNotFound, u"Config_AttrNotFound"},
        {Config_AttrNotFound_QorNum, u"Config_AttrNotFound_QorNum"},
        {Parse_Global, u"Parse_Global"},
        {Parse_LinkState, u"Parse_LinkState"},
        {Parse_Schema, u"Parse_Schema"},
        {Parse_InvRecType, u"Parse_InvRecType"},
        {Parse_InvAttrValue, u"Parse_InvAttrValue"},
        {Parse_ItemNotFound, u"Parse_ItemNotFound"},
        {Parse_FoActionDll, u"Parse_FoActionDll"},
        {Parse_ReqTimeOut, u"Parse_ReqTimeOut"},
        {Parse_NotSupported, u"Parse_NotSupported"},
        {Parse_DblPost, u"Parse_DblPost"},
        {Parse_QorAuthKey, u"Parse_QorAuthKey"},
        {Parse_InvAmntValue, u"Parse_InvAmntValue"},
        {Xml_Parse, u"Xml_Parse"},
        {Xml_Schema, u"Xml_Schema"},
        {Comm_Global, u"Comm_Global"},
        {Comm_Connect, u"Comm_Connect"},
        {Comm_State, u"Comm_State"},
        {Comm_Close, u"Comm_Close"},
        {Prot_Global, u"Prot_Global"},
        {Prot_TimeOut, u"Prot_TimeOut"},
        {Prot_CheckSum, u"Prot_CheckSum"},
        {Prot_ExpEnq, u"Prot_ExpEnq"},
        {Prot_ExpNak, u"Prot_ExpNak"},
        {Prot_Frame, u"Prot_Frame"},
        {Prot_Stack, u"Prot_Stack"},
        {Err_Global, u"Err_Global"},
        {System_OK, u"OK"},
        {System_Overflow, u"System_Overflow"},
        {System_IncompatibleType, u"System_IncompatibleType"},
        {System_FileNotFound, u"System_FileNotFound"},
        {System_FileEof, u"System_FileEof"},
        {System_ObjNothing, u"System_ObjNothing"},
        {System_ObjInvalid, u"System_ObjInvalid"},
        {System_KeyNotExplicit, u"System_KeyNotExplicit"},
        {System_ComObjNotFound, u"System_ComObjNotFound"},
        {System_ComObjIncompatible, u"System_ComObjIncompatible"},
    }};
    std::sort(t.begin(), t.end(), [](const ErrName &a, const ErrName &b) { return a.number < b.number; });
    return t;
}

constexpr auto Table = buildTable();

} // namespace

QString GetErrName(qint32 number)
{
    const auto it = std::lower_bound(Table.begin(), Table.end(), number,
                                     [](const ErrName &e, qint32 n) { return e.number < n; });
    if (it == Table.end() || it->number != number)
        return QStringLiteral("Unknown");
    return QString::fromUtf16(it->name);
}

} // namespace qor
