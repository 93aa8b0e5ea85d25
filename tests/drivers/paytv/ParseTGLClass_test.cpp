// The Guestlink and Grundig pay-TV drivers on the rig: the options and the
// values derived from them at Init, the start record and schemas of a link
// start, the records the driver starts itself, its answers to the TV
// system's requests, every record from the system with its acknowledgement
// or refusal, and the error paths.
#include "drivers/common/DriverRig.h"

#include "drivers/paytv/ParseTGLClass.h"
#include "drivers/paytv/PayTvDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// The last argument of leftJustified makes it cut as well as fill, so the result is exactly width
// characters: "Movie night special" in 12 becomes "Movie night ".
QString Pad(const QString &text, qint32 width)
{
    return text.leftJustified(width, u' ', true);
}

// There is no SetUp: each test starts the driver itself, since type and options are what varies.
// The expected records share one layout: four characters of record number, four of sequence (9999
// on the last or sole record), four of type, then fields of fixed width.
class GuestlinkTest : public DriverRig
{
protected:
    // Gives a new driver, whose record numbers begin at 0000 again; the tables rely on that. The
    // old one is dropped first, so a loop over types does not hold two at once. start() already
    // runs Init with typeAttrs in place, which is why values derived there can be read straight
    // afterwards.
    void startAs(const QString &fktLogo, const QString &typeAttrs = QString())
    {
        driver.reset();
        start(fktLogo, RegisterPayTvDrivers, typeAttrs);
    }
    ParseTGLClass &tgl() { return static_cast<ParseTGLClass &>(*driver); }
    QString rightsPath() const { return QStringLiteral("./QOR5/QOR1/PARSE/TVRights"); }
    // The names of the schemas a link start announces, and the records it
    // sends.
    QStringList linkStart(QStringList *records = nullptr)
    {
        // Plays a link start: one send in the state LinkStartReq, then the schema names are picked
        // out of the documents received, and those that declare no schema are passed over. The
        // state ends at LinkAlive so that the caller can go on sending with the same driver.
        host.linkState = LinkStartReq;
        const QStringList sent = send(QStringLiteral("<LinkStart/>"));
        if (records)
            *records = sent;
        QStringList names;
        for (const QString &xml : sink.received) {
            static const QRegularExpression name(QStringLiteral("<Schema name=\"(\\w+)\""));
            const QRegularExpressionMatch m = name.match(xml);
            if (m.hasMatch())
                names.append(m.captured(1));
        }
        host.linkState = LinkAlive;
        return names;
    }
    QString schemaText(const QString &name)
    {
        // The closing quote is part of the search, so a name that merely begins like another does
        // not match. The list is that of the latest send, so ask before sending anything else.
        // Without a match the result is a null string.
        for (const QString &xml : sink.received)
            if (xml.contains(QStringLiteral("<Schema name=\"") + name + u'"'))
                return xml;
        return QString();
    }
};

TEST_F(GuestlinkTest, InitDerivesTheMessageBlocksAndTheBillMultiplier)
{
    // The expected blocks fit the page area divided by the 64 characters of a text record, rounded
    // up, plus one: 8 x 36 = 288 gives 4.5, so 5 + 1 = 6; 8 x 40 = 320 gives 5 + 1 = 6; 7 x 64 =
    // 448 gives 7 + 1 = 8. Values that are no numbers fall back to a page that also has 6 blocks.
    const struct
    {
        const char *length;
        const char *width;
        qint32 blocks;
    } pages[] = {{"8", "36", 6}, {"8", "40", 6}, {"10", "32", 6}, {"7", "64", 8}, {"x", "y", 6}};
    for (const auto &p : pages) {
        startAs(QStringLiteral("TGL"), QStringLiteral("TGL_Message_Display_Page_Length=\"%1\" "
                                                      "TGL_Message_Display_Page_Width=\"%2\"")
                                           .arg(QLatin1String(p.length), QLatin1String(p.width)));
        EXPECT_EQ(tgl().messMaxBlocks(), p.blocks) << p.length << "x" << p.width;
    }
    // Zero and text that is no number both end as 100. A factor of zero could not be used, as the
    // driver divides by it when it reads a checkout amount and multiplies by it for a bill.
    const struct
    {
        const char *value;
        double multiply;
    } factors[] = {{"1", 1.0}, {"100", 100.0}, {"0.1", 0.1}, {"0", 100.0}, {"abc", 100.0}};
    for (const auto &f : factors) {
        startAs(QStringLiteral("GAS"), QStringLiteral("BillViewMultiply=\"%1\"").arg(QLatin1String(f.value)));
        EXPECT_DOUBLE_EQ(tgl().billViewMultiply(), f.multiply) << f.value;
    }
}

TEST_F(GuestlinkTest, AnOversizedPageOrAMissingOptionFailsInit)
{
    startAs(QStringLiteral("TGL"));
    // The options are changed after the start, so Init has to run again to read them. A page of
    // 200 x 200 would need 40000 / 64 = 625 records of text, and Init refuses it.
    setOption(QStringLiteral("_Message_Display_Page_Length"), QStringLiteral("200"));
    setOption(QStringLiteral("_Message_Display_Page_Width"), QStringLiteral("200"));
    EXPECT_FALSE(driver->Init(col));
    ASSERT_FALSE(sink.errors.empty());
    EXPECT_EQ(sink.errors[0].msgBox, 50);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseTGLClass/Init/")));

    startAs(QStringLiteral("TGL"));
    DeleteConf(rightsPath(), QStringLiteral("TVRights_All"));
    EXPECT_FALSE(driver->Init(col));

    startAs(QStringLiteral("TGL_OTT"));
    setOption(QStringLiteral("_Additional_INFO_Fields"), QStringLiteral("x"));
    EXPECT_FALSE(driver->Init(col));
    // The option is the OTRUM system's only.
    startAs(QStringLiteral("TGL"));
    setOption(QStringLiteral("_Additional_INFO_Fields"), QStringLiteral("x"));
    EXPECT_TRUE(driver->Init(col));
}

