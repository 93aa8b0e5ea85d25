// The M.E.N. video driver end to end over a pseudo-terminal pair: the real
// link controller with the layers the definitions create (MEN driver, BSC
// framing, serial transport) against a video system scripted with
// pyserial. The system's date request is answered by the driver itself
// through its send road, its charge reaches the PMS side, and a check-in
// reaches the system as its record.
#include "drivers/common/PtyLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

const char *const VideoSystem = R"PY(
def wait_byte(byte, seconds=5):
    global buf
    end = time.time() + seconds
    while time.time() < end:
        i = buf.find(bytes([byte]))
        if i >= 0:
            buf = buf[i + 1:]
            return True
        buf += port.read(64)
    return False
def send_record(text):
    port.write(bytes([ENQ]))
    if not wait_byte(ACK):
        print('NOENQACK', flush=True); sys.exit(2)
    port.write(frame(text))
    if not wait_byte(ACK):
        print('NOACK ' + text, flush=True); sys.exit(3)
    port.write(bytes([EOT]))
def wait_record(prefix, seconds=15):
    end = time.time() + seconds
    while time.time() < end:
        data = next_record()
        if data is not None and data.decode('latin-1').startswith(prefix):
            return data.decode('latin-1')
    print('MISSING ' + prefix, flush=True)
    sys.exit(1)
print('READY', flush=True)
time.sleep(0.3)
send_record('01')
answer = wait_record('02')
print('ANSWER %d' % len(answer), flush=True)
send_record('30101  28.01.9710:21:01-0001000017.900')
wait_record('10101  ')
print('DONE', flush=True)
time.sleep(0.5)
)PY";

using MenPtyLink = PtyLinkTest;

TEST_F(MenPtyLink, TheDateRequestIsAnsweredAChargePostedAndACheckInSent)
{
    ASSERT_NO_FATAL_FAILURE(startLink(
        QStringLiteral("<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Video\">"
                       "<PARSE FktLogo=\"MEN\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" "
                       "Simulation=\"N\" ParseCharSet=\"1252\"/>"
                       "<PROT Layer2=\"LLC_BSC\" ReInit_On_ExpEnq=\"N\"/>"
                       "<COMM Layer1=\"COM\" Port=\"1\" Param=\"9600,N,8,1\" CheckState=\"N\"/><MON/></QOR1>"
                       "<PMS1/></QOR5>"),
        VideoSystem));
    ASSERT_TRUE(deviceOutput(QStringLiteral("READY")).contains(QStringLiteral("READY")));
    ASSERT_TRUE(deviceOutput(QStringLiteral("ANSWER")).contains(QStringLiteral("ANSWER 18"))) << output.toStdString();

    const QString posting = toPms(QStringLiteral("PostSimple"));
    for (const char *part : {R"(RoomNum="101")", R"(TotalAmount="1790")", R"(Date="970128")", R"(Time="102101")"})
        EXPECT_TRUE(posting.contains(QLatin1String(part))) << part << " in " << posting.toStdString();
    form->Send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\" GuestNum=\"1\" "
                              "GuestName=\"Smith\" GuestDeparture=\"260131\"/>"),
               QOR5Form::PrioLink);
    const QString out = deviceOutput(QStringLiteral("DONE"));
    EXPECT_TRUE(out.contains(QStringLiteral("DONE"))) << out.toStdString();
    endLink();
}

} // namespace
