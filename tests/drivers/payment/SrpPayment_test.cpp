// The SRP card payment: the driver, which hands card requests down as they
// are and prints the receipts of the replies, and its transport over the
// payment-terminal control, run against a scripted control on the virtual
// clock: the connection and its test communication, card requests and their
// results, administration commands and the control's refusals.
#include "drivers/common/DriverRig.h"

#include "core/QorErrorModule.h"
#include "drivers/payment/CommOCX_SRPClass.h"
#include "drivers/payment/ParseSRPClass.h"
#include "drivers/payment/PaymentDrivers.h"
#include "drivers/payment/TerminalControl.h"
#include "ScriptedTerminal.h"
#include "layers/CommMainClass.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Keeps what the transport raises through its events in one list per kind, for the tests to look
// at afterwards. startTransport() attaches it, and its lists grow until request(), finish() or a
// test clears one of them.
class CommSink : public CommMainEvents
{
public:
    void ChangeCommState(qint16 piState) override { states.append(piState); }
    void OnReceived(const QString &psBuffer) override { replies.append(ActionText(psBuffer)); }
    // The result is recorded as it arrives and left unchanged, so the sink does not influence what
    // the transport does next.
    void OnSend(const QString &psBuffer, qint32 &piResult, const QString &) override
    {
        sent.append(psBuffer);
        results.append(piResult);
    }
    void OnError(qint32 piNumber, const QString &psSource, const QString &psDescr, const QString &,
                 qint32 piMsgBox) override
    {
        errors.push_back({piNumber, psSource, psDescr, piMsgBox});
    }
    void OnMonDisplay(qint32 piMessType, const Variant &psBuffer) override { mon.push_back({piMessType, psBuffer}); }
    // Finds the text anywhere in the lines gathered so far. Neither request() nor finish() clears
    // mon, so a check that a line is missing also covers the earlier requests of the same test.
    bool shows(const QString &text) const
    {
        for (const MonLine &line : mon)
            if (line.value.toString().contains(text))
                return true;
        return false;
    }

    QList<qint16> states;
    QStringList replies;
    QStringList sent;
    QList<qint32> results;
    std::vector<ErrorLine> errors;
    std::vector<MonLine> mon;
};