TEST_F(GuestlinkTest, TheExtendedTvRightsEndAtTheFirstMissingOne)
{
    startAs(QStringLiteral("TGL"));
    for (const char *n : {"4", "5", "6", "7", "8", "9"})
        DeleteConf(rightsPath(), QStringLiteral("TVRights_") + QLatin1String(n));
    WriteConf(rightsPath(), QStringLiteral("TVRights_Default"), false, QStringLiteral("DEF"));
    ASSERT_TRUE(driver->Init(col));
    ASSERT_EQ(tgl().tvRights().elements().size(), 1);
    EXPECT_EQ(tgl().tvRights().elements()[0].toString(), QStringLiteral("DEF"));

    // Right 6 is missing, so the reading stops there and R7 is left out although it is configured.
    // Two elements remain, with R5 at index 1, which fits an index of the right's number less 4.
    // The default, sole element of the first run, does not add a third.
    WriteConf(rightsPath(), QStringLiteral("TVRights_4"), false, QStringLiteral("R4"));
    WriteConf(rightsPath(), QStringLiteral("TVRights_5"), false, QStringLiteral("R5"));
    WriteConf(rightsPath(), QStringLiteral("TVRights_7"), false, QStringLiteral("R7"));
    ASSERT_TRUE(driver->Init(col));
    ASSERT_EQ(tgl().tvRights().elements().size(), 2);
    EXPECT_EQ(tgl().tvRights().elements()[1].toString(), QStringLiteral("R5"));
}

TEST_F(GuestlinkTest, GrundigShowsItsFieldWidthsAfterInit)
{
    // X is no number and gives a width of 6, while 30 is taken over. The widths of group and
    // message number are not set here, so the lines show what applies without them. The version in
    // the first line is the one a Grundig link start sends as VerNum.
    startAs(QStringLiteral("GAS"), QStringLiteral("GAS_AccountNumber_Length=\"X\" GAS_GuestName_Length=\"30\""));
    ASSERT_TRUE(driver->Init(col));
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Init ParseGASClass (V2.5) --> done")));
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("AccountNumberLength: 6")));
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("GuestNameLength:     30")));
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("GroupNameLength:     5")));
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("MessageNumberLength: 6")));
}

TEST_F(GuestlinkTest, ALinkStartSendsTheStartRecordAndDeclaresTheTypesSchemas)
{
    // TGL_MDS announces 21 schemas, the other types here 23. DefRef2 appears in PostListSchema_O
    // just for TGL_OTT with its option set to 1; the same option on TGL_ITV adds nothing there.
    // NoPost and RoomOldNum belong to the types whose name begins with GAS, which is how the loop
    // works out what to expect.
    const struct
    {
        const char *fktLogo;
        const char *typeAttrs;
        qsizetype schemas;
        const char *version;
        bool defRef2;
    } cases[] = {{"TGL", "", 23, "3.1", false},
                 {"TGL_MDS", "", 21, "3.1", false},
                 {"TGL_OTT", "TGL_OTT_Additional_INFO_Fields=\"1\"", 23, "3.1", true},
                 {"TGL_ITV", "TGL_ITV_Additional_INFO_Fields=\"1\"", 23, "3.1", false},
                 {"GAS_VIS", "", 23, "2.5", false}};
    for (const auto &c : cases) {
        startAs(QString::fromLatin1(c.fktLogo), QString::fromLatin1(c.typeAttrs));
        QStringList records;
        const QStringList names = linkStart(&records);
        EXPECT_EQ(names.size(), c.schemas) << c.fktLogo;
        EXPECT_EQ(records, QStringList{QStringLiteral("00009999STRT")}) << c.fktLogo;
        EXPECT_TRUE(sink.received[0].contains(QStringLiteral("InterfaceFamily=\"VI\"")));
        EXPECT_TRUE(sink.received[0].contains(QStringLiteral("VerNum=\"%1\"").arg(QLatin1String(c.version))));
        EXPECT_TRUE(sink.received.last().startsWith(QStringLiteral("<LinkAlive")));
        EXPECT_EQ(schemaText(QStringLiteral("PostListSchema_O")).contains(QStringLiteral("DefRef2")), c.defRef2)
            << c.fktLogo;
        const bool grundig = QLatin1String(c.fktLogo).startsWith(QLatin1String("GAS"));
        EXPECT_EQ(schemaText(QStringLiteral("PostListSchema_O")).contains(QStringLiteral("NoPost")), grundig);
        EXPECT_EQ(schemaText(QStringLiteral("GuestdataChangeSchema_O")).contains(QStringLiteral("RoomOldNum")),
                  grundig);
    }
    // The next record the driver starts carries the next number.
    EXPECT_EQ(send(OutDoc(R"(<GuestIn RoomNum="101"/>)")), QStringList{QStringLiteral("00019999CHKI101   ")});
}

// The records are given from the fifth character on, since the loop starts a new driver for each
// case and can put 0000 in front. An empty list means that nothing may be sent.
struct SendCase
{
    const char *fktLogo;
    const char *xml;
    QStringList records; // after the record number
};

