// The MNS driver end to end over loopback TCP: the real link controller
// with the layers the definitions create (MNS driver, "LLC_MNS" framing,
// TCP client transport) against a payment-terminal server scripted in
// Python. In turn: the time-out settings of the link start and of the PMS;
// an approval; a refusal; a request left unanswered until its time-out
// releases it, whose late approval then completes nothing; and two
// requests at once, the second sent only once the first is answered. Then
// the courtesy-card system: identification, posting and a refusal.
#include "drivers/common/TcpLinkTest.h"
#include "drivers/payment/PaymentLinkParts.h"

using namespace qor;
using namespace qortest;

namespace {

// The transport connects anew for every message: the server takes each
// new connection as the one it reads and answers on.
const char *const MessageServer = R"PY(
import struct
server.setblocking(False)
def receive():
    global buf, conn
    try:
        c, _ = server.accept(); c.settimeout(0.05); conn = c
    except OSError:
        pass
    try:
        data = conn.recv(4096)
        if data:
            buf += data
        else:
            time.sleep(0.02)
    except OSError:
        pass
def next_message(seconds=10):
    global buf
    end = time.time() + seconds
    while time.time() < end:
        receive()
        s = buf.find(bytes([0xF1, 0xF1, 0xF1]))
        if s >= 0 and len(buf) >= s + 24:
            n = struct.unpack('>I', buf[s + 20:s + 24])[0]
            if len(buf) >= s + 24 + n:
                msg = buf[s + 24:s + 24 + n].decode('utf-8'); buf = buf[s + 24 + n:]
                print('MSG ' + msg, flush=True)
                return msg
    print('NOTHING', flush=True); sys.exit(2)
def send(text):
    data = text.encode('utf-8')
    head = bytes([0xF1, 0xF1, 0xF1, 8]) + struct.pack('>IIIII', 16 + len(data), 23555, 0, 1, len(data))
    conn.sendall(head + data)
)PY";

const char *const PaymentServer = R"PY(
def payment():
    while True:
        msg = next_message()
        if 'xPOSGlobalData' in msg:
            send('<?xml version="1.0"?><xEFTGlobalData TimeStamp="1"><EftData Timeout="4"/></xEFTGlobalData>')
            continue
        return msg
def reply(success, status, message, auth):
    send('<?xml version="1.0" encoding="utf-8"?><xLiteRs TimeStamp="1" PosSeqNumber="1"><EftData Success="%s" '
         'Status="%s" Message="%s" CardNumber="492500******0004" CardValid="2612" AuthCode="%s" ManisonFileID="1"/>'
         '</xLiteRs>' % (success, status, message, auth))
print('READY', flush=True)
r = payment(); print('AMOUNT ' + r.split('Amount="')[1].split('"')[0], flush=True); reply('OK', '0', 'Approved', '11111')
r = payment(); reply('NOK', '05', 'Declined', '')
r = payment()
# Late against the program's own time-out, which runs in real time.
_real_sleep(5.5)
reply('OK', '0', 'Approved', '33333')
print('LATE', flush=True)
r = payment()
# Busy for real time shorter than the program's time-out.
end = _real_time() + 1.5
while _real_time() < end:
    receive()
    if bytes([0xF1]) in buf:
        print('EARLY', flush=True)
        break
reply('OK', '0', 'Approved', '44444')
r = payment(); reply('OK', '0', 'Approved', '55555')
time.sleep(0.5)
print('DONE', flush=True)
)PY";

using MnsTcpLink = TcpLinkTest;