// Tests of the transport call startTransport() and bringUp(), then alternate request() and
// finish(): the first hands a document down, the second lets the scripted terminal end the
// command. Time passes only through loop.advance(), so a reply that is there without it was raised
// inside Send().
class SrpTest : public DriverRig
{
protected:
    // The factory set in startTransport() captures this fixture. It is global, so leaving it in
    // place would let a later test call into a destroyed object, and would give the test without a
    // control one after all.
    ~SrpTest() override { SetTerminalControlFactory({}); }
    void startDriver(const QString &attrs = QString(), const QString &children = QString())
    {
        start(QStringLiteral("SRP"), RegisterPaymentDrivers, attrs, children);
    }
    // The transport of QOR1 with the scripted control (or none).
    void startTransport(bool withControl = true, const QString &param = QStringLiteral("127.0.0.1"),
                        const QString &port = QStringLiteral("9500"))
    {
        // The driver comes first because its pointer goes into the ParseClass property further
        // down.
        startDriver();
        // The factory has to be in place before Init(): without a control the "ocx not
        // initialized" line is already there when this method returns.
        if (withControl)
            SetTerminalControlFactory([this] { return std::make_unique<ScriptedTerminal>(script); });
        const QString commPath = QStringLiteral("./QOR5/QOR1/COMM");
        WriteConf(commPath, QStringLiteral("Layer1"), false, QStringLiteral("OCX_SRP"));
        WriteConf(commPath, QStringLiteral("Param"), false, param);
        WriteConf(commPath, QStringLiteral("Port"), false, port);
        // The values differ from one another so that each can be recognised in the control's
        // calls, such as 20 in setPrintWidth(20). The 200 of OCX_SRP_PollEvents is the step by
        // which bringUp() and finish() move the clock.
        for (const auto &[key, value] :
             {std::pair{"OCX_SRP_OptionalConfigParameter", "7"}, std::pair{"OCX_SRP_PrintWidth", "20"},
              std::pair{"OCX_SRP_LogLevel", "5"}, std::pair{"OCX_SRP_PollEvents", "200"}})
            WriteConf(commPath + QStringLiteral("/OCX_SRP"), QLatin1String(key), false, QLatin1String(value));
        ObjPropertyCol objects;
        objects.set(QStringLiteral("ObjName"), QStringLiteral("QOR1"));
        objects.set(QStringLiteral("ParseClass"), Variant::object(driver.get()));
        transport = std::make_unique<CommOCX_SRPClass>();
        // Attached before Init(), so that the lines raised during initialisation reach the sink
        // too.
        transport->SetCommEvt(&comm);
        // A failed assertion here leaves only this helper, not the test that called it, and the
        // helper must return void for it to compile.
        ASSERT_TRUE(transport->Init(objects));
    }
    // CommAllow() by itself only starts the test communication. The state becomes CommSync when
    // the clock has moved on by 200 ms and the transport has seen the outcome.
    void bringUp()
    {
        ASSERT_TRUE(transport->CommAllow(CommSync));
        loop.advance(200);
        ASSERT_EQ(transport->State(), CommSync);
    }
    // A request as the driver hands it down; the control's call it made.
    QString request(const QString &xml)
    {
        // Calls and replies are emptied first, so that what is found afterwards belongs to this
        // request alone. An empty return value means that the control was not called at all; if
        // there were several calls, the last one is returned and the others stay in script.calls.
        script.calls.clear();
        comm.replies.clear();
        qint32 result = 0;
        transport->Send(xml, result);
        return script.calls.isEmpty() ? QString() : script.calls.last();
    }
    // The terminal finishes its command; the reply that the poll raises.
    QString finish(qint32 result)
    {
        // The transport notices neither value until the clock moves, so the result and the end of
        // the command reach it together in the next 200 ms.
        script.result = result;
        script.bankMode = 0;
        comm.replies.clear();
        loop.advance(200);
        // An empty string stands for no reply, which is the expected outcome for the test
        // communication.
        return comm.replies.isEmpty() ? QString() : comm.replies.last();
    }

    // Declared before the transport and therefore destroyed after it: the control made by the
    // factory works on this very object.
    TerminalScript script;
    std::unique_ptr<CommOCX_SRPClass> transport;
    CommSink comm;
};

// Init() succeeds even without a control, as startTransport() asserts. The lack shows later:
// CommAllow() refuses, the state stays CommOff and Send() fails with an error.
TEST_F(SrpTest, WithoutAControlTheTransportStaysOff)
{
    startTransport(false);
    EXPECT_TRUE(comm.shows(QStringLiteral("ocx not initialized")));
    EXPECT_FALSE(transport->CommAllow(CommSync));
    EXPECT_EQ(transport->State(), CommOff);
    qint32 result = 0;
    EXPECT_FALSE(transport->Send(QStringLiteral(R"(<CpAuthor TotalAmount="1"/>)"), result));
    // Only the lowest bit is looked at, so further bits in the result do not matter here.
    EXPECT_NE(result & 1, 0);
    ASSERT_FALSE(comm.errors.empty());
    EXPECT_TRUE(comm.errors.back().descr.startsWith(QStringLiteral("Insufficient CommState:")));
}