TEST_F(GuestlinkTest, TheRecordsTheDriverStartsItself)
{
    // Rooms are filled or cut to six characters. TGL_MDS sends nothing for a GuestIn with Tvright
    // 1 or *0, nor for a GuestdataChange with *1, but a change with a plain 1 goes out. For
    // Grundig an old room turns a change into MOVE, and a blank or missing one leaves it a CHKI. A
    // lamp value with an asterisk sends nothing, nor does a check-out with share flag Y. Wake-up
    // dates go month first, 240315 as 031524; a time of three digits or a missing date suppresses
    // the record.
    const SendCase cases[] = {
        {"TGL", R"(<GuestIn RoomNum="101" GuestNum="1" GuestName="Smith" Tvright="3"/>)", {"9999CHKI101   "}},
        {"TGL", R"(<GuestIn RoomNum="1234567"/>)", {"9999CHKI123456"}},
        {"TGL_MDS", R"(<GuestIn RoomNum="101" Tvright="1"/>)", {}},
        {"TGL_MDS", R"(<GuestIn RoomNum="101" Tvright="*0"/>)", {}},
        {"TGL_MDS", R"(<GuestIn RoomNum="101" Tvright="2"/>)", {"9999CHKI101   "}},
        {"TGL_MDS", R"(<GuestIn RoomNum="101"/>)", {"9999CHKI101   "}},
        {"TGL_MDS", R"(<GuestdataChange RoomNum="101" Tvright="*1"/>)", {}},
        {"TGL_MDS", R"(<GuestdataChange RoomNum="101" Tvright="1"/>)", {"9999CHKI101   "}},
        {"TGL", R"(<GuestIn RoomNum="101" Tvright="1"/>)", {"9999CHKI101   "}},
        {"GAS", R"(<GuestdataChange RoomNum="106" RoomOldNum="105" GuestNum="4711"/>)", {"9999MOVE4711  106   "}},
        {"GAS", R"(<GuestdataChange RoomNum="106" RoomOldNum=" " GuestNum="4711"/>)", {"9999CHKI106   "}},
        {"GAS", R"(<GuestdataChange RoomNum="106" GuestNum="4711"/>)", {"9999CHKI106   "}},
        {"TGL", R"(<GuestOut RoomNum="101"/>)", {"9999CHKO101   "}},
        {"TGL", R"(<GuestOut RoomNum="101" GuestShareflag="N"/>)", {"9999CHKO101   "}},
        {"TGL", R"(<GuestOut RoomNum="101" GuestShareflag="Y"/>)", {}},
        {"TGL", R"(<RoomEquipment RoomNum="101" MessageLightstatus="1"/>)", {"9999MSGW101   Y"}},
        {"GAS", R"(<RoomEquipment RoomNum="101" MessageLightstatus="0"/>)", {"9999MSGW101   N"}},
        {"TGL", R"(<RoomEquipment RoomNum="101" MessageLightstatus="*1"/>)", {}},
        {"TGL", R"(<RoomEquipment RoomNum="101"/>)", {}},
        {"TGL", R"(<WakeupSet RoomNum="12" Date="240315" Time="0630"/>)", {"9999WKOD12    0630031524O"}},
        {"GAS", R"(<WakeupClear RoomNum="12" Date="240315" Time="063000"/>)", {"9999WKOD12    0630031524C"}},
        {"TGL", R"(<WakeupSet RoomNum="12" Date="240315" Time="063"/>)", {}},
        {"TGL", R"(<WakeupSet RoomNum="12" Time="0630"/>)", {}},
        {"TGL", R"(<DataThrough Cryptogram="S0019999VER "/>)", {}},
    };
    for (const SendCase &c : cases) {
        startAs(QString::fromLatin1(c.fktLogo));
        const QStringList sent = send(OutDoc(c.xml));
        QStringList expected;
        for (const QString &r : c.records)
            expected.append(QStringLiteral("0000") + r);
        if (QLatin1String(c.xml).contains(QLatin1String("DataThrough")))
            expected = QStringList{QStringLiteral("S0019999VER ")};
        EXPECT_EQ(sent, expected) << c.fktLogo << " " << c.xml;
        EXPECT_TRUE(sink.errors.empty()) << c.xml;
        EXPECT_TRUE(sink.mon.empty()) << c.xml;
    }
    // An action neither driver handles sends nothing and is no error.
    startAs(QStringLiteral("GAS"));
    EXPECT_TRUE(send(QStringLiteral("<KeyRequest RoomNum=\"12\"/>")).isEmpty());
    EXPECT_TRUE(sink.errors.empty());
    // The wake-up record fixes "O" at position 29.
    startAs(QStringLiteral("TGL"));
    // The offset is 12 for the head, 6 for the room, 4 for the time and 6 for the date: 28,
    // counted from zero. Comparing all that follows also proves that the flag is the last
    // character.
    EXPECT_EQ(send(OutDoc(R"(<WakeupSet RoomNum="12" Date="240315" Time="0630"/>)"))[0].mid(28),
              QStringLiteral("O"));
}

TEST_F(GuestlinkTest, TheRecordNumberWrapsAfter9999)
{
    startAs(QStringLiteral("TGL"));
    const QString checkOut = OutDoc(R"(<GuestOut RoomNum="1"/>)");
    // A fresh driver uses 0000 to 9998 for these 9999 records, so the next takes 9999 and the one
    // after it starts over within the four digits.
    for (int i = 0; i < 9999; ++i)
        send(checkOut);
    EXPECT_EQ(send(checkOut)[0].left(4), QStringLiteral("9999"));
    EXPECT_EQ(send(checkOut)[0].left(4), QStringLiteral("0000"));
}

TEST_F(GuestlinkTest, AGuestListAnswersEachRequestTypeWithItsRecords)
{
    const QString three = QStringLiteral(
        "<PostListItem RoomNum=\"101\" GuestNum=\"4711\" GuestName=\"Smith\" MessageLightstatus=\"1\"/>"
        "<PostListItem RoomNum=\"101\" GuestNum=\"12\" GuestFormattedname=\"Mrs. Jones\" GuestName=\"Jones\"/>"
        "<PostListItem RoomNum=\"101\" GuestNum=\"3\"/>");
    // postNum is the whole head of the TV system's request, and the driver builds the answer from
    // it: the first four characters return as the record number, and the type chooses INFO for
    // STAT and NAME for DISP or LOOK. The last record has 9999 in place of its sequence number,
    // also when the list has a single item. An unknown type sends nothing and leaves a monitor
    // line.
    auto list = [&](const char *postNum, const QString &items) {
        return OutDoc(QStringLiteral("<PostList PostNum=\"%1\">%2</PostList>").arg(QLatin1String(postNum), items));
    };
    startAs(QStringLiteral("TGL"));
    EXPECT_EQ(send(list("S6069999STAT101   ", three)).size(), 3);
    QStringList marks;
    for (const QString &r : sink.sent)
        marks.append(r.left(12));
    EXPECT_EQ(marks, (QStringList{"S6060000INFO", "S6060001INFO", "S6069999INFO"}));

    EXPECT_EQ(send(list("S6179999DISP101   ", three)),
              (QStringList{QStringLiteral("S6170000NAME101   004711") + Pad(QStringLiteral("Smith"), 20) + u'Y',
                           QStringLiteral("S6170001NAME101   000012") + Pad(QStringLiteral("Mrs. Jones"), 20) + u'N',
                           QStringLiteral("S6170002NAME101   000003") + Pad(QString(), 20) + u'N'}));
    EXPECT_EQ(send(list("S6189999LOOK101   ", three)).last().left(12), QStringLiteral("S6189999NAME"));
    EXPECT_TRUE(send(list("S6069999STAT101   ", QString())).isEmpty());
    EXPECT_TRUE(send(list("S6069999XXXX101   ", three)).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("ParseTGLClass/Send/ - error parsing PostList")));

    // The movie system pads the guest number with blanks; Grundig to its
    // account and name widths.
    startAs(QStringLiteral("TGL_MDS"));
    EXPECT_EQ(send(list("S6179999LOOK101   ", three))[0].mid(18, 6), QStringLiteral("  4711"));
    startAs(QStringLiteral("GAS"), QStringLiteral("GAS_AccountNumber_Length=\"9\" GAS_GuestName_Length=\"25\""));
    EXPECT_EQ(send(list("S6179999LOOK101   ", three))[0],
              QStringLiteral("S6170000NAME101        4711") + Pad(QStringLiteral("Smith"), 25) + u'Y');
}

struct InfoCase
{
    const char *typeAttrs;
    const char *item;
    // Positions 45 to 57 as lamp|group|video|language|welcome|TV rights.
    const char *fields;
};

