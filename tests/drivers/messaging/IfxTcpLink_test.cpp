// The IFX guest-fax driver end to end over loopback TCP: the real link
// controller with the BLK framing as the IFX type sets it and the TCP client
// transport on Qt sockets, against a fax system scripted in Python. A
// check-out that the fax system first leaves unanswered goes again and is
// answered; a charge sent twice is posted once and acknowledged twice.
#include "drivers/common/TcpLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

const char *const FaxSystem = R"PY(
def next_blk(seconds=15):
    global buf
    end = time.time() + seconds
    while time.time() < end:
        receive()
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
first = next_blk()
second = next_blk()
if first != b'00007CO00301' or second != first: sys.exit(2)
conn.sendall(blk(b'00002AK'))
print('ANSWERED', flush=True)
charge = blk(b'00045MC00301L00030' + b'Local call'.ljust(20) + b'0000250' + b'0042')
conn.sendall(charge)
if next_blk() != b'00002AK': sys.exit(3)
conn.sendall(charge)
if next_blk() != b'00002AK': sys.exit(4)
print('DONE', flush=True)
time.sleep(0.5)
)PY";

using IfxTcpLink = TcpLinkTest;

TEST_F(IfxTcpLink, ARepeatedCheckOutIsAnsweredAndARepeatedChargePostedOnce)
{
    ASSERT_NO_FATAL_FAILURE(startLink(
        QStringLiteral(
            "<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Guest fax\">"
            "<PARSE FktLogo=\"IFX\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" Simulation=\"N\" "
            "ParseCharSet=\"1252\" ReInit_On_LnkErr=\"Y\"><IFX IFX_CommandTimeout=\"1500\"/></PARSE>"
            "<PROT Layer2=\"LLC_BLK\" CheckSum=\"CKS_NONE\" ReInit_On_ExpEnq=\"N\"><LLC_BLK BLK_CheckSumPos=\"0\" "
            "BLK_IgnoreChecksum=\"N\" BLK_SendStartCharacter=\"4\" BLK_SendStopCharacter=\"6\" "
            "BLK_ReceiveStartCharacter=\"4\" BLK_ReceiveStopCharacter=\"6\" BLK_Remove_STX=\"0\" "
            "BLK_InitialDelay=\"0\" BLK_InterbyteDelay=\"0\" BLK_ReceiveOnTimeout=\"N\"/></PROT>"
            "<COMM Layer1=\"TCP/C\" Port=\"%1\" Param=\"127.0.0.1\"/><MON/></QOR1><PMS1/></QOR5>"),
        FaxSystem));
    form->Send(QStringLiteral("<GuestOut xmlns=\"x-schema:GuestOutSchema_O\" RoomNum=\"301\"/>"), QOR5Form::PrioLink);
    ASSERT_TRUE(waitForDevice(QStringLiteral("ANSWERED"))) << output.toStdString();
    const QString posting = toPms(QStringLiteral("PostSimple"));
    for (const char *part : {R"(RoomNum="301")", R"(PostCalltype="L")", R"(Duration="30")", R"(TotalAmount="250")",
                             R"(ClearText="Local call")"})
        EXPECT_TRUE(posting.contains(QLatin1String(part))) << part << " in " << posting.toStdString();
    form->Send(QStringLiteral("<PostAnswer xmlns=\"x-schema:PostAnswerSchema_O\" RoomNum=\"301\" AnswerStat=\"OK\"/>"),
               QOR5Form::PrioLink);
    ASSERT_TRUE(waitForDevice(QStringLiteral("DONE"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("DONE"))) << output.toStdString();
    qsizetype postings = 0;
    for (const QString &xml : host.toPms)
        postings += xml.startsWith(QLatin1String("<PostSimple"));
    EXPECT_EQ(postings, 1);
    EXPECT_EQ(form->LinkState(), LinkAlive);
}

} // namespace
