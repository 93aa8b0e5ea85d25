// The CAX driver end to end over loopback TCP: the real link controller
// with the layers the definitions create (CAX driver, length-prefixed
// framing "LLC_CAX", TCP client transport) against a payment server
// scripted in Python that speaks cpos. The point of sale is activated, and
// then: an approval, committed; a refusal; a request left unanswered, whose
// late approval completes nothing and is rolled back; and two requests in
// a row, of which only the answer to the later one is taken.
#include "drivers/common/TcpLinkTest.h"
#include "drivers/payment/PaymentLinkParts.h"

using namespace qor;
using namespace qortest;

namespace {

// Runs six card authorisations over one link and checks them from both ends: by the reply at the
// PMS side and, for approvals, by the commit message the server gets back. The server copies
// POSTrxSeqCnt from a request into its answer, so it can still answer a request after a later one
// has arrived. After every approval it waits for the commit and prints its sequence and result, 1
// for a transaction kept and 0 for one rolled back. The references 111 to 444 and 999 tie each
// approval to its request. A message that fails to come ends the script with exit code 2.
const char *const PaymentServer = R"PY(
import re
def next_message(seconds=10):
    global buf
    end = time.time() + seconds
    while time.time() < end:
        receive()
        if len(buf) >= 2:
            n = buf[0] * 256 + buf[1]
            if len(buf) >= 2 + n:
                m = buf[2:2 + n].decode('utf-8'); buf = buf[2 + n:]
                return m
    print('NOTHING', flush=True); sys.exit(2)
def next_of(kind, seconds=10):
    while True:
        m = next_message(seconds)
        if '<cpos:' + kind in m:
            return m
def get(m, tag):
    r = re.search('<cpos:%s>(.*?)</cpos:%s>' % (tag, tag), m)
    return r.group(1) if r else ''
def send(kind, fields):
    body = '<?xml version="1.0"?><cpos:message xmlns:cpos="urn:carus:cpos" msgnum="1"><cpos:' + kind + '>'
    body += ''.join('<cpos:%s>%s</cpos:%s>' % (k, v, k) for k, v in fields) + '</cpos:' + kind + '></cpos:message>'
    data = body.encode('utf-8')
    conn.sendall(bytes([len(data) >> 8, len(data) & 255]) + data)
def answer(seq, result, ref):
    send('processtrxresp', [('POSTrxSeqCnt', seq), ('AuthResult', result), ('PAN', 'XXXXXXXXXXXX1111'),
                            ('ReplyText', 'Result ' + result), ('ProtTrxRef', ref)])
def commit():
    c = next_of('commitntf')
    print('COMMIT ' + get(c, 'POSTrxSeqCnt') + '=' + get(c, 'POSTrxResult'), flush=True)
next_of('posactntf')
send('posactack', [('SetAID', '<cpos:AppData>A0000000041010 MC</cpos:AppData>')])
m = next_of('processtrxreq'); answer(get(m, 'POSTrxSeqCnt'), '0', '111'); commit()
m = next_of('processtrxreq'); answer(get(m, 'POSTrxSeqCnt'), '350', '')
late = get(next_of('processtrxreq'), 'POSTrxSeqCnt')
following = get(next_of('processtrxreq', 15), 'POSTrxSeqCnt')
answer(late, '0', '999'); commit()
answer(following, '0', '222'); commit()
first = get(next_of('processtrxreq'), 'POSTrxSeqCnt')
second = get(next_of('processtrxreq'), 'POSTrxSeqCnt')
answer(first, '0', '333'); commit()
answer(second, '0', '444'); commit()
time.sleep(0.5)
print('DONE', flush=True)
time.sleep(2)
)PY";

using CaxTcpLink = TcpLinkTest;

