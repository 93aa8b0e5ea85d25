// The CME point-of-sale driver on the rig: reservations, room and account
// inquiries answered from the PMS's lists and answers, guest data changes as
// room updates, settlements split by revenue bin, card authorisations and
// settlements with their replies, card data masked on the monitor, and the
// link start with a kept guest movement.
#include "drivers/common/DriverRig.h"

#include "drivers/pos/ParseCMEClass.h"
#include "drivers/pos/PosDrivers.h"
#include "layers/KeptLinkRecords.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// The node name does double duty: it comes back as ToNode, and the PMS answer must carry it as
// WSNum to find this inquiry. Sequence 77 is echoed the same way. GuestProperty is longer than the
// reply takes: HOTEL is expected back as HOT.
const char *const RoomInquiry = "<RoomInquiry><FromNode>POS01</FromNode><MsgSeqNum>77</MsgSeqNum><LoopID>1</LoopID>"
                                "<Terminal>T1</Terminal><GuestProperty>HOTEL</GuestProperty>"
                                "<GuestRoomNum>101</GuestRoomNum></RoomInquiry>";
// Comes from another node than the room inquiry, so the answers to the two cannot be mixed up.
// AccountNum goes to the PMS as PostInformation, while TenderType and AccountType are expected
// back unchanged in the response.
const char *const AccountInquiry = "<AccountInquiry><FromNode>POS02</FromNode><MsgSeqNum>78</MsgSeqNum>"
                                   "<Terminal>T2</Terminal><TenderType>ACCT</TenderType><AccountType>GRP</AccountType>"
                                   "<AccountNum>A1234</AccountNum></AccountInquiry>";

// The default bins, 13.00 in bin 1 and 2.00 in bin 13, add up to the Tranamount of 15.00. A caller
// who passes other bins leaves Tranamount as it is, so the total and the splits can differ. Tags
// are spelled Binnumber here and BinNumber in the cases further down; both must be read, so the
// driver has to find a tag whatever its case.
QString Settlement(const char *type = "Rc", const char *stat = "F", const char *bins = nullptr)
{
    return QStringLiteral("<Settlement><Fromnode>POS01</Fromnode><Msgseqnum>5</Msgseqnum><Terminal>T1</Terminal>"
                          "<Outletcode>12</Outletcode><Checknum>4711</Checknum>"
                          "<Trandate>15/03/2024 14:05:09</Trandate><Tranamount>15.00</Tranamount>"
                          "<Numcovers>2</Numcovers><Mealperiod>3</Mealperiod><TenderType>ROOM</TenderType>"
                          "<Settlementtype>%1</Settlementtype><Settlementstat>%2</Settlementstat>"
                          "<Guestroomnum>101</Guestroomnum><Reservation>R55</Reservation><Cashiernum>9</Cashiernum>"
                          "<AccountType>GRP</AccountType>%3</Settlement>")
        .arg(QLatin1String(type), QLatin1String(stat),
             bins ? QLatin1String(bins)
                  : QLatin1String("<Revenue><Binnumber>1</Binnumber><Binamount>13.00</Binamount></Revenue>"
                                  "<Revenue><Binnumber>13</Binnumber><Binamount>2.00</Binamount></Revenue>"));
}

// The action names both the element and its schema: GuestIn gives x-schema:GuestInSchema_O. The
// attributes go in as they stand, so a caller must escape them first, as A&amp;B does.
QString Doc(const char *action, const QString &attrs)
{
    return QStringLiteral("<%1 xmlns=\"x-schema:%1Schema_O\" %2/>").arg(QLatin1String(action), attrs);
}

// Google Test builds a fresh fixture for each test, so the expected sequence numbers begin at 1 in
// a test and count on over the messages it sends. Inserting a send in the middle of a test shifts
// the numbers behind it.
class CmeDriverTest : public DriverRig
{
protected:
    void SetUp() override
    {
        // Bin 13 has its own entry and goes to Tax1; a bin without one falls to the default,
        // Subtotal1. Card types work alike: AX becomes AMEX, and a request without a card type
        // becomes VISA. The expected texts below rest on these entries.
        start(QStringLiteral("CME"), RegisterPosDrivers, QString(),
              QStringLiteral("<POS_Splitting CME_BinNumber_Default=\"Subtotal1\" CME_BinNumber_13=\"Tax1\" "
                             "/>"
                             "<EFT_Card_Types CME_Card_Type_Default=\"VISA\" CME_Card_Type_AX=\"AMEX\"/>"));
    }
    // Builds the PMS's list for one workstation; wsNum has to be the name under which the inquiry
    // was raised. With no items the list still counts as an answer: an account inquiry is accepted
    // on it, and a room inquiry gets its response too.
    QString list(const char *wsNum, const QString &items)
    {
        return QStringLiteral("<PostList xmlns=\"x-schema:PostListSchema_O\" WSNum=\"%1\" PathId=\"1\">%2</PostList>")
            .arg(QLatin1String(wsNum), items);
    }
    bool monShows(const QString &part) const
    {
        for (const MonLine &line : sink.mon)
            if (line.value.toString().contains(part))
                return true;
        return false;
    }
};

