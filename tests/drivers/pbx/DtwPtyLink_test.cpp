// The DTW driver end to end: the real link controller with the layers the
// definitions create (DTW driver, DTW framing, serial transport) over a
// pseudo-terminal pair, against a switch scripted in Python with pyserial
// that checks the negated-sum check characters. A check-in reaches the
// switch as its class-of-service and name records; the switch's call
// charge comes back as a posting, and the driver answers the charge record
// through the send road as the switch expects.
#include "drivers/common/PtyLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

// The switch: reads STX data check ETX frames (check: the two hex digits of
// the negated byte sum), prints what it took, refuses a bad check; once the
// name record of room 101 is in, it sends one call charge and ends when the
// driver's answer to it ("10" + the next five characters + "1") arrives.
const char *const SwitchScript = R"PY(
def check(data):
    return ('%02X' % ((-sum(data)) & 0xFF)).encode()
def frame(text):
    data = text.encode('latin-1')
    return bytes([STX]) + data + check(data) + bytes([ETX])
def field(record, position, text):
    return record[:position - 1] + text + record[position - 1 + len(text):]
charge = ' ' * 75
for position, text in ((1, '10'), (3, '00017'), (9, '0101'), (14, '1'), (16, '26'), (18, '01'), (20, '04'),
                       (23, '23'), (26, '59'), (29, '00H01M05S'), (48, '0049301234'), (69, '0000003')):
    charge = field(charge, position, text)
print('READY', flush=True)
buf = b''
deadline = time.time() + 30
while time.time() < deadline:
    buf += port.read(256)
    while True:
        start = buf.find(bytes([STX]))
        if start < 0:
            buf = b''; break
        end = buf.find(bytes([ETX]), start)
        if end < 0:
            buf = buf[start:]; break
        inner = buf[start + 1:end]; buf = buf[end + 1:]
        data, got = inner[:-2], inner[-2:]
        if check(data) != got:
            print('BADCHECK', flush=True); sys.exit(4)
        text = data.decode('latin-1')
        print('REC ' + text, flush=True)
        if text.startswith('41 101'):
            time.sleep(0.2)
            port.write(frame(charge))
        if text == '10000171':
            print('ANSWERED', flush=True); sys.exit(0)
sys.exit(1)
)PY";

using DtwPtyLinkTest = PtyLinkTest;

TEST_F(DtwPtyLinkTest, ACheckInReachesTheSwitchAndItsCallIsPostedAndAnswered)
{
    ASSERT_NO_FATAL_FAILURE(startLink(
        QStringLiteral(
            "<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Switch\">"
            "<PARSE FktLogo=\"DTW\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" Simulation=\"N\">"
            "<DTW DTW_Mode_GDX=\"Y\" DTW_Rec67_Mode=\"0\" DTW_Rec80_Mode=\"0\" DTW_Rec41_Flag=\"1\" "
            "DTW_Wakeup_Mode=\"1\"/><Language Lang_Default=\"E\"/></PARSE>"
            "<PROT Layer2=\"LLC_DTW\" CheckSum=\"CKS_DTW\" ReInit_On_ExpEnq=\"N\"/>"
            "<COMM Layer1=\"COM\" Port=\"1\" Param=\"9600,N,8,1\" CheckState=\"N\"/><MON/></QOR1>"
            "<PMS1/></QOR5>"),
        SwitchScript));
    // Records written before the switch opened its end would be lost.
    ASSERT_TRUE(deviceOutput(QStringLiteral("READY")).contains(QStringLiteral("READY")));

    form->Send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\" GuestName=\"Alpha\"/>"),
               QOR5Form::PrioLink);
    const QString output = deviceOutput(QStringLiteral("ANSWERED"));
    EXPECT_TRUE(output.contains(QStringLiteral("REC 60 1017\n"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("REC 41 1011E Alpha") + QString(9 + 4, u' ')))
        << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("ANSWERED"))) << output.toStdString();

    const QString posting = toPms(QStringLiteral("PostSimple"));
    for (const char *field : {"RoomNum=\"101\"", "DialedDigits=\"0049301234\"", "Date=\"260104\"", "Time=\"235900\"",
                              "Duration=\"000105\"", "MeterPulse=\"3\"", "PostType=\"T\""})
        EXPECT_TRUE(posting.contains(QLatin1String(field))) << field << " in " << posting.toStdString();
    endLink();
}

} // namespace