// The script reads by kind: next_of drops messages of other kinds until the wanted one arrives. A
// step out of order is therefore lost without a trace and shows up later as NOTHING or as a wait
// that fails.
TEST_F(CaxTcpLink, ApprovalRefusalTimeOutLateAnswerAndBusy)
{
    ASSERT_NO_FATAL_FAILURE(startDevice(PaymentServer));
    // The script's side of the framing is two length bytes, high byte first, then the UTF-8 text:
    // a message of 300 bytes starts with 1 and 44.
    ASSERT_NO_FATAL_FAILURE(commOn(
        QStringLiteral("<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Payment\">"
                       "<PARSE FktLogo=\"CAX\" ParseCharSet=\"-1\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" "
                       "InLineSchema=\"N\" Simulation=\"N\">"
                       "<CAX CAX_PosId=\"1001\" CurrencyCode=\"978\" LinkEndOnNightAudit=\"N\" ReceiptPrn=\"C|N\" "
                       "ReceiptMask=\"Y\" AuthFilter=\"??\" EFT_RequestTimeout=\"80%\"/></PARSE>"
                       "<PROT Layer2=\"LLC_CAX\"/>"
                       "<COMM Layer1=\"TCP/C\" Port=\"%1\" Param=\"127.0.0.1\"/><MON/></QOR1><PMS1/></QOR5>")));
    // The link is started once the server acknowledged the activation.
    form->SetLinkAllow(LinkStart);
    // Both states are awaited before the first request, because the script looks for posactntf
    // first and would drop a request that came ahead of it.
    ASSERT_TRUE(SpinUntil([&] { return form->LinkState() == LinkStart; }, WaitMs)) << form->LinkState();
    form->SetLinkAllow(LinkAlive);
    ASSERT_TRUE(SpinUntil([&] { return form->LinkState() == LinkAlive; }, WaitMs))
        << form->LinkState() << (output + QString::fromLatin1(device.readAllStandardOutput())).toStdString()
        << host.toPms.join(u'\n').toStdString();
    // The PMS time-out of 4 seconds, to which the 80% of EFT_RequestTimeout refers. It must be
    // well below the 15 seconds the script waits for request 4, since that request is sent only
    // after 3 has timed out.
    form->Send(QStringLiteral("<LinkPmsConf PathId=\"1\" DefRef1=\"4\"/>"), QOR5Form::PrioLink);

    auto replies = [&] { return RepliesOf(host.toPms, QStringLiteral("CpAuthor")); };
    auto request = [&](const QString &sequence) {
        form->Send(CardRequest(QStringLiteral("CpAuthor"), QStringLiteral("4111111111111111"), sequence,
                               QStringLiteral("KeyCoder=\"1\"")),
                   QOR5Form::PrioLink);
    };
    // Counts the replies since the start of the test, so n is the number of the request just sent.
    auto waitFor = [&](qsizetype n) { return SpinUntil([&] { return replies().size() >= n; }, WaitMs); };

    request(QStringLiteral("1"));
    ASSERT_TRUE(waitFor(1)) << host.toPms.join(u'\n').toStdString();
    EXPECT_TRUE(replies()[0].contains(QStringLiteral(R"(AnswerStat="OK")"))) << replies()[0].toStdString();
    // The server's ProtTrxRef 111 comes back with an X in front.
    EXPECT_TRUE(replies()[0].contains(QStringLiteral(R"(AuthNum="X111")")));
    // The server's answer has the PAN masked as XXXXXXXXXXXX1111, so the full number in the reply
    // can only be the one from the request.
    EXPECT_TRUE(replies()[0].contains(QStringLiteral(R"(CreditcardNum="4111111111111111")")));
    request(QStringLiteral("2"));
    ASSERT_TRUE(waitFor(2));
    // The server's AuthResult was 350 with an empty reference; 0 is the result it sends for an
    // approval.
    EXPECT_TRUE(replies()[1].contains(QStringLiteral(R"(AnswerStat="DN")"))) << replies()[1].toStdString();
    request(QStringLiteral("3"));
    ASSERT_TRUE(waitFor(3));
    EXPECT_FALSE(replies()[2].contains(QStringLiteral(R"(AnswerStat="OK")"))) << replies()[2].toStdString();
    // Only after reading this request does the server approve 3 with 999, wait for its commit, and
    // then approve 4 with 222.
    request(QStringLiteral("4"));
    ASSERT_TRUE(waitFor(4));
    EXPECT_TRUE(replies()[3].contains(QStringLiteral(R"(AuthNum="X222")"))) << replies()[3].toStdString();
    EXPECT_TRUE(replies()[3].contains(QStringLiteral(R"(SequenceNum="4")")));
    // Unlike in the BOC test, both requests reach the server before it answers either: it reads 5
    // and 6, then approves 5 with 333 and 6 with 444.
    request(QStringLiteral("5"));
    request(QStringLiteral("6"));
    // DONE comes after the last commit, so the output then holds all the COMMIT lines.
    readDevice(device, QStringLiteral("DONE"), WaitMs);
    EXPECT_TRUE(output.contains(QStringLiteral("DONE"))) << output.toStdString();
    // One string with line breaks, so the lines must follow each other directly and in this order.
    // 3 and 5 were approved by the server but no longer wanted, hence their 0. Request 2 has no
    // line because the script awaits no commit after a refusal.
    EXPECT_TRUE(output.contains(QStringLiteral("COMMIT 1=1\nCOMMIT 3=0\nCOMMIT 4=1\nCOMMIT 5=0\nCOMMIT 6=1")))
        << output.toStdString();
    ASSERT_TRUE(waitFor(6)) << host.toPms.join(u'\n').toStdString();
    // The order of the replies to 5 and 6 is left open, so the approval may be at either index.
    EXPECT_TRUE(replies()[5].contains(QStringLiteral(R"(AuthNum="X444")"))
                || replies()[4].contains(QStringLiteral(R"(AuthNum="X444")")))
        << replies().join(u'\n').toStdString();
    // The approvals that were rolled back must not show up in any reply, whichever request it
    // belongs to.
    for (const QString &reply : replies())
        for (const char *never : {"X999", "X333"})
            EXPECT_FALSE(reply.contains(QLatin1String(never))) << reply.toStdString();
    endLink();
}

} // namespace
