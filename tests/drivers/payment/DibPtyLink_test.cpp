// The DIB driver end to end: the real link controller with the layers the
// definitions create (DIB driver, BMP framing, serial transport) over a
// pseudo-terminal pair, against a payment system scripted in Python. In
// turn: an authorisation acknowledged, polled and approved; a settlement
// declined and then cancelled; an authorisation left unanswered until the
// driver cancels it, whose late approval completes nothing; and a
// settlement that waits while the one before it is outstanding.
#include "drivers/common/PtyLinkTest.h"
#include "drivers/payment/PaymentLinkParts.h"

using namespace qor;
using namespace qortest;

namespace {

const std::string PaymentSystem = std::string(SerialPaymentScriptStart) + R"PY(
def answer(func, trans, invoice, status, approval=''):
    r = '160' + func + 'N000000000 ' + trans.ljust(6) + '010526120000' + invoice + '12345'
    r += ' ' * 44 + 'VI' + status + approval.ljust(6)
    port.write(frame(r.ljust(163)))
print('READY', flush=True)
# An authorisation: acknowledged, polled, approved.
r = wait_record(); assert r[3:6] == '003', r
inv = r[35:45]
answer('003', '015973', inv, ' ')
r = wait_record(); assert r[3:6] == '010', r
print('POLL ' + r, flush=True)
answer('003', '015973', inv, 'A', '012345')
# A settlement: declined, then cancelled by the driver.
r = wait_record(); assert r[3:6] == '022', r
inv = r[35:45]
answer('022', '', inv, 'D')
r = wait_record(); assert r[3:6] == '008', r
print('CANCEL ' + r[:45], flush=True)
answer('008', '', inv, 'A')
# An authorisation left without an answer: the driver cancels it.
r = wait_record(); assert r[3:6] == '003', r
inv = r[35:45]
answer('003', '015974', inv, ' ')
while True:
    r = wait_record(15)
    if r[3:6] == '008':
        break
print('TIMEOUT CANCEL ' + r[:45], flush=True)
# The approval comes too late: it only ends the cancelled request.
answer('003', '015974', inv, 'A', '999999')
# Busy: the second settlement must wait for the answer to the first.
r = wait_record(); assert r[3:6] == '022', r
first = r[35:45]
# Busy for a second of real time: shorter than the program's time-out.
end = _real_time() + 1.0
while _real_time() < end:
    if next_record() is not None:
        print('EARLY', flush=True)
answer('022', '', first, 'R')
r = wait_record(); assert r[3:6] == '022', r
print('SECOND ' + r[50:69], flush=True)
answer('022', '', r[35:45], 'A')
time.sleep(0.5)
print('DONE', flush=True)
)PY";

using DibPtyLinkTest = PtyLinkTest;

TEST_F(DibPtyLinkTest, ApprovalRefusalTimeOutLateAnswerAndBusy)
{
    ASSERT_NO_FATAL_FAILURE(startLink(
        QStringLiteral(
            "<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Payment\">"
            "<PARSE FktLogo=\"DIB\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" Simulation=\"N\">"
            "<DIB DIB_TerminalID_Selector=\"0\" DIB_Auth_DepartureDate=\"N\" DIB_AR_PresentFlag=\"N\" "
            "DIB_ZeroAmount_LocalApproval=\"N\" EFT_RequestTimeout=\"80%\"/></PARSE>")
            + QLatin1String(BmpFramingNode)
            + QStringLiteral("<COMM Layer1=\"COM\" Port=\"1\" Param=\"9600,N,8,1\" CheckState=\"N\"/><MON/></QOR1>"
                             "<PMS1/></QOR5>"),
        PaymentSystem.c_str()));
    ASSERT_TRUE(deviceOutput(QStringLiteral("READY")).contains(QStringLiteral("READY")));
    // The PMS's time-out of 10 seconds: 80% gives the driver 8 seconds.
    form->Send(QStringLiteral("<LinkPmsConf PathId=\"1\" DefRef1=\"10\"/>"), QOR5Form::PrioLink);

    auto replies = [&](const QString &action) { return RepliesOf(host.toPms, action); };
    auto request = [&](const QString &action, const QString &card, const QString &sequence) {
        form->Send(CardRequest(action, card, sequence, QStringLiteral("MerchantId=\"M42\"")), QOR5Form::PrioLink);
    };

    request(QStringLiteral("CcAuthor"), QStringLiteral("4111111111111111"), QStringLiteral("1"));
    ASSERT_TRUE(SpinUntil([&] { return replies(QStringLiteral("CcAuthor")).size() == 1; }, WaitMs))
        << deviceOutput(QStringLiteral("DONE")).toStdString();
    const QString approved = replies(QStringLiteral("CcAuthor"))[0];
    for (const char *part : {R"(AnswerStat="OK")", R"(AuthNum="_012345")", R"(SequenceNum="1")", R"(WSNum="12")"})
        EXPECT_TRUE(approved.contains(QLatin1String(part))) << part << " in " << approved.toStdString();

    request(QStringLiteral("CcSettl"), QStringLiteral("4111111111111111"), QStringLiteral("2"));
    ASSERT_TRUE(SpinUntil([&] { return replies(QStringLiteral("CcSettl")).size() == 1; }, WaitMs));
    const QString declined = replies(QStringLiteral("CcSettl"))[0];
    EXPECT_TRUE(declined.contains(QStringLiteral(R"(AnswerStat="DN")"))) << declined.toStdString();
    EXPECT_TRUE(declined.contains(QStringLiteral(R"(ClearText="Request unsuccessfull: Decline")")));

    // Left unanswered: the controller gives the PMS its time-out reply, the
    // driver cancels at the system, and the late approval reaches nobody.
    request(QStringLiteral("CcAuthor"), QStringLiteral("4111111111111111"), QStringLiteral("3"));
    ASSERT_TRUE(SpinUntil([&] { return replies(QStringLiteral("CcAuthor")).size() == 2; }, WaitMs));
    EXPECT_FALSE(replies(QStringLiteral("CcAuthor"))[1].contains(QStringLiteral(R"(AnswerStat="OK")")))
        << replies(QStringLiteral("CcAuthor"))[1].toStdString();
    readDevice(script, QStringLiteral("TIMEOUT CANCEL"), WaitMs);

    request(QStringLiteral("CcSettl"), QStringLiteral("4111111111111111"), QStringLiteral("4"));
    request(QStringLiteral("CcSettl"), QStringLiteral("4222222222222222"), QStringLiteral("5"));
    const QString out = deviceOutput(QStringLiteral("DONE"));
    ASSERT_TRUE(out.contains(QStringLiteral("DONE"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("POLL 030010N000000000015973M42"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("CANCEL 160008N000000000"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("TIMEOUT CANCEL 160008N000000000 015974"))) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("EARLY"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("SECOND 4222222222222222"))) << out.toStdString();
    ASSERT_TRUE(SpinUntil([&] { return replies(QStringLiteral("CcSettl")).size() == 3; }, WaitMs))
        << host.toPms.join(u'\n').toStdString();
    const QStringList settlements = replies(QStringLiteral("CcSettl"));
    EXPECT_TRUE(settlements[1].contains(QStringLiteral(R"(AnswerStat="RF")"))) << settlements[1].toStdString();
    EXPECT_TRUE(settlements[2].contains(QStringLiteral(R"(AnswerStat="OK")"))) << settlements[2].toStdString();
    // The late approval completed nothing.
    for (const QString &reply : replies(QStringLiteral("CcAuthor")))
        EXPECT_FALSE(reply.contains(QStringLiteral("999999"))) << reply.toStdString();
    endLink();
}

} // namespace