TEST_F(SrpTest, TheConnectionIsSyncOnceTheTestCommunicationSucceeded)
{
    startTransport(true, QStringLiteral("LOCAL"), QStringLiteral("9600"));
    ASSERT_TRUE(transport->CommAllow(CommSync));
    // The configured value is 7, yet with the network parameter LOCAL the control gets 4. The
    // serial test below sees the 7 unchanged.
    EXPECT_TRUE(script.calls.contains(QStringLiteral("setOptConfig(4)")));
    EXPECT_TRUE(script.calls.contains(QStringLiteral("setPrintWidth(20)")));
    ASSERT_GE(script.calls.size(), 4);
    // The fixed positions pin the order: the port is opened after exactly two other calls, and the
    // test communication follows directly. A call added ahead of them shifts both indexes.
    EXPECT_TRUE(script.calls[2].startsWith(QStringLiteral("spOpen(")));
    EXPECT_TRUE(script.calls[2].endsWith(QStringLiteral(",127.0.0.1:9600,0,5)"))) << script.calls[2].toStdString();
    EXPECT_EQ(script.calls[3], QStringLiteral("startTestCom()"));
    EXPECT_TRUE(comm.states.isEmpty()) << "Off to Asyn is not told";
    // CommSync is reported only now, as the first state the sink sees, although CommAllow()
    // returned true before.
    loop.advance(200);
    EXPECT_EQ(comm.states, QList<qint16>{CommSync});
    EXPECT_EQ(transport->State(), CommSync);
    EXPECT_TRUE(transport->CommAllow(CommOff));
    EXPECT_TRUE(script.calls.contains(QStringLiteral("spClose()")));
    EXPECT_EQ(comm.states.last(), CommOff);
}

TEST_F(SrpTest, ASerialTerminalGetsItsPortAndConfiguration)
{
    startTransport(true, QStringLiteral("COM2"), QStringLiteral("115200"));
    transport->CommAllow(CommSync);
    EXPECT_TRUE(script.calls.contains(QStringLiteral("setOptConfig(7)")));
    bool found = false;
    // Only the tail of the open call is compared. A serial port is passed as two arguments, COM2
    // and 115200, not as one joined address.
    for (const QString &call : script.calls)
        found = found || call.endsWith(QStringLiteral(",COM2,115200,5)"));
    EXPECT_TRUE(found) << script.calls.join(u' ').toStdString();
}

TEST_F(SrpTest, CardRequestsBecomeTransactionsOfTheirTypeAndAmount)
{
    startTransport();
    bringUp();
    // Amounts go down in hundredths, so 12.34 becomes 1234. CpSettl and CpPayOnly turn a negative
    // amount into type 49 with a positive figure, -5 giving 500, while CpAuthor keeps type 52 and
    // the sign. The terminal number is trimmed and cut to its last four characters: " 00017 "
    // becomes 0017, and 3 is not padded.
    const std::pair<const char *, const char *> cases[] = {
        {R"(<CpAuthor TotalAmount="12.34" WSNum=" 00017 "/>)", "startTransaction(52,1234,0,48,0017)"},
        {R"(<CpSettl TotalAmount="-5" WSNum="3"/>)", "startTransaction(49,500,0,48,3)"},
        {R"(<CpPayOnly TotalAmount="-5" WSNum="3"/>)", "startTransaction(49,500,0,48,3)"},
        {R"(<CpAuthor TotalAmount="-5" WSNum="3"/>)", "startTransaction(52,-500,0,48,3)"},
        {R"(<CpPayOnly TotalAmount="0" WSNum="3"/>)", "startTransaction(48,0,0,48,3)"},
        {R"(<CpSettl TotalAmount="7" WSNum="3"/>)", "startTransaction(53,700,0,48,3)"},
    };
    for (const auto &[xml, call] : cases) {
        EXPECT_EQ(request(QLatin1String(xml)), QLatin1String(call)) << xml;
        // Ends the transaction so that the next case does not start while this one is still open.
        // Its reply is of no interest here.
        finish(33);
    }
}

