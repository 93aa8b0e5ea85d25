// The configuration of one point-of-sale object framed by LLC_BMP (STX,
// data, ETX and an XOR check, no ENQ bid), as the end-to-end tests of the
// serial point-of-sale drivers run it: on a serial line (the pty tests) or,
// with the TCP client element, over loopback TCP (its port left as %1).
#pragma once

#include <QString>

namespace qortest {

inline const QString SerialComm
    = QStringLiteral("<COMM Layer1=\"COM\" Port=\"1\" Param=\"9600,N,8,1\" CheckState=\"N\"/>");
inline const QString TcpClientComm = QStringLiteral("<COMM Layer1=\"TCP/C\" Port=\"%1\" Param=\"127.0.0.1\"/>");

inline QString PosBmpLinkConfig(const QString &typeCode, const QString &comm = SerialComm)
{
    return QStringLiteral(
               "<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"POS\">"
               "<PARSE FktLogo=\"%1\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" Simulation=\"N\" "
               "ParseCharSet=\"1252\"><%1/></PARSE>"
               "<PROT Layer2=\"LLC_BMP\" CheckSum=\"CKS_XOR\" ReInit_On_ExpEnq=\"N\"><LLC_BMP BMP_SendENQ=\"0\" "
               "BMP_SendLeadingZero=\"0\" BMP_SendTrailingZero=\"0\" BMP_CheckSumPos=\"0\" BMP_UseETXforChecksum=\"Y\" "
               "BMP_UseSTXforChecksum=\"N\" BMP_STXSelector=\"0\" BMP_ETXSelector=\"0\" "
               "BMP_AddDLEtoCtrlChars=\"N\"/></PROT>"
               "%2<MON/></QOR1><PMS1/></QOR5>")
        .arg(typeCode, comm);
}

} // namespace qortest
