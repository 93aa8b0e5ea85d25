// The BOC driver end to end over loopback TCP: the real link controller
// with the layers the definitions create (BOC driver, block framing SOH ...
// EOT, TCP client transport) against a payment system scripted in Python.
// In turn: an approval; a refusal; a request left unanswered until the
// send time-out releases it, whose late approval must not complete the
// next request; and a request that waits while the one before is
// outstanding.
#include "drivers/common/TcpLinkTest.h"
#include "drivers/payment/PaymentLinkParts.h"

using namespace qor;
using namespace qortest;

namespace {

// Sends six card authorisations through one running link and compares the replies that reach the
// PMS side with what the scripted server answered. The server picks its answers by order of
// arrival, so the test must send exactly as many requests as the script reads, in the same order.
// Each approval carries a number of its own, 11111 to 44444 and 99999 for the late one, which
// shows afterwards which answer completed which request. The script reports on its standard
// output, and a request that fails to come ends it with NOTHING and exit code 2.
const char *const PaymentSystem = R"PY(
SOH, EOT, FS = 1, 4, 0x1c
def next_request(seconds=10):
    global buf
    end = time.time() + seconds
    while time.time() < end:
        receive()
        s = buf.find(bytes([SOH])); e = buf.find(bytes([EOT]))
        if s >= 0 and e > s:
            rec = buf[s + 1:e].decode('latin-1'); buf = buf[e + 1:]
            print('REC ' + rec.replace('\x1c', '|').replace('\x02', '<').replace('\x03', '>'), flush=True)
            return rec
    print('NOTHING', flush=True); sys.exit(2)
def reply(req, response, text, auth):
    fields = [response, text, 'cn', '  4111', ' 1000', ' B1', 'T', 'R', ' O2', ' ' + auth, 'M', 'T']
    body = 'A1' + ' ' * 16 + '\x02\x1c' + req[20:22] + ' ' + req[23:25] + '\x1c' + '\x1c'.join(fields) + '\x1c'
    conn.sendall(bytes([SOH]) + body.encode('latin-1') + bytes([EOT]))
print('READY', flush=True)
r = next_request(); reply(r, '00', 'Approved', '11111')
r = next_request(); reply(r, '05', 'Declined', '')
late = next_request()
following = next_request(15)
reply(late, '00', 'Approved', '99999')
time.sleep(0.3)
reply(following, '00', 'Approved', '22222')
r = next_request()
# Busy for a second of real time: shorter than the program's time-out.
end = _real_time() + 1.0
while _real_time() < end:
    receive()
    if bytes([SOH]) in buf:
        print('EARLY', flush=True)
        break
reply(r, '00', 'Approved', '33333')
r = next_request(); reply(r, '00', 'Approved', '44444')
time.sleep(0.5)
print('DONE', flush=True)
)PY";

using BocTcpLink = TcpLinkTest;