// The fields of an INFO record from position 45, the TV rights
// right-aligned in three characters.
QString InfoFields(const char *fields)
{
    // For example "N|00000|NN| | |NR" becomes N00000NN, two blanks and " NR", 13 characters for
    // positions 45 to 57. A pattern without a sixth part would give three blanks, since value()
    // returns an empty string past the end.
    const QStringList parts = QString::fromLatin1(fields).split(u'|');
    return parts.mid(0, 5).join(QString()) + parts.value(5).rightJustified(3, u' ');
}

TEST_F(GuestlinkTest, TheGuestDetailsCarryLampGroupVideoLanguageWelcomeAndTvRights)
{
    // Missing attributes leave blanks, except that the lamp is N and the group zeros. VideoRight
    // 0, 1 and 2 give NN, YN and YY. Tvright 0 to 3 choose the four named rights, 7 a numbered
    // one, and x or 12 the default. A group number longer than five characters keeps its last
    // five, so 1234567 becomes 34567; it is sent just when the option is Y. Welcome flag 3 takes
    // its answer from DefRef1: 0 gives Y, 1 gives N.
    const InfoCase cases[] = {
        {"", R"(GuestNum="1")", "N|00000|  | | |"},
        {"", R"(GuestNum="1" MessageLightstatus="*1" VideoRight="2" GuestLanguage="DE" Tvright="3")",
         "Y|00000|YY|D| |A"},
        {"", R"(GuestNum="1" VideoRight="1" Tvright="*3")", "N|00000|YN| | |A"},
        {"", R"(GuestNum="1" VideoRight="0" Tvright="0")", "N|00000|NN| | |NR"},
        {"", R"(GuestNum="1" Tvright="1")", "N|00000|  | | |NP"},
        {"", R"(GuestNum="1" Tvright="2")", "N|00000|  | | |NA"},
        {"", R"(GuestNum="1" Tvright="7")", "N|00000|  | | |R7"},
        {"", R"(GuestNum="1" Tvright="x")", "N|00000|  | | |DEF"},
        {"", R"(GuestNum="1" Tvright="12")", "N|00000|  | | |DEF"},
        {"TGL_Send_GuestGroupNum=\"Y\"", R"(GuestNum="1" GuestGroupNum=" 1234567 ")", "N|34567|  | | |"},
        {"TGL_Send_GuestGroupNum=\"Y\"", R"(GuestNum="1" GuestGroupNum="12")", "N|12   |  | | |"},
        {"TGL_Send_GuestGroupNum=\"N\"", R"(GuestNum="1" GuestGroupNum="12")", "N|00000|  | | |"},
        {"TGL_Welcome_Display_Flag=\"1\"", R"(GuestNum="1")", "N|00000|  | |Y|"},
        {"TGL_Welcome_Display_Flag=\"2\"", R"(GuestNum="1")", "N|00000|  | |N|"},
        {"TGL_Welcome_Display_Flag=\"3\"", R"(GuestNum="1" DefRef1="0")", "N|00000|  | |Y|"},
        {"TGL_Welcome_Display_Flag=\"3\"", R"(GuestNum="1" DefRef1="1")", "N|00000|  | |N|"},
    };
    // Each right gets a text of its own so that the record shows which entry was used. TVRights_7
    // can be reached only if 4 to 6 exist as well, because Init stops at the first gap. The texts
    // are written after the start, hence the second Init in the loop.
    const struct
    {
        const char *name;
        const char *value;
    } rights[] = {{"TVRights_NoRights", "NR"}, {"TVRights_NoPayTV", "NP"}, {"TVRights_NoAdult", "NA"},
                  {"TVRights_All", "A"},       {"TVRights_Default", "DEF"}, {"TVRights_7", "R7"}};
    for (const InfoCase &c : cases) {
        startAs(QStringLiteral("TGL"), QString::fromLatin1(c.typeAttrs));
        for (const auto &r : rights)
            WriteConf(rightsPath(), QString::fromLatin1(r.name), false, QString::fromLatin1(r.value));
        ASSERT_TRUE(driver->Init(col));
        const QStringList sent = send(OutDoc(
            QStringLiteral("<PostList PostNum=\"S6069999STAT101   \"><PostListItem RoomNum=\"101\" %1/></PostList>")
                .arg(QString::fromUtf8(c.item))));
        ASSERT_EQ(sent.size(), 1) << c.item;
        // The head is 12 characters, the room 6, the guest number 6 and the name 20, which makes
        // 44; the name stays blank as no item in the table has one.
        EXPECT_EQ(sent[0].left(44), QStringLiteral("S6069999INFO101   000001") + Pad(QString(), 20)) << c.item;
        EXPECT_EQ(sent[0].mid(44), InfoFields(c.fields)) << c.typeAttrs << " " << c.item;
    }

    // The OTRUM system adds DefRef2; Grundig sends its group width in zeros.
    startAs(QStringLiteral("TGL_OTT"), QStringLiteral("TGL_OTT_Additional_INFO_Fields=\"1\""));
    QStringList sent = send(OutDoc(
        R"(<PostList PostNum="S6069999STAT101   "><PostListItem RoomNum="101" GuestNum="1" DefRef2="AB"/></PostList>)"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].size(), 60);
    EXPECT_EQ(sent[0].mid(57), QStringLiteral("AB "));
    startAs(QStringLiteral("GAS"), QStringLiteral("GAS_GroupName_Length=\"8\""));
    sent = send(OutDoc(
        R"(<PostList PostNum="S6069999STAT101   "><PostListItem RoomNum="101" GuestNum="1" GuestGroupNum="55"/></PostList>)"));
    ASSERT_EQ(sent.size(), 1);
    // From offset 18: the guest number filled with blanks, a blank name, lamp N, eight zeros for
    // the configured group width although the item has group 55, then 7 blanks for video (2),
    // language, welcome and TV rights (3).
    EXPECT_EQ(sent[0].mid(18), QStringLiteral("     1") + Pad(QString(), 20) + QStringLiteral("N00000000") + Pad(QString(), 7));
}

struct AnswerCase
{
    const char *fktLogo;
    const char *xml;
    QStringList records;
};

