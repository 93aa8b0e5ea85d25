// One workstation connection of the interface server; entry 0 of the
// server's table stands for the server itself.
#pragma once

#include "core/CryptMethods.h"
#include "core/Variant.h"

#include <QString>

namespace qor {

struct WsEntry
{
    Variant MsqIdx;           // index of the connection in the server transport
    Variant WSNum;            // the workstation number it gave, else the connection's name
    QString BusiVer;          // version of its workstation library
    CryptParamRec SessionKey; // session key of its card data; kind 0 before it sends one
    qint32 SessionKeyForm = 0; // transfer form of its card data (0 text, 1 hex, 2 Base64)
    bool LoggedIn = false;     // its LinkPmsConf was accepted since the connection came up
};

} // namespace qor