// The two guests take different ways to a name: the first is joined from its parts as "Smith,
// John", the second has a formatted name that is used as it is. NoPost="1" turns the second one's
// RoomChargeCode into N; without it the code is Y. The ampersand is escaped on the way in and must
// be escaped again on the way out.
const char *const TwoGuests
    = R"(<PostListItem RoomNum="101" GuestNum="R55" GuestName="Smith" GuestFirstname="John"/>)"
      R"(<PostListItem RoomNum="101" GuestNum="R56" GuestFormattedname="Mrs &amp; Mr Jones" NoPost="1"/>)";

// The three documents run through one driver, so the order of the cases is part of the test: their
// messages carry sequence numbers 1, 2 and 3.
TEST_F(CmeDriverTest, GuestMovementsGoToTheCmeAsReservations)
{
    struct Case
    {
        QString doc;
        const char *message;
    };
    // Arrival and departure treat the same fields differently. A GuestIn cuts PathId 1234567 to
    // 12345 and the name to 25 letters, and leaves the date tags out when the document has no
    // dates. A GuestOut keeps both values whole and writes the date tags empty. Dates turn from
    // year first into month first: 240315 becomes 03/15/2024.
    const Case cases[] = {
        {Doc("GuestIn", R"(RoomNum="101" GuestNum="R55" PathId="1234567" GuestName="Abcdefghijklmnopqrstuvwxyz1234" )"
                        R"(GuestFirstname="John" NoPost="1" GuestArrival="240315" GuestDeparture="240318")"),
         "<Reservation><FromNode>PMS001</FromNode><MsgSeqNum>1</MsgSeqNum><Property>12345</Property><Resno>R55</Resno>"
         "<ResStatus>N</ResStatus><RoomNum>101</RoomNum><RoomChargeCode>N</RoomChargeCode>"
         "<ArrivalDate>03/15/2024</ArrivalDate><DepartureDate>03/18/2024</DepartureDate><PersonNumber>1</PersonNumber>"
         "<GuestAccount>R55</GuestAccount><LastName>Abcdefghijklmnopqrstuvwxy</LastName><FirstName>John</FirstName>"
         "</Reservation>"},
        {Doc("GuestIn", R"(RoomNum="102" GuestName="A&amp;B" NoPost="0")"),
         "<Reservation><FromNode>PMS001</FromNode><MsgSeqNum>2</MsgSeqNum><Property></Property><Resno></Resno>"
         "<ResStatus>N</ResStatus><RoomNum>102</RoomNum><RoomChargeCode>Y</RoomChargeCode><PersonNumber>1</"
         "PersonNumber>"
         "<GuestAccount></GuestAccount><LastName>A&amp;B</LastName><FirstName></FirstName></Reservation>"},
        {Doc("GuestOut", R"(RoomNum="101" GuestNum="R55" PathId="1234567" GuestName="Abcdefghijklmnopqrstuvwxyz1234")"),
         "<Reservation><FromNode>PMS001</FromNode><MsgSeqNum>3</MsgSeqNum><Property>1234567</Property><Resno>R55</"
         "Resno>"
         "<ResStatus>C</ResStatus><RoomNum>101</RoomNum><RoomChargeCode>Y</RoomChargeCode><ArrivalDate></ArrivalDate>"
         "<DepartureDate></DepartureDate><PersonNumber>1</PersonNumber><GuestAccount>R55</GuestAccount>"
         "<LastName>Abcdefghijklmnopqrstuvwxyz1234</LastName><FirstName></FirstName></Reservation>"},
    };
    for (const Case &c : cases) {
        // Comparing the whole list also proves that one movement yields exactly one message.
        EXPECT_EQ(send(c.doc), QStringList{QString::fromLatin1(c.message)});
        EXPECT_TRUE(sink.errors.empty());
    }
}

// One inquiry and the PMS answer to it. A null message means that the response is not compared as
// a whole; the test then looks for the response code held in its codes array.
struct AnswerCase
{
    const char *inquiry;
    QString answer;
    const char *message;
};

