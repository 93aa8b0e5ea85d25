// The ZVT terminal driver on the rig: the link start with its registration,
// the payment and its answers (intermediate, final, declined), the
// terminal's messages and the acknowledgements they are owed, the menu
// commands, the wait for a busy terminal, and a payment given up on that the
// terminal still completes.
#include "drivers/common/DriverRig.h"
#include "core/QorErrorModule.h"

#include "core/CryptMethods.h"
#include "drivers/payment/ParseZVTClass.h"
#include "drivers/payment/PaymentDrivers.h"
#include "drivers/payment/ZvtCodec.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

#include <gtest/gtest.h>
#include <tuple>

using namespace qor;
using namespace qortest;

namespace {

// The same digits as in approvedStatus; the tests search monitor and error lines for them to show
// that the card number does not get there.
const QString Pan = QStringLiteral("4111111111111111");

// Turns a record in the driver's text form into hex digits, so expected records can be written and
// read as bytes.
QString hex(const QString &deviceText)
{
    return ZvtCodec::hex(ZvtCodec::bytesOf(deviceText));
}

// Sends the digits as they stand, length byte included, so a test can build a record that is cut
// short or has a wrong length. Blanks are there for reading and are removed first. Use message
// when the length should be filled in.
QString terminal(const char *hexDigits)
{
    return ZvtCodec::deviceText(ZvtCodec::fromHex(QString::fromLatin1(hexDigits).remove(u' ')));
}

// A message of the command with the data, its length filled in.
QString message(const char *command, const char *data)
{
    return ZvtCodec::deviceText(
        ZvtCodec::encode(QString::fromLatin1(command), ZvtCodec::fromHex(QString::fromLatin1(data).remove(u' '))));
}

// A status information of an approved payment of 12.50 with the card's PAN,
// expiry, trace and receipt numbers, card type 05 and a long trace number.
QString approvedStatus()
{
    // The amount is 12 digits of cents. F0F8 gives the card number a length of 8 bytes, two digits
    // in each. The 05 after 06 is the length of a nested group: tag 1F2B, its length 02 and the
    // value 0099. The payment test expects these values back as AuthNum 0042 and TransNum
    // 000123|0099.
    return message("040F", "27 00 04 000000001250 0B 000123 0E 2612 22 F0F8 4111111111111111 87 0042 8A 05"
                           " 06 05 1F2B 02 0099 19 40");
}

class ZvtTest : public DriverRig
{
protected:
    // The default has a usable password and leaves receipt printing to the terminal. Tests that
    // need receipt lines, or a password that fails, pass their own attributes.
    void startWith(const QString &attrs = QStringLiteral(R"(ZVT_Password="123456" ZVT_ReceiptPrintoutHandling="T")"))
    {
        start(QStringLiteral("ZVT"), RegisterPaymentDrivers, attrs);
    }
    // The controller's part: what the driver put into its send road comes
    // back into its Send; the records that reach the terminal, as hex.
    QStringList deliver()
    {
        QStringList records;
        // The entry is copied and taken off the queue before Send runs, so the loop also handles
        // records that Send itself may queue. Clearing sink.sent each time keeps earlier records
        // out of the result, which also means a caller must read sink.sent before calling this.
        while (!host.queued.empty()) {
            const FakeDriverHost::Queued q = host.queued.front();
            host.queued.erase(host.queued.begin());
            sink.sent.clear();
            qint32 result = 0;
            driver->Send(q.record, result);
            for (const QString &record : sink.sent)
                records.append(hex(record));
        }
        return records;
    }
    QStringList fromTerminal(const QString &record)
    {
        QStringList actions = receive(record);
        return actions;
    }
    // Returns the records sent: one when the payment starts, none when it is refused or has to
    // wait. Later checks rely on guest 77, sequence number 5 and workstation 2.
    QStringList pay(const char *amount = "12.50")
    {
        return send(QStringLiteral(R"(<CpPayOnly TotalAmount="%1" GuestNum="77" GuestFormattedname="Doe" )"
                                   R"(SequenceNum="5" WSNum="2" PathId="1" Date="260105" Time="120000"/>)")
                        .arg(QLatin1String(amount)));
    }
    // Picks the first payment action with this status, so receipt pages or progress messages in
    // the same list don't disturb the check. An empty string means no such answer.
    QString answerOf(const QStringList &actions, const char *status)
    {
        for (const QString &action : actions)
            if (action.startsWith(QStringLiteral("<CpPayOnly"))
                && action.contains(QStringLiteral("AnswerStat=\"%1\"").arg(QLatin1String(status))))
                return action;
        return QString();
    }
    bool monitorShows(const QString &part) const
    {
        for (const MonLine &line : sink.mon)
            if (line.value.toString().contains(part))
                return true;
        return false;
    }
    // Looks through the error lines as well as the monitor, for checks that a password or card
    // number is shown in neither.
    bool anyLineHolds(const QString &part) const
    {
        for (const MonLine &line : sink.mon)
            if (line.value.toString().contains(part))
                return true;
        for (const ErrorLine &error : sink.errors)
            if (error.descr.contains(part))
                return true;
        return false;
    }
};

TEST_F(ZvtTest, LinkStartRegistersAndTheCompletedRegistrationBringsTheLinkUp)
{
    startWith();
    // The tests set the host's link state by hand before they send LinkStart, as the controller's
    // part is played by the rig.
    host.linkState = LinkStartReq;
    const QStringList sent = send(QStringLiteral("<LinkStart/>"));
    // After command 0600 comes the length 06: three bytes of password, one for the printing
    // setting and two for the currency.
    ASSERT_EQ(sent.size(), 1);
    // Password 123456, printing left to the terminal (0x38), euro.
    EXPECT_EQ(hex(sent[0]), QStringLiteral("06000612345638") + QStringLiteral("0978"));
    ASSERT_GE(sink.received.size(), 6u);
    EXPECT_TRUE(sink.received[0].startsWith(QStringLiteral("<LinkDescription")));
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("RequestType=\"2\"")));
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("VerNum=\"1.5\"")));
    for (const QString &xml : sink.received)
        EXPECT_FALSE(xml.startsWith(QStringLiteral("<LinkAlive"))) << "before the registration completed";

    // 060F00 is the terminal's completion. It brings the link up, and the driver owes it the
    // acknowledgement 800000, which goes through the host's queue and so shows up in deliver.
    const QStringList actions = fromTerminal(terminal("060F00"));
    EXPECT_EQ(actions.size(), 1);
    EXPECT_TRUE(actions.value(0).startsWith(QStringLiteral("<LinkAlive")));
    EXPECT_EQ(deliver(), QStringList{QStringLiteral("800000")});
}