// All cases share one connection and the script's position in its sequence. After a step that went
// wrong the server would stand at another request than the test, which is why the waits are
// ASSERTs and end the test.
TEST_F(BocTcpLink, ApprovalRefusalTimeOutLateAnswerAndBusy)
{
    ASSERT_NO_FATAL_FAILURE(startDevice(PaymentSystem));
    // EFT_RequestTimeout is a percentage here and depends on the PMS time-out sent further down.
    // CKS_NONE fits the script, which sends nothing after EOT.
    ASSERT_NO_FATAL_FAILURE(commOn(QStringLiteral(
        "<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Payment\">"
        "<PARSE FktLogo=\"BOC\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" Simulation=\"N\">"
        "<BOC BOC_NegativeAmounts=\"1\" BOC_AnswerLanguage=\"1\" EFT_RequestTimeout=\"80%\"/></PARSE>"
        "<PROT Layer2=\"LLC_BLK\" CheckSum=\"CKS_NONE\" ReInit_On_ExpEnq=\"N\">"
        "<LLC_BLK BLK_SendStartCharacter=\"2\" BLK_SendStopCharacter=\"4\" BLK_ReceiveStartCharacter=\"3\" "
        "BLK_ReceiveStopCharacter=\"4\" BLK_Remove_STX=\"0\" BLK_IgnoreChecksum=\"N\" BLK_CheckSumPos=\"0\"/></PROT>"
        "<COMM Layer1=\"TCP/C\" Port=\"%1\" Param=\"127.0.0.1\"/><MON/></QOR1><PMS1/></QOR5>")));
    ASSERT_NO_FATAL_FAILURE(comeAlive());
    // The PMS's time-out of 4 seconds: 80% gives 3 seconds.
    form->Send(QStringLiteral("<LinkPmsConf PathId=\"1\" DefRef1=\"4\"/>"), QOR5Form::PrioLink);

    // Evaluated anew at each call, so the indexes below count the CcAuthor replies in the order
    // they reached the PMS side.
    auto replies = [&] { return RepliesOf(host.toPms, QStringLiteral("CcAuthor")); };
    auto request = [&](const QString &sequence) {
        form->Send(CardRequest(QStringLiteral("CcAuthor"), QStringLiteral("4111111111111111"), sequence),
                   QOR5Form::PrioLink);
    };
    // n is the total since the start of the test, not the number still to come.
    auto waitFor = [&](qsizetype n) { return SpinUntil([&] { return replies().size() >= n; }, WaitMs); };

    request(QStringLiteral("1"));
    ASSERT_TRUE(waitFor(1)) << host.toPms.join(u'\n').toStdString();
    EXPECT_TRUE(replies()[0].contains(QStringLiteral(R"(AnswerStat="OK")"))) << replies()[0].toStdString();
    EXPECT_TRUE(replies()[0].contains(QStringLiteral(R"(AuthNum="11111")")));
    request(QStringLiteral("2"));
    ASSERT_TRUE(waitFor(2));
    EXPECT_TRUE(replies()[1].contains(QStringLiteral(R"(AnswerStat="DN")"))) << replies()[1].toStdString();
    EXPECT_TRUE(replies()[1].contains(QStringLiteral(R"(ClearText="Declined")")));

    // Unanswered: the controller's own time-out reply.
    request(QStringLiteral("3"));
    // The server cannot have caused this reply: it has read request 3 and waits up to 15 seconds
    // for request 4, well beyond the time-out of 3 seconds.
    ASSERT_TRUE(waitFor(3));
    EXPECT_FALSE(replies()[2].contains(QStringLiteral(R"(AnswerStat="OK")"))) << replies()[2].toStdString();
    // Request 4 lets the script go on: it first sends 99999 for request 3 and 0.3 seconds later
    // 22222 for this one. Had the late approval been taken, replies()[3] would carry 99999.
    request(QStringLiteral("4"));
    ASSERT_TRUE(waitFor(4));
    EXPECT_TRUE(replies()[3].contains(QStringLiteral(R"(AuthNum="22222")"))) << replies()[3].toStdString();
    EXPECT_TRUE(replies()[3].contains(QStringLiteral(R"(SequenceNum="4")")));

    // Sent with no wait between them. The server holds back its answer to 5 for a second and
    // prints EARLY if another SOH arrives meanwhile, so 6 must stay in the program until 5 is
    // answered.
    request(QStringLiteral("5"));
    request(QStringLiteral("6"));
    ASSERT_TRUE(waitFor(6)) << host.toPms.join(u'\n').toStdString();
    EXPECT_TRUE(replies()[4].contains(QStringLiteral(R"(AuthNum="33333")"))) << replies()[4].toStdString();
    EXPECT_TRUE(replies()[5].contains(QStringLiteral(R"(AuthNum="44444")"))) << replies()[5].toStdString();
    // A missing EARLY proves something only once the script has run to its end, so its output is
    // read up to DONE first.
    readDevice(device, QStringLiteral("DONE"), WaitMs);
    EXPECT_TRUE(output.contains(QStringLiteral("DONE"))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("EARLY"))) << output.toStdString();
    // Also covers the time-out reply to request 3 and any surplus reply, which waitFor lets pass
    // because it asks for at least n.
    for (const QString &reply : replies())
        EXPECT_FALSE(reply.contains(QStringLiteral("99999"))) << reply.toStdString();
    endLink();
}

} // namespace