TEST_F(MnsTcpLink, ApprovalRefusalTimeOutLateAnswerAndRequestsInTurn)
{
    ASSERT_NO_FATAL_FAILURE(startDevice((QByteArray(MessageServer) + PaymentServer).constData()));
    ASSERT_NO_FATAL_FAILURE(commOn(QStringLiteral(
        "<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Payment\">"
        "<PARSE FktLogo=\"MNS\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" Simulation=\"N\" "
        "ReInit_On_LnkErr=\"N\"><MNS MNS_ReceiptId_Content=\"G\" MNS_ProtocolVersion=\"0\" "
        "MNS_DisablePrintoutNotification=\"Y\" EFT_RequestTimeout=\"80%\"><CardTypes MNS_FileID_Default=\"VS\"/>"
        "</MNS></PARSE>"
        "<PROT Layer2=\"LLC_MNS\" CheckSum=\"CKS_NONE\" RecBuffTimeOut=\"500\" RecMaxLength=\"64000\" "
        "MaxStackCount=\"32\"><LLC_MNS MNS_POS_Interface_ID=\"23555\"/></PROT>"
        "<COMM Layer1=\"TCP/NC\" Port=\"%1\" Param=\"127.0.0.1\" ConnectHoldTime=\"60000\"/><MON/></QOR1><PMS1/></QOR5>")));
    ASSERT_NO_FATAL_FAILURE(comeAlive());
    // The PMS's time-out of 4 seconds: 80% of it, 3 seconds, is the
    // driver's and the server's.
    form->Send(QStringLiteral("<LinkPmsConf PathId=\"1\" DefRef1=\"4\"/>"), QOR5Form::PrioLink);

    auto replies = [&] { return RepliesOf(host.toPms, QStringLiteral("CpAuthor")); };
    auto request = [&](const QString &sequence) {
        form->Send(CardRequest(QStringLiteral("CpAuthor"), QStringLiteral("4925000000000004"), sequence),
                   QOR5Form::PrioLink);
    };
    auto waitFor = [&](qsizetype n) { return SpinUntil([&] { return replies().size() >= n; }, WaitMs); };

    request(QStringLiteral("1"));
    ASSERT_TRUE(waitFor(1)) << host.toPms.join(u'\n').toStdString() << output.toStdString();
    EXPECT_TRUE(replies()[0].contains(QStringLiteral(R"(AnswerStat="OK")"))) << replies()[0].toStdString();
    EXPECT_TRUE(replies()[0].contains(QStringLiteral(R"(AuthNum="11111")")));
    EXPECT_TRUE(replies()[0].contains(QStringLiteral(R"(CardType="VS")")));
    EXPECT_TRUE(replies()[0].contains(QStringLiteral(R"(SequenceNum="1")")));
    request(QStringLiteral("2"));
    ASSERT_TRUE(waitFor(2));
    EXPECT_TRUE(replies()[1].contains(QStringLiteral(R"(AnswerStat="DN")"))) << replies()[1].toStdString();
    EXPECT_TRUE(replies()[1].contains(QStringLiteral(R"~(ClearText="Declined (05)")~")));

    // Unanswered: the controller's own time-out reply, and the late
    // approval that follows the release completes nothing.
    request(QStringLiteral("3"));
    ASSERT_TRUE(waitFor(3));
    EXPECT_FALSE(replies()[2].contains(QStringLiteral(R"(AnswerStat="OK")"))) << replies()[2].toStdString();
    ASSERT_TRUE(readDevice(device, QStringLiteral("LATE"), WaitMs)) << output.toStdString();
    SpinUntil([] { return false; }, 500);
    EXPECT_EQ(replies().size(), 3) << host.toPms.join(u'\n').toStdString();

    // Two requests at once: the second reaches the server only after the
    // first was answered, and each reply is its own request's.
    request(QStringLiteral("4"));
    request(QStringLiteral("5"));
    ASSERT_TRUE(waitFor(5)) << host.toPms.join(u'\n').toStdString();
    EXPECT_TRUE(replies()[3].contains(QStringLiteral(R"(AuthNum="44444")"))) << replies()[3].toStdString();
    EXPECT_TRUE(replies()[3].contains(QStringLiteral(R"(SequenceNum="4")")));
    EXPECT_TRUE(replies()[4].contains(QStringLiteral(R"(AuthNum="55555")"))) << replies()[4].toStdString();
    EXPECT_TRUE(replies()[4].contains(QStringLiteral(R"(SequenceNum="5")")));
    readDevice(device, QStringLiteral("DONE"), WaitMs);
    EXPECT_TRUE(output.contains(QStringLiteral("DONE"))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("EARLY"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("AMOUNT 15000"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral(R"(<xPOSGlobalData TimeStamp=")"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral(R"(<PosData Timeout="3"/>)"))) << output.toStdString();
    for (const QString &reply : replies())
        EXPECT_FALSE(reply.contains(QStringLiteral("33333"))) << reply.toStdString();
    endLink();
}

// The courtesy-card system: a card that may be used is identified, then
// its usage posted, and the posting's reply answers the PMS; a card that
// is no courtesy card is refused after the identification.
const char *const CourtesySystem = R"PY(
def answer(text):
    send('<?xml version="1.0"?><EftResponse>' + text + '</EftResponse>')
print('READY', flush=True)
m = next_message(); answer('<PosHeader MessageId="xMgsIdentificationRs"/><PosData CompletionCode="0" OperationCode="0" '
                           'MaxUsages="1"><Usage UsageIsPayment="0" UsageMethod="5"/></PosData>')
m = next_message(); print('POSTING ' + m.split('UsageMethod="')[1].split('"')[0], flush=True)
answer('<PosHeader MessageId="xMgsTransactionRs"/><PosData CompletionCode="0" OperationCode="0"/>')
m = next_message(); answer('<PosHeader MessageId="xMgsIdentificationRs"/><PosData CompletionCode="0" OperationCode="0" '
                           'MaxUsages="1"><Usage UsageIsPayment="1" UsageMethod="5"/></PosData>')
time.sleep(0.5)
print('DONE', flush=True)
)PY";

TEST_F(MnsTcpLink, CourtesyCardIdentifiedThenPosted)
{
    ASSERT_NO_FATAL_FAILURE(startDevice((QByteArray(MessageServer) + CourtesySystem).constData()));
    ASSERT_NO_FATAL_FAILURE(commOn(QStringLiteral(
        "<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Courtesy\">"
        "<PARSE FktLogo=\"MNC\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" Simulation=\"N\" "
        "ReInit_On_LnkErr=\"N\"><MNC MNC_ReceiptId_Content=\"G\" EFT_RequestTimeout=\"80%\">"
        "<CardTypes MNC_UsageMethod_Default=\"AX\" MNC_UsageMethod_5=\"DN\"/>"
        "<CardUsages MNC_UsageMethod_Default=\"0\" MNC_UsageMethod_5=\"2\"/></MNC></PARSE>"
        "<PROT Layer2=\"LLC_MNS\" CheckSum=\"CKS_NONE\" RecBuffTimeOut=\"500\" RecMaxLength=\"64000\" "
        "MaxStackCount=\"32\"><LLC_MNS MNS_POS_Interface_ID=\"20501\"/></PROT>"
        "<COMM Layer1=\"TCP/NC\" Port=\"%1\" Param=\"127.0.0.1\" ConnectHoldTime=\"60000\"/><MON/></QOR1><PMS1/></QOR5>")));
    ASSERT_NO_FATAL_FAILURE(comeAlive());
    auto replies = [&] { return RepliesOf(host.toPms, QStringLiteral("CcCourtesy")); };
    auto request = [&](const QString &sequence) {
        form->Send(QStringLiteral("<CcCourtesy xmlns=\"x-schema:CcCourtesySchema_O\" CreditcardNum=\"600012\" "
                                  "ExpyDate=\"2801\" TotalAmount=\"12.00\" GuestNum=\"0815\" RequestType=\"0\" "
                                  "SequenceNum=\"%1\" WSNum=\"12\" PathId=\"1\"/>")
                       .arg(sequence),
                   QOR5Form::PrioLink);
    };
    request(QStringLiteral("1"));
    ASSERT_TRUE(SpinUntil([&] { return replies().size() >= 1; }, WaitMs))
        << host.toPms.join(u'\n').toStdString() << output.toStdString();
    EXPECT_TRUE(replies()[0].contains(QStringLiteral(R"(AnswerStat="OK")"))) << replies()[0].toStdString();
    EXPECT_TRUE(replies()[0].contains(QStringLiteral(R"(CardType="DN")"))) << replies()[0].toStdString();
    EXPECT_TRUE(replies()[0].contains(QStringLiteral(R"(CardUsage="2")"))) << replies()[0].toStdString();
    request(QStringLiteral("2"));
    ASSERT_TRUE(SpinUntil([&] { return replies().size() >= 2; }, WaitMs)) << output.toStdString();
    EXPECT_TRUE(replies()[1].contains(QStringLiteral(R"(AnswerStat="DN")"))) << replies()[1].toStdString();
    EXPECT_TRUE(replies()[1].contains(QStringLiteral(R"(ClearText="Not a Courtesy Card")")));
    EXPECT_TRUE(replies()[1].contains(QStringLiteral(R"(SequenceNum="2")")));
    readDevice(device, QStringLiteral("DONE"), WaitMs);
    EXPECT_TRUE(output.contains(QStringLiteral("POSTING 5"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("DONE"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral(R"(MessageId="xMgsIdentificationRq")"))) << output.toStdString();
    endLink();
}

} // namespace
