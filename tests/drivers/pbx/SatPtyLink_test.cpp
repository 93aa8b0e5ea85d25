// The SAT driver end to end: the real link controller with the layers the
// definitions create (SAT driver, HDX framing, serial transport) over a
// pseudo-terminal pair, against a switch scripted in Python with pyserial
// that speaks the half-duplex bidding. A check-in reaches the switch as its
// fixed record, and the switch's call charge comes back as a posting.
#include "drivers/common/PtyLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

// The switch: grants every bid with ACK, acknowledges every framed record
// (STX data ETX xor-of-data-and-ETX) and prints it; once the check-in of
// room 101 is closed with EOT it bids itself, sends one call charge, and
// ends when that is acknowledged.
const char *const SwitchScript = R"PY(
def wait_for(byte, seconds=5):
    end = time.time() + seconds
    while time.time() < end:
        got = port.read(1)
        if got and got[0] == byte:
            return True
    return False
charge = '00101  0001' + '0049301234'.ljust(16) + '24/03/11' + '14:05' + '    12' + '00000399'
checked_in = False
def on_control(byte):
    if byte == EOT and checked_in:
        time.sleep(0.2)
        port.write(bytes([ENQ]))
        if not wait_for(ACK): sys.exit(2)
        port.write(frame(charge))
        if not wait_for(ACK): sys.exit(3)
        port.write(bytes([EOT]))
        print('ACKED', flush=True); sys.exit(0)
deadline = time.time() + 30
while time.time() < deadline:
    data = next_record(on_control)
    if data is not None and data.startswith(b'03101'):
        checked_in = True
sys.exit(1)
)PY";

using SatPtyLinkTest = PtyLinkTest;

TEST_F(SatPtyLinkTest, ACheckInReachesTheSwitchAndACallComesBackAsAPosting)
{
    ASSERT_NO_FATAL_FAILURE(startLink(
        QStringLiteral(
            "<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Switch\">"
            "<PARSE FktLogo=\"SAT\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" Simulation=\"N\">"
            "<SAT SAT_ProtocolMode=\"1\"/><Language Lang_Default=\"EN\"/></PARSE>"
            "<PROT Layer2=\"LLC_HDX\" CheckSum=\"CKS_XOR\" ReInit_On_ExpEnq=\"N\"><LLC_HDX HDX_CheckSumPos=\"0\" "
            "HDX_IgnoreChecksum=\"N\" LLC_ACK_Mode=\"0\" HDX_AnswerENQWithNAK=\"1\" HDX_StartRetriesWithENQ=\"1\" "
            "LLC_ENQTimeOut=\"3000\" LLC_ENQRetries=\"3\"/></PROT>"
            "<COMM Layer1=\"COM\" Port=\"1\" Param=\"9600,N,8,1\" CheckState=\"N\"/><MON/></QOR1>"
            "<PMS1/></QOR5>"),
        SwitchScript));

    form->Send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\" GuestNum=\"123\" "
                              "GuestName=\"Alpha\" GuestDeparture=\"260110\"/>"),
               QOR5Form::PrioLink);
    const QString output = deviceOutput(QStringLiteral("ACKED"));
    const QString checkIn = QStringLiteral("03101  ") + QStringLiteral("ALPHA").leftJustified(30)
                            + QStringLiteral("E 10/01/26       123    ") + QString(8, u' ') + QStringLiteral("ON");
    EXPECT_TRUE(output.contains(QStringLiteral("REC ") + checkIn)) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("ACKED"))) << output.toStdString();

    const QString posting = toPms(QStringLiteral("PostSimple"));
    for (const char *field : {"RoomNum=\"101\"", "TotalAmount=\"399\"", "DialedDigits=\"0049301234\"",
                              "Date=\"110324\"", "Time=\"140500\"", "MeterPulse=\"12\"", "PostType=\"C\""})
        EXPECT_TRUE(posting.contains(QLatin1String(field))) << field << " in " << posting.toStdString();
    endLink();
}

} // namespace
