// The IFX guest-fax driver end to end over a pseudo-terminal pair: the real
// link controller with the BLK framing as the IFX type sets it (STX, record,
// ETX, no check) and the serial transport, against a fax system scripted with
// pyserial. Its charge is posted and acknowledged once the PMS accepted it,
// its resynchronisation request is refused, and a check-in reaches it and is
// answered with AK.
#include "drivers/common/PtyLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

const char *const FaxSystem = R"PY(
def next_blk(seconds=15):
    global buf
    end = time.time() + seconds
    while time.time() < end:
        buf += port.read(256)
        start = buf.find(bytes([STX]))
        if start >= 0:
            stop = buf.find(bytes([ETX]), start)
            if stop >= 0:
                record = buf[start + 1:stop]; buf = buf[stop + 1:]
                print('REC ' + record.decode('latin-1'), flush=True)
                return record
    print('NORECORD', flush=True); sys.exit(1)
def blk(text):
    return bytes([STX]) + text + bytes([ETX])
print('READY', flush=True)
time.sleep(0.3)
port.write(blk(b'00026FC00105R000000100006000006'))
if next_blk() != b'00002AK': sys.exit(2)
port.write(blk(b'00007FR00149'))
if not next_blk().startswith(b'00044FO0000149'): sys.exit(3)
if next_blk() != b'00007CI00105': sys.exit(4)
port.write(blk(b'00002AK'))
print('DONE', flush=True)
time.sleep(0.5)
)PY";

// The BLK framing as the IFX type sets it.
const char *const IfxBlk
    = "<PROT Layer2=\"LLC_BLK\" CheckSum=\"CKS_NONE\" ReInit_On_ExpEnq=\"N\"><LLC_BLK BLK_CheckSumPos=\"0\" "
      "BLK_IgnoreChecksum=\"N\" BLK_SendStartCharacter=\"4\" BLK_SendStopCharacter=\"6\" "
      "BLK_ReceiveStartCharacter=\"4\" BLK_ReceiveStopCharacter=\"6\" BLK_Remove_STX=\"0\" "
      "BLK_InitialDelay=\"0\" BLK_InterbyteDelay=\"0\" BLK_ReceiveOnTimeout=\"N\"/></PROT>";

using IfxPtyLink = PtyLinkTest;

TEST_F(IfxPtyLink, AChargeIsPostedAndAcknowledgedARequestRefusedAndACheckInAnswered)
{
    ASSERT_NO_FATAL_FAILURE(
        startLink(QStringLiteral("<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Guest fax\">"
                                 "<PARSE FktLogo=\"IFX\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" "
                                 "Simulation=\"N\" ParseCharSet=\"1252\" ReInit_On_LnkErr=\"Y\">"
                                 "<IFX IFX_CommandTimeout=\"20000\"/></PARSE>%1"
                                 "<COMM Layer1=\"COM\" Port=\"1\" Param=\"9600,N,8,1\" CheckState=\"N\"/><MON/></QOR1>"
                                 "<PMS1/></QOR5>")
                      .arg(QLatin1String(IfxBlk)),
                  FaxSystem));
    const QString posting = toPms(QStringLiteral("PostSimple"));
    for (const char *part : {R"(RoomNum="105")", R"(PostCalltype="R")", R"(Duration="000100")", R"(TotalAmount="600")",
                             R"(ClearText="6")", R"(PostType="C")"})
        EXPECT_TRUE(posting.contains(QLatin1String(part))) << part << " in " << posting.toStdString();
    form->Send(QStringLiteral("<PostAnswer xmlns=\"x-schema:PostAnswerSchema_O\" RoomNum=\"105\" AnswerStat=\"OK\"/>"),
               QOR5Form::PrioLink);
    ASSERT_TRUE(deviceOutput(QStringLiteral("REC 00044")).contains(QStringLiteral("REC 00002AK")))
        << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("REC 00044FO0000149ERROR : functionality not supported")))
        << output.toStdString();
    form->Send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"105\"/>"), QOR5Form::PrioLink);
    ASSERT_TRUE(deviceOutput(QStringLiteral("DONE")).contains(QStringLiteral("REC 00007CI00105")))
        << output.toStdString();
    EXPECT_EQ(form->LinkState(), LinkAlive);
}

} // namespace
