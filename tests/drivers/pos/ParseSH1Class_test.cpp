// The Schultes cash-register driver on the rig: the register session (login,
// inquiry, posting, logout, the session time-out on the virtual clock), the
// packed fields of inquiries and postings, the guest lists and answers as
// display records sent last character first, the block numbers and the
// records the driver ignores or refuses by itself.
#include "drivers/common/DriverRig.h"

#include "drivers/pos/ParseSH1Class.h"
#include "drivers/pos/PosDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "core/CodePage.h"
#include "core/QorErrorModule.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qor;
using namespace qortest;

namespace {

// One character stands for one byte, so a record may hold zero bytes, which a plain string literal
// would make awkward. Character constants such as 'P' can be mixed in.
QString B(std::initializer_list<int> codes)
{
    QString text;
    for (int code : codes)
        text += CharOfByte(quint8(code));
    return text;
}

// Works on its own copy, so the caller's text stays as it was.
QString Reversed(QString text)
{
    std::reverse(text.begin(), text.end());
    return text;
}

// Bytes as hexadecimal, for readable failures.
std::string Hex(const QString &record)
{
    QString text;
    for (QChar c : record)
        text += QStringLiteral("%1 ").arg(ByteOfChar(c), 2, 16, QLatin1Char('0'));
    return text.trimmed().toStdString();
}
std::string Hex(const QStringList &records)
{
    std::string text;
    for (const QString &record : records)
        text += "[" + Hex(record) + "]";
    return text;
}

// A record of register "P" with the block number and command bytes, its
// exclusive-or check byte at the end.
QString Block(int block, const QString &rest, QChar address = u'P')
{
    // The register's address is at offset 5 and the block number at offset 7; the command bytes
    // start at 8. The check byte is taken over everything before it, so it has to be added last.
    QString record = B({0x55, 0x00, 0x2A, 0x4B, 0x0C}) + address + B({0x11, block}) + rest;
    int check = 0;
    for (QChar c : record)
        check ^= ByteOfChar(c);
    return record + B({check});
}
// A login differs from the other records only in its command bytes. The address can be changed to
// play a second register.
QString Login(int block, QChar address = u'P')
{
    return Block(block, B({0x02, 0x30}), address);
}
QString Logout(int block)
{
    return Block(block, B({0x80, 0x30}));
}
// The inquiry for room 101 by user 01 at outlet 0104: 1145.99 on check 4711.
QString Inquiry(int block, int length = 32, QChar address = u'P')
{
    // Packed numbers come with the lowest pair of digits first: 99 45 11 00 reads as 00114599, and
    // 11 47 as check 4711. With the default length the data is 13 + 12 + 7 = 32 bytes. A length
    // such as 40 changes only the announced value, which gives a record whose length is refused.
    QString data = B({0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0x04, 0x01, 0x99, 0x45, 0x11, 0x00})
                   + QString(length == 44 ? 24 : 12, u' ') + B({0x11, 0x47, 0x26, 0x01, 0x06, 0x33, 0x15});
    return Block(block, B({0x04, 0x30, 0x00, 0x88, length}) + data, address);
}
// A posting carries a guest selection but no amount, room or check; those come from the inquiry
// before it. The selection byte returns in PostNum behind a "1", so 0x22 gives 1 and a quotation
// mark.
QString Posting(int block, int selection, QChar address = u'P')
{
    return Block(block, B({0x04, 0x30, 0x01, 0x88, 0x00, selection}), address);
}

// The records to register "P" with the block number.
QString LoginAccepted(int block)
{
    // In records to the register the address is at offset 3 and the block number at 7. The third
    // byte counts what follows it, here 6. The last byte is 0x40 for an accepted login and 0x20
    // for a refused one.
    return B({0x55, 0x00, 0x06, 'P', 0x11, 0x4B, 0x0C, block, 0x40});
}
// The mark is 2 for an accepted posting and 1 for a refused one. The length 0x1C is 28: twelve
// bytes up to the mark and 16 of text. The text is padded but not cut, so a longer one would break
// the count.
QString PostingAnswer(int block, int mark, const QString &text)
{
    return B({0x55, 0x00, 0x1C, 'P', 0x11, 0x4B, 0x0C, block, 0x48, 0x30, 0x01, 0x88, 0x00, 0x11, mark})
           + Reversed(text.leftJustified(16, u' '));
}
// Both rows must be passed in with exactly 16 characters, as nothing is padded here. Each is
// turned round by itself and the first row still goes first. The mask has one bit for each guest:
// 0x02, 0x04 and 0x08.
QString GuestList(int block, int mask, const QString &row1, const QString &row2)
{
    return B({0x55, 0x00, 0x2C, 'P', 0x11, 0x4B, 0x0C, block, 0x48, 0x30, 0x00, 0x88, 0x00, 0x21, mask})
           + Reversed(row1) + Reversed(row2);
}

class Sh1Test : public DriverRig
{
protected:
    // Starting replaces the driver, so the pointer is fetched again each time. The cast holds
    // because "SH1" is the name this driver is registered under.
    void startWith(const QString &attrs = QString())
    {
        start(QStringLiteral("SH1"), RegisterPosDrivers, attrs);
        sh1 = static_cast<ParseSH1Class *>(driver.get());
    }
    // Logs register "P" in with block 1; its acceptance is block 0.
    void loggedIn()
    {
        // The queue is emptied afterwards so that a test sees just what follows the login. A
        // failed ASSERT leaves this helper but not the test that called it.
        receive(Login(1));
        ASSERT_EQ(queued(), QStringList{LoginAccepted(0)}) << Hex(queued());
        host.queued.clear();
        ASSERT_EQ(sh1->sessionState(), ParseSH1Class::Active);
    }
    // PostNum "0" marks the list as the answer to an inquiry; postings are answered under a number
    // that begins with "1".
    QString list(const QStringList &names)
    {
        QString items;
        for (const QString &name : names)
            items += QStringLiteral(R"(<PostListItem RoomNum="101" GuestName="%1"/>)").arg(name);
        return QStringLiteral(R"(<PostList xmlns="x-schema:PostListSchema_O" PostNum="0">%1</PostList>)").arg(items);
    }
    // Points into the driver the rig owns and is renewed by startWith; a copy kept across a
    // restart would dangle.
    ParseSH1Class *sh1 = nullptr;
};

TEST_F(Sh1Test, PackedAmounts)
{
    // A negative amount is a ten's complement over eight digits. 00 99 99 99 reads as 99999900,
    // less 100000000 gives -100; 01 00 00 90 reads as 90000001 and gives -9999999. Empty input
    // stays empty and does not become zero.
    const std::pair<QString, const char *> cases[] = {
        {B({0x00, 0x00, 0x00, 0x00}), "0"},
        {B({0x00, 0x99, 0x99, 0x99}), "-100"},
        {B({0x99, 0x45, 0x11, 0x00}), "114599"},
        {B({0x01, 0x00, 0x00, 0x90}), "-9999999"},
        {QString(), ""},
    };
    for (const auto &[bytes, amount] : cases)
        EXPECT_EQ(ParseSH1Class::PackedAmountToText(bytes), QString::fromUtf8(amount)) << Hex(bytes);
}

// Two block counters run side by side. The register numbers its records 1 to 4, while the driver
// numbers its own from 0: the login takes 0, the guest list 1 and the posting answer 2.
TEST_F(Sh1Test, ASessionInquiresPostsAndIsAnswered)
{
    startWith();
    // The first block numbered 0xFF counts as a repeat.
    receive(Login(0xFF));
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Record will be ignored: already received this block")));
    EXPECT_TRUE(queued().isEmpty());
    loggedIn();

    // The inquiry's amount and check are not passed on yet; the driver keeps them for the posting.
    EXPECT_EQ(
        receive(Inquiry(2)),
        QStringList{ActionText(QStringLiteral(
            R"(<PostInquiry PostInformation="101" PostNum="0" WSNum="P" RequestType="4" MaximumGuestsNum="3"/>)"))});
    EXPECT_EQ(Hex(send(list({QStringLiteral("Miller")}))),
              Hex(QStringList{GuestList(1, 0x02, QStringLiteral("A MILLER        "), QString(16, u' '))}));

    // Everything but the selection comes from the stored inquiry: room, amount 114599, outlet,
    // check and user. Selection 0x22 is the first guest, hence PostListItemNum "1".
    const QStringList posted = receive(Posting(3, 0x22));
    EXPECT_EQ(
        posted,
        QStringList{ActionText(QStringLiteral(
            R"(<PostRequest PostInformation="101" PostListItemNum="1" PostNum="1&quot;" TotalAmount="114599" SalesOutlet="0104" CheckNum="4711" UserID="01" WSNum="P"/>)"))});
    // The escaped quotation mark in PostNum is the selection byte. It has to come back unchanged
    // for the answer to be matched to a posting.
    EXPECT_EQ(Hex(send(SchemaDoc(R"(<PostAnswer PostNum="1&quot;" AnswerStat="OK" GuestName="Miller"/>)"))),
              Hex(QStringList{PostingAnswer(2, 2, QStringLiteral("MILLER"))}));
    EXPECT_EQ(sh1->sessionState(), ParseSH1Class::Active);

    // A logout ends the session at once, without waiting for the time-out.
    receive(Logout(4));
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Logout from cash register.")));
    EXPECT_EQ(sh1->sessionState(), ParseSH1Class::NoSession);
}

// Walks through the answers by their PostNum: "1" with a selection for a posting, "0" for an
// inquiry, and two numbers that fit neither.
TEST_F(Sh1Test, APostingThePmsRefusesIsRefusedAtTheRegister)
{
    startWith();
    // With capitals switched off the refusal texts are expected exactly as the PMS wrote them.
    setOption(QStringLiteral("_SendNameUppercase"), QStringLiteral("N"));
    loggedIn();
    receive(Inquiry(2));
    receive(Posting(3, 0x24));
    EXPECT_EQ(Hex(send(SchemaDoc(R"(<PostAnswer PostNum="1$" AnswerStat="NG" ClearText="Room closed"/>)"))),
              Hex(QStringList{PostingAnswer(0x01, 1, QStringLiteral("Room closed"))}));
    // An inquiry the PMS refuses: its text and a row of blanks.
    receive(Inquiry(4));
    // The refusal has the shape of a guest list, with the text in the first row and mask 0x01,
    // which has none of the guest bits set. It carries block 2, after the login and the posting
    // answer.
    EXPECT_EQ(
        Hex(send(SchemaDoc(R"(<PostAnswer PostNum="0" AnswerStat="NF" ClearText="No guest"/>)"))),
        Hex(QStringList{B({0x55, 0x00, 0x2C, 'P', 0x11, 0x4B, 0x0C, 0x02, 0x48, 0x30, 0x00, 0x88, 0x00, 0x21, 0x01})
                        + Reversed(QStringLiteral("No guest        ")) + QString(16, u' ')}));
    // A plain "OK" to an inquiry gives the register nothing to show, so no record goes out; guests
    // arrive by the list.
    EXPECT_TRUE(send(SchemaDoc(R"(<PostAnswer PostNum="0" AnswerStat="OK"/>)")).isEmpty());
    // "1" alone carries no guest selection: a numbered error, nothing sent.
    EXPECT_TRUE(send(SchemaDoc(R"(<PostAnswer PostNum="1" AnswerStat="OK"/>)")).isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Parse_InvAttrValue);
    // An unknown first digit sends nothing either, but it is reported as a monitor line.
    EXPECT_TRUE(send(SchemaDoc(R"(<PostAnswer PostNum="7" AnswerStat="OK"/>)")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("ParseSH1Class/Send/ - error parsing send record")));
}

// These refusals never reach the PMS. The driver queues them itself, which is why they are looked
// for in the queue and not in the result of a send.
TEST_F(Sh1Test, PostingsTheDriverRefusesItself)
{
    startWith();
    loggedIn();
    receive(Inquiry(2));
    struct Case
    {
        int selection;
        const char *text;
    };
    // The inquiry stays pending after a time-out or an invalid entry.
    const Case cases[] = {{0x21, "TIMEOUT OCCURED."}, {0x23, "INVALID ENTRY."}, {0x20, "INVALID ENTRY."}};
    // The first number is the register's next block after login and inquiry; the second is the
    // driver's, where the login has used 0. Both go up by one in each round, as a repeated block
    // from the register would be dropped.
    int block = 3, number = 1;
    for (const Case &c : cases) {
        host.queued.clear();
        EXPECT_TRUE(receive(Posting(block++, c.selection)).isEmpty());
        EXPECT_EQ(Hex(queued()), Hex(QStringList{PostingAnswer(number++, 1, QString::fromUtf8(c.text))})) << c.text;
    }
    // A valid selection passes the posting on and uses up the inquiry, so the next posting has
    // nothing to draw on and is refused with driver block 4, although its own selection is valid.
    EXPECT_EQ(receive(Posting(block++, 0x28)).size(), 1);
    host.queued.clear();
    EXPECT_TRUE(receive(Posting(block++, 0x22)).isEmpty());
    EXPECT_EQ(Hex(queued()), Hex(QStringList{PostingAnswer(number++, 1, QStringLiteral("INQUIRY MISSING."))}));
}

TEST_F(Sh1Test, RecordsTheDriverIgnores)
{
    startWith();
    struct Case
    {
        QString record;
        bool logIn;
        qint32 type;
        const char *line;
    };
    // The first record has 8 bytes and is too short; the second has 9 and gets as far as the check
    // of its first byte. The others are well formed up to the one thing their line names.
    const Case cases[] = {
        {B({0x55, 0, 0, 0, 0, 'P', 0x11, 0x05}), false, MonMessLvl3, "Record will be ignored: too short"},
        {QStringLiteral("X23456789"), false, MonMessLvl3, "Record will be ignored: not a data transfer"},
        {Inquiry(5), false, MonMessLvl3, "Inquiry/Posting will be ignored: cash register not logged in."},
        {Inquiry(5, 32, u'Q'), true, MonMessLvl3, "Inquiry/Posting will be ignored: wrong cash register address."},
        {Inquiry(5, 40), true, MonMessLvl3, "Inquiry will be ignored: invalid data length."},
        {Block(5, B({0x07, 0x30})), false, MonMessLvl2, "Received unsupported record."},
    };
    for (const Case &c : cases) {
        // A new driver for each case clears the session and the last block number. Without it the
        // records that share block 5 would be dropped as repeats before reaching the check they
        // are meant for.
        startWith();
        if (c.logIn)
            loggedIn();
        EXPECT_TRUE(receive(c.record).isEmpty()) << c.line;
        EXPECT_TRUE(sink.hasMon(c.type, QString::fromUtf8(c.line))) << c.line;
        // The register is told nothing either; the monitor line is the only trace.
        EXPECT_TRUE(queued().isEmpty()) << c.line;
    }
    // The same block number twice: the second is dropped whatever it is.
    startWith();
    loggedIn();
    EXPECT_EQ(receive(Inquiry(2)).size(), 1);
    EXPECT_TRUE(receive(Posting(2, 0x22)).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Record will be ignored: already received this block")));
}

TEST_F(Sh1Test, TheSessionEndsTwentySecondsAfterTheLastReply)
{
    startWith();
    loggedIn();
    receive(Inquiry(2));
    loop.advance(19000);
    EXPECT_EQ(sh1->sessionState(), ParseSH1Class::Active);
    // A second login while the session is active is refused to its sender.
    receive(Login(3, u'Q'));
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Login from cash register NOT accepted.")));
    // The refusal goes to the address "Q" and uses up block 1, so the next accepted login carries
    // block 2.
    EXPECT_EQ(Hex(queued()), Hex(QStringList{B({0x55, 0x00, 0x06, 'Q', 0x11, 0x4B, 0x0C, 0x01, 0x20})}));
    host.queued.clear();
    // The refusal does not prolong the session.
    sink.clear();
    // Had the refusal at 19 s started the time again, the session would still be active now.
    loop.advance(1500);
    EXPECT_EQ(sh1->sessionState(), ParseSH1Class::NoSession);
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Session timed out.")));
    // The pending inquiry outlives the session: the next login posts from it.
    receive(Login(4));
    EXPECT_EQ(Hex(queued()), Hex(QStringList{LoginAccepted(2)}));
    loop.advance(15000);
    EXPECT_EQ(receive(Posting(5, 0x28)).size(), 1);
    // A reply of the PMS starts the twenty seconds again.
    send(SchemaDoc(R"(<PostAnswer PostNum="1(" AnswerStat="OK" GuestName="Miller"/>)"));
    loop.advance(15000);
    EXPECT_EQ(sh1->sessionState(), ParseSH1Class::Active);
    // Without a session an inquiry is not taken.
    receive(Logout(6));
    // Another session may use a pending inquiry, but a new one needs a register that is logged in.
    EXPECT_TRUE(receive(Inquiry(7)).isEmpty());
}

// The layout depends on the number of guests. One or two get a row each; three share the 32
// characters, and the second name runs across the row break.
TEST_F(Sh1Test, GuestListsOfOneToThreeGuests)
{
    startWith();
    loggedIn();
    EXPECT_EQ(
        Hex(send(list({QStringLiteral("Miller"), QStringLiteral("Smith")}))),
        Hex(QStringList{GuestList(1, 0x06, QStringLiteral("A MILLER        "), QStringLiteral("  B SMITH       "))}));
    // The names have 8, 8 and 6 places. "SMITHSONIAN" is cut to "SMITHSON", with "SMI" closing the
    // first row and "THSON" following two blanks in the second. The mask 0x0E is 0x02, 0x04 and
    // 0x08 together.
    EXPECT_EQ(
        Hex(send(list({QStringLiteral("Miller"), QStringLiteral("Smithsonian"), QStringLiteral("Jones")}))),
        Hex(QStringList{GuestList(2, 0x0E, QStringLiteral("A MILLER   B SMI"), QStringLiteral("  THSON C JONES "))}));
    // A fourth guest has no place on the display, so the whole list is dropped and not shortened.
    // An empty list sends nothing as well.
    EXPECT_TRUE(
        send(list({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")})).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Error in PostList: wrong number of guests in PostListItem")));
    EXPECT_TRUE(send(list({})).isEmpty());
    // Only "Y" turns the names into capitals.
    startWith();
    setOption(QStringLiteral("_SendNameUppercase"), QStringLiteral("y"));
    // The blanks around the 2 do no harm: the inquiry below asks with request type 16, where the
    // default gave 4.
    setOption(QStringLiteral("_RequestType"), QStringLiteral(" 2 "));
    reinit();
    loggedIn();
    EXPECT_EQ(Hex(send(list({QStringLiteral("Miller")}))),
              Hex(QStringList{GuestList(1, 0x02, QStringLiteral("A Miller        "), QString(16, u' '))}));
    EXPECT_TRUE(receive(Inquiry(2)).first().contains(QStringLiteral(R"(RequestType="16")")));
}

TEST_F(Sh1Test, TheLinkStartRecordAndTheBlockNumbers)
{
    startWith();
    // The rig has to be waiting for the link start before the record is sent. The driver then
    // reports the link alive by itself, but that opens no register session.
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    EXPECT_EQ(Hex(sink.sent), Hex(QStringList{B({0x77, 0x4B, 0x0C})}));
    EXPECT_TRUE(sink.received.last().startsWith(QStringLiteral("<LinkAlive")));
    EXPECT_EQ(sh1->sessionState(), ParseSH1Class::NoSession);
    loggedIn();
    // Block 0 went to the login; 255 more numbers, then 0 again.
    QStringList sent;
    // The first list gets number 1, the 255th gets 255 and the 256th gets 0, so the loop ends
    // exactly on the wrap. 0xFF is used like any other number.
    for (int i = 0; i < 256; ++i)
        sent = send(list({QStringLiteral("Miller")}));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().at(7), QChar(0));
    // A request type this driver has no record for is passed over silently.
    EXPECT_EQ(send(SchemaDoc(R"(<KeyRequest KeyType="1"/>)")).size(), 0);
}

} // namespace
