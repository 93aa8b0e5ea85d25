// HTTP client transport items.
#include "definitions/HttpTransportItems.h"

#include "core/RecordFields.h"
#include "xml/XmlConfigModule.h"
#include "definitions/CommDefinitions.h"
#include "definitions/DefinitionRun.h"

namespace qor {

namespace {

// Serves both as the suggested port and as the value that the port check is given to recognise.
// Address, user name and password are separated by "|", and DefHttpItems relies on the address
// being first.
const QString UrlPlaceholder = QStringLiteral("Https://Url|UserName|PassWord");
// A header is a quoted name and a quoted value with a comma between them. Several headers in one
// value are separated by "|", as in the constants below.
const QString KeepAlive = QStringLiteral("\"Connection\",\"Keep-Alive\"");
const QString SendData = QStringLiteral("\"Action-Type\",\"SendDataRequest\"|\"DestAddr\",\"[SohId]\"");
const QString ContentType = QStringLiteral("\"Content-Type\",\"text/xml\"|\"Charset\",\"UTF-8\"");
const QString ConnHeader =
    QStringLiteral("\"Action-Type\",\"ConnetRequest\"|\"DestAddr\",\"[SohId]\"|\"QorAuthKey\",\"<QorAuthKey>\"");
const QString PollHeader = QStringLiteral("\"Action-Type\",\"ReceiveDataRequest\"|\"DestAddr\",\"[SohId]\"");
const QString UserCert = QStringLiteral("CURRENT_USER\\MY\\SixCardSolutions");
const QString MachineCert = QStringLiteral("LOCAL_MACHINE\\MY\\SixCardSolutions");

} // namespace

// Declares the port and method at the communication node first, then the HTTP folder with the
// rest. The CC9 type gets other defaults and fewer items. Later steps use the outcome of earlier
// ones: the port check needs the declared port, and the header for polling depends on the stored
// polling interval.
void DefHttpItems(CommNodeRun &node)
{
    DefinitionRun &run = node.run;
    const bool cc9 = node.fktLogo == QStringLiteral("CC9");
    const QString port = DeclareCredentialPort(
        node, UrlPlaceholder, QStringLiteral("[ServerUrl]|[Optional_HttpUser]|[Optional_HttpPassWord]"));
    // Only the address goes on to the port check; the user name and password stay behind.
    const QString url = GetListItem(port, 0, QStringLiteral("|"));
    CheckNodePorts(node, QStringLiteral("Http") + url, UrlPlaceholder, true);

    run.item(TextValues({QStringLiteral("POST"), QStringLiteral("GET"), QStringLiteral("PUT")}),
             QStringLiteral("Param"), node.commPath, 0x14, QStringLiteral("The default HTTP Open method (default is \"POST\")"),
             QStringLiteral("POST"), Variant(), Variant(), true);
    run.folder(QStringLiteral("HTTP"), node.layerPath,
               QStringLiteral("The special \"HTTP\" Communication layer setup"));

    const QString path = node.layerPath;
    // Both forms below share this help text, although CC9 is offered no interval.
    const QString pollTip = QStringLiteral("ReceiveData polling interval in msec., set \"0\" to disable (typical used "
                                           "for QorWeb interface, max.=\"60000msec.)");
    // For CC9 polling is off by default and 0 is the only suggestion. The other types start with
    // 1000 msec. and accept 0 to 60000, where 0 switches polling off.
    if (cc9)
        run.item(NumberValues({0}), QStringLiteral("PollReceiveData"), path, 0x12, pollTip, 0, Variant(), Variant(),
                 true);
    else
        run.item(NumberValues({1000, 3000, 5000, 10000, 0}), QStringLiteral("PollReceiveData"), path, 0x12, pollTip,
                 1000, 0, 60000);

    // The order matters, because the first header becomes the default. CC9 starts with the
    // keep-alive header, types beginning with "XML" with the send-data header and all others with
    // the content type.
    QStringList headers;
    if (cc9)
        headers = {KeepAlive};
    else if (node.fktLogo.startsWith(QStringLiteral("XML")))
        headers = {SendData, KeepAlive, ContentType};
    else
        headers = {ContentType, SendData, KeepAlive};
    run.item(TextValues(headers), QStringLiteral("RequestHeader"), path, 0x12,
             QStringLiteral("Define additional RequestHeader definitions in format [HeaderName],[HeaderValue] (e.g. "
                            "\"Connection\",\"Keep-Alive\" for CC9 or \"Action-Type\",\"SendDataRequest\"|\"DestAddr\","
                            "\"[SohId]\" for QorWeb interface)"),
             headers.first(), Variant(), Variant(), cc9);
    // CC9 gets no header item for connect requests.
    if (!cc9) {
        run.item(TextValues({ConnHeader}), QStringLiteral("RequestHeader_Conn"), path, 0x12,
                 QStringLiteral("Define additional RequestHeader definitions for \"ConnectRequest\" mode in format "
                                "[HeaderName],[HeaderValue] (e.g. ")
                     + ConnHeader + QStringLiteral(" for QorWeb interface)"),
                 ConnHeader);
    }
    // Reads the stored value back, so it must stay after the declaration of PollReceiveData. What
    // counts is the setting in force, not its default: with 0 stored no header for polling is
    // declared, whatever the type.
    if (ReadConf(path, QStringLiteral("PollReceiveData")) != QStringLiteral("0")) {
        run.item(TextValues({PollHeader}), QStringLiteral("RequestHeader_Poll"), path, 0x12,
                 QStringLiteral("Define additional RequestHeader definitions for \"PollReceiveData\" mode in format "
                                "[HeaderName],[HeaderValue] (e.g. ")
                     + PollHeader + QStringLiteral(" for QorWeb interface)"),
                 PollHeader);
    }
    // The strongest protocol is the default although it is listed last, so it has to be named
    // explicitly and not taken from the first suggestion.
    run.item(TextValues({QStringLiteral("Tls"), QStringLiteral("Tls11"), QStringLiteral("Tls12")}),
             QStringLiteral("HttpSecureProt"), path, 0x12,
             QStringLiteral("Define secure protocol type for http client: Tls12 (default) - recommended ; Tls11 or Tls "
                            "(not recommended)"),
             QStringLiteral("Tls12"), Variant(), Variant(), true);
    run.item(TextValues({QStringLiteral("N"), QStringLiteral("Y")}), QStringLiteral("HttpsCertErrIgnore"), path, 0x12,
             QStringLiteral("Ignore invalid SSL(https) certificates (default=\"N\")"), QStringLiteral("N"), Variant(),
             Variant(), true);
    // Here, too, the first entry becomes the default: CC9 starts with the certificate from the
    // user's store, the others with none. All three choices are offered either way.
    const QStringList certs = cc9 ? QStringList{UserCert, MachineCert, QString()}
                                  : QStringList{QString(), UserCert, MachineCert};
    run.item(TextValues(certs), QStringLiteral("HttpsClientCert"), path, 0x12,
             QStringLiteral("The path and name of an client certificate for \"Mutual SSL\" (leave empty if no Client "
                            "Certificate is used)"),
             certs.first(), Variant(), Variant(), true);
    // The lower limit has to be -1, because that is the default and means waiting without end.
    run.item(NumberValues({-1, 2000, 5000, 7000, 10000}), QStringLiteral("ResolveTimeout"), path, 0x12,
             QStringLiteral("DNS-TimeOut applied when resolving a host name to an IP address (default=\"-1msec.\" "
                            "infinite, max.=\"200000msec.\")"),
             -1, -1, 200000);
    // The default of 3000 is the third suggestion; the limits allow 1000 to 200000 msec.
    run.item(NumberValues({1000, 2000, 3000, 5000, 9000}), QStringLiteral("ConnectTimeout"), path, 0x12,
             QStringLiteral("TimeOut applied when establishing a communication socket with the target server "
                            "(default=\"3000msec.\", max.=\"200000msec.\")"),
             3000, 1000, 200000);
    // The smallest suggestion is also the lower limit, so values under 6500 msec. are outside the
    // range.
    run.item(NumberValues({6500, 7000, 12000, 17000}), QStringLiteral("SendTimeout"), path, 0x12,
             QStringLiteral("TimeOut applied when sending an packet of request data on the socket to the target server "
                            "(default=\"7000msec.\", max.=\"200000msec.\")"),
             7000, 6500, 200000);
    // The default from which the suggestions are derived. 10000 gives 6500, 8000, 10000, 15000,
    // 20000 and 30000; 80000 gives 6500, 78000, 80000, 85000, 90000 and 100000. All of them stay
    // within the limits of 6500 and 200000.
    const int d = cc9 ? 80000 : 10000;
    QString receiveTip = QStringLiteral("Timeout applied when receiving a packet of response data from the target "
                                        "server - use smaller value in msec than the calculated QOR EftReqTimeOut "
                                        "(default=\"10000msec.\", max.=\"200000msec.\")");
    // Keeps the default named in the help in step with d. The maximum of 200000 in the same text
    // does not contain "10000" and stays as it is.
    if (cc9)
        receiveTip.replace(QStringLiteral("10000"), QStringLiteral("80000"));
    // The node's result is taken from this last declaration; the results of the earlier items in
    // this function are not stored in it.
    node.result = run.item(NumberValues({6500, d - 2000, d, d + 5000, d + 10000, d + 20000}),
                           QStringLiteral("ReceiveTimeout"), path, 0x12, receiveTip, d, 6500, 200000);
}

} // namespace qor