TEST_F(ZvtTest, WithoutWaitingForTheTerminalTheLinkIsAliveAtOnce)
{
    startWith(QStringLiteral(R"(ZVT_Password="123456" ZVT_ReceiptPrintoutHandling="N")"));
    // The option is written straight into the configuration, so Init has to run again for the
    // driver to pick it up. With N the driver reports the link alive along with the registration
    // instead of waiting for its completion.
    WriteConf(QStringLiteral("./QOR5/QOR1/PARSE"), QStringLiteral("ReInit_On_LnkErr"), false, QStringLiteral("N"));
    ASSERT_TRUE(driver->Init(col));
    host.linkState = LinkStartReq;
    const QStringList sent = send(QStringLiteral("<LinkStart/>"));
    ASSERT_EQ(sent.size(), 1);
    // Printing setting N changes the fourth data byte from 38 to BE; the rest equals the
    // registration in the test above.
    EXPECT_EQ(hex(sent[0]), QStringLiteral("060006123456BE0978"));
    EXPECT_TRUE(sink.received.last().startsWith(QStringLiteral("<LinkAlive")));
}

TEST_F(ZvtTest, ThePasswordIsStoredEncipheredAndNeverShown)
{
    startWith();
    // Reads the stored value itself: it must differ from the plain digits, be recognised as
    // enciphered and decipher back to them.
    const QString stored = ReadConf(typePath(), QStringLiteral("ZVT_Password"));
    EXPECT_NE(stored, QStringLiteral("123456"));
    EXPECT_TRUE(IsCrypted(Variant(stored)));
    EXPECT_EQ(DecryptText(stored, GetDefCryptParam()), QStringLiteral("123456"));
    // Read back enciphered, the same digits go to the terminal.
    ASSERT_TRUE(driver->Init(col));
    host.linkState = LinkStartReq;
    sink.clear();
    qint32 result = 0;
    driver->Send(QStringLiteral("<LinkStart/>"), result);
    ASSERT_FALSE(sink.sent.isEmpty());
    EXPECT_TRUE(hex(sink.sent.last()).startsWith(QStringLiteral("060006123456")));
    // The sink was cleared before the link start, so this covers the lines written while the
    // password was read back and sent.
    EXPECT_FALSE(anyLineHolds(QStringLiteral("123456")));
}