// An inquiry is raised to the PMS and waits under its node name until a PostList or PostAnswer
// with that WSNum arrives. The cases share one driver, so an answer must use up its inquiry; one
// left over would be answered first in the next case and the sequence numbers would no longer fit.
TEST_F(CmeDriverTest, InquiriesAreAnsweredFromTheListsAndAnswersOfThePms)
{
    // A list gives a room inquiry code N with the guests counted and numbered from 1. The refusal
    // NG gives V with no guests, and an account found in a list gives A.
    const AnswerCase cases[] = {
        {RoomInquiry, list("POS01", QString::fromLatin1(TwoGuests)),
         "<RoomResponse><FromNode>PMS001</FromNode><ToNode>POS01</ToNode><MsgSeqNum>77</MsgSeqNum><Terminal>T1</"
         "Terminal>"
         "<GuestProperty>HOT</GuestProperty><GuestRoomNum>101</GuestRoomNum><ReponseCode>N</ReponseCode>"
         "<NumGuests>2</NumGuests><Guest><PersonNum>1</PersonNum><GuestName>Smith, John</GuestName>"
         "<Reservation>R55</Reservation><RoomChargeCode>Y</RoomChargeCode></Guest><Guest><PersonNum>2</PersonNum>"
         "<GuestName>Mrs &amp; Mr Jones</GuestName><Reservation>R56</Reservation><RoomChargeCode>N</RoomChargeCode>"
         "</Guest></RoomResponse>"},
        {RoomInquiry, Doc("PostAnswer", QStringLiteral(R"(AnswerStat="NG" WSNum="POS01")")),
         "<RoomResponse><FromNode>PMS001</FromNode><ToNode>POS01</ToNode><MsgSeqNum>77</MsgSeqNum><Terminal>T1</"
         "Terminal>"
         "<GuestProperty>HOT</GuestProperty><GuestRoomNum>101</GuestRoomNum><ReponseCode>V</ReponseCode>"
         "<NumGuests>0</NumGuests></RoomResponse>"},
        {RoomInquiry, Doc("PostAnswer", QStringLiteral(R"(AnswerStat="UR" WSNum="POS01")")), nullptr},
        {AccountInquiry, list("POS02", QString()),
         "<AccountResponse><FromNode>PMS001</FromNode><ToNode>POS02</ToNode><MsgSeqNum>78</MsgSeqNum>"
         "<Terminal>T2</Terminal><TenderType>ACCT</TenderType><AccountType>GRP</AccountType>"
         "<AccountNum>A1234</AccountNum><ReponseCode>A</ReponseCode></AccountResponse>"},
        {AccountInquiry, Doc("PostAnswer", QStringLiteral(R"(AnswerStat="UR" WSNum="POS02")")), nullptr},
        {AccountInquiry, Doc("PostAnswer", QStringLiteral(R"(AnswerStat="IA" WSNum="POS02")")), nullptr},
    };
    const char *const codes[] = {nullptr,
                                 nullptr,
                                 "<ReponseCode>I</ReponseCode>",
                                 nullptr,
                                 "<ReponseCode>D</ReponseCode>",
                                 "<ReponseCode>N</ReponseCode>"};
    int i = 0;
    for (const AnswerCase &c : cases) {
        const QStringList raised = receive(QString::fromLatin1(c.inquiry));
        ASSERT_EQ(raised.size(), 1);
        // The raised texts list their attributes in alphabetical order, which puts
        // MaximumGuestsNum first for rooms and accounts alike and lets one prefix serve both.
        EXPECT_TRUE(raised[0].startsWith(QStringLiteral("<PostInquiry MaximumGuestsNum=\"4\"")));
        const QStringList sent = send(c.answer);
        ASSERT_EQ(sent.size(), 1) << i;
        if (c.message) {
            EXPECT_EQ(sent[0], QString::fromLatin1(c.message));
        }
        if (codes[i]) {
            EXPECT_TRUE(sent[0].contains(QLatin1String(codes[i]))) << sent[0].toStdString();
        }
        EXPECT_TRUE(sink.errors.empty());
        ++i;
    }
    // This inquiry stays open for POS02. The list for POS09 that follows must therefore be matched
    // by name, not handed to whatever happens to be waiting.
    EXPECT_EQ(receive(QString::fromLatin1(AccountInquiry)),
              QStringList{QStringLiteral(
                  R"(<PostInquiry MaximumGuestsNum="4" PostInformation="A1234" RequestType="4" WSNum="POS02"/>)")});
    // An answer that finds nothing waiting sends nothing.
    EXPECT_TRUE(send(list("POS09", QString())).isEmpty());
    EXPECT_TRUE(sink.errors.empty());
    // Two inquiries of one node are answered in their order.
    receive(QString::fromLatin1(RoomInquiry));
    // The digits 77 occur in the inquiry's sequence number alone, so the replacement changes
    // nothing else. It works on a copy, since replace alters the string it is called on.
    receive(QString(QString::fromLatin1(RoomInquiry)).replace(QStringLiteral("77"), QStringLiteral("79")));
    // Both lists are the same text, so the sequence number in the response is what tells which
    // inquiry was taken. value(0) yields an empty string when nothing was sent, which fails the
    // check instead of stopping the program.
    EXPECT_TRUE(send(list("POS01", QString())).value(0).contains(QStringLiteral("<MsgSeqNum>77<")));
    EXPECT_TRUE(send(list("POS01", QString())).value(0).contains(QStringLiteral("<MsgSeqNum>79<")));
}

