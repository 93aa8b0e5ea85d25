// The Trackcard cashless driver end to end over a pseudo-terminal pair: the
// real link controller with its own framing and the serial transport
// against a cashless system scripted with pyserial that speaks the framed
// ENQ, ACK and NAK. The system's ENQ is acknowledged, its transaction is
// acknowledged and posted, and a check-in reaches it as its account record.
#include "drivers/common/PtyLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

const char *const CashlessSystem = R"PY(
NAK = 0x15
def ncs(content):
    text = bytes([STX]) + content + bytes([ETX])
    check = 0
    for b in text:
        check ^= b
    return text + b'%03d' % check
def next_ncs(seconds=15):
    global buf
    end = time.time() + seconds
    while time.time() < end:
        buf += port.read(64)
        start = buf.find(bytes([STX]))
        if start >= 0:
            stop = buf.find(bytes([ETX]), start)
            if stop >= 0 and len(buf) >= stop + 4:
                frame = buf[start:stop + 4]; buf = buf[stop + 4:]
                if ncs(frame[1:-4]) != frame:
                    print('BADCHECK', flush=True); sys.exit(4)
                return frame[1:-4]
    print('NOFRAME', flush=True); sys.exit(1)
print('READY', flush=True)
time.sleep(0.3)
port.write(ncs(bytes([ENQ])))
if next_ncs() != bytes([ACK]): sys.exit(2)
print('ENQACKED', flush=True)
port.write(ncs(b'T00000012010000101000017001257'))
if next_ncs() != bytes([ACK]): sys.exit(3)
print('TACKED', flush=True)
record = next_ncs()
port.write(ncs(bytes([ACK])))
print('REC ' + record.decode('latin-1'), flush=True)
print('DONE', flush=True)
time.sleep(0.5)
)PY";

using NcsPtyLink = PtyLinkTest;

TEST_F(NcsPtyLink, TheSystemsTransactionIsPostedAndACheckInOpensTheAccount)
{
    ASSERT_NO_FATAL_FAILURE(startLink(
        SerialDeviceConfig(QStringLiteral("NCS"), QString(), QStringLiteral("<PROT Layer2=\"LLC_NCS\" ReInit_On_ExpEnq=\"N\"/>")),
        CashlessSystem));
    ASSERT_TRUE(deviceOutput(QStringLiteral("TACKED")).contains(QStringLiteral("ENQACKED"))) << output.toStdString();
    const QString posting = toPms(QStringLiteral("PostSimple"));
    for (const char *part : {R"(RoomNum="101")", R"(GuestNum="12")", R"(TotalAmount="17")", R"(Time="125700")"})
        EXPECT_TRUE(posting.contains(QLatin1String(part))) << part << " in " << posting.toStdString();
    form->Send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\" GuestNum=\"12\"/>"),
               QOR5Form::PrioLink);
    const QString out = deviceOutput(QStringLiteral("DONE"));
    EXPECT_TRUE(out.contains(QStringLiteral("REC I000000120100001010-00000"))) << out.toStdString();
    endLink();
}

} // namespace