TEST_F(ZvtTest, APasswordThatIsNotSixDigitsIsNotConfigured)
{
    // One value without digits, one with five digits and one with a letter among six characters.
    // They are stored like any other password; it is the registration that is held back, with a
    // monitor line.
    for (const char *password : {"[Jsuzo Lmitxepe]", "12345", "12a456"}) {
        startWith(QStringLiteral(R"(ZVT_Password="%1" ZVT_ReceiptPrintoutHandling="T")").arg(QLatin1String(password)));
        EXPECT_EQ(DecryptText(ReadConf(typePath(), QStringLiteral("ZVT_Password")), GetDefCryptParam()),
                  QLatin1String(password));
        host.linkState = LinkStartReq;
        EXPECT_TRUE(send(QStringLiteral("<LinkStart/>")).isEmpty()) << password;
        EXPECT_TRUE(monitorShows(QStringLiteral("Registration not sent, the terminal password is not configured")));
    }
}

TEST_F(ZvtTest, APaymentOf12Point50SendsItsAuthorisation)
{
    startWith();
    const QStringList sent = pay("12.50");
    ASSERT_EQ(sent.size(), 1);
    // The length 0B counts 11 bytes: 04 with six bytes of amount, 19 with one byte, and 06 with an
    // empty group of length 00. 12.50 is sent as 1250 cents, padded to 12 digits.
    EXPECT_EQ(hex(sent[0]), QStringLiteral("06010B04000000001250194006") + QStringLiteral("00"));
}

TEST_F(ZvtTest, AmountsThatCannotBePaidAreRefusedAtOnce)
{
    startWith();
    const std::pair<const char *, const char *> cases[] = {
        {"abc", "Request unsuccessfull: invalid amount"},
        {"-5", "Request unsuccessfull: invalid amount (&lt; 0)"},
        {"12345678901.00", "Request unsuccessfull: max. amount exceeded"},
    };
    // A refusal leaves nothing pending, so the rows and the accepted payment after them need no
    // new start.
    for (const auto &[amount, text] : cases) {
        EXPECT_TRUE(pay(amount).isEmpty()) << amount;
        ASSERT_EQ(sink.received.size(), 1u) << amount;
        const QString answer = ActionText(sink.received[0]);
        EXPECT_TRUE(answer.contains(QStringLiteral("AnswerStat=\"UR\""))) << answer.toStdString();
        EXPECT_TRUE(answer.contains(QStringLiteral("ClearText=\"%1\"").arg(QLatin1String(text))))
            << answer.toStdString();
    }
    // The largest size that fits: 1234567890.00 is 123456789000 cents, exactly 12 digits. One more
    // digit before the point, as in the last row, makes 13 and is refused.
    EXPECT_EQ(pay("1234567890.00").size(), 1);
}

