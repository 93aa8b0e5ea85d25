// The configuration the interface-server program tests run: a Kova device
// on a TCP port beside the interface server, which reaches the database
// through the global connection 0 (alias "Y6") and takes workstations on
// its own port.
#pragma once

#include <QString>

namespace qortest {

inline QString KovaBesideInterfaceServer(const QString &caption, const QString &user, quint16 devicePort,
                                         quint16 wsPort, const QString &pmsUserPwd = QString())
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<QOR5>\n"
               "  <GENERAL PrgCaption=\"&quot;Qor5&quot;|&quot;%1&quot;\" LinkAlive_TimeOutErr=\"0\">\n"
               "    <GlobalDbsConnect0 User=\"%2\" Alias=\"Y6\" Pwd=\"\" VpdHotelId=\"\"/>\n"
               "  </GENERAL>\n"
               "  <QOR1 Required=\"Y\" ObjCaption=\"Kova device\">\n"
               "    <PARSE FktLogo=\"KOVA\"/><PROT Layer2=\"N\"/>\n"
               "    <COMM Layer1=\"TCP/S\" Port=\"%3\" Param=\"\"/><MON/>\n"
               "  </QOR1>\n"
               "  <PMS1 Required=\"Y\" RefNum=\"50\" ObjCaption=\"Interface server\">\n"
               "    <PARSE FktLogo=\"SERV\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\"><SERV QorNum=\"1\"/></PARSE>\n"
               "    <PROT Layer2=\"N\"/>\n"
               "    <COMM Layer1=\"DBS\" Port=\"GlobalDbsConnect\" Param=\"0\" ListenAddress=\"127.0.0.1\" "
               "AllowedPeers=\"127.0.0.1\">\n"
               "      <DBS DbsDebugMode=\"N\" PmsUserPwd=\"%5\" MsqTcpPort=\"%4\" MsqTcpDns=\"N\"/>\n"
               "    </COMM>\n"
               "    <MON/>\n"
               "  </PMS1>\n"
               "</QOR5>\n")
        .arg(caption, user)
        .arg(devicePort)
        .arg(wsPort)
        .arg(pmsUserPwd);
}

} // namespace qortest