TEST_F(SrpTest, RequestsTheControlCannotStartAreAnsweredAtOnce)
{
    startTransport();
    bringUp();
    // Both amounts are turned down before the control is involved: one is not a number, the other
    // is too large. The sequence number has to come back in the reply so that the sender can match
    // it.
    const struct
    {
        const char *xml;
        const char *reply;
    } cases[] = {
        {R"(<CpAuthor TotalAmount="abc" SequenceNum="1"/>)",
         R"(AnswerStat="UR" ClearText="Invalid amount." SequenceNum="1")"},
        {R"(<CpAuthor TotalAmount="12345678901.25" SequenceNum="2"/>)",
         R"(AnswerStat="UR" ClearText="Max. amount exceeded." SequenceNum="2")"},
    };
    for (const auto &c : cases) {
        // The empty string shows that no call reached the control, and the single reply is there
        // without the clock having moved.
        EXPECT_TRUE(request(QLatin1String(c.xml)).isEmpty()) << c.xml;
        ASSERT_EQ(comm.replies.size(), 1) << c.xml;
        EXPECT_TRUE(comm.replies[0].contains(QLatin1String(c.reply))) << comm.replies[0].toStdString();
    }
    request(QStringLiteral(R"(<CpAuthor TotalAmount="1" SequenceNum="3"/>)"));
    // From here the control answers a start with a code that the transport takes as a refusal.
    // Unlike a bad amount this gives RY instead of UR, but again within Send().
    script.startCode = 114;
    request(QStringLiteral(R"(<CpAuthor TotalAmount="1" SequenceNum="4"/>)"));
    ASSERT_EQ(comm.replies.size(), 1);
    EXPECT_TRUE(
        comm.replies[0].contains(QStringLiteral(R"(AnswerStat="RY" ClearText="Transaction failed." SequenceNum="4")")));
}

TEST_F(SrpTest, ResultsBecomeRepliesWithTheTerminalsData)
{
    startTransport();
    bringUp();
    // Fields are separated by semicolons. The card number is the first one without its leading
    // four characters, 0A12345678901234 giving 345678901234; the authorisation number is the fifth
    // without its leading six, AB1234XYZ giving XYZ; the expiry date is the eighth without the
    // slash, 12/25 giving 1225.
    script.localModeData = QStringLiteral("0A12345678901234;b;c;d;AB1234XYZ;f;g;12/25");
    request(QStringLiteral(R"(<CpAuthor TotalAmount="12.34" SequenceNum="5" WSNum="2"/>)"));
    EXPECT_TRUE(
        finish(34).contains(QStringLiteral(R"(AnswerStat="RY" ClearText="Additional authorization required")")));
    request(
        QStringLiteral(R"(<CpAuthor TotalAmount="12.34" SequenceNum="5" WSNum="2" AuthNum="1" Cryptogram="OLD"/>)"));
    // Searched in the whole list because request() returns just the last call, and the cryptogram
    // travels in a call of its own besides the transaction.
    EXPECT_TRUE(script.calls.contains(QStringLiteral("setTransData(OLD)")));
    const QString approved = finish(32);
    for (const char *part : {R"(AnswerStat="OK")", R"(CreditcardNum="345678901234")", R"(AuthNum="XYZ")",
                             R"(ExpyDate="1225")", R"(CardType="3")", R"(SequenceNum="5")"})
        EXPECT_TRUE(approved.contains(QLatin1String(part))) << part << " in " << approved.toStdString();
    script.printNormal = QStringLiteral("CUSTOMER");
    script.printSignature = QStringLiteral("SIGN");
    // Sets the time-out to 45 seconds, which the end of this test relies on, and a separator of
    // the characters 13 and 10.
    request(QStringLiteral(R"(<LinkPmsConf DefRef1="45" DefRef2="13;10"/>)"));
    request(QStringLiteral(R"(<CpSettl TotalAmount="3" SequenceNum="6"/>)"));
    // The closing quote is left out on purpose: a signature text is set as well, so the customer
    // text need not be the whole of ClearText.
    EXPECT_TRUE(finish(32).contains(QStringLiteral("ClearText=\"CUSTOMER")));
    request(QStringLiteral(R"(<CpPayOnly TotalAmount="3" SequenceNum="7"/>)"));
    EXPECT_TRUE(finish(35).contains(QStringLiteral(R"(AnswerStat="UR" ClearText="Unexpected transaction result")")));
    // A command the terminal does not end is dropped after the time-out.
    request(QStringLiteral(R"(<CpPayOnly TotalAmount="3" SequenceNum="8"/>)"));
    // With 45 seconds configured, nothing may be reported after 44. The next step ends at 45.2
    // seconds, one poll of 200 ms past the limit.
    loop.advance(44000);
    EXPECT_FALSE(comm.shows(QStringLiteral("Command timed out: CpPayOnly")));
    loop.advance(1200);
    EXPECT_TRUE(comm.shows(QStringLiteral("Command timed out: CpPayOnly")));
}