TEST_F(ZvtTest, APaymentRunsThroughProgressStatusAndCompletion)
{
    startWith();
    pay();
    // An intermediate status is passed on as progress with RequestType 64 and the sequence number
    // of the payment, which stays pending.
    QStringList actions = fromTerminal(terminal("04FF 01 0E"));
    ASSERT_EQ(actions.size(), 1);
    EXPECT_TRUE(actions[0].contains(QStringLiteral("RequestType=\"64\"")));
    // The configuration's own text for status 0E.
    EXPECT_TRUE(actions[0].contains(QStringLiteral("ClearText=\"Please wait ...\""))) << actions[0].toStdString();
    EXPECT_TRUE(actions[0].contains(QStringLiteral("SequenceNum=\"5\"")));
    EXPECT_EQ(deliver(), QStringList{QStringLiteral("800000")});

    // The status information is acknowledged but gives no action. Its fields are kept until the
    // completion 060F00 arrives, and that produces the answer.
    EXPECT_TRUE(fromTerminal(approvedStatus()).isEmpty());
    EXPECT_EQ(deliver(), QStringList{QStringLiteral("800000")});
    for (const MonLine &line : sink.mon)
        EXPECT_FALSE(line.value.toString().contains(Pan)) << line.value.toString().toStdString();

    actions = fromTerminal(terminal("060F00"));
    const QString answer = answerOf(actions, "OK");
    ASSERT_FALSE(answer.isEmpty()) << actions.join(u'\n').toStdString();
    for (const char *part : {R"(CreditcardNum="4111111111111111")", R"(ExpyDate="2612")", R"(AuthNum="0042")",
                             R"(TransNum="000123|0099")", R"(CardType="XX")", R"(GuestNum="77")", R"(WSNum="2")"})
        EXPECT_TRUE(answer.contains(QLatin1String(part))) << part << " in " << answer.toStdString();
    EXPECT_EQ(deliver(), QStringList{QStringLiteral("800000")});
    // The terminal is free again.
    EXPECT_EQ(pay().size(), 1);
}

TEST_F(ZvtTest, TheTerminalsRefusalsEndThePaymentAsDeclined)
{
    const struct
    {
        const char *record;
        const char *text;
        // An abort (061E) is a message of the terminal and must be acknowledged. 8483 is itself
        // the terminal's reply to the command, so the driver sends nothing back.
        bool acknowledged;
    } cases[] = {
        {"061E 01 6C", "abort via time-out or abort-key", true},
        {"8483 00", "function not possible", false},
        {"061E 01 05", "errorcode (05) from network-operator system/authorisation-system", true},
    };
    for (const auto &c : cases) {
        startWith();
        pay();
        const QString answer = answerOf(fromTerminal(terminal(c.record)), "DN");
        ASSERT_FALSE(answer.isEmpty()) << c.record;
        EXPECT_TRUE(answer.contains(QStringLiteral("ClearText=\"%1\"").arg(QLatin1String(c.text))))
            << answer.toStdString();
        EXPECT_EQ(deliver(), c.acknowledged ? QStringList{QStringLiteral("800000")} : QStringList()) << c.record;
        EXPECT_EQ(pay().size(), 1) << "the terminal is free after " << c.record;
    }
}

TEST_F(ZvtTest, AStatusInformationThatDoesNotWalkIsRefusedAndThePaymentStays)
{
    startWith();
    pay();
    // The PAN's length runs past the data.
    EXPECT_TRUE(fromTerminal(terminal("040F 06 27 00 22 F0F8 41")).isEmpty());
    EXPECT_TRUE(monitorShows(QStringLiteral("Warning: error analyzing fields for CpPayOnly")));
    EXPECT_EQ(deliver(), QStringList{QStringLiteral("840100")});
    // Still pending: the complete status and the completion answer it.
    fromTerminal(approvedStatus());
    deliver();
    // The damaged record must neither end the payment nor spoil it: the good status and the
    // completion still lead to an approval.
    EXPECT_FALSE(answerOf(fromTerminal(terminal("060F00")), "OK").isEmpty());
}

