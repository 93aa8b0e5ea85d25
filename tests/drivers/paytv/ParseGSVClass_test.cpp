// The GSV pay-TV driver (GSV and PPV) on the rig: the register-number width
// and the extended records chosen at Init, the link start, the check-ins
// with their extended form and the swap check-ins, the guest lists, bills
// and messages in its own layouts, its answer codes, the records from the
// head end where they differ from the family's first form, the database
// swap by option, and the error paths.
#include "drivers/common/DriverRig.h"

#include "drivers/paytv/ParseGSVClass.h"
#include "drivers/paytv/PayTvDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// The true argument also cuts text longer than the width, so the result has exactly that many
// characters: Pad("Smith", 20) is the name and 15 blanks, while a 25-character name would lose its
// last five.
QString Pad(const QString &text, qint32 width)
{
    return text.leftJustified(width, u' ', true);
}

class GsvTest : public DriverRig
{
protected:
    // The old driver is released before start() is called, so one test can run many configurations
    // in a loop. Each call gives a fresh driver whose record numbers begin at 0000 again, which
    // the expected records of the loops rely on.
    void startAs(const QString &fktLogo, const QString &typeAttrs = QString())
    {
        driver.reset();
        start(fktLogo, RegisterPayTvDrivers, typeAttrs);
    }
    void startGsv(const QString &typeAttrs = QString()) { startAs(QStringLiteral("GSV"), typeAttrs); }
    // Value "1" selects the ten-digit register number; the tests for the wide record layouts start
    // through here.
    void startMaginet() { startGsv(QStringLiteral("GSV_RegNum_Length_Maginet=\"1\"")); }
    // The cast is unchecked, so call this only after a start that created a ParseGSVClass.
    ParseGSVClass &gsv() { return static_cast<ParseGSVClass &>(*driver); }
    // OutDoc wraps the bare action element into a document before it is sent. Pass result to see
    // the result word of the send as well as the records.
    QStringList sendDoc(const char *xml, qint32 *result = nullptr) { return send(OutDoc(xml), result); }
};

TEST_F(GsvTest, InitChoosesTheRegisterWidthAndTheExtendedRecords)
{
    // The two options are independent of each other. Only "1" widens the register number to 10;
    // "0" and "2" both leave it at 6, so the option is not a simple on/off switch.
    const struct
    {
        const char *maginet;
        const char *extended;
        qint32 width;
        bool extendedCheckin;
    } cases[] = {{"0", "N", 6, false}, {"1", "N", 10, false}, {"2", "Y", 6, true}, {"1", "Y", 10, true}};
    for (const auto &c : cases) {
        startGsv(QStringLiteral("GSV_RegNum_Length_Maginet=\"%1\" GSV_Use_Extended_Checkin=\"%2\"")
                     .arg(QLatin1String(c.maginet), QLatin1String(c.extended)));
        EXPECT_EQ(gsv().registerWidth(), c.width) << c.maginet;
        EXPECT_EQ(gsv().extendedCheckin(), c.extendedCheckin) << c.extended;
    }
    startGsv();
    // The good start comes first, so that Init is repeated on a working driver and the changed
    // option is the only cause of the failure. "ten" cannot be read as a number, and Init refuses
    // it instead of falling back to a width.
    setOption(QStringLiteral("_RegNum_Length_Maginet"), QStringLiteral("ten"));
    EXPECT_FALSE(driver->Init(col));
    ASSERT_FALSE(sink.errors.empty());
    EXPECT_EQ(sink.errors.back().msgBox, 50);
    EXPECT_TRUE(sink.errors.back().source.startsWith(QStringLiteral("ParseGSVClass/Init/")));
    startGsv();
    // Removing the option is a separate case from a bad value: Init needs the entry to be present
    // and has no silent default. DeleteConf takes the whole attribute name, while setOption is
    // given the part from the underscore on.
    DeleteConf(typePath(), QStringLiteral("GSV_Use_Extended_Checkin"));
    EXPECT_FALSE(driver->Init(col));
}