// DefRef1 is a number by the regional settings, rounded halves to even and
// kept in 32 bits: beyond them the LinkPmsConf fails with the overflow and
// the time-out stays; one that rounds to 0 keeps it too.
TEST_F(SrpTest, TheCommandTimeOutIsAThirtyTwoBitNumberOfSeconds)
{
    // The seconds are those after which the command must be dropped. 44.5 and 45.5 go to the even
    // neighbours 44 and 46, and 20 is the time-out that holds when DefRef1 changes nothing.
    const struct
    {
        const char *defRef1;
        int seconds;
        bool overflow;
    } cases[] = {
        {"44.5", 44, false},      {"45.5", 46, false},       {"0.4", 20, false},
        {"2147483648", 20, true}, {"-2147483649", 20, true}, {"1e10", 20, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.defRef1);
        // The old transport has to go before its script is replaced, as its control still works on
        // that object. A new one also starts with the 20 seconds again; otherwise the 46 of an
        // earlier case would carry over into the cases that keep the time-out.
        transport.reset();
        script = TerminalScript();
        startTransport();
        bringUp();
        // The sink outlives the transports, so a time-out line of the previous case would
        // otherwise be found in this one.
        comm.errors.clear();
        comm.mon.clear();
        request(QStringLiteral(R"(<LinkPmsConf DefRef1="%1"/>)").arg(QLatin1String(c.defRef1)));
        ASSERT_EQ(comm.errors.size(), c.overflow ? 1u : 0u);
        if (c.overflow) {
            EXPECT_EQ(comm.errors[0].number, qint32(System_Overflow));
        }
        request(QStringLiteral(R"(<CpPayOnly TotalAmount="3" SequenceNum="8"/>)"));
        // Brackets the limit: for 46 seconds nothing may show at 45.0 and the line must be there
        // at 46.2. That is tight enough to tell 44 from 45 and 46 from 45.
        loop.advance(c.seconds * 1000 - 1000);
        EXPECT_FALSE(comm.shows(QStringLiteral("Command timed out: CpPayOnly")));
        loop.advance(1200);
        EXPECT_TRUE(comm.shows(QStringLiteral("Command timed out: CpPayOnly")));
    }
    // The largest 32-bit number is taken.
    comm.errors.clear();
    request(QStringLiteral(R"(<LinkPmsConf DefRef1="2147483647"/>)"));
    EXPECT_TRUE(comm.errors.empty());
}

TEST_F(SrpTest, AdministrationCommandsGoToTheControlByTheirCode)
{
    startTransport();
    bringUp();
    EXPECT_EQ(request(QStringLiteral(R"(<DataThrough DefRef1="EFT" DefRef3="TEST_COMMUNICATION"/>)")),
              QStringLiteral("startAdmin(0x3031)"));
    // The monitor line has five places, of which this request fills the first and the third;
    // attributes that are missing appear as empty brackets.
    EXPECT_TRUE(comm.shows(QStringLiteral("DataThrough-Values: <EFT><><TEST_COMMUNICATION><><>")));
    EXPECT_TRUE(finish(32).isEmpty()) << "no reply for the test communication";
    EXPECT_EQ(request(QStringLiteral(R"(<DataThrough DefRef1="EFT" DefRef3="PRINT_X_REPORT" WSNum="4"/>)")),
              QStringLiteral("startAdmin(0x3136)"));
    script.printNormal = QStringLiteral("X REPORT");
    // Here the closing quote is part of the comparison: the report text alone makes up ClearText.
    EXPECT_TRUE(finish(32).contains(QStringLiteral("ClearText=\"X REPORT\"")));
    // Emptied so that the check below proves that the rejected command was not reported as sent
    // either.
    comm.sent.clear();
    EXPECT_TRUE(request(QStringLiteral(R"(<DataThrough DefRef1="EFT" DefRef3="FORMAT_DISK"/>)")).isEmpty());
    EXPECT_TRUE(comm.shows(QStringLiteral("Received unexpected request (DataThrough->DefRef3)")));
    EXPECT_TRUE(comm.sent.isEmpty());
    qint32 result = 0;
    // An action the transport does not know raises an error, whereas the unknown DefRef3 above
    // only left a monitor line.
    transport->Send(QStringLiteral(R"(<GuestIn RoomNum="1"/>)"), result);
    EXPECT_TRUE(comm.errors.back().descr.startsWith(QStringLiteral("Unsupported Action:")));
}

