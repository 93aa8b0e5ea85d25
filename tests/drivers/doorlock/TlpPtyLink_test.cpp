// The TLP driver end to end: the real link controller with the layers the
// definitions create (TLP driver, block framing with CR LF, serial
// transport) over a pseudo-terminal pair, against a "PMS Plus" lock system
// scripted in Python with pyserial. A key request reaches the lock system as
// its CCA record and the answer comes back as the KeyAnswer; a room status
// report of the lock system comes back as RoomEquipment.
#include "drivers/common/PtyLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

// The lock system: says START once its end is open, reads records ended by
// CR LF, answers a CCA with the
// answer of its encoder and then reports a room status.
const char *const LockScript = R"PY(
deadline = time.time() + 30
print('START', flush=True)
while time.time() < deadline:
    data = port.read(256)
    buf += data
    while b'\r\n' in buf:
        line, buf = buf.split(b'\r\n', 1)
        record = line.decode('latin-1')
        print('REC ' + record, flush=True)
        if record.startswith('CCA;'):
            coder = record.split(';TA', 1)[1].split(';', 1)[0]
            time.sleep(0.2)
            port.write(('CCA;TA%s;RC0;T3TRACK3;\r\n' % coder).encode('latin-1'))
            port.write(b'CCC;RC97;GR101;UIann;\r\n')
            port.flush()
            print('ANSWERED', flush=True)
            time.sleep(1)
            sys.exit(0)
sys.exit(1)
)PY";

using TlpPtyLinkTest = PtyLinkTest;

TEST_F(TlpPtyLinkTest, AKeyRequestReachesTheLockSystemAndItsAnswerComesBack)
{
    ASSERT_NO_FATAL_FAILURE(startLink(
        QStringLiteral(
            "<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Door locks\">"
            "<PARSE FktLogo=\"TLP\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" Simulation=\"N\">"
            "<TLP SingleThread=\"N\"/></PARSE>"
            "<PROT Layer2=\"LLC_BLK\" CheckSum=\"CKS_NONE\" ReInit_On_ExpEnq=\"N\"><LLC_BLK BLK_CheckSumPos=\"0\" "
            "BLK_IgnoreChecksum=\"N\" BLK_SendStartCharacter=\"0\" BLK_SendStopCharacter=\"5\" "
            "BLK_ReceiveStartCharacter=\"0\" BLK_ReceiveStopCharacter=\"3\" BLK_InitialDelay=\"0\" "
            "BLK_InterbyteDelay=\"0\" BLK_ReceiveOnTimeout=\"Y\"/></PROT>"
            "<COMM Layer1=\"COM\" Port=\"1\" Param=\"9600,N,8,1\" CheckState=\"N\"/><MON/></QOR1>"
            "<PMS1/></QOR5>"),
        LockScript));
    // The lock system has its end of the line open before anything is sent.
    ASSERT_TRUE(deviceOutput(QStringLiteral("START")).contains(QStringLiteral("START")));

    form->Send(QStringLiteral("<KeyRequest xmlns=\"x-schema:KeyRequestSchema_O\" RoomNum=\"101\" KeyCoder=\"3\" "
                              "KeyType=\"N\" WSNum=\"4\" GuestName=\"Smith\"/>"),
               QOR5Form::PrioLink);
    const QString output = deviceOutput(QStringLiteral("ANSWERED"));
    EXPECT_TRUE(output.contains(QStringLiteral("REC CCA;EA3;AM1;"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral(";GR101;NC1;TA3;USSmith;"))) << output.toStdString();

    const QString keyAnswer = toPms(QStringLiteral("KeyAnswer"));
    for (const char *field :
         {R"(AnswerStat="OK")", R"(RoomNum="101")", R"(KeyCoder="3")", R"(WSNum="4")", R"(Track3="TRACK3")"})
        EXPECT_TRUE(keyAnswer.contains(QLatin1String(field))) << field << " in " << keyAnswer.toStdString();
    const QString status = toPms(QStringLiteral("RoomEquipment"));
    for (const char *field : {R"(RoomNum="101")", R"(RoomStatus="2")", R"(UserID="ann")"})
        EXPECT_TRUE(status.contains(QLatin1String(field))) << field << " in " << status.toStdString();
    endLink();
}

} // namespace
