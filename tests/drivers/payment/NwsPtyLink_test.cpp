// The NWS driver end to end: the real link controller with the layers the
// definitions create (NWS driver, BMP framing, serial transport) over a
// pseudo-terminal pair, against a payment application scripted in Python.
// In turn: an approval; a refusal; a request left unanswered, whose late
// approval must not complete the next request (another card); and a
// settlement that waits while the one before it is outstanding.
#include "drivers/common/PtyLinkTest.h"
#include "drivers/payment/PaymentLinkParts.h"

using namespace qor;
using namespace qortest;

namespace {

const std::string PaymentApplication = std::string(SerialPaymentScriptStart) + R"PY(
def answer(request, status, text, card=None):
    r = list(' ' * 220)
    def put(pos, v):
        r[pos - 1:pos - 1 + len(v)] = list(v)
    put(1, '*'); put(10, request[9]); put(11, 'K')
    put(12, card if card is not None else request[11:30])
    put(106, request[105:113]); put(152, status); put(153, text)
    port.write(frame(''.join(r)))
print('READY', flush=True)
r = wait_record(); answer(r, 'A', '123456')
r = wait_record(); answer(r, 'D', '..............DECLINED')
late = wait_record()
following = wait_record(15)
answer(late, 'A', '999999')
time.sleep(0.3)
answer(following, 'A', '222222')
r = wait_record()
# Busy for a second of real time: shorter than the program's time-out.
end = _real_time() + 1.0
while _real_time() < end:
    if next_record() is not None:
        print('EARLY', flush=True)
answer(r, 'A', '')
r = wait_record(); print('SECOND ' + r[11:30], flush=True); answer(r, 'A', '')
time.sleep(0.5)
print('DONE', flush=True)
)PY";

using NwsPtyLinkTest = PtyLinkTest;

TEST_F(NwsPtyLinkTest, ApprovalRefusalTimeOutLateAnswerAndBusy)
{
    ASSERT_NO_FATAL_FAILURE(startLink(
        QStringLiteral(
            "<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Payment\">"
            "<PARSE FktLogo=\"NWS\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" Simulation=\"N\">"
            "<NWS NWS_TerminalID_Source=\"W\" NWS_Send_MerchantID=\"N\" NWS_Check_GuestNum=\"W\" "
            "NWS_Check_CardNum=\"W\" EFT_RequestTimeout=\"80%\"/></PARSE>")
            + QLatin1String(BmpFramingNode)
            + QStringLiteral("<COMM Layer1=\"COM\" Port=\"1\" Param=\"9600,N,8,1\" CheckState=\"N\"/><MON/></QOR1>"
                             "<PMS1/></QOR5>"),
        PaymentApplication.c_str()));
    ASSERT_TRUE(deviceOutput(QStringLiteral("READY")).contains(QStringLiteral("READY")));
    // The PMS's time-out of 4 seconds: 80% gives 3 seconds.
    form->Send(QStringLiteral("<LinkPmsConf PathId=\"1\" DefRef1=\"4\"/>"), QOR5Form::PrioLink);

    auto replies = [&](const QString &action) { return RepliesOf(host.toPms, action); };
    auto request = [&](const QString &action, const QString &card, const QString &sequence) {
        form->Send(CardRequest(action, card, sequence), QOR5Form::PrioLink);
    };
    const QString author = QStringLiteral("CcAuthor"), settl = QStringLiteral("CcSettl");
    auto waitFor = [&](const QString &action, qsizetype n) {
        return SpinUntil([&] { return replies(action).size() >= n; }, WaitMs);
    };

    request(author, QStringLiteral("4111111111111111"), QStringLiteral("1"));
    ASSERT_TRUE(waitFor(author, 1)) << deviceOutput(QStringLiteral("DONE")).toStdString();
    EXPECT_TRUE(replies(author)[0].contains(QStringLiteral(R"(AuthNum="123456")"))) << replies(author)[0].toStdString();
    request(settl, QStringLiteral("4111111111111111"), QStringLiteral("2"));
    ASSERT_TRUE(waitFor(settl, 1));
    EXPECT_TRUE(replies(settl)[0].contains(QStringLiteral(R"(AnswerStat="DN")"))) << replies(settl)[0].toStdString();

    request(author, QStringLiteral("4111111111111111"), QStringLiteral("3"));
    ASSERT_TRUE(waitFor(author, 2));
    EXPECT_FALSE(replies(author)[1].contains(QStringLiteral(R"(AnswerStat="OK")"))) << replies(author)[1].toStdString();
    request(author, QStringLiteral("5500000000000004"), QStringLiteral("4"));
    ASSERT_TRUE(waitFor(author, 3));
    EXPECT_TRUE(replies(author)[2].contains(QStringLiteral(R"(AuthNum="222222")"))) << replies(author)[2].toStdString();
    EXPECT_TRUE(replies(author)[2].contains(QStringLiteral(R"(SequenceNum="4")")));

    request(settl, QStringLiteral("4111111111111111"), QStringLiteral("5"));
    request(settl, QStringLiteral("4222222222222222"), QStringLiteral("6"));
    const QString out = deviceOutput(QStringLiteral("DONE"));
    ASSERT_TRUE(out.contains(QStringLiteral("DONE"))) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("EARLY"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("SECOND 4222222222222222"))) << out.toStdString();
    ASSERT_TRUE(waitFor(settl, 3)) << host.toPms.join(u'\n').toStdString();
    for (const QString &reply : replies(author))
        EXPECT_FALSE(reply.contains(QStringLiteral("999999"))) << reply.toStdString();
    endLink();
}

} // namespace
