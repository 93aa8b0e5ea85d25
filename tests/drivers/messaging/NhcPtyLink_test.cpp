// The NHC guest-messaging driver end to end over a pseudo-terminal pair: the
// real link controller with its own framing and the serial transport against
// a message system scripted with pyserial. Its message reaches the PMS side,
// a download request of a kind without data is answered with an empty
// download on LO, and a message lamp goes to it as a message count, each
// framed by its length field and acknowledged.
#include "drivers/common/PtyLinkTest.h"
#include "drivers/messaging/NhcDeviceScript.h"

using namespace qor;
using namespace qortest;

namespace {

const char *const MessageSystem = R"PY(
def read_more():
    global buf
    buf += port.read(256)
def write(data):
    port.write(data)
def idle():
    pass
print('READY', flush=True)
time.sleep(0.3)
guest = b'4711'.ljust(15)
text = b'Your taxi is waiting'
message = b'$N' + str(256 + len(text)).encode() + guest + b'77'.ljust(15) + b' ' * 10 + b'Desk'.ljust(30) + b'Mr Smith'.ljust(30) + b' ' * 156 + text
port.write(nhc(packet(b'HI', 1, message)))
if show(next_packet()) != b'30000': sys.exit(2)
print('MSGACKED', flush=True)
port.write(nhc(packet(b'LO', 1, b':Y000', b'000001')))
first = show(next_packet())
second = show(next_packet())
if first != b'!Y000' or second != b'" 000': sys.exit(3)
print('EMPTYDOWNLOAD', flush=True)
show(next_packet())
port.write(nhc(packet(b'LO', 1, b'30000', b'000002')))
time.sleep(0.3)
print('ACKS %d' % acks, flush=True)
print('DONE', flush=True)
time.sleep(0.5)
)PY";

using NhcPtyLink = PtyLinkTest;

TEST_F(NhcPtyLink, AMessageADownloadRequestAndAMessageLampCrossTheSerialLine)
{
    ASSERT_NO_FATAL_FAILURE(startLink(
        SerialDeviceConfig(QStringLiteral("NHC"),
                           QStringLiteral("<NHC NHC_ACKRecordTimeout=\"1000\" NHC_HI_HeartbeatWaitTimeout=\"0\" "
                                          "NHC_HI_HeartbeatLinkEndTimeout=\"0\" NHC_LO_HeartbeatWaitTimeout=\"0\" "
                                          "NHC_LO_HeartbeatLinkEndTimeout=\"0\"/><Language Lang_Default=\"EN\"/>"),
                           QStringLiteral("<PROT Layer2=\"LLC_NHC\" CheckSum=\"CKS_XOR\" RecBuffTimeOut=\"500\" "
                                          "RecMaxLength=\"64000\" MaxStackCount=\"32\" ReInit_On_ExpEnq=\"N\">"
                                          "<LLC_NHC NHC_IgnoreChecksum=\"N\" LLC_ACKTimeOut=\"5000\" "
                                          "LLC_SendRetries=\"3\"/></PROT>")),
        (QLatin1String(NhcDeviceHelpers) + QLatin1String(MessageSystem)).toLatin1().constData()));
    ASSERT_TRUE(deviceOutput(QStringLiteral("EMPTYDOWNLOAD")).contains(QStringLiteral("MSGACKED")))
        << output.toStdString();
    const QString message = toPms(QStringLiteral("GuestMess"));
    for (const char *part : {R"(GuestNum="4711")", R"(MessageText="Your taxi is waiting")", R"(UserID="Desk")",
                             R"(GuestFormattedname="Mr Smith")"})
        EXPECT_TRUE(message.contains(QLatin1String(part))) << part << " in " << message.toStdString();
    form->Send(QStringLiteral("<RoomEquipment xmlns=\"x-schema:RoomEquipmentSchema_O\" RoomNum=\"101\" "
                              "GuestNum=\"4711\" MessageLightstatus=\"1\"/>"),
               QOR5Form::PrioLink);
    const QString out = deviceOutput(QStringLiteral("DONE"));
    EXPECT_TRUE(out.contains(QStringLiteral("PKT LO 1 #/A0244711             1  0  0"))) << out.toStdString();
    // The program acknowledged the system's message and download request.
    EXPECT_TRUE(out.contains(QStringLiteral("ACKS 2"))) << out.toStdString();
    EXPECT_EQ(form->LinkState(), LinkAlive);
}

} // namespace