TEST_F(ZvtTest, MessagesWithoutACommandOrTooShortAreOnlyReported)
{
    startWith();
    // A completion with no command pending has nothing to complete, so it is reported and gives no
    // action.
    EXPECT_TRUE(fromTerminal(terminal("060F00")).isEmpty());
    EXPECT_TRUE(
        sink.hasMon(MonMessLvl3, QStringLiteral("Warning: received unexpected request reply(no pending request)")));
    pay();
    // This record has a command but no length byte. The 4 in the monitor text counts hex digits,
    // that is two bytes. The payment pending at this point is not ended by it.
    EXPECT_TRUE(fromTerminal(terminal("060F")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Warning: received record too short (4)")));
    EXPECT_TRUE(deliver().isEmpty());
}

TEST_F(ZvtTest, ReceiptLinesGoToThePmsAsPagesBeforeTheAnswer)
{
    startWith(QStringLiteral(R"(ZVT_Password="123456" ZVT_ReceiptPrintoutHandling="N")"));
    pay();
    // After the length comes one attribute byte, then the text: 40 with SHOP and 81 with OK. The
    // lines are acknowledged at once but collected, and no action appears until the payment
    // completes.
    for (const char *line : {"06D1 05 40 5348 4F50", "06D1 03 81 4F4B"}) {
        EXPECT_TRUE(fromTerminal(terminal(line)).isEmpty());
        EXPECT_EQ(deliver(), QStringList{QStringLiteral("800000")});
    }
    fromTerminal(approvedStatus());
    deliver();
    const QStringList actions = fromTerminal(terminal("060F00"));
    // One completion gives three actions in a fixed order: the page with the receipt text, a
    // second page action without text, and then the answer.
    ASSERT_EQ(actions.size(), 3) << actions.join(u'\n').toStdString();
    // Centred in 40 characters: (39 - 4) / 2 = 17.5, to the even 18.
    EXPECT_TRUE(actions[0].contains(QStringLiteral("ClearText=\"%1SHOP").arg(QString(18, u' '))))
        << actions[0].toStdString();
    EXPECT_TRUE(actions[0].contains(QStringLiteral("RequestType=\"64\"")));
    EXPECT_TRUE(actions[1].contains(QStringLiteral("ClearText=\"\""))
                || !actions[1].contains(QStringLiteral("ClearText")));
    EXPECT_FALSE(answerOf({actions[2]}, "OK").isEmpty());
}

TEST_F(ZvtTest, WithPrintingByTheProgramTheReceiptIsPrintedAfterTheAnswer)
{
    startWith(QStringLiteral(R"(ZVT_Password="123456" ZVT_ReceiptPrintoutHandling="D")"));
    pay();
    fromTerminal(terminal("06D1 03 81 4F4B"));
    fromTerminal(approvedStatus());
    const QStringList actions = fromTerminal(terminal("060F00"));
    // With D the receipt lines do not become actions, so the answer stands alone, and the
    // collected text goes to the host's printer with OK from the 4F4B line.
    ASSERT_EQ(actions.size(), 1) << "no receipt pages to the PMS";
    EXPECT_FALSE(answerOf(actions, "OK").isEmpty());
    ASSERT_EQ(host.printed.size(), 1);
    EXPECT_TRUE(host.printed[0].startsWith(QStringLiteral("2|Receipt for EFT-Transaction|OK")))
        << host.printed[0].toStdString();
}

TEST_F(ZvtTest, MenuCommandsBecomeTheirTerminalCommands)
{
    // A null record means that nothing may be sent. Commands that need the password carry it after
    // the length: 0693, then 03, then 123456. For SET_TERMINAL_ID the length 08 covers three bytes
    // of password, the tag 29 and four bytes of terminal number.
    const std::pair<const char *, const char *> cases[] = {
        {"DIAGNOSIS", "06700506031B0101"},
        {"EP2_CONFIGURATION", "06700506031B0105"},
        {"SELFTEST", "067900"},
        {"INITIALIZATION", "069303123456"},
        {"END_OF_DAY", "065003123456"},
        {"SET_TERMINAL_ID", "061B0812345629"
                            "12345678"},
        {"Admin", nullptr},
        {"UNKNOWN", nullptr},
    };
    for (const auto &[command, record] : cases) {
        startWith();
        const QStringList sent = send(
            QStringLiteral(R"(<DataThrough DefRef1="EFT" DefRef2="ADMIN" DefRef3="%1"/>)").arg(QLatin1String(command)));
        if (!record) {
            EXPECT_TRUE(sent.isEmpty()) << command;
            continue;
        }
        ASSERT_EQ(sent.size(), 1) << command;
        EXPECT_EQ(hex(sent[0]), QLatin1String(record)) << command;
    }
    startWith();
    // DefRef2 is compared with regard to case: ADMIN sends the selftest in the table above, Admin
    // sends nothing.
    EXPECT_TRUE(send(QStringLiteral(R"(<DataThrough DefRef1="EFT" DefRef2="Admin" DefRef3="SELFTEST"/>)")).isEmpty());
    // With Cryptogram the given hex digits go to the terminal as a record of their own, without a
    // menu command.
    const QStringList through = send(QStringLiteral(R"(<DataThrough Cryptogram="800000"/>)"));
    ASSERT_EQ(through.size(), 1);
    EXPECT_EQ(hex(through[0]), QStringLiteral("800000"));
}

TEST_F(ZvtTest, APaymentThatFindsTheTerminalBusyWaitsThenIsAnsweredInUse)
{
    startWith();
    pay();
    sink.clear();
    qint32 result = 0;
    // Send is called directly so that the test itself moves the clock and can look at the sink
    // between the steps.
    driver->Send(QStringLiteral(R"(<CpPayOnly TotalAmount="3.00" SequenceNum="6" WSNum="3" PathId="1"/>)"), result);
    EXPECT_TRUE(sink.sent.isEmpty());
    // The wait is half the answer time, 2500 ms with the default of 5 s: no answer yet after 2400,
    // the busy answer by 2600. It carries sequence number 6, so it belongs to the waiting payment
    // and the running one is untouched.
    loop.advance(2400);
    EXPECT_TRUE(sink.received.isEmpty());
    loop.advance(200);
    ASSERT_EQ(sink.received.size(), 1u);
    const QString answer = ActionText(sink.received[0]);
    EXPECT_TRUE(answer.contains(QStringLiteral("AnswerStat=\"UR\"")));
    EXPECT_TRUE(answer.contains(QStringLiteral("ClearText=\"Request unsuccessfull: EFT system currently in use\"")));
    EXPECT_TRUE(answer.contains(QStringLiteral("SequenceNum=\"6\"")));
    EXPECT_TRUE(sink.hasMon(
        MonMessLvl2, QStringLiteral("CpPayOnly request can't be executed. Qor is blocked by request CpPayOnly")));
}

TEST_F(ZvtTest, TheEndOfDayWaitsForARunningPaymentInsteadOfTakingItsPlace)
{
    startWith();
    pay();
    // The end of day is held back while the payment runs; sending it now would put a second
    // command in the payment's place.
    EXPECT_TRUE(send(QStringLiteral(R"(<NightauditEnd Date="260105" Time="235900"/>)")).isEmpty());
    fromTerminal(approvedStatus());
    deliver();
    sink.clear();
    driver->Received(terminal("060F00"));
    EXPECT_FALSE(answerOf(
                     [&] {
                         QStringList a;
                         for (const QString &x : sink.received)
                             a.append(ActionText(x));
                         return a;
                     }(),
                     "OK")
                     .isEmpty());
    deliver();
    // deliver leaves the acknowledgement in sink.sent. It is cleared so that the one record
    // counted after the turn of the loop is the end of day, which goes out once the payment is
    // over.
    sink.clear();
    loop.advance(0);
    ASSERT_EQ(sink.sent.size(), 1);
    EXPECT_EQ(hex(sink.sent[0]), QStringLiteral("065003123456"));
}

TEST_F(ZvtTest, APaymentGivenUpOnIsAbortedAndItsLateCompletionAnswered)
{
    startWith();
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    fromTerminal(terminal("060F00"));
    deliver();
    // The link is up after the completed registration, and the rig's host has to be told so by
    // hand before the payment starts.
    host.linkState = LinkAlive;

    pay();
    loop.advance(1000);
    fromTerminal(terminal("04FF 01 0E"));
    deliver();
    // Silent terminal: the watcher's tick after the deadline asks for an abort.
    loop.advance(20000);
    // The silent terminal is asked to abort, but the payment is not answered yet, as the terminal
    // may still have carried it out.
    EXPECT_EQ(deliver(), QStringList{QStringLiteral("06B000")});
    EXPECT_TRUE(monitorShows(QStringLiteral("timed out - abort sent")));
    // A second payment cannot take the terminal meanwhile.
    sink.clear();
    qint32 result = 0;
    driver->Send(QStringLiteral(R"(<CpPayOnly TotalAmount="1.00" SequenceNum="9" WSNum="4" PathId="1"/>)"), result);
    EXPECT_TRUE(sink.sent.isEmpty());
    // Lets the second payment's wait of 2.5 s run out. With the 20 s before and the 17 s after,
    // this makes the 40 s named below.
    loop.advance(3000);
    // The terminal completes 40 seconds after its last status.
    loop.advance(17000);
    // Drops what the second payment left behind, so the answer found next comes from the late
    // messages.
    sink.clear();
    driver->Received(approvedStatus());
    driver->Received(terminal("060F00"));
    QStringList actions;
    for (const QString &xml : sink.received)
        actions.append(ActionText(xml));
    // The late approval must still reach the request it belongs to, sequence number 5. It is also
    // reported on the monitor and as an error, with guest and amount but without the card number.
    const QString answer = answerOf(actions, "OK");
    ASSERT_FALSE(answer.isEmpty()) << actions.join(u'\n').toStdString();
    EXPECT_TRUE(answer.contains(QStringLiteral("SequenceNum=\"5\"")));
    EXPECT_TRUE(monitorShows(
        QStringLiteral("Error: late result of CpPayOnly (GuestNum 77, SequenceNum 5, TotalAmount 12.50): approved")));
    ASSERT_FALSE(sink.errors.empty());
    EXPECT_TRUE(sink.errors.back().descr.contains(QStringLiteral("late result")));
    EXPECT_FALSE(anyLineHolds(Pan));
    // Two acknowledgements, one for the status information and one for the completion: the
    // terminal is owed them even when the result is late.
    EXPECT_EQ(deliver(), (QStringList{QStringLiteral("800000"), QStringLiteral("800000")}));
}

TEST_F(ZvtTest, ACancelledPaymentWaitsForTheTerminalsAbort)
{
    startWith();
    pay();
    // Cancelling gives no answer of its own. The driver queues the abort 06B000 and waits, since
    // the terminal decides how the payment ends.
    EXPECT_TRUE(send(QStringLiteral(R"(<CancelRequest WSNum="2" PathId="1" SequenceNum="5"/>)")).isEmpty());
    EXPECT_EQ(deliver(), QStringList{QStringLiteral("06B000")});
    // The terminal refuses the abort at first: the payment runs on.
    EXPECT_TRUE(fromTerminal(terminal("8483 00")).isEmpty());
    const QString answer = answerOf(fromTerminal(terminal("061E 01 6C")), "DN");
    EXPECT_FALSE(answer.isEmpty());
    EXPECT_EQ(deliver(), QStringList{QStringLiteral("800000")});
}

TEST_F(ZvtTest, ARegistrationWithoutAnswerIsSentAgain)
{
    startWith();
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    loop.advance(20000);
    // The repeat goes through the host's queue, unlike the first registration, and must be the
    // same record.
    EXPECT_EQ(deliver(), QStringList{QStringLiteral("06000612345638") + QStringLiteral("0978")});
    // A selftest without answer is dropped after ten answer times.
    fromTerminal(terminal("060F00"));
    deliver();
    send(QStringLiteral(R"(<DataThrough DefRef1="EFT" DefRef2="ADMIN" DefRef3="SELFTEST"/>)"));
    // Ten answer times of 5 s are 50 s, so 60 s is past the point where the selftest is given up.
    loop.advance(60000);
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Warning: command <Selftest>timed out")));
}

TEST_F(ZvtTest, TheMonitorCopyOfARecordHidesItsCardData)
{
    startWith();
    // The PAN, the expiry and the result follow their tags here in another order than in
    // approvedStatus, so the masking can't rely on fixed positions.
    const QString record = message("040F", "22 F0F8 4111111111111111 0E 2612 27 00");
    // The array holds the line as shown and the plain record inside it. The result is the shown
    // line with the card data hidden and its RX prefix kept; a text without card data comes back
    // unchanged.
    const QString shown
        = driver->GetMonMask(Variant::array({Variant(QStringLiteral("RX ") + record), Variant(record)}));
    EXPECT_TRUE(shown.startsWith(QStringLiteral("RX "))) << hex(shown).toStdString();
    EXPECT_FALSE(hex(shown).contains(Pan));
    EXPECT_EQ(driver->GetMonMask(Variant(QStringLiteral("no card here"))), QStringLiteral("no card here"));
}

TEST_F(ZvtTest, UnknownActionsAndPmsConfiguration)
{
    startWith();
    // An action the driver does not handle is dropped in silence, without even a monitor line.
    EXPECT_TRUE(send(QStringLiteral(R"(<GuestIn RoomNum="1"/>)")).isEmpty());
    EXPECT_TRUE(sink.mon.empty());
    // DefRef1 sets the answer time to 30 s, and the wait for a busy terminal is half of that. It
    // has to be sent before the payments, whose wait depends on it.
    send(QStringLiteral(R"(<LinkPmsConf DefRef1="30"/>)"));
    pay();
    sink.clear();
    qint32 result = 0;
    driver->Send(QStringLiteral(R"(<CpPayOnly TotalAmount="3.00" SequenceNum="6"/>)"), result);
    // Half the answer time: 15 seconds.
    loop.advance(14000);
    EXPECT_TRUE(sink.received.isEmpty());
    loop.advance(1500);
    EXPECT_EQ(sink.received.size(), 1u);
}

// DefRef1 becomes the answer time-out as a whole number of seconds, halves to
// the even one; one beyond 32 bits is the overflow error and keeps 5 s.
TEST_F(ZvtTest, TheAnswerTimeOutFromDefRef1IsRoundedHalfToEven)
{
    // 12.5 rounds to 12 and waits 6000 ms, 13.5 rounds to 14 and waits 7000. 2147483648 is one
    // more than a signed 32-bit number can hold, so the 5 s stay and the wait is 2500.
    for (const auto &[defRef1, halfMs, overflow] :
         {std::tuple{"12.5", 6000, false}, std::tuple{"13.5", 7000, false}, std::tuple{"2147483648", 2500, true}}) {
        SCOPED_TRACE(defRef1);
        startWith();
        // Start-up lines are cleared first, so the error count belongs to this one configuration
        // message.
        sink.clear();
        send(QStringLiteral(R"(<LinkPmsConf DefRef1="%1"/>)").arg(QLatin1String(defRef1)));
        ASSERT_EQ(sink.errors.size(), overflow ? 1u : 0u);
        if (overflow) {
            EXPECT_EQ(sink.errors[0].number, qint32(System_Overflow));
        }
        pay();
        sink.clear();
        qint32 result = 0;
        driver->Send(QStringLiteral(R"(<CpPayOnly TotalAmount="3.00" SequenceNum="6"/>)"), result);
        // The answer must fall within 500 ms either side of the expected wait. For 6000 ms nothing
        // may have come at 5500 and one answer must be there at 6500, which tells 12 s apart from
        // 13 or 14.
        loop.advance(halfMs - 500);
        EXPECT_TRUE(sink.received.isEmpty());
        loop.advance(1000);
        EXPECT_EQ(sink.received.size(), 1u);
    }
}

} // namespace