TEST_F(GuestlinkTest, PostingAndRemoteCheckoutAnswersCarryTheRequestsNumber)
{
    // The request type inside PostNum decides the reply. For POST even NG is confirmed with VER,
    // while RY gives error 0. An OK to STAT or DISP sends nothing; failures have codes, IA 2 for
    // STAT, and NG 3 for LOOK but 4 for DISP. A remote checkout maps NG to 5, FX to 6, BM to 7, IA
    // to 4 and CD to 0. The code is right-aligned in two characters. An empty PostNum sends
    // nothing for a PostAnswer, but a checkout answer goes out under 0000.
    const AnswerCase cases[] = {
        {"TGL", R"(<PostAnswer PostNum="S0019999POST101   " AnswerStat="OK"/>)", {"S0019999VER "}},
        {"TGL", R"(<PostAnswer PostNum="S0019999POST101   " AnswerStat="NG"/>)", {"S0019999VER "}},
        {"GAS", R"(<PostAnswer PostNum="S0019999POST101   " AnswerStat="RY"/>)", {"S0019999ERR  0"}},
        {"TGL", R"(<PostAnswer PostNum="S6069999STAT101   " AnswerStat="OK"/>)", {}},
        {"TGL", R"(<PostAnswer PostNum="S6069999STAT101   " AnswerStat="IA"/>)", {"S6069999ERR  2"}},
        {"TGL", R"(<PostAnswer PostNum="S6069999LOOK101   " AnswerStat="NG"/>)", {"S6069999ERR  3"}},
        {"TGL", R"(<PostAnswer PostNum="S6069999LOOK101   " AnswerStat="UR"/>)", {"S6069999ERR  0"}},
        {"GAS", R"(<PostAnswer PostNum="S6179999DISP101   " AnswerStat="NG"/>)", {"S6179999ERR  4"}},
        {"GAS", R"(<PostAnswer PostNum="S6179999DISP101   " AnswerStat="OK"/>)", {}},
        {"TGL", R"(<PostAnswer PostNum="S6179999HSKP101   " AnswerStat="NG"/>)", {}},
        {"TGL", R"(<PostAnswer PostNum="" AnswerStat="NG"/>)", {}},
        {"TGL", R"(<GuestRemoteChko RoomNum="1" GuestNum="1" PostNum="S700" AnswerStat="OK"/>)", {"S7009999VER "}},
        {"TGL", R"(<GuestRemoteChko RoomNum="1" GuestNum="1" PostNum="S700" AnswerStat="NG"/>)", {"S7009999ERR  5"}},
        {"TGL", R"(<GuestRemoteChko RoomNum="1" GuestNum="1" PostNum="S700" AnswerStat="BM"/>)", {"S7009999ERR  7"}},
        {"GAS", R"(<GuestRemoteChko RoomNum="1" GuestNum="1" PostNum="S700" AnswerStat="FX"/>)", {"S7009999ERR  6"}},
        {"GAS", R"(<GuestRemoteChko RoomNum="1" GuestNum="1" PostNum="S700" AnswerStat="IA"/>)", {"S7009999ERR  4"}},
        {"TGL", R"(<GuestRemoteChko RoomNum="1" GuestNum="1" PostNum="S700" AnswerStat="CD"/>)", {"S7009999ERR  0"}},
        {"TGL", R"(<GuestRemoteChko RoomNum="1" GuestNum="1" PostNum="" AnswerStat="OK"/>)", {"00009999VER "}},
    };
    for (const AnswerCase &c : cases) {
        startAs(QString::fromLatin1(c.fktLogo));
        EXPECT_EQ(send(OutDoc(c.xml)), c.records) << c.fktLogo << " " << c.xml;
        EXPECT_TRUE(sink.errors.empty()) << c.xml;
    }
    startAs(QStringLiteral("TGL"));
    // The TV system gets VER for this refusal, as the table shows, so the monitor line is what
    // tells the operator that the posting did not succeed.
    send(OutDoc(R"(<PostAnswer PostNum="S0019999POST101   " AnswerStat="NG"/>)"));
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("ParseTGLClass/Send/ - Unsuccessfull Posting")));
    send(OutDoc(R"(<PostAnswer PostNum="S6179999HSKP101   " AnswerStat="NG"/>)"));
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("ParseTGLClass/Send/ - Unexpected PostAnswer")));
    // Answers do not take a number of the driver's own.
    EXPECT_EQ(send(OutDoc(R"(<GuestOut RoomNum="1"/>)")), QStringList{QStringLiteral("00009999CHKO1     ")});
}