TEST_F(GsvTest, TheLinkStartSendsTheStartRecordAndTheGsvSchemas)
{
    startAs(QStringLiteral("PPV"));
    // The driver has to be in the requested-start state here, otherwise the LinkStart document
    // would not set off the announcement of schemas and the start record.
    host.linkState = LinkStartReq;
    EXPECT_EQ(send(QStringLiteral("<LinkStart/>")), QStringList{QStringLiteral("00009999STRT")});
    ASSERT_FALSE(sink.received.isEmpty());
    EXPECT_TRUE(sink.received.first().contains(QStringLiteral("VerNum=\"3.0\"")));
    EXPECT_TRUE(sink.received.first().contains(QStringLiteral("FktLogo=\"PPV\"")));
    // Each received document counts at most once. The blank after "<Schema" keeps longer element
    // names that begin with the same letters out of the count.
    qint32 schemas = 0;
    for (const QString &xml : sink.received)
        schemas += xml.contains(QStringLiteral("<Schema ")) ? 1 : 0;
    EXPECT_EQ(schemas, 23);
    // Returns an empty string when no document carries the schema, so the contains() checks below
    // fail cleanly for an unannounced schema.
    const auto schemaWith = [this](const char *name) {
        for (const QString &xml : sink.received)
            if (xml.contains(QStringLiteral("<Schema name=\"%1\"").arg(QLatin1String(name))))
                return xml;
        return QString();
    };
    EXPECT_TRUE(schemaWith("GuestInSchema_O").contains(QStringLiteral("SwapFlag")));
    EXPECT_TRUE(schemaWith("GuestMessDeleteSchema_I").contains(QStringLiteral("RoomNum")));
    // LinkAlive has to come after all the schemas, because it tells the other side that the
    // announcement is complete.
    EXPECT_EQ(RootNames(sink.received).last(), QStringLiteral("LinkAlive"));
}