// The change does not go to the CME directly. The driver first asks the PMS who is in the room,
// under the WSNum of the change, and turns the list that comes back into a RoomUpdate instead of a
// RoomResponse.
TEST_F(CmeDriverTest, AGuestDataChangeIsSentAsARoomUpdateOnceThePmsListedTheRoom)
{
    EXPECT_TRUE(send(Doc("GuestdataChange", QStringLiteral(R"(RoomNum="101" WSNum="W7")"))).isEmpty());
    // The inquiry is a by-product of a send, so it is looked up in the sink rather than in a
    // return value of receive().
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_EQ(
        ActionText(sink.received[0]),
        QStringLiteral(R"(<PostInquiry MaximumGuestsNum="4" PostInformation="101" RequestType="4" WSNum="W7"/>)"));
    // The text is compared to the letter, including the blank inside the GuestProperty tags. It
    // differs from the RoomResponse for the same two guests: the tag is PersonNumber instead of
    // PersonNum, and NumGuests follows the guests instead of leading them.
    EXPECT_EQ(send(list("W7", QString::fromLatin1(TwoGuests))),
              QStringList{QStringLiteral(
                  "<RoomUpdate><FromNode>PMS001</FromNode><GuestProperty >1</GuestProperty ><MsgSeqNum>1</MsgSeqNum>"
                  "<GuestRoomNum>101</GuestRoomNum><RoomStatus>N</RoomStatus><Guest><PersonNumber>1</PersonNumber>"
                  "<GuestName>Smith, John</GuestName><Reservation>R55</Reservation><RoomChargeCode>Y</RoomChargeCode>"
                  "</Guest><Guest><PersonNumber>2</PersonNumber><GuestName>Mrs &amp; Mr Jones</GuestName>"
                  "<Reservation>R56</Reservation><RoomChargeCode>N</RoomChargeCode></Guest><NumGuests>2</NumGuests>"
                  "</RoomUpdate>")});
    // The first change was used up by its list, so a second one is needed to have something for
    // the refusal to meet.
    send(Doc("GuestdataChange", QStringLiteral(R"(RoomNum="101" WSNum="W7")")));
    // Starts at zero so that the bit checked below can come from the send alone.
    qint32 result = 0;
    EXPECT_TRUE(send(Doc("PostAnswer", QStringLiteral(R"(AnswerStat="NG" WSNum="W7")")), &result).isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("Error: could not find guest data from previous GuestdataChange."));
    // Only this bit is tested; the result may hold others.
    EXPECT_EQ(result & 0x40, 0x40);
}

// Exactly one of posting and error is set in a case, and the test branches on posting alone.
struct SettlementCase
{
    QString message;
    const char *posting; // nullptr: refused with the error
    const char *error;
};

TEST_F(CmeDriverTest, SettlementsArePostedWithTheirAmountsSplitByRevenueBin)
{
    // Amounts become whole cents, 15.00 to 1500. The date is read day first, so 15/03/2024 gives
    // 240315, and 14:05:09 gives 140509. WSNum is the terminal T1 here, whereas an inquiry uses
    // the node name.
    const char *const posted
        = R"(<PostSimple CheckNum="4711" Covers="2" Date="240315" GuestNum="R55" )"
          R"(PaymentMethod="ROOM" PostType="C" RoomNum="101" SalesOutlet="12" ServingTime="3" )"
          R"(Subtotal1="1300" Tax1="200" Time="140509" TotalAmount="1500" UserID="9" WSNum="T1"/>)";
    // Type and status are accepted in either case. AC puts the account type GRP in RoomNum and
    // leaves GuestNum out. In the case with five bins, 013 is read as 13 and a comma serves as
    // decimal point, so Tax1 is 150 + 200 = 350. An unknown type and an unknown status end in the
    // same error text.
    const SettlementCase cases[] = {
        {Settlement(), posted, nullptr},
        {Settlement("RC", "f"), posted, nullptr},
        {Settlement("AC"),
         R"(<PostSimple CheckNum="4711" Covers="2" Date="240315" PaymentMethod="ROOM" PostType="C" RoomNum="GRP" )"
         R"(SalesOutlet="12" ServingTime="3" Subtotal1="1300" Tax1="200" Time="140509" TotalAmount="1500" UserID="9" WSNum="T1"/>)",
         nullptr},
        // Two bins of one field add up; a field outside the 24, a bin that
        // is no number and a negative sum leave nothing.
        {Settlement("RC", "F",
                    "<Revenue><BinNumber>013</BinNumber><BinAmount>1,50</BinAmount></Revenue>"
                    "<Revenue><BinNumber>13</BinNumber><BinAmount>2.00</BinAmount></Revenue>"
                    "<Revenue><BinNumber>14</BinNumber><BinAmount>9.00</BinAmount></Revenue>"
                    "<Revenue><BinNumber>x</BinNumber><BinAmount>9.00</BinAmount></Revenue>"
                    "<Revenue><BinNumber>2</BinNumber><BinAmount>-1.00</BinAmount></Revenue>"),
         R"(<PostSimple CheckNum="4711" Covers="2" Date="240315" GuestNum="R55" PaymentMethod="ROOM" PostType="C" )"
         R"(RoomNum="101" SalesOutlet="12" ServingTime="3" Tax1="350" Time="140509" TotalAmount="1500" UserID="9" WSNum="T1"/>)",
         nullptr},
        {Settlement("CC"), nullptr, "Error: functionality currently not supported."},
        {Settlement("XX"), nullptr, "Error: missing field \"SettlementStat\"."},
        {Settlement("RC", "Q"), nullptr, "Error: missing field \"SettlementStat\"."},
    };
    // A name outside the field names, as a hand-edited file may hold.
    WriteConf(typePath() + QStringLiteral("/POS_Splitting"), QStringLiteral("CME_BinNumber_14"), false,
              QStringLiteral("Tip"));
    // The entry for bin 14 was written after the driver started and must already count here. If it
    // did not, bin 14 would fall to the default, and 900 - 100 from bin 2 would show as
    // Subtotal1="800" where no Subtotal1 is expected.
    for (const SettlementCase &c : cases) {
        const QStringList raised = receive(c.message);
        if (c.posting) {
            EXPECT_EQ(raised, QStringList{QString::fromLatin1(c.posting)}) << raised.join(u'\n').toStdString();
            EXPECT_TRUE(sink.errors.empty());
        } else {
            EXPECT_TRUE(raised.isEmpty());
            ASSERT_EQ(sink.errors.size(), 1u);
            EXPECT_EQ(sink.errors[0].descr, QString::fromLatin1(c.error));
            // The source is compared up to the last slash, so the part behind it may change
            // without breaking the test.
            EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseCMEClass/Received/")));
        }
    }
    // An inquiry settlement asks for the room and posts at once.
    EXPECT_EQ(receive(Settlement("RC", "I")).size(), 2);
    // A room-charge settlement does not take the answer of a room inquiry.
    receive(Settlement());
    // Must follow the settlements: the test depends on the inquiry settlement being answered by
    // the first list and this room inquiry by the second. If the room-charge settlement waited for
    // an answer as well, the second list would go to it and no RoomResponse would appear.
    receive(QString::fromLatin1(RoomInquiry));
    send(list("POS01", QString())); // the inquiry settlement's answer: nothing goes out
    EXPECT_TRUE(send(list("POS01", QString())).value(0).startsWith(QStringLiteral("<RoomResponse>")));
    // A well-formed message with an unknown root raises nothing, while text without any root also
    // reports an error.
    EXPECT_TRUE(receive(QStringLiteral("<Other><A>1</A></Other>")).isEmpty());
    EXPECT_TRUE(receive(QStringLiteral("not xml")).isEmpty());
    EXPECT_EQ(sink.errors.at(0).descr, QStringLiteral("Invalid Xml Format."));
}

