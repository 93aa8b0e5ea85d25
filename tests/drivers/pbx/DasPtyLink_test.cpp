// The DAS driver end to end: the real link controller with the layers the
// definitions create (DAS driver, DAS framing, serial transport) over a
// pseudo-terminal pair, against a switch scripted in Python with pyserial
// that speaks the two-phase handshake and checks the word-sum check. A
// check-in reaches the switch as its announced "13" record, and the
// switch's call record, requested and confirmed, comes back as a posting.
#include "drivers/common/PtyLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

const char *const SwitchScript = R"PY(
def check(data):
    s = 0
    for i in range(0, len(data) - len(data) % 4, 4):
        g = data[i:i + 4]
        s += int(g[2:4] + g[0:2], 16)
        if s > 0xFFFF:
            s -= 0xFFFF
    return '%04X' % s
def wait_for(text, seconds=10):
    global buf
    end = time.time() + seconds
    while time.time() < end:
        buf += port.read(64)
        at = buf.find(text)
        if at >= 0:
            buf = buf[at + len(text):]
            return True
    return False
def read_frame(seconds=10):
    global buf
    end = time.time() + seconds
    while time.time() < end:
        buf += port.read(64)
        buf = buf.lstrip(b'?')
        at = buf.find(b'#')
        if at >= 0:
            frame = buf[:at].decode('latin-1'); buf = buf[at + 1:]
            return frame
    return None
charge = ('F80FFF101040126235930000136000012' + '0049301234FFFFFFFFFFFFFF')
print('READY', flush=True)
if not wait_for(b'$13#'): sys.exit(2)
port.write(b'#')
frame = read_frame()
if frame is None: sys.exit(3)
data, got = frame[:-4], frame[-4:]
if check(data) != got:
    print('BADCHECK ' + frame, flush=True); sys.exit(4)
print('REC 13' + data, flush=True)
port.write(b'#')
time.sleep(0.3)
port.write(b'#')
if not wait_for(b'$01#'): sys.exit(5)
port.write((charge + check(charge) + '#').encode('latin-1'))
if not wait_for(b'$02#'): sys.exit(6)
port.write(b'#')
print('DONE', flush=True)
time.sleep(1)
)PY";

using DasPtyLinkTest = PtyLinkTest;

TEST_F(DasPtyLinkTest, ACheckInIsAnnouncedAndSentAndTheSwitchsCallIsPosted)
{
    ASSERT_NO_FATAL_FAILURE(startLink(
        QStringLiteral(
            "<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Switch\">"
            "<PARSE FktLogo=\"DAS\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" Simulation=\"N\">"
            "<DAS DAS_UseExtendedRecordsIDs=\"Y\" DAS_RoomStatusRecordFormat=\"0\"/></PARSE>"
            "<PROT Layer2=\"LLC_DAS\" CheckSum=\"CKS_DAS\" ReInit_On_ExpEnq=\"N\"><LLC_DAS LLC_IgnoreChecksum=\"N\" "
            "LLC_TimeOutWaitingForACK=\"3000\" LLC_ENQRetries=\"3\"/></PROT>"
            "<COMM Layer1=\"COM\" Port=\"1\" Param=\"9600,N,8,1\" CheckState=\"N\"/><MON/></QOR1>"
            "<PMS1/></QOR5>"),
        SwitchScript));
    ASSERT_TRUE(deviceOutput(QStringLiteral("READY")).contains(QStringLiteral("READY")));

    form->Send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\"/>"), QOR5Form::PrioLink);
    const QString output = deviceOutput(QStringLiteral("DONE"));
    EXPECT_TRUE(output.contains(QStringLiteral("REC 13F101FFFFFFFFF101\n"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("DONE"))) << output.toStdString();

    const QString posting = toPms(QStringLiteral("PostSimple"));
    for (const char *field : {"RoomNum=\"101\"", "DialedDigits=\"0049301234\"", "Date=\"260104\"", "Time=\"235900\"",
                              "Duration=\"000136\"", "MeterPulse=\"12\"", "PostType=\"T\"", "PostCalltype=\"3\""})
        EXPECT_TRUE(posting.contains(QLatin1String(field))) << field << " in " << posting.toStdString();
    endLink();
}

} // namespace