TEST_F(GsvTest, CheckInsWithoutPayTvAreExtended)
{
    // Tvright 0 or 1, also written "*0", gives an XCKI record; "2" or no right gives a plain CHKI.
    // After the room, padded to six characters, GSV writes three flags and PPV two, then 18
    // blanks. Tvright "1" with VideoRight "2" thus ends in "NNY" for GSV and "NN" for PPV. Flags
    // are compared as text: SwapFlag "y" is no swap, and MessageLightstatus "01" does not light
    // the lamp.
    const struct
    {
        const char *fktLogo;
        const char *action;
        QString record; // empty: nothing sent
    } cases[] = {
        {"GSV", R"(<GuestIn RoomNum="101" Tvright="1" VideoRight="2"/>)",
         QStringLiteral("00009999XCKI101   NNY") + QString(18, u' ')},
        {"PPV", R"(<GuestIn RoomNum="101" Tvright="1" VideoRight="2"/>)",
         QStringLiteral("00009999XCKI101   NN") + QString(18, u' ')},
        {"GSV", R"(<GuestIn RoomNum="101" Tvright="*0"/>)", QStringLiteral("00009999XCKI101   NNN") + QString(18, u' ')},
        {"GSV", R"(<GuestIn RoomNum="101" Tvright="2"/>)", QStringLiteral("00009999CHKI101   ")},
        {"GSV", R"(<GuestIn RoomNum="101"/>)", QStringLiteral("00009999CHKI101   ")},
        {"GSV", R"(<GuestdataChange RoomNum="12" Tvright="0" VideoRight="1"/>)",
         QStringLiteral("00009999XCKI12    NNN") + QString(18, u' ')},
        {"GSV", R"(<GuestIn RoomNum="101" SwapFlag="Y"/>)", QString()},
        {"GSV", R"(<GuestIn RoomNum="101" SwapFlag="y"/>)", QStringLiteral("00009999CHKI101   ")},
        {"GSV", R"(<RoomEquipment RoomNum="101" MessageLightstatus="1"/>)", QStringLiteral("00009999MSGW101   Y")},
        {"GSV", R"(<RoomEquipment RoomNum="101" MessageLightstatus="01"/>)", QStringLiteral("00009999MSGW101   N")},
        {"GSV", R"(<GuestOut RoomNum="101"/>)", QStringLiteral("00009999CHKO101   ")},
    };
    // Every case gets its own driver, so each expected record has the number 0000. An empty record
    // means that nothing may be sent, and that this is no error either.
    for (const auto &c : cases) {
        startAs(QLatin1String(c.fktLogo));
        const QStringList sent = sendDoc(c.action);
        EXPECT_EQ(sent, c.record.isEmpty() ? QStringList() : QStringList{c.record}) << c.fktLogo << " " << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
    // A check-in of a swap goes out once the swap sends them.
    startGsv(QStringLiteral("GSV_Send_Swap_Checkin=\"Y\""));
    // With the option set, the swap check-in has the same form as an ordinary one; without it the
    // same action sent nothing in the table above.
    EXPECT_EQ(sendDoc(R"(<GuestIn RoomNum="101" SwapFlag="Y"/>)"), QStringList{QStringLiteral("00009999CHKI101   ")});
    // A right that is no number is refused, not guessed.
    qint32 result = 0;
    // Three things have to agree on a refusal: no record leaves, bit 0x40 is set in the result
    // word, and exactly one error is reported with Send as its source.
    EXPECT_TRUE(sendDoc(R"(<GuestIn RoomNum="101" Tvright="abc"/>)", &result).isEmpty());
    EXPECT_EQ(result & 0x40, 0x40);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseGSVClass/Send/")));
}

TEST_F(GsvTest, GuestListsCarryTheRegisterNumberAndTheLamp)
{
    startGsv();
    // PostNum is the head end's request in full. The driver takes the leading "S606" for its
    // answers and the type at position 9 to choose the record form, so the test only has to swap
    // LOOK for STAT to get the other list.
    const char *list = R"(<PostList PostNum="S6069999LOOK101   "><PostListItem RoomNum="101" GuestNum="42" GuestName="Smith" MessageLightstatus="1"/><PostListItem RoomNum="101" GuestNum="7"/></PostList>)";
    // A NAME record is the room in 6, the register number right-aligned in 6, the name in 20 and
    // the lamp. The running number starts at 0000 and the last record has 9999 instead, which
    // marks the end of the list. The second guest has neither name nor lamp status and gets blanks
    // and "N".
    EXPECT_EQ(sendDoc(list), (QStringList{QStringLiteral("S6060000NAME101       42") + Pad(QStringLiteral("Smith"), 20)
                                              + u'Y',
                                          QStringLiteral("S6069999NAME101        7") + QString(20, u' ') + u'N'}));
    QString stat = QString::fromLatin1(list);
    stat.replace(QStringLiteral("LOOK"), QStringLiteral("STAT"));
    const QStringList infos = send(OutDoc(stat));
    ASSERT_EQ(infos.size(), 2);
    // INFO differs from NAME in two ways: the register number is filled with zeros, 42 becoming
    // "000042", and the count starts at 0001 instead of 0000. The last record still carries 9999.
    EXPECT_EQ(infos[0].left(24), QStringLiteral("S6060001INFO101   000042"));
    EXPECT_EQ(infos[1].left(8), QStringLiteral("S6069999"));

    // Both options together change the LOOK answer to ECKI records with a ten-character register
    // number.
    startGsv(QStringLiteral("GSV_Use_Extended_Checkin=\"Y\" GSV_RegNum_Length_Maginet=\"1\""));
    const QStringList extended
        = sendDoc(R"(<PostList PostNum="S6069999LOOK101   "><PostListItem RoomNum="101" GuestNum="1234567890"/><PostListItem RoomNum="101" GuestNum="42"/></PostList>)");
    ASSERT_EQ(extended.size(), 2);
    EXPECT_EQ(extended[0], QStringLiteral("S6060000ECKI101   1234567890") + QString(20, u' ') + u'N' + QString(24, u'0')
                               + QStringLiteral("  "));
    // The parts add up: 8 for number and end mark, 4 for the type, 6 for the room, 10 for the
    // register number, 20 for the name, 1 for the lamp, 24 zeros and 2 blanks make 75.
    EXPECT_EQ(extended[0].size(), 75);
    EXPECT_EQ(extended[1].left(28), QStringLiteral("S6069999ECKI101           42"));
    // The extended option does not touch the STAT answer: it stays INFO, only with the register
    // number filled to ten digits. A list of one guest is first and last at once, so its single
    // record has 9999.
    const QStringList info
        = sendDoc(R"(<PostList PostNum="S6069999STAT101   "><PostListItem RoomNum="101" GuestNum="42"/></PostList>)");
    ASSERT_EQ(info.size(), 1);
    EXPECT_EQ(info[0].left(28), QStringLiteral("S6069999INFO101   0000000042"));
}

TEST_F(GsvTest, AnswerCodesDifferFromTheFirstForm)
{
    startGsv();
    // The LDG driver answers the same statuses with other codes: IA on a LOOK is 2 there and 3
    // here, UR on a STAT is 0 there and 3 here, and NG on a remote check-out is 5 there and 3
    // here. The code is right-aligned in three characters. An unsuccessful POST is still
    // acknowledged with VER.
    const struct
    {
        const char *action;
        const char *record;
    } cases[] = {
        {R"(<PostAnswer PostNum="S0029999LOOK101   " AnswerStat="IA"/>)", "S0029999ERR  3"},
        {R"(<PostAnswer PostNum="S0029999STAT101   " AnswerStat="UR"/>)", "S0029999ERR  3"},
        {R"(<PostAnswer PostNum="S0039999DISP101   " AnswerStat="NG"/>)", "S0039999ERR  4"},
        {R"(<PostAnswer PostNum="S0019999POST101   " AnswerStat="NG"/>)", "S0019999VER "},
        {R"(<GuestRemoteChko AnswerStat="NG" PostNum="S007"/>)", "S0079999ERR  3"},
        {R"(<GuestRemoteChko AnswerStat="BM" PostNum="S007"/>)", "S0079999ERR  7"},
        {R"(<GuestRemoteChko AnswerStat="OK" PostNum="S007"/>)", "S0079999VER "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sendDoc(c.action), QStringList{QString::fromLatin1(c.record)}) << c.action;
}

TEST_F(GsvTest, BillsMarkCreditsAndAreShownWhateverTheirStatus)
{
    startGsv();
    // AnswerStat "NG" does not stop the display. Amounts are in hundredths, and a credit has "CR"
    // before its digits in place of a minus sign: -12.50 is "CR   1250". The total is summed from
    // the items, 2000 - 1250 = 750, and not taken from BalanceAmount, which is 0 here.
    EXPECT_EQ(sendDoc(R"(<GuestBillBalance RoomNum="1" GuestNum="1" BalanceAmount="0" PostNum="S617" AnswerStat="NG">)"
                      R"(<GuestBillItem ItemDescription="Movie" ItemAmount="20" ItemdisplayFlag="1" Date="260104"/>)"
                      R"(<GuestBillItem ItemDescription="Refund" ItemAmount="-12.50" ItemdisplayFlag="1" Date="260105"/>)"
                      R"(</GuestBillBalance>)"),
              (QStringList{QStringLiteral("S6170001ITEM0104") + Pad(QStringLiteral("Movie"), 12) + QStringLiteral("     2000"),
                           QStringLiteral("S6170002ITEM0105") + Pad(QStringLiteral("Refund"), 12) + QStringLiteral("CR   1250"),
                           QStringLiteral("S6179999BAL      750")}));
    // The total has no "CR" form: a negative sum keeps its minus sign inside the eight characters
    // of the BAL record.
    EXPECT_EQ(sendDoc(R"(<GuestBillBalance RoomNum="1" GuestNum="1" BalanceAmount="0" PostNum="S617"><GuestBillItem ItemAmount="-12.50" ItemdisplayFlag="1" Date="260105"/></GuestBillBalance>)")
                  .last(),
              QStringLiteral("S6179999BAL    -1250"));
    // Seven digits without the sign fit; eight do not.
    EXPECT_EQ(sendDoc(R"(<GuestBillBalance RoomNum="1" GuestNum="1" BalanceAmount="0" PostNum="S617"><GuestBillItem ItemAmount="-99999.99" ItemdisplayFlag="1" Date="260105"/></GuestBillBalance>)")
                  .first(),
              QStringLiteral("S6170001ITEM0105") + QString(12, u' ') + QStringLiteral("CR9999999"));
    // 100000 is 10000000 in hundredths, eight digits for a field of seven. The error record
    // replaces the whole bill, so the head end does not get a part of it or a shortened amount.
    EXPECT_EQ(sendDoc(R"(<GuestBillBalance RoomNum="1" GuestNum="1" BalanceAmount="0" PostNum="S617"><GuestBillItem ItemAmount="100000" ItemdisplayFlag="1" Date="260105"/></GuestBillBalance>)"),
              QStringList{QStringLiteral("S6179999ERR  4")});
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Bill display not possible - maximum amount exceeded.")));

    startMaginet();
    // The wide register number also brings a wider description: it is cut after 24 characters, "A
    // long movie description", where the narrow form has 12. The amount field keeps its nine
    // characters.
    EXPECT_EQ(sendDoc(R"(<GuestBillBalance RoomNum="1" GuestNum="1" BalanceAmount="0" PostNum="S617"><GuestBillItem ItemDescription="A long movie description here" ItemAmount="1" ItemdisplayFlag="1" Date="260105"/></GuestBillBalance>)")
                  .first(),
              QStringLiteral("S6170001ITEM0105A long movie description") + QString(6, u' ') + QStringLiteral("100"));
}

TEST_F(GsvTest, EveryMessageHasAClearRecordBeforeItsText)
{
    startGsv();
    // A hundred letters do not fit one text record, so the answer is header, clear record and two
    // texts. The clear record takes number 0001 and moves the texts to 0002 and 9999.
    const QStringList sent = send(OutDoc(
        QStringLiteral("<GuestMessText RoomNum=\"101\" GuestNum=\"1\" PostNum=\"S617\"><GuestMessTextItem MessageId=\"77\" "
                       "Date=\"260104\" Time=\"0930\" MessageText=\"%1\"/></GuestMessText>")
            .arg(QString(100, u'A'))));
    ASSERT_EQ(sent.size(), 4);
    // The date changes its order from year, month, day to month, day, year: 260104 becomes
    // "010426". Register number and message number are right-aligned in six characters each.
    EXPECT_EQ(sent[0].left(30), QStringLiteral("S6170000MHDR     1    77010426"));
    EXPECT_EQ(sent[1], QStringLiteral("S6170001MCLR    77") + QString(72, u' '));
    EXPECT_EQ(sent[1].size(), 90);
    EXPECT_EQ(sent[2].left(18), QStringLiteral("S6170002MTXT    77"));
    EXPECT_EQ(sent[3].left(18), QStringLiteral("S6179999MTXT    77"));

    startMaginet();
    const QStringList wide = sendDoc(
        R"(<GuestMessText RoomNum="101" GuestNum="1234567890" PostNum="S617"><GuestMessTextItem MessageId="1" Date="260104" Time="0930" MessageText="Hi"/></GuestMessText>)");
    ASSERT_EQ(wide.size(), 3);
    // Only the register number grows to ten characters; the message number after it keeps its six.
    EXPECT_EQ(wide[0].left(28), QStringLiteral("S6170000MHDR1234567890     1"));
    // Without a message there is neither header nor clear record, just the error record with code
    // 11.
    EXPECT_EQ(sendDoc(R"(<GuestMessText RoomNum="1" GuestNum="1" PostNum="S620"/>)"),
              QStringList{QStringLiteral("S6209999ERR 11")});
}

// One record from the head end with all it should cause: the actions raised, in their order, and
// the records queued as answers. An empty list is a check too, that nothing was raised or queued.
struct ReceiveCase
{
    bool maginet;
    const char *record;
    std::vector<const char *> actions;
    QStringList replies;
};

TEST_F(GsvTest, RecordsFromTheHeadEndReadTheRegisterNumber)
{
    // The register width moves the fields. MSGD is number and message when narrow ("000012000007"
    // is 12 and 7), but has the room in front when wide. DISP and XCKO pass the number on with its
    // leading zeros, "0000000042", while MSGR and MSGD drop them. PostNum keeps the room as
    // received, blanks included, where RoomNum is trimmed.
    const ReceiveCase cases[] = {
        {false,
         "S6179999DISP   101     1",
         {R"(<PostInquiry PostNum="S6179999DISP   101" PostInformation="1" MaximumGuestsNum="6" RequestType="224"/>)",
          R"(<GuestBillRequest RoomNum="101" GuestNum="1" PostNum="S617"/>)"},
         {}},
        {true,
         "S6179999DISP101   0000000042",
         {R"(<PostInquiry PostNum="S6179999DISP101   " PostInformation="0000000042" MaximumGuestsNum="6" RequestType="224"/>)",
          R"(<GuestBillRequest RoomNum="101" GuestNum="0000000042" PostNum="S617"/>)"},
         {}},
        {false, "S6179999MSGR   101000001", {R"(<GuestMessRequest RoomNum="101" GuestNum="1" PostNum="S617" RequestType="0"/>)"}, {}},
        {true, "S6179999MSGR101   0000000012", {R"(<GuestMessRequest RoomNum="101" GuestNum="12" PostNum="S617" RequestType="0"/>)"}, {}},
        {false,
         "S0079999XCKO101        1    1500",
         {R"(<GuestRemoteChko PostNum="S007" RoomNum="101" GuestNum="1" BalanceAmount="15.00"/>)"},
         {}},
        {true,
         "S0079999XCKO101   0000000001    1500",
         {R"(<GuestRemoteChko PostNum="S007" RoomNum="101" GuestNum="0000000001" BalanceAmount="15.00"/>)"},
         {}},
        {false, "S0019999MSGD000012000007", {R"(<GuestMessDelete GuestNum="12" MessageId="7"/>)"}, {"S0019999VER "}},
        {true,
         "S0019999MSGD101   0000000001000007",
         {R"(<GuestMessDelete RoomNum="101" GuestNum="1" MessageId="7"/>)"},
         {"S0019999VER "}},
        {false, "S0049999INIT", {R"(<DataResync Date="260105" Time="120000" RequestType="304"/>)"}, {"S0049999VER "}},
        {false, "S0089999VER ", {}, {}},
        {false, "S0089999TEST", {}, {"S0089999VER "}},
    };
    for (const ReceiveCase &c : cases) {
        if (c.maginet)
            startMaginet();
        else
            startGsv();
        // Emptying the queue first makes sure that the replies compared below belong to this
        // record alone.
        host.queued.clear();
        EXPECT_EQ(receive(QString::fromUtf8(c.record)), ActionTexts(c.actions)) << c.record;
        EXPECT_EQ(queued(), c.replies) << c.record;
        EXPECT_TRUE(sink.errors.empty()) << c.record << " "
                                         << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
        EXPECT_TRUE(sink.mon.empty()) << c.record;
    }
}

TEST_F(GsvTest, TheSwapOptionsAreReadAtEveryRequest)
{
    startGsv();
    // The driver is started once and Init is not repeated, so changed results prove that both
    // options are read at each INIT. Only swap option "0" raises a DataResync here; the check-in
    // option then moves its RequestType from 304 to 312.
    const struct
    {
        const char *swap;
        const char *checkins;
        const char *requestType; // nullptr: none raised
    } cases[] = {{"0", "N", "304"}, {"0", "Y", "312"}, {"1", "Y", nullptr}, {"2", "N", nullptr}};
    for (const auto &c : cases) {
        setOption(QStringLiteral("_DBSwap_Option"), QLatin1String(c.swap));
        setOption(QStringLiteral("_Send_Swap_Checkin"), QLatin1String(c.checkins));
        host.queued.clear();
        const QStringList actions = receive(QStringLiteral("S0049999INIT"));
        if (c.requestType) {
            ASSERT_EQ(actions.size(), 1) << c.swap;
            EXPECT_TRUE(actions[0].contains(QStringLiteral("RequestType=\"%1\"").arg(QLatin1String(c.requestType))));
        } else {
            EXPECT_TRUE(actions.isEmpty()) << c.swap;
        }
        // INIT is acknowledged in every case, also when no resynchronisation is raised.
        EXPECT_EQ(queued(), QStringList{QStringLiteral("S0049999VER ")});
    }
    // A missing option fails the request that reads it, not the link.
    DeleteConf(typePath(), QStringLiteral("GSV_DBSwap_Option"));
    host.queued.clear();
    EXPECT_TRUE(receive(QStringLiteral("S0049999INIT")).isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseGSVClass/Received/")));
    // The housekeeping record reads neither option and still raises its action, which shows that
    // the failed request left the driver working.
    EXPECT_EQ(receive(QStringLiteral("S0039999HSKP101   3 ")).size(), 1);
}

TEST_F(GsvTest, BadRecordsAreRefusedWithANumberedError)
{
    startGsv();
    // Each record has one bad field: a blank register number, a blank room, and an order flag that
    // is neither "O" nor "C". The refusal repeats the first eight characters of the record, so the
    // head end can match it to its request.
    const struct
    {
        const char *record;
        const char *reply;
        const char *error;
    } refused[] = {{"S0019999MSGD      000007", "S0019999ERR  3", "Invalid guest number"},
                   {"S6179999MSGR         1", "S6179999ERR  3", "Invalid room number"},
                   {"S0059999WKOD101   0630031524X", "S0059999ERR  0", "Unknown Wakeup Order Flag - \"Rec(WKOD)\""}};
    for (const auto &r : refused) {
        host.queued.clear();
        EXPECT_TRUE(receive(QString::fromLatin1(r.record)).isEmpty()) << r.record;
        EXPECT_EQ(queued(), QStringList{QString::fromLatin1(r.reply)}) << r.record;
        // Exactly one error per record, and no action beside it: a bad record may not be carried
        // out in part.
        ASSERT_EQ(sink.errors.size(), 1u) << r.record;
        EXPECT_EQ(sink.errors[0].number, qint32(0x80040064u));
        EXPECT_EQ(sink.errors[0].descr, QString::fromUtf8(r.error));
        EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseGSVClass/Received/")));
    }
}

} // namespace
