// The CC9 driver end to end over loopback TCP: the real link controller
// with the layers the definitions create (CC9 driver, framing "N", TCP
// client transport on Qt sockets) on the Qt event loop, against a payment
// service scripted in Python. The link comes up on the service's answer to
// the period start, and a card authorisation (CcAuthor) of the PMS side is
// answered with the service's approval.
#include "drivers/common/DriverRig.h"
#include "drivers/common/PmsSideHost.h"
#include "transports/LocalServers.h"

#include "app/LinkClasses.h"
#include "controller/ControllerHost.h"
#include "controller/ControllerLayers.h"
#include "controller/QOR5Form.h"
#include "core/EventLoop.h"
#include "definitions/DriverFactory.h"
#include "definitions/FktLogoBuilders.h"
#include "monitor/LinkStateNames.h"
#include "transports/TcpSocketPort.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// The payment service: records framed STX data ETX both ways. It answers
// the period start, approves every authorisation (echoing its workstation,
// reference, hotel and guest) and ends after the first approval.
const char *const ServiceScript = R"PY(
import socket, sys, time
STX, ETX = 2, 3
server = socket.socket(); server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(('127.0.0.1', int(sys.argv[1]))); server.listen(1)
print('LISTENING', flush=True)
server.settimeout(30)
conn, _ = server.accept(); conn.settimeout(0.05)
def send(text):
    conn.sendall(bytes([STX]) + text.encode('latin-1') + bytes([ETX]))
def value(record, tag):
    key = '|' + tag
    at = record.find(key)
    if at < 0:
        return ''
    start = at + len(key)
    return record[start:record.find('|', start)]
buf = b''; deadline = time.time() + 30
while time.time() < deadline:
    try:
        data = conn.recv(256)
        if not data:
            break
        buf += data
    except socket.timeout:
        pass
    while True:
        start = buf.find(bytes([STX])); end = buf.find(bytes([ETX]))
        if start < 0 or end < start:
            break
        record = buf[start + 1:end].decode('latin-1'); buf = buf[end + 1:]
        code = record[:4]
        print('REC ' + code + ' ' + record, flush=True)
        if code == '3006':
            send('3007|@PeriodStart|WQOR1|' + 'Q' + value(record, 'Q') + '|!A|[Period open|')
        elif code in ('8200', '8300'):
            time.sleep(0.1)
            send('8201|@CC_PreAuth|W' + value(record, 'W') + '|Q' + value(record, 'Q') + '|HI' + value(record, 'HI')
                 + '|NI' + value(record, 'NI') + '|!A|[Approved|#A654321|CP' + value(record, 'CP') + '|CX'
                 + value(record, 'CX') + '|CNVSVisa|')
            time.sleep(0.5)
            print('APPROVED', flush=True); sys.exit(0)
sys.exit(1)
)PY";

TEST(Cc9TcpLink, ACardAuthorisationIsApprovedByTheService)
{
    const QString python = PythonWithModule(QStringLiteral("socket"));
    if (python.isEmpty())
        GTEST_SKIP() << "no python3";
    RegisterQtTcpSocketClass();
    InitFktLogoList();
    DriverFactory::instance().clear();
    RegisterLinkClasses();
    const quint16 port = FreeLoopbackPort();
    QProcess service;
    service.start(python, {QStringLiteral("-c"), QLatin1String(ServiceScript), QString::number(port)});
    ASSERT_TRUE(service.waitForStarted(10000));
    QString output;
    ASSERT_TRUE(SpinUntil([&] {
        output += QString::fromLatin1(service.readAllStandardOutput());
        return output.contains(QStringLiteral("LISTENING"));
    }));
    ConfFile conf(QStringLiteral(
                      "<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Payment\">"
                      "<PARSE FktLogo=\"CC9\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" Simulation=\"N\" "
                      "ReInit_On_LnkErr=\"Y\"><CC9/></PARSE>"
                      "<PROT Layer2=\"N\" CheckSum=\"CKS_NONE\"/>"
                      "<COMM Layer1=\"TCP/C\" Port=\"%1\" Param=\"127.0.0.1\"/><MON/></QOR1><PMS1/></QOR5>")
                      .arg(port));
    PmsSideHost host;
    ObjPropertyCol col;
    col.set(QStringLiteral("ObjName"), QStringLiteral("QOR1"));
    col.set(QStringLiteral("PmsNum"), Variant(1));
    col.set(QStringLiteral("QorNum"), Variant(1));
    {
        QOR5Form form(&host, &DefinitionLayers::instance());
        ASSERT_TRUE(form.Init(col, false));
        form.SetLinkAllow(LinkCommOn);
        ASSERT_TRUE(SpinUntil([&] { return form.LinkState() >= LinkCommOn; })) << form.LinkState();
        form.SetLinkAllow(LinkStart);
        // The link is started once the service has answered the period start.
        ASSERT_TRUE(SpinUntil([&] { return form.LinkState() == LinkStart; }))
            << form.LinkState() << (output + QString::fromLatin1(service.readAllStandardOutput())).toStdString();
        form.SetLinkAllow(LinkAlive);
        ASSERT_TRUE(SpinUntil([&] { return form.LinkState() == LinkAlive; }))
            << form.LinkState() << (output + QString::fromLatin1(service.readAllStandardOutput())).toStdString()
            << host.toPms.join(u'\n').toStdString();

        form.Send(QStringLiteral("<CcAuthor xmlns=\"x-schema:CcAuthorSchema_O\" CreditcardNum=\"4111111111111111\" "
                                 "ExpyDate=\"2612\" TotalAmount=\"150.00\" GuestNum=\"0815\" SequenceNum=\"4711\" "
                                 "WSNum=\"12\" PathId=\"1\"/>"),
                  QOR5Form::PrioLink);
        ASSERT_TRUE(SpinUntil(
            [&] {
                for (const QString &xml : host.toPms)
                    if (xml.startsWith(QStringLiteral("<CcAuthor")))
                        return true;
                return false;
            },
            20000))
            << host.toPms.join(u'\n').toStdString();
        QString reply;
        for (const QString &xml : host.toPms)
            if (xml.startsWith(QStringLiteral("<CcAuthor")))
                reply = ActionText(xml);
        for (const char *part : {R"(AnswerStat="OK")", R"(AuthNum="A654321")", R"(ClearText="Approved")",
                                 R"(SequenceNum="4711")", R"(WSNum="12")", R"(GuestNum="0815")", R"(PathId="1")"})
            EXPECT_TRUE(reply.contains(QLatin1String(part))) << part << " in " << reply.toStdString();
        form.SetLinkAllow(LinkCommOff);
    }
    EventLoop::current().pump(100);
    service.waitForFinished(5000);
    output += QString::fromLatin1(service.readAllStandardOutput());
    EXPECT_TRUE(output.contains(QStringLiteral("REC 3006 3006|T10|OM2|"))) << output.toStdString();
    // The PMS side's configuration set the service time-out (T) on the way.
    EXPECT_TRUE(output.contains(QStringLiteral("|OM2|@CC_PreAuth|"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("|AL+150.00|"))) << output.toStdString();
    if (service.state() != QProcess::NotRunning) {
        service.kill();
        service.waitForFinished(5000);
    }
}

} // namespace