TEST_F(GuestlinkTest, ABillShowsItsShownItemsAndTheirSum)
{
    // Of the four items two are shown: one has the display flag 0, another no amount. The total
    // sent is 12.50 - 2.00 = 10.50, or 1050 in hundredths, not the BalanceAmount of 99. The date
    // 2601 lacks its day, so ITEM gets 0100 where 260104 gives 0104. Items count from 0001, and
    // the balance record closes the answer with 9999.
    const QString bill = QStringLiteral(
        "<GuestBillBalance RoomNum=\"101\" GuestNum=\"1\" PostNum=\"S617\" BalanceAmount=\"99\"%1>"
        "<GuestBillItem ItemDescription=\"Movie night special\" DepartmentCode=\"TV\" ItemAmount=\"12.50\" "
        "ItemdisplayFlag=\"1\" Date=\"260104\"/>"
        "<GuestBillItem ItemDescription=\"Hidden\" ItemAmount=\"5\" ItemdisplayFlag=\"0\"/>"
        "<GuestBillItem ItemDescription=\"No amount\" ItemdisplayFlag=\"1\"/>"
        "<GuestBillItem ItemDescription=\"Refund\" DepartmentCode=\"RF\" ItemAmount=\"-2.00\" ItemdisplayFlag=\"1\" "
        "Date=\"2601\"/></GuestBillBalance>");
    startAs(QStringLiteral("TGL"));
    EXPECT_EQ(send(OutDoc(bill.arg(QString()))),
              (QStringList{QStringLiteral("S6170001ITEM0104") + Pad(QStringLiteral("Movie night"), 12)
                               + QStringLiteral("     1250"),
                           QStringLiteral("S6170002ITEM0100") + Pad(QStringLiteral("Refund"), 12)
                               + QStringLiteral("CR    200"),
                           QStringLiteral("S6179999BAL     1050")}));
    startAs(QStringLiteral("GAS"), QStringLiteral("GAS_Bill_Display_Use_DC=\"Y\""));
    // Grundig fills amounts with zeros where Guestlink uses blanks, seven digits after a
    // two-character field that is blank or CR. With the option set, the department code stands in
    // place of the description.
    EXPECT_EQ(send(OutDoc(bill.arg(QStringLiteral(" AnswerStat=\"OK\"")))),
              (QStringList{QStringLiteral("S6170001ITEM0104") + Pad(QStringLiteral("TV"), 12)
                               + QStringLiteral("  0001250"),
                           QStringLiteral("S6170002ITEM0100") + Pad(QStringLiteral("RF"), 12)
                               + QStringLiteral("CR0000200"),
                           QStringLiteral("S6179999BAL 00001050")}));
    // Grundig takes a missing answer status as a refusal; both refuse "NG".
    EXPECT_EQ(send(OutDoc(bill.arg(QString()))), QStringList{QStringLiteral("S6179999ERR  4")});
    startAs(QStringLiteral("TGL"));
    EXPECT_EQ(send(OutDoc(bill.arg(QStringLiteral(" AnswerStat=\"NG\"")))), QStringList{QStringLiteral("S6179999ERR  4")});

    // A negative sum in Grundig's form; an amount too wide is refused.
    startAs(QStringLiteral("GAS"));
    // PostNum S1 is filled from the left with zeros to four characters, 00S1. The sign of the item
    // becomes CR, that of the balance a minus in front of seven digits.
    EXPECT_EQ(send(OutDoc(R"(<GuestBillBalance RoomNum="1" GuestNum="1" PostNum="S1" BalanceAmount="0" AnswerStat="OK"><GuestBillItem ItemDescription="R" ItemAmount="-3" ItemdisplayFlag="1" Date="260104"/></GuestBillBalance>)")),
              (QStringList{QStringLiteral("00S10001ITEM0104") + Pad(QStringLiteral("R"), 12)
                               + QStringLiteral("CR0000300"),
                           QStringLiteral("00S19999BAL -0000300")}));
    startAs(QStringLiteral("TGL"), QStringLiteral("BillViewMultiply=\"100\""));
    // 123456 is 12345600 hundredths, and times 100 it is 1234560000: ten digits, more than the
    // seven an item has. The whole answer is then the one error record; no ITEM goes out before
    // it.
    EXPECT_EQ(send(OutDoc(R"(<GuestBillBalance RoomNum="1" GuestNum="1" PostNum="S617" BalanceAmount="0"><GuestBillItem ItemDescription="Big" ItemAmount="123456" ItemdisplayFlag="1" Date="260104"/></GuestBillBalance>)")),
              QStringList{QStringLiteral("S6179999ERR  0")});
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Bill display not possible - maximum amount exceeded.")));

    // Half a hundredth goes to the even neighbour: 0.125 is 12, 0.375 is 38.
    startAs(QStringLiteral("TGL"));
    EXPECT_EQ(send(OutDoc(R"(<GuestBillBalance RoomNum="1" GuestNum="1" PostNum="S617" BalanceAmount="0">)"
                          R"(<GuestBillItem ItemDescription="Tea" ItemAmount="0.125" ItemdisplayFlag="1" Date="260104"/>)"
                          R"(<GuestBillItem ItemDescription="Cake" ItemAmount="0.375" ItemdisplayFlag="1" Date="260104"/>)"
                          R"(</GuestBillBalance>)")),
              (QStringList{QStringLiteral("S6170001ITEM0104") + Pad(QStringLiteral("Tea"), 12)
                               + QStringLiteral("       12"),
                           QStringLiteral("S6170002ITEM0104") + Pad(QStringLiteral("Cake"), 12)
                               + QStringLiteral("       38"),
                           QStringLiteral("S6179999BAL       50")}));
}

TEST_F(GuestlinkTest, MessagesBecomeHeadersAndTextBlocks)
{
    const QString hundred(100, u'x');
    const QString messages = QStringLiteral(
        "<GuestMessText RoomNum=\"101\" GuestNum=\"4711\" PostNum=\"S617\" GuestName=\"Smith\">"
        "<GuestMessTextItem MessageId=\"77\" Date=\"260104\" Time=\"0930\" MessageText=\"%1\"/>"
        "<GuestMessTextItem MessageId=\"78\" Date=\"260105\" Time=\"101500\" MessageText=\"Hi\"/></GuestMessText>")
                                 .arg(hundred);
    // The text is laid out in lines of 36 characters first and cut into records of 64 afterwards.
    // 100 characters make lines of 36, 36 and 28; the last is filled to 36, giving 108. The first
    // record holds line one and 28 characters of line two, the second the other 8 and line three,
    // 44 characters filled to 64.
    const QString first = hundred.left(36) + hundred.mid(36, 28);
    const QString second = hundred.mid(64, 8) + Pad(hundred.mid(72), 36);
    startAs(QStringLiteral("TGL"));
    // The sequence runs on across both messages, and 9999 stands just on the last record of the
    // answer. Each message has a header, an MCLR record with 72 blanks and its text. The time 0930
    // is completed to 093000, and the date goes month first.
    EXPECT_EQ(send(OutDoc(messages)),
              (QStringList{
                  QStringLiteral("S6170000MHDR004711    77010426093000") + Pad(QStringLiteral("Smith"), 24)
                      + QStringLiteral("NNNNNN"),
                  QStringLiteral("S6170001MCLR    77") + QString(72, u' '),
                  QStringLiteral("S6170002MTXT    77") + first,
                  QStringLiteral("S6170003MTXT    77") + Pad(second, 64),
                  QStringLiteral("S6170004MHDR004711    78010526101500") + Pad(QStringLiteral("Smith"), 24)
                      + QStringLiteral("NNNNNN"),
                  QStringLiteral("S6170005MCLR    78") + QString(72, u' '),
                  QStringLiteral("S6179999MTXT    78") + Pad(Pad(QStringLiteral("Hi"), 36), 64),
              }));
    startAs(QStringLiteral("GAS"), QStringLiteral("GAS_MessageNumber_Length=\"8\""));
    // Grundig sends no MCLR, so seven records become five. The message number is right-aligned in
    // the configured 8 characters, and the guest number is filled with blanks, not zeros.
    const QStringList grundig = send(OutDoc(messages));
    ASSERT_EQ(grundig.size(), 5);
    EXPECT_EQ(grundig[0], QStringLiteral("S6170000MHDR  4711      77010426093000") + Pad(QStringLiteral("Smith"), 24)
                              + QStringLiteral("NNNNNN"));
    EXPECT_EQ(grundig[1], QStringLiteral("S6170001MTXT      77") + first);
    EXPECT_EQ(grundig[3].left(12), QStringLiteral("S6170003MHDR"));
    EXPECT_EQ(grundig[4].left(20), QStringLiteral("S6179999MTXT      78"));

    // No message, and the most blocks a page holds.
    startAs(QStringLiteral("TGL"));
    EXPECT_EQ(send(OutDoc(R"(<GuestMessText RoomNum="1" GuestNum="1" PostNum="S617"><GuestMessTextItem MessageText=""/></GuestMessText>)")),
              QStringList{QStringLiteral("S6179999ERR 11")});
    EXPECT_EQ(send(OutDoc(R"(<GuestMessText RoomNum="1" GuestNum="1" PostNum="S617"/>)")),
              QStringList{QStringLiteral("S6179999ERR 11")});
    // 1000 characters make 28 lines of 36, 1008 in all, or 16 records of 64; the limit worked out
    // at Init keeps 6 of them. The 2 are the header and the MCLR record.
    EXPECT_EQ(send(OutDoc(QStringLiteral("<GuestMessText RoomNum=\"1\" GuestNum=\"1\" PostNum=\"S617\"><GuestMessTextItem "
                                      "MessageText=\"%1\"/></GuestMessText>")
                           .arg(QString(1000, u'y'))))
                  .size(),
              2 + 6);
}