// AuthNum has 21 characters, more than the CME field takes, so that the cut to 15 shows. ExpyDate
// is year first: 2612 leaves as 12/26. TotalAmount is in cents, and AX has an entry of its own in
// the card types.
const char *const Author = R"(CreditcardNum="4111111111111111" ExpyDate="2612" TotalAmount="2000" WSNum="W1" )"
                           R"(PathId="1" GuestNum="G9" MerchantId="M1" CardType="AX" AuthNum="AUTH12345678901234567")";

// The sums of the bins are 32-bit: a sum or an amount beyond that range
// leaves every split empty and shows the line; the posting still goes.
TEST_F(CmeDriverTest, ABinSumBeyondThirtyTwoBitsLeavesTheSplitsEmpty)
{
    // Uses bin 1 throughout, which falls to the default Subtotal1, so the amounts of a case add up
    // in a single field.
    const auto bin = [](const char *amount) {
        return QStringLiteral("<Revenue><BinNumber>1</BinNumber><BinAmount>%1</BinAmount></Revenue>")
            .arg(QLatin1String(amount));
    };
    // Traced in cents: 2147483646 + 1 just reaches the upper limit, and one more is refused. The
    // third case goes down to -2147483648 and back to 0; it is read without complaint, but a zero
    // split is not posted, hence the empty text. 9223372036854775807 is the largest signed 64-bit
    // number, so adding it to the 1 already there would overflow even a 64-bit sum: the amount has
    // to be checked before it is added.
    const struct
    {
        QString bins;
        const char *subtotal1; // nullptr: the splits are refused
    } cases[] = {
        {bin("21474836.46") + bin("0.01"), "2147483647"},
        {bin("21474836.47") + bin("0.01"), nullptr},
        {bin("-21474836.47") + bin("-0.01") + bin("0.01") + bin("21474836.47"), ""},
        {bin("-21474836.48") + bin("-0.01"), nullptr},
        {bin("2147483648"), nullptr},
        {bin("0.01") + bin("9223372036854775807"), nullptr},
        {bin("99999999999999999999"), nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bins.toStdString());
        // Drops the monitor lines of the case before, since the refusal is looked for among them.
        sink.clear();
        const QByteArray bins = c.bins.toLatin1();
        const QStringList raised = receive(Settlement("RC", "F", bins.constData()));
        ASSERT_EQ(raised.size(), 1);
        // The total comes from Tranamount and not from the bins, so it survives a refused split.
        EXPECT_TRUE(raised[0].contains(QStringLiteral(R"(TotalAmount="1500")")));
        const bool refused = c.subtotal1 == nullptr;
        EXPECT_EQ(sink.hasMon(MonRecSendRepeat, QStringLiteral("Error reading split amounts!")), refused);
        const QString subtotal = QStringLiteral(R"(Subtotal1="%1")").arg(QLatin1String(c.subtotal1 ? c.subtotal1 : ""));
        // The null test has to stand before the dereference: subtotal1 is null in the refused
        // cases. An empty text means that the bins were read but give no attribute.
        EXPECT_EQ(raised[0].contains(QStringLiteral("Subtotal1=")), !refused && *c.subtotal1 != 0);
        if (!refused && *c.subtotal1 != 0) {
            EXPECT_TRUE(raised[0].contains(subtotal)) << raised[0].toStdString();
        }
        EXPECT_TRUE(sink.errors.empty());
    }
}
// A request waits under its sequence number. A reply with another number draws a warning and
// leaves it waiting; the right number raises the answer and ends the wait, so the same reply a
// second time is unexpected.
TEST_F(CmeDriverTest, ACardAuthorisationRunsThroughTheCme)
{
    const QStringList sent = send(Doc("CcAuthor", QString::fromLatin1(Author)));
    ASSERT_EQ(sent.size(), 1);
    // 2000 cents become 20.00, PathId becomes the property, and CheckNum is AuthNum cut to 15
    // characters. The fixed TranDate can match only as long as the rig's clock stands at that
    // time.
    EXPECT_EQ(sent[0],
              QStringLiteral("<CCAuthRequest><FromNode>PMS001</FromNode><MsgSeqNum>1</MsgSeqNum><Property>1</Property>"
                             "<CheckNum>AUTH12345678901</CheckNum><Terminal>W1</Terminal>"
                             "<TranDate>01/05/2026 12:00:00</TranDate><AccountNum>4111111111111111</AccountNum>"
                             "<AccountExp>12/26</AccountExp><EntryMode>1</EntryMode><TranAmount>20.00</TranAmount>"
                             "<PurchaseAmt>20.00</PurchaseAmt><TranCode>05</TranCode><MerchantID>M1</MerchantID>"
                             "<CardType>AMEX</CardType><CardPresent>Y</CardPresent></CCAuthRequest>"));
    // The monitor sees the number masked; the CME gets it whole.
    EXPECT_FALSE(driver->GetMonMask(Variant(sent[0])).contains(QStringLiteral("4111111111111111")));
    // The masking must leave the rest of the message readable, here the card type.
    EXPECT_TRUE(driver->GetMonMask(Variant(sent[0])).contains(QStringLiteral("<CardType>AMEX")));
    // The tags are all capitals, unlike those of the request, and must be understood just the
    // same. The placeholders are sequence number, response code and message text.
    const QString reply
        = QStringLiteral("<CCAUTHRESPONSE><MSGSEQNUM>%1</MSGSEQNUM><AUTHCODE>654321</AUTHCODE>"
                         "<RESPONSECODE>%2</RESPONSECODE><RESPONSEMSG>%3</RESPONSEMSG></CCAUTHRESPONSE>");
    EXPECT_TRUE(receive(reply.arg(QStringLiteral("9"), QStringLiteral("0"), QStringLiteral("x"))).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2,
                            QStringLiteral("Warning: received reply for different sequence number: 9 expected: 1")));
    // AuthNum is the code from the reply; GuestNum, PathId and WSNum come from the waiting
    // request. The text "Approved" is not passed on, whereas a refusal below carries its text as
    // ClearText.
    EXPECT_EQ(receive(reply.arg(QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("Approved"))),
              QStringList{QStringLiteral(
                  R"(<CcAuthor AnswerStat="OK" AuthNum="654321" GuestNum="G9" PathId="1" WSNum="W1"/>)")});
    EXPECT_TRUE(receive(reply.arg(QStringLiteral("1"), QStringLiteral("0"), QString())).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Warning: received unexpected request reply")));

    struct Case
    {
        const char *code;
        const char *status;
    };
    // Code 7 is answered as DN, 4 as RF and 9 as RY. The requests also differ from the first one:
    // track data switches EntryMode to 2, a negative amount switches TranCode to 06, and the
    // missing card type falls back to VISA.
    for (const Case &c : {Case{"7", "DN"}, Case{"4", "RF"}, Case{"9", "RY"}}) {
        const QStringList again
            = send(Doc("CcAuthor", QStringLiteral(R"(CreditcardNum="4111111111111111" )"
                                                  R"(TotalAmount="-2000" WSNum="W1" Track2="4111111111111111=2612")")));
        ASSERT_EQ(again.size(), 1);
        EXPECT_TRUE(
            again[0].contains(QStringLiteral("<EntryMode>2</EntryMode><TrackData2>4111111111111111=2612</TrackData2>"
                                             "<TranAmount>-20.00</TranAmount>")));
        EXPECT_TRUE(again[0].contains(QStringLiteral("<TranCode>06</TranCode>")));
        EXPECT_TRUE(again[0].contains(QStringLiteral("<CardType>VISA</CardType>")));
        // Read from the request itself because the numbers count on from the first authorisation:
        // 2, 3 and 4 in this loop.
        const QString seq = ParseCMEClass::GetTagValue(again[0], QStringLiteral("MsgSeqNum"));
        EXPECT_EQ(receive(reply.arg(seq, QLatin1String(c.code), QStringLiteral("Declined"))),
                  QStringList{QStringLiteral(R"(<CcAuthor AnswerStat="%1" ClearText="Declined" WSNum="W1"/>)")
                                  .arg(QLatin1String(c.status))});
    }
    // After a cancel a late reply is only a warning.
    send(Doc("CcAuthor", QString::fromLatin1(Author)));
    // The cancelled request had number 5, after 1 at the top and 2 to 4 in the loop. The late
    // reply uses that number on purpose of the check: were the request still waiting, it would be
    // answered. Another case in the loop moves the number.
    send(Doc("CancelRequest", QStringLiteral(R"(WSNum="W1" PathId="1")")));
    EXPECT_TRUE(receive(reply.arg(QStringLiteral("5"), QStringLiteral("0"), QString())).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Warning: received unexpected request reply")));
}

// Nothing goes to the CME. The PMS gets its answer during the send itself, with status RY and
// under the element name of its own request.
TEST_F(CmeDriverTest, AnIncompleteCardRequestIsRefusedAtOnce)
{
    struct Case
    {
        const char *action;
        const char *attrs;
        const char *text;
    };
    // The first case lacks the card number and the second the amount. The third has both, but the
    // blank inside the number makes it invalid, which gives a text of its own.
    const Case cases[] = {
        {"CcAuthor", R"(TotalAmount="2000" WSNum="W1")", "Request unsuccessfull: Invalid request data"},
        {"CcSettl", R"(CreditcardNum="4111111111111111" WSNum="W1")", "Request unsuccessfull: Invalid request data"},
        {"CcAuthor", R"(CreditcardNum="4111 1111" TotalAmount="2000" WSNum="W1")",
         "Request unsuccessfull: Invalid creditcard number"},
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(send(Doc(c.action, QLatin1String(c.attrs))).isEmpty());
        ASSERT_EQ(sink.received.size(), 1);
        const QString reply = ActionText(sink.received[0]);
        EXPECT_TRUE(reply.contains(QStringLiteral("AnswerStat=\"RY\""))) << reply.toStdString();
        EXPECT_TRUE(reply.contains(QStringLiteral("ClearText=\"%1\"").arg(QLatin1String(c.text))))
            << reply.toStdString();
        EXPECT_TRUE(reply.startsWith(QLatin1Char('<') + QLatin1String(c.action)));
    }
}

// Settlements wait for their reply by sequence number as authorisations do, but they are answered
// by a SettlementAck, and the kind of reply must fit the waiting request.
TEST_F(CmeDriverTest, ACardSettlementRunsThroughTheCme)
{
    const QStringList sent = send(Doc(
        "CcSettl", QStringLiteral(R"(CreditcardNum="4111111111111111" ExpyDate="2612" TotalAmount="50" WSNum="W1" )"
                                  R"(PathId="1" AuthNum="A1234567" AudittrialNum="AT9" GuestName="Smith" )"
                                  R"(GuestArrival="260101" GuestDeparture="260105" Track2="4111111111111111=2612")")));
    ASSERT_EQ(sent.size(), 1);
    // An amount below one unit is written without a leading zero: 50 gives .50. Duration counts
    // both end days, so 260101 to 260105 is 5. CheckNum comes from AudittrialNum here, and the
    // authorisation code is cut to six characters, A1234567 to A12345.
    EXPECT_EQ(sent[0],
              QStringLiteral("<Settlement><FromNode>PMS001</FromNode><Property>1</Property><MsgSeqNum>1</MsgSeqNum>"
                             "<Terminal>W1</Terminal><CheckNum>AT9</CheckNum><TranDate>01/05/2026 12:00:00</TranDate>"
                             "<TranAmount>.50</TranAmount><CCAuthAmount>.50</CCAuthAmount><CashierNum></CashierNum>"
                             "<TenderType>CC</TenderType><SettlementType>CC</SettlementType>"
                             "<SettlementStat>F</SettlementStat><BillName>Smith</BillName>"
                             "<ArrivalDate>01/01/2026</ArrivalDate><DepartureDate>01/05/2026</DepartureDate>"
                             "<Duration>5</Duration><MerchantID></MerchantID><CCNum>4111111111111111</CCNum>"
                             "<CCExpDate>12/26</CCExpDate><CCAuthCode>A12345</CCAuthCode><CCAuthMeth>E</CCAuthMeth>"
                             "<TrackData2>4111111111111111=2612</TrackData2></Settlement>"));
    // The card number stands in this message twice, in CCNum and in the track data, and both must
    // be masked, together with what follows the equals sign of the track.
    const QString masked = ParseCMEClass::MaskCardData(sent[0]);
    EXPECT_FALSE(masked.contains(QStringLiteral("4111111111111111"))) << masked.toStdString();
    EXPECT_FALSE(masked.contains(QStringLiteral("=2612"))) << masked.toStdString();
    // An authorisation reply does not answer a settlement.
    EXPECT_TRUE(receive(QStringLiteral("<CCAuthResponse><MsgSeqNum>1</MsgSeqNum><ResponseCode>0</ResponseCode>"
                                       "</CCAuthResponse>"))
                    .isEmpty());
    // The sequence number fits but the kind does not. The settlement has to stay open after this,
    // as the SettlementAck with the same number still finds it.
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("Error: unexpected request type in CCAuthResponse: CcSettl")));
    EXPECT_EQ(
        receive(QStringLiteral("<SettlementAck><ToNode>PMS001</ToNode><MsgSeqNum>1</MsgSeqNum>"
                               "<ResponseCode>S</ResponseCode><ResponseText>Done</ResponseText></SettlementAck>")),
        QStringList{QStringLiteral(
            R"(<CcSettl AnswerStat="OK" CreditcardNum="4111111111111111" ExpyDate="2612" PathId="1" TransNum="1" WSNum="W1"/>)")});
    // The second settlement has number 2. Without expiry date and path in the request, the answer
    // leaves them out as well. The code for DN is 6 here, while an authorisation used 7.
    send(Doc("CcSettl", QStringLiteral(R"(CreditcardNum="4111111111111111" TotalAmount="150000" WSNum="W1")")));
    EXPECT_EQ(receive(QStringLiteral("<SettlementAck><MsgSeqNum>2</MsgSeqNum><ResponseCode>6</ResponseCode>"
                                     "<ResponseText>Declined</ResponseText></SettlementAck>")),
              QStringList{QStringLiteral(
                  R"(<CcSettl AnswerStat="DN" ClearText="Declined" CreditcardNum="4111111111111111" WSNum="W1"/>)")});
}