// Runs the driver alone, without the transport: send() gives what it hands down, receive() what it
// makes of a reply, and host.printed collects the receipts.
TEST_F(SrpTest, TheDriverPassesRequestsDownAndPrintsReceipts)
{
    startDriver();
    const QStringList sent = send(QStringLiteral(R"(<CpAuthor TotalAmount="1" SequenceNum="1"/>)"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].startsWith(QStringLiteral("<CpAuthor")));
    const QStringList conf = send(QStringLiteral(R"(<LinkPmsConf DefRef1="30" DefRef2="9"/>)"));
    ASSERT_EQ(conf.size(), 1);
    // The separator asked for, 9, is replaced by the driver's own 27;116;3, the one by which it
    // later splits the receipts.
    EXPECT_TRUE(conf[0].contains(QStringLiteral("DefRef2=\"27;116;3\""))) << conf[0].toStdString();
    EXPECT_TRUE(send(QStringLiteral(R"(<PostRequest RoomNum="1"/>)")).isEmpty());

    // The separator 27, 116, 3 as documents carry control characters.
    QStringList actions = receive(QStringLiteral(
        R"(<CpSettl xmlns="x-schema:CpSettlSchema_I" AnswerStat="OK" ClearText="PAGE1&#xF8FB;t&#xF8E3;PAGE2" CardType="3" WSNum="7"/>)"));
    ASSERT_EQ(actions.size(), 1) << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
    // Receipt text that has been printed is taken out of the action, so it is not delivered twice.
    EXPECT_FALSE(actions[0].contains(QStringLiteral("PAGE")));
    EXPECT_TRUE(actions[0].contains(QStringLiteral("CardType=\"VI\""))) << actions[0].toStdString();
    // ClearText is split at the separator into PAGE1 and PAGE2. In the document U+F8FB is U+F8E0
    // plus 27, the letter t is character 116, and U+F8E3 is U+F8E0 plus 3.
    ASSERT_EQ(host.printed.size(), 2);
    // The leading 7 is the WSNum of the reply.
    EXPECT_EQ(host.printed[0], QStringLiteral("7|Receipt for EFT-Transaction (Pay only/DataThrough)|PAGE1"));
    host.printed.clear();
    actions = receive(QStringLiteral(
        R"(<CpPayOnly xmlns="x-schema:CpPayOnlySchema_I" AnswerStat="UR" ClearText="Declined" CardType="7"/>)"));
    ASSERT_EQ(actions.size(), 1);
    // The text of a refusal is a message, not a receipt: it stays in the action and nothing is
    // printed. Card type 7 comes out as XX, where 3 became VI.
    EXPECT_TRUE(actions[0].contains(QStringLiteral("ClearText=\"Declined\"")));
    EXPECT_TRUE(actions[0].contains(QStringLiteral("CardType=\"XX\"")));
    EXPECT_TRUE(host.printed.isEmpty());
    // A report is printed but yields no action.
    EXPECT_TRUE(
        receive(QStringLiteral(R"(<DataThrough xmlns="x-schema:DataThroughSchema_I" ClearText="Z REPORT" WSNum="2"/>)"))
            .isEmpty());
    EXPECT_EQ(host.printed.size(), 1);
}

} // namespace
