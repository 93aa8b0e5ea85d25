// The SL6 driver end to end over loopback TCP: the real link controller
// with the layers the definitions create (SLK driver, the "N" character
// framing, TCP client transport) against a Saflok lock system scripted in
// Python. The init record brings the lock system's link numbers and the
// link comes alive; a key request then reaches the lock system with those
// numbers and its "62" answer comes back as the KeyAnswer for the PMS side.
#include "drivers/common/TcpLinkTest.h"
#include "monitor/MonClass.h"

using namespace qor;
using namespace qortest;

namespace {

const char *const SaflokScript = R"PY(
state = 0
def on_control(byte):
    pass
deadline = time.time() + 30
while time.time() < deadline:
    receive()
    data = next_record(on_control)
    while data is not None:
        record = data.decode('latin-1')
        print('REC ' + record, flush=True)
        if record == '100000000FE' and state == 0:
            time.sleep(0.2)
            conn.sendall(frame('550203')); state = 1
        elif record.startswith('200302') and state == 1:
            time.sleep(0.2)
            conn.sendall(frame('620203' + record[6:9] + '00' + ' ' * 16)); state = 2
            print('ANSWERED', flush=True)
        data = next_record(on_control)
sys.exit(1)
)PY";

using Sl6TcpLink = TcpLinkTest;

TEST_F(Sl6TcpLink, TheLinkComesAliveOnTheInitAnswerAndAKeyIsAnswered)
{
    ASSERT_NO_FATAL_FAILURE(startDevice(SaflokScript));
    ASSERT_NO_FATAL_FAILURE(
        commOn(QStringLiteral("<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Saflok\">"
                              "<PARSE FktLogo=\"SL6\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" "
                              "Simulation=\"N\"><SL6 SL6_Password=\"KSS4711\" SingleThread=\"N\"/></PARSE>"
                              "<PROT Layer2=\"N\" CheckSum=\"CKS_XOR\"/>"
                              "<COMM Layer1=\"TCP/C\" Port=\"%1\" Param=\"127.0.0.1\"/><MON/></QOR1><PMS1/></QOR5>")));
    // The lock system's init answer reports the link started; then the
    // PMS side lets it come alive.
    form->SetLinkAllow(LinkStart);
    ASSERT_TRUE(SpinUntil([this] { return form->LinkState() == LinkStart; }, WaitMs))
        << "link state " << form->LinkState() << "\n"
        << form->Mon()->box()->text().right(1500).toStdString();
    form->SetLinkAllow(LinkAlive);
    ASSERT_TRUE(SpinUntil([this] { return form->LinkState() == LinkAlive; }, WaitMs)) << form->LinkState();

    form->Send(QStringLiteral("<KeyRequest xmlns=\"x-schema:KeyRequestSchema_O\" RoomNum=\"101\" KeyCoder=\"3\" "
                              "KeyType=\"N\" WSNum=\"4\"/>"),
               QOR5Form::PrioLink);
    ASSERT_TRUE(waitForDevice(QStringLiteral("ANSWERED"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("REC 200302003001KSS4711101  1"))) << output.toStdString();
    const QString keyAnswer = toPms(QStringLiteral("KeyAnswer"));
    ASSERT_FALSE(keyAnswer.isEmpty());
    for (const char *part : {R"(AnswerStat="OK")", R"(RoomNum="101")", R"(KeyCoder="3")", R"(WSNum="4")"})
        EXPECT_TRUE(keyAnswer.contains(QLatin1String(part))) << part << " in " << keyAnswer.toStdString();
}

} // namespace
