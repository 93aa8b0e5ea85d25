// The SH1 driver end to end over loopback TCP: the real link controller with
// the layers the definitions create (SH1 driver, BMP framing, TCP client
// transport) on the Qt event loop, against a Schultes register scripted in
// Python that listens on a free port. The register logs in, asks for a room
// and books to the offered guest; the PMS accepts the posting and the
// register gets the guest's name under guest mark A.
#include "drivers/common/TcpLinkTest.h"
#include "drivers/pos/PosBmpLink.h"
#include "drivers/pos/Sh1RegisterBlocks.h"

#include <algorithm>

using namespace qor;
using namespace qortest;

namespace {

// The register "P": once the driver's link-start record came it logs in;
// after each record of the driver it sends its next block (inquiry, then
// posting for guest A); it prints the records as hexadecimal.
const char *const RegisterScript = R"PY(
steps = [block(1, [0x02, 0x30]), block(2, inquiry), block(4, [0x04, 0x30, 0x01, 0x88, 0x00, 0x22])]
deadline = time.time() + 30
while time.time() < deadline:
    receive()
    data = next_record()
    while data is not None:
        print('HEX ' + data.hex(), flush=True)
        if data[0] == 0x55 and data[8] == 0x48 and data[10] == 0x01:
            print('DONE', flush=True); stay(3); sys.exit(0)
        if steps:
            # The driver takes the next block once it has seen the ACK.
            time.sleep(0.3)
            conn.sendall(frame(steps.pop(0)))
        data = next_record()
sys.exit(1)
)PY";

using Sh1TcpLink = TcpLinkTest;

TEST_F(Sh1TcpLink, ARegisterSessionBooksToTheOfferedGuest)
{
    ASSERT_NO_FATAL_FAILURE(
        startLink(PosBmpLinkConfig(QStringLiteral("SH1"), TcpClientComm), Sh1RegisterScript(RegisterScript)));
    const QString inquiry = toPms(QStringLiteral("PostInquiry"), DeviceWaitMs);
    ASSERT_FALSE(inquiry.isEmpty()) << output.toStdString();
    EXPECT_TRUE(inquiry.contains(QStringLiteral(R"(PostInformation="101")"))) << inquiry.toStdString();
    form->Send(QStringLiteral("<PostList xmlns=\"x-schema:PostListSchema_O\" PostNum=\"0\">"
                              "<PostListItem RoomNum=\"101\" GuestName=\"Miller\"/></PostList>"),
               QOR5Form::PrioLink);
    const QString posting = toPms(QStringLiteral("PostRequest"), DeviceWaitMs);
    ASSERT_FALSE(posting.isEmpty()) << output.toStdString();
    EXPECT_TRUE(posting.contains(QStringLiteral(R"(TotalAmount="114599")"))) << posting.toStdString();
    form->Send(QStringLiteral("<PostAnswer xmlns=\"x-schema:PostAnswerSchema_O\" PostNum=\"1&quot;\" "
                              "AnswerStat=\"OK\" GuestName=\"Miller\"/>"),
               QOR5Form::PrioLink);
    ASSERT_TRUE(waitForDevice(QStringLiteral("DONE"))) << output.toStdString();
    // The posting answer: guest mark 2 (guest A) and "MILLER" last character first.
    QByteArray reversed("MILLER          ");
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_TRUE(
        output.contains(QStringLiteral("HEX 55001c50114b0c0248300188001102") + QString::fromLatin1(reversed.toHex())))
        << output.toStdString();
}

} // namespace