// The actions go to the PMS side at once, the replies are queued for the TV system. A request with
// actions and no reply, such as POST or XCKO, gets its answer when the PMS has sent its own, by
// way of PostAnswer or GuestRemoteChko.
struct ReceiveCase
{
    const char *fktLogo;
    const char *typeAttrs;
    const char *record;
    std::vector<const char *> actions;
    QStringList replies;
};

// A checkout amount is divided by BillViewMultiply and rounded to whole hundredths: 12345 stays
// 123.45 with the plain setting, and with 100 it is 123.45 hundredths, so 1.23. Zero is written
// without decimals. Record types without an action may be confirmed, refused with error 0 or left
// without a reply, and this depends on the driver's type too: TGL_MDS refuses DISF, TGL queues
// nothing for it. A record that ends before its type is passed over.
TEST_F(GuestlinkTest, EachRecordOfTheSystemBecomesItsActionsAndReply)
{
    // Guestlink reads numbers, so guest 000012 becomes 12, while Grundig keeps 000000012 as it
    // came. DISP asks for two things at once, the guest list and the bill. A short LOOK record is
    // filled to the 18 characters of PostNum. Wake-up dates are turned back, 031524 to 240315. The
    // result T means NR for Guestlink but UR for Grundig, where U is NR. INIT is confirmed in each
    // case, but with the Guestlink swap option at 1 no resynchronisation is asked for.
    const ReceiveCase cases[] = {
        {"TGL",
         "",
         "S6179999DISP101        1",
         {R"(<PostInquiry PostNum="S6179999DISP101   " PostInformation="1" RequestType="224" MaximumGuestsNum="6"/>)",
          R"(<GuestBillRequest RoomNum="101" GuestNum="1" PostNum="S617"/>)"},
         {}},
        {"GAS",
         "GAS_AccountNumber_Length=\"9\"",
         "S6179999DISP101   000004711",
         {R"(<PostInquiry PostNum="S6179999DISP101   " PostInformation="000004711" RequestType="224" MaximumGuestsNum="6"/>)",
          R"(<GuestBillRequest RoomNum="101" GuestNum="000004711" PostNum="S617"/>)"},
         {}},
        {"TGL",
         "",
         "S6069999STAT101   ",
         {R"(<PostInquiry PostNum="S6069999STAT101   " PostInformation="101" RequestType="208" MaximumGuestsNum="6"/>)"},
         {}},
        {"GAS",
         "",
         "S6069999LOOK 12",
         {R"(<PostInquiry PostNum="S6069999LOOK 12   " PostInformation="12" RequestType="208" MaximumGuestsNum="6"/>)"},
         {}},
        {"TGL",
         "",
         "S6179999MSGR101   000001",
         {R"(<GuestMessRequest RoomNum="101" GuestNum="1" PostNum="S617" RequestType="0"/>)"},
         {}},
        {"TGL",
         "",
         "S6209999MSGD000012000077",
         {R"(<GuestMessDelete GuestNum="12" MessageId="77"/>)"},
         {"S6209999VER "}},
        {"GAS",
         "GAS_AccountNumber_Length=\"9\"",
         "S6209999MSGD000000012000077",
         {R"(<GuestMessDelete GuestNum="000000012" MessageId="000077"/>)"},
         {"S6209999VER "}},
        {"TGL",
         "",
         "S0019999POST101   26PayTV Chn. B    925",
         {R"(<PostSimple RoomNum="101" SalesOutlet="26" ClearText="PayTV Chn. B" TotalAmount="925" PostType="C" PostNum="S0019999POST101   "/>)"},
         {}},
        {"GAS",
         "",
         "S6429999POST101    1PayCh17 2156    650",
         {R"(<PostSimple RoomNum="101" SalesOutlet="1" ClearText="PayCh17 2156" TotalAmount="650" PostType="C" PostNum="S6429999POST101   "/>)"},
         {}},
        {"TGL",
         "",
         "S0019999POST101   26PayTV Chn. B0000000",
         {R"(<PostSimple RoomNum="101" SalesOutlet="26" ClearText="PayTV Chn. B" TotalAmount="0" PostType="C" PostNum="S0019999POST101   "/>)"},
         {}},
        {"TGL", "", "S0039999HSKP101   3 ", {R"(<RoomEquipment RoomNum="101" RoomStatus="3"/>)"}, {"S0039999VER "}},
        {"TGL",
         "TGL_DBSwap_Option=\"0\"",
         "S0049999INIT",
         {R"(<DataResync Date="260105" Time="120000" RequestType="296"/>)"},
         {"S0049999VER "}},
        {"TGL", "TGL_DBSwap_Option=\"1\"", "S0049999INIT", {}, {"S0049999VER "}},
        {"GAS",
         "",
         "S0049999INIT",
         {R"(<DataResync Date="260105" Time="120000" RequestType="288"/>)"},
         {"S0049999VER "}},
        {"TGL",
         "",
         "S0059999WKOD12    0630031524O",
         {R"(<WakeupSet RoomNum="12" Date="240315" Time="063000"/>)"},
         {"S0059999VER "}},
        {"TGL",
         "",
         "S0059999WKOD12    0630031524C",
         {R"(<WakeupClear RoomNum="12" Date="240315" Time="063000"/>)"},
         {"S0059999VER "}},
        {"TGL",
         "",
         "S0069999WKDE12    0630031524D",
         {R"(<WakeupResult RoomNum="12" Date="240315" Time="063000" AnswerStat="OK"/>)"},
         {"S0069999VER "}},
        {"TGL",
         "",
         "S0069999WKDE12    0630031524T",
         {R"(<WakeupResult RoomNum="12" Date="240315" Time="063000" AnswerStat="NR"/>)"},
         {"S0069999VER "}},
        {"GAS",
         "",
         "S0069999WKDE12    0630031524T",
         {R"(<WakeupResult RoomNum="12" Date="240315" Time="063000" AnswerStat="UR"/>)"},
         {"S0069999VER "}},
        {"GAS",
         "",
         "S0069999WKDE12    0630031524U",
         {R"(<WakeupResult RoomNum="12" Date="240315" Time="063000" AnswerStat="NR"/>)"},
         {"S0069999VER "}},
        {"TGL",
         "",
         "S0079999XCKO101   00000100012345",
         {R"(<GuestRemoteChko RoomNum="101" GuestNum="1" BalanceAmount="123.45" PostNum="S007"/>)"},
         {}},
        {"TGL",
         "BillViewMultiply=\"100\"",
         "S0079999XCKO101   00000100012345",
         {R"(<GuestRemoteChko RoomNum="101" GuestNum="1" BalanceAmount="1.23" PostNum="S007"/>)"},
         {}},
        // A half goes to the even neighbour: 12.5 is 12, 13.5 is 14.
        {"TGL",
         "BillViewMultiply=\"10\"",
         "S0079999XCKO101   00000100000125",
         {R"(<GuestRemoteChko RoomNum="101" GuestNum="1" BalanceAmount="0.12" PostNum="S007"/>)"},
         {}},
        {"TGL",
         "BillViewMultiply=\"10\"",
         "S0079999XCKO101   00000100000135",
         {R"(<GuestRemoteChko RoomNum="101" GuestNum="1" BalanceAmount="0.14" PostNum="S007"/>)"},
         {}},
        {"TGL",
         "",
         "S0079999XCKO101   00000100000000",
         {R"(<GuestRemoteChko RoomNum="101" GuestNum="1" BalanceAmount="0" PostNum="S007"/>)"},
         {}},
        {"GAS",
         "GAS_AccountNumber_Length=\"9\"",
         "S0079999XCKO101   000000001   500",
         {R"(<GuestRemoteChko RoomNum="101" GuestNum="000000001" BalanceAmount="5.00" PostNum="S007"/>)"},
         {}},
        {"TGL", "", "S0089999STRT", {}, {"S0089999VER "}},
        {"TGL", "", "S0089999TEST", {}, {"S0089999VER "}},
        {"TGL", "", "S0089999VER ", {}, {}},
        {"GAS", "", "S0089999DGMD101   ", {}, {"S0089999VER "}},
        {"GAS", "", "S0089999MSGS101   ", {}, {"S0089999VER "}},
        {"GAS", "", "S0089999WKST101   ", {}, {"S0089999ERR  0"}},
        {"GAS", "", "S0089999ROST101   ", {}, {"S0089999ERR  0"}},
        {"TGL_MDS", "", "S0089999DISF101   ", {}, {"S0089999ERR  0"}},
        {"TGL", "", "S0089999DISF101   ", {}, {}},
        {"TGL", "", "S0089999MSGS101   ", {}, {}},
        {"TGL", "", "S0089999", {}, {}},
        {"TGL", "", "", {}, {}},
    };
    for (const ReceiveCase &c : cases) {
        startAs(QString::fromLatin1(c.fktLogo), QString::fromLatin1(c.typeAttrs));
        host.queued.clear();
        EXPECT_EQ(receive(QString::fromUtf8(c.record)), ActionTexts(c.actions)) << c.fktLogo << " " << c.record;
        EXPECT_EQ(queued(), c.replies) << c.fktLogo << " " << c.record;
        for (const FakeDriverHost::Queued &q : host.queued)
            EXPECT_EQ(q.priority, 4);
        EXPECT_TRUE(sink.errors.empty()) << c.record << " "
                                         << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
    }
}

