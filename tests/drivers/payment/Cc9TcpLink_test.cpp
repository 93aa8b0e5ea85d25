// The CC9 driver end to end over loopback TCP: the real link controller
// with the layers the definitions create (CC9 driver, framing "N", TCP
// client transport on Qt sockets) on the Qt event loop, against a payment
// service scripted in Python. The link comes up on the service's answer to
// the period start, and a card authorisation (CcAuthor) of the PMS side is
// answered with the service's approval.
#include "drivers/common/TcpLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

// The payment service: records framed STX data ETX both ways. It answers
// the period start, approves every authorisation (echoing its workstation,
// reference, hotel and guest) and ends after the first approval.
const char *const ServiceScript = R"PY(
def send(text):
    conn.sendall(bytes([STX]) + text.encode('latin-1') + bytes([ETX]))
def value(record, tag):
    key = '|' + tag
    at = record.find(key)
    if at < 0:
        return ''
    start = at + len(key)
    return record[start:record.find('|', start)]
deadline = time.time() + 30
while time.time() < deadline:
    receive()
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
            print('APPROVED', flush=True); stay(3); sys.exit(0)
sys.exit(1)
)PY";

using Cc9TcpLink = TcpLinkTest;

TEST_F(Cc9TcpLink, ACardAuthorisationIsApprovedByTheService)
{
    ASSERT_NO_FATAL_FAILURE(startDevice(ServiceScript));
    ASSERT_NO_FATAL_FAILURE(commOn(QStringLiteral(
        "<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Payment\">"
        "<PARSE FktLogo=\"CC9\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" Simulation=\"N\" "
        "ReInit_On_LnkErr=\"Y\"><CC9/></PARSE>"
        "<PROT Layer2=\"N\" CheckSum=\"CKS_NONE\"/>"
        "<COMM Layer1=\"TCP/C\" Port=\"%1\" Param=\"127.0.0.1\"/><MON/></QOR1><PMS1/></QOR5>")));
    form->SetLinkAllow(LinkStart);
    // The link is started once the service has answered the period start.
    ASSERT_TRUE(SpinUntil([&] { return form->LinkState() == LinkStart; }))
        << form->LinkState() << (output + QString::fromLatin1(device.readAllStandardOutput())).toStdString();
    form->SetLinkAllow(LinkAlive);
    ASSERT_TRUE(SpinUntil([&] { return form->LinkState() == LinkAlive; }))
        << form->LinkState() << (output + QString::fromLatin1(device.readAllStandardOutput())).toStdString()
        << host.toPms.join(u'\n').toStdString();

    form->Send(QStringLiteral("<CcAuthor xmlns=\"x-schema:CcAuthorSchema_O\" CreditcardNum=\"4111111111111111\" "
                              "ExpyDate=\"2612\" TotalAmount=\"150.00\" GuestNum=\"0815\" SequenceNum=\"4711\" "
                              "WSNum=\"12\" PathId=\"1\"/>"),
               QOR5Form::PrioLink);
    const QString reply = toPms(QStringLiteral("CcAuthor"), DeviceWaitMs);
    ASSERT_FALSE(reply.isEmpty()) << host.toPms.join(u'\n').toStdString();
    for (const char *part : {R"(AnswerStat="OK")", R"(AuthNum="A654321")", R"(ClearText="Approved")",
                             R"(SequenceNum="4711")", R"(WSNum="12")", R"(GuestNum="0815")", R"(PathId="1")"})
        EXPECT_TRUE(reply.contains(QLatin1String(part))) << part << " in " << reply.toStdString();
    endLink();
    device.waitForFinished(5000);
    output += QString::fromLatin1(device.readAllStandardOutput());
    EXPECT_TRUE(output.contains(QStringLiteral("REC 3006 3006|T10|OM2|"))) << output.toStdString();
    // The PMS side's configuration set the service time-out (T) on the way.
    EXPECT_TRUE(output.contains(QStringLiteral("|OM2|@CC_PreAuth|"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("|AL+150.00|"))) << output.toStdString();
}

} // namespace