// These helpers are static and need no waiting request, so the order of the checks does not
// matter.
TEST_F(CmeDriverTest, TheMessagesAreReadAsText)
{
    // The root is found by scanning the text, not by parsing XML: "<ab>x>" has no closing tag and
    // still gives ab, while an opening tag alone gives nothing. The name ends at the first blank,
    // so "<Room Inquiry>" gives Room.
    const std::pair<const char *, const char *> roots[] = {
        {"<Settlement><a>1</a></Settlement>", "Settlement"},
        {"<Room Inquiry>x</Room>", "Room"},
        {"<ab/>", "ab"},
        {"<abc/> ", "abc"},
        {"<a>", ""},
        {"x", ""},
        {"<ab>", ""},
        {"<ab>>x", ""},
        {"<ab>x>", "ab"},
    };
    for (const auto &[xml, root] : roots)
        EXPECT_EQ(ParseCMEClass::GetRootName(QLatin1String(xml)), QLatin1String(root)) << xml;
    // Tag names match in any case and entities are decoded. An element that holds other elements
    // yields an empty text, as do an empty and an absent one; QString compares null and empty as
    // equal, so these checks do not tell them apart.
    const QString message = QStringLiteral("<M><FromNode>N1</FromNode><Name>A &amp; B</Name><Outer><In>1</In></Outer>"
                                           "<Empty></Empty><Mixed>Ab</Mixed></M>");
    EXPECT_EQ(ParseCMEClass::GetTagValue(message, QStringLiteral("fromnode")), QStringLiteral("N1"));
    EXPECT_EQ(ParseCMEClass::GetTagValue(message, QStringLiteral("Name")), QStringLiteral("A & B"));
    EXPECT_EQ(ParseCMEClass::GetTagValue(message, QStringLiteral("Outer")), QString());
    EXPECT_EQ(ParseCMEClass::GetTagValue(message, QStringLiteral("Empty")), QString());
    EXPECT_EQ(ParseCMEClass::GetTagValue(message, QStringLiteral("MIXED")), QStringLiteral("Ab"));
    EXPECT_EQ(ParseCMEClass::GetTagValue(message, QStringLiteral("None")), QString());
    // Surrounding blanks, the point or comma and leading zeros go, and the sign stays: " 0.50 "
    // gives 50. An empty amount counts as 0.
    const std::pair<const char *, const char *> amounts[]
        = {{"15.00", "1500"}, {" 0.50 ", "50"}, {"1,50", "150"}, {"", "0"}, {"0.00", "0"}, {"-2.00", "-200"}};
    for (const auto &[in, out] : amounts)
        EXPECT_EQ(ParseCMEClass::StripAmount(QLatin1String(in)), QLatin1String(out)) << in;
    // The way back from cents: the last two digits go behind the point, filled up with a zero if
    // needed, and nothing is put before it. So 5 gives .05 and -5 gives -.05.
    const std::pair<const char *, const char *> cme[]
        = {{"1500", "15.00"}, {"-1500", "-15.00"}, {"50", ".50"}, {"5", ".05"}, {"-5", "-.05"}, {"-50", "-.50"}};
    for (const auto &[in, out] : cme)
        EXPECT_EQ(ParseCMEClass::CmeAmount(QLatin1String(in)), QLatin1String(out)) << in;
}

TEST_F(CmeDriverTest, AGuestMovementTheCmeDidNotTakeIsSentAgainAtTheNextLinkStart)
{
    // Makes the sends report a failure. It has to be set before the movement goes out, for that
    // result is what causes the record to be kept.
    sink.sendResultBits = 4;
    send(Doc("GuestIn", QStringLiteral(R"(RoomNum="101")")));
    ASSERT_TRUE(HasLinkProtRec(QStringLiteral("QOR1")));
    // Has to be cleared before the link start, or the repeated movement would fail like the first
    // and its record would not be removed.
    sink.sendResultBits = 0;
    host.linkState = LinkStartReq;
    const QStringList sent = send(QStringLiteral("<LinkStart/>"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].startsWith(QStringLiteral("<Reservation>")));
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));
    // The count is 1 + 8 + 5 + 1 = 15, so index 0 is the description and index 14 the closing
    // LinkAlive. The kept movement is not among them, as it goes to the CME.
    ASSERT_EQ(sink.received.size(), 15) << "description, 8 out, 5 in, LinkAlive";
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("RequestType=\"2\"")));
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("VerNum=\"1.9\"")));
    EXPECT_TRUE(sink.received[14].startsWith(QStringLiteral("<LinkAlive")));
}

} // namespace