TEST_F(GuestlinkTest, UnhandledRecordsAreShownOrRefusedWithAnError)
{
    startAs(QStringLiteral("TGL"));
    // What follows the record type is shown as it came, code and text together. Of the two
    // unexpected types below, DISF is shown as an error and ABCD as a message of level 3, while a
    // record without a type leaves the monitor empty.
    EXPECT_TRUE(receive(QStringLiteral("S0089999ERR 12 busy")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("Received error code:\"12 busy\"")));
    EXPECT_TRUE(receive(QStringLiteral("S0089999DISF101   ")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("ParseTGLClass/Received/ - Unexpected RecordType:DISF")));
    EXPECT_TRUE(receive(QStringLiteral("S0089999ABCD101   ")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("ParseTGLClass/Received/ - Unexpected RecordType:ABCD")));
    EXPECT_TRUE(receive(QStringLiteral("S0089999")).isEmpty());
    EXPECT_TRUE(sink.mon.empty());

    // A blank room is refused with error 3 and an unknown wake-up flag with error 0. Each case
    // also reports one error and passes no action to the PMS side.
    const struct
    {
        const char *record;
        const char *reply;
        const char *error;
    } refused[] = {{"S6179999DISP         1", "S6179999ERR  3", "Invalid room number"},
                   {"S0019999POST      26PayTV", "S0019999ERR  3", "Invalid room number"},
                   {"S0059999WKOD12    0630031524X", "S0059999ERR  0", "Unknown Wakeup Order Flag - \"Rec(WKOD)\""}};
    for (const auto &r : refused) {
        host.queued.clear();
        EXPECT_TRUE(receive(QString::fromLatin1(r.record)).isEmpty()) << r.record;
        EXPECT_EQ(queued(), QStringList{QString::fromLatin1(r.reply)}) << r.record;
        ASSERT_EQ(sink.errors.size(), 1u) << r.record;
        EXPECT_EQ(sink.errors[0].number, qint32(0x80040064u));
        EXPECT_EQ(sink.errors[0].descr, QString::fromUtf8(r.error));
        EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseTGLClass/Received/")));
    }

    // The swap option is read at each request: a missing one fails it.
    DeleteConf(typePath(), QStringLiteral("TGL_DBSwap_Option"));
    host.queued.clear();
    EXPECT_TRUE(receive(QStringLiteral("S0049999INIT")).isEmpty());
    EXPECT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(host.queued.empty());

    // A broken action document fails the send.
    qint32 result = 0;
    EXPECT_TRUE(send(QStringLiteral("<GuestIn"), &result).isEmpty());
    EXPECT_EQ(result & 0x40, 0x40);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseTGLClass/Send/")));
}

TEST_F(GuestlinkTest, TheAcknowledgementGoesToTheSystemUnchanged)
{
    startAs(QStringLiteral("GAS"));
    host.queued.clear();
    receive(QStringLiteral("S0039999HSKP101   3 "));
    ASSERT_EQ(host.queued.size(), 1u);
    // The entry queued by receive() goes back through send() to reach the TV system. It must come
    // out with the number of the request, S003, and not with one from the driver's own counter.
    EXPECT_EQ(send(host.queued[0].record), QStringList{QStringLiteral("S0039999VER ")});
}

} // namespace
