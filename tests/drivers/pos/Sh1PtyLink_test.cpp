// The SH1 driver end to end: the real link controller with the layers the
// definitions create (SH1 driver, BMP framing, serial transport) on the Qt
// event loop, over a pseudo-terminal pair made by socat, against a Schultes
// register scripted in Python with pyserial. The register logs in and is
// accepted through the send road, its inquiry reaches the PMS side, the
// guest list comes back as its display record, and the posting that the PMS
// refuses comes back as a refusal with the PMS's text. Skipped when socat or
// pyserial is missing.
#include "drivers/common/PtyLinkTest.h"
#include "drivers/pos/PosBmpLink.h"
#include "drivers/pos/Sh1RegisterBlocks.h"

using namespace qor;
using namespace qortest;

namespace {

// The register "P": waits for the driver's link-start record, then sends its
// blocks, each time waiting for the driver's record, which it prints as
// hexadecimal.
const char *const RegisterScript = R"PY(
def answer(first):
    end = time.time() + 15
    while time.time() < end:
        data = next_record()
        if data is not None and data[0] == first:
            print('HEX ' + data.hex(), flush=True)
            # The driver takes the next block once it has seen the ACK.
            time.sleep(0.3)
            return data
    print('MISSING', flush=True); sys.exit(1)
# The driver's link-start record opens the line.
answer(0x77)
port.write(frame(block(1, [0x02, 0x30])))
answer(0x55)
port.write(frame(block(2, inquiry)))
answer(0x55)
port.write(frame(block(4, [0x04, 0x30, 0x01, 0x88, 0x00, 0x22])))
answer(0x55)
time.sleep(0.2)
print('DONE', flush=True)
)PY";

using Sh1PtyLinkTest = PtyLinkTest;

TEST_F(Sh1PtyLinkTest, TheRegisterLogsInInquiresAndItsRefusedPostingIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(startLink(PosBmpLinkConfig(QStringLiteral("SH1")), Sh1RegisterScript(RegisterScript)));

    const QString inquiry = toPms(QStringLiteral("PostInquiry"));
    ASSERT_FALSE(inquiry.isEmpty()) << deviceOutput(QStringLiteral("never")).toStdString();
    EXPECT_TRUE(inquiry.contains(QStringLiteral(R"(PostInformation="101")"))) << inquiry.toStdString();
    EXPECT_TRUE(inquiry.contains(QStringLiteral(R"(WSNum="P")"))) << inquiry.toStdString();
    form->Send(QStringLiteral("<PostList xmlns=\"x-schema:PostListSchema_O\" PostNum=\"0\">"
                              "<PostListItem RoomNum=\"101\" GuestName=\"Miller\"/></PostList>"),
               QOR5Form::PrioLink);
    const QString posting = toPms(QStringLiteral("PostRequest"));
    ASSERT_FALSE(posting.isEmpty()) << deviceOutput(QStringLiteral("never")).toStdString();
    for (const char *part : {R"(TotalAmount="114599")", R"(PostListItemNum="1")", R"(CheckNum="4711")"})
        EXPECT_TRUE(posting.contains(QLatin1String(part))) << part << " in " << posting.toStdString();
    form->Send(QStringLiteral("<PostAnswer xmlns=\"x-schema:PostAnswerSchema_O\" PostNum=\"1&quot;\" "
                              "AnswerStat=\"NG\" ClearText=\"Room closed\"/>"),
               QOR5Form::PrioLink);
    const QString output = deviceOutput(QStringLiteral("DONE"));
    ASSERT_TRUE(output.contains(QStringLiteral("DONE"))) << output.toStdString();
    // Accepted login, the guest list "A MILLER" and the refusal: guest mark 1
    // and "ROOM CLOSED", each row last character first.
    EXPECT_TRUE(output.contains(QStringLiteral("HEX 55000650114b0c0040"))) << output.toStdString();
    const QString row = QString::fromLatin1(QByteArray("A MILLER        ").toHex());
    QString reversedRow;
    for (qsizetype i = row.size() - 2; i >= 0; i -= 2)
        reversedRow += row.mid(i, 2);
    EXPECT_TRUE(output.contains(QStringLiteral("HEX 55002c50114b0c0148300088002102") + reversedRow))
        << output.toStdString();
    const QString text = QString::fromLatin1(QByteArray("ROOM CLOSED     ").toHex());
    QString reversedText;
    for (qsizetype i = text.size() - 2; i >= 0; i -= 2)
        reversedText += text.mid(i, 2);
    EXPECT_TRUE(
        output.contains(QStringLiteral("HEX 55001c50114b0c024830018800110") + QStringLiteral("1") + reversedText))
        << output.toStdString();
    endLink();
}

} // namespace
