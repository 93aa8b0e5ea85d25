// The program's error numbers and their names. The names are part of the
// system's vocabulary: the error object shows them, the error e-mail items are
// named after them, and the configuration editor offers them.
#pragma once

#include <QString>

namespace qor {

// The program's own errors: 0x80040000 plus a relative number.
enum ErrorNumEnum : qint32 {
    ErrBase = qint32(0x80040000u),

    EMail_InvAccount = qint32(0x80040001u),
    ComObj_NotRegistered = qint32(0x80040002u),
    WcfUrl_NotRegistered = qint32(0x80040003u),
    ComObj_Incompatible = qint32(0x80040004u),
    LinkState_AliveTimeOut = qint32(0x80040005u),

    DataBase_Global = qint32(0x80040028u),
    DataBase_NotConnect = qint32(0x80040029u),
    DataBase_LogIn = qint32(0x8004002Au),
    DataBase_NotFound = qint32(0x8004002Bu),
    DataBase_NotFoundFatal = qint32(0x8004002Cu),
    DataBase_InvValue = qint32(0x8004002Du),

    Config_Global = qint32(0x80040050u),
    Config_InvValue = qint32(0x80040051u),
    Config_InvValue_CommPort = qint32(0x80040052u),
    Config_ElementNotFound = qint32(0x80040053u),
    Config_AttrNotFound = qint32(0x80040054u),
    Config_AttrNotFound_QorNum = qint32(0x80040055u),

    Parse_Global = qint32(0x80040064u),
    Parse_LinkState = qint32(0x80040065u),
    Parse_Schema = qint32(0x80040066u),
    Parse_InvRecType = qint32(0x80040067u),
    Parse_InvAttrValue = qint32(0x80040068u),
    Parse_ItemNotFound = qint32(0x80040069u),
    Parse_FoActionDll = qint32(0x8004006Au),
    Parse_ReqTimeOut = qint32(0x8004006Bu),
    Parse_NotSupported = qint32(0x8004006Cu),
    Parse_DblPost = qint32(0x8004006Du),
    Parse_QorAuthKey = qint32(0x8004006Eu),
    Parse_InvAmntValue = qint32(0x8004006Fu),

    Xml_Parse = qint32(0x8004008Du),
    Xml_Schema = qint32(0x8004008Eu),

    Comm_Global = qint32(0x800400A0u),
    Comm_Connect = qint32(0x800400A1u),
    Comm_State = qint32(0x800400A2u),
    Comm_Close = qint32(0x800400A3u),

    Prot_Global = qint32(0x800400B4u),
    Prot_TimeOut = qint32(0x800400B5u),
    Prot_CheckSum = qint32(0x800400B6u),
    Prot_ExpEnq = qint32(0x800400B7u),
    Prot_ExpNak = qint32(0x800400B8u),
    Prot_Frame = qint32(0x800400B9u),
    Prot_Stack = qint32(0x800400BAu),

    Err_Global = qint32(0x800400BBu),
};

// Run-time error numbers of the automation run time and the two system
// results that reach the program from outside components.
enum SystemErrorNum : qint32 {
    System_OK = 0,
    System_Overflow = 6,
    System_SubscriptOutOfRange = 9,
    System_IncompatibleType = 13,
    System_FileNotFound = 53,
    System_FileEof = 62,
    System_ObjNothing = 91,
    System_ObjInvalid = 429,
    System_KeyNotExplicit = 35602,
    System_ComObjNotFound = qint32(0x80070002u),
    System_ComObjIncompatible = qint32(0x80131040u),
};

// Highest relative number of the own range; everything above is foreign.
constexpr qint32 ErrGlobalRelNum = 187;

// The name of a full error number; "Unknown" for every number without one.
QString GetErrName(qint32 number);

} // namespace qor
