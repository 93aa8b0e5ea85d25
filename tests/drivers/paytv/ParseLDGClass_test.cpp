// The LDG pay-TV driver on the rig: the options and what Init derives from
// them, the link start with its schemas and start record, the records the
// driver starts itself and their numbering, its answers to the head end's
// requests (guest lists, bills, messages, remote check-outs), every record
// from the head end with its acknowledgement or refusal, the database swap
// limits, the wait for the acknowledgement of a check-in on the virtual
// clock, and the error paths.
#include "drivers/common/DriverRig.h"

#include "drivers/paytv/ParseLDGClass.h"
#include "drivers/paytv/PayTvDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Fills up with blanks and, through the true argument, also cuts, so expected fields always have
// their full fixed width: Pad("Hello", 64) is the word and 59 blanks.
QString Pad(const QString &text, qint32 width)
{
    return text.leftJustified(width, u' ', true);
}

// Check-ins go out at once unless a test asks for the acknowledgement wait.
const QString NoVerWait = QStringLiteral("LDG_Timeout_Waiting_For_VER=\"0\"");

class LdgTest : public DriverRig
{
protected:
    // Releasing the driver first lets a test start again for each case; the new driver counts its
    // records from 0000.
    void startAs(const QString &fktLogo, const QString &typeAttrs = QString())
    {
        driver.reset();
        start(fktLogo, RegisterPayTvDrivers, typeAttrs);
    }
    // The default argument switches the acknowledgement wait off. Attributes passed by a test
    // replace it, so a test that needs both has to put NoVerWait in front of its own, and an empty
    // string gives the declared wait of 1000 ms.
    void startLdg(const QString &typeAttrs = NoVerWait) { startAs(QStringLiteral("LDG"), typeAttrs); }
    // The cast is unchecked and holds only for a driver started through this fixture.
    ParseLDGClass &ldg() { return static_cast<ParseLDGClass &>(*driver); }
    QString rightsPath() const { return QStringLiteral("./QOR5/QOR1/PARSE/TVRights"); }
    // Runs a whole link start and returns the schema names in the order in which they were
    // announced; the records for the head end go to the optional argument. The state is set to
    // LinkStartReq before the send, because a driver that is already alive ignores LinkStart.
    QStringList linkStart(QStringList *records = nullptr)
    {
        host.linkState = LinkStartReq;
        const QStringList sent = send(QStringLiteral("<LinkStart/>"));
        if (records)
            *records = sent;
        QStringList names;
        for (const QString &xml : sink.received) {
            // Static, so the pattern is compiled once and not for each document. Documents without
            // a schema, such as the link description, simply do not match and are passed over.
            static const QRegularExpression name(QStringLiteral("<Schema name=\"(\\w+)\""));
            const QRegularExpressionMatch m = name.match(xml);
            if (m.hasMatch())
                names.append(m.captured(1));
        }
        // The test sets the state by hand, so that the sends after this call find a link that is
        // alive.
        host.linkState = LinkAlive;
        return names;
    }
    QStringList sendDoc(const char *xml, qint32 *result = nullptr) { return send(OutDoc(xml), result); }
};

TEST_F(LdgTest, InitDerivesTheMessageBlocksAndTheBillMultiplier)
{
    // The results fit one block for each 64 characters begun, plus one: 8 x 36 = 288 begins five
    // blocks and gives 6, 7 x 64 = 448 fills seven and gives 8, 4 x 16 = 64 gives 2. Blanks around
    // a number are accepted. Text that is no number does not fail here but leads to 6 blocks.
    const struct
    {
        const char *length;
        const char *width;
        qint32 blocks;
    } pages[] = {{"8", "36", 6}, {"8", "40", 6}, {"10", "32", 6}, {"7", "64", 8}, {" 4 ", "16", 2}, {"x", "y", 6}};
    for (const auto &p : pages) {
        startLdg(QStringLiteral("LDG_Message_Display_Page_Length=\"%1\" LDG_Message_Display_Page_Width=\"%2\"")
                     .arg(QLatin1String(p.length), QLatin1String(p.width)));
        EXPECT_EQ(ldg().messMaxBlocks(), p.blocks) << p.length << "x" << p.width;
    }
    // Zero and unreadable text both end at 100, so the multiplier is never zero when the driver
    // later divides the balance of a remote check-out by it.
    const struct
    {
        const char *value;
        double multiply;
    } factors[] = {{"1", 1.0}, {"100", 100.0}, {"0.1", 0.1}, {"0", 100.0}, {"abc", 100.0}};
    for (const auto &f : factors) {
        // This attribute is written without the LDG_ prefix that the other options of the type
        // carry.
        startLdg(QStringLiteral("BillViewMultiply=\"%1\"").arg(QLatin1String(f.value)));
        EXPECT_DOUBLE_EQ(ldg().billViewMultiply(), f.multiply) << f.value;
    }
    // An empty attribute text leaves out NoVerWait, so the declared timeout becomes visible.
    startLdg(QString());
    EXPECT_EQ(ldg().verTimeOut(), 1000);
}

TEST_F(LdgTest, ABadOrMissingOptionFailsInit)
{
    // Two kinds of failure are mixed on purpose: values that cannot be used and options that are
    // not there. The driver has to refuse both, and report the error with Init as its source.
    const struct
    {
        const char *key;
        const char *value; // nullptr: removed
    } cases[] = {{"_Message_Display_Page_Length", "200"}, // with the width below: a page beyond 16 bits
                 {"_DBSwap_Option", "x"},
                 {"_DBSwap_Option", nullptr},
                 {"_Timeout_Waiting_For_VER", "soon"},
                 {"_Welcome_Display_Flag", nullptr},
                 {"_Bill_Display_Use_DC", nullptr}};
    for (const auto &c : cases) {
        // A fresh, valid start for each case keeps the damage of the case before it out, so just
        // one option is wrong when Init is called again.
        startLdg();
        if (c.value)
            setOption(QLatin1String(c.key), QLatin1String(c.value));
        else
            DeleteConf(typePath(), QStringLiteral("LDG") + QLatin1String(c.key));
        // The length of 200 is no failure by itself; only with this width does the page reach 200
        // x 200 = 40000 characters, above 32767, the largest signed 16-bit value.
        if (QLatin1String(c.key) == QLatin1String("_Message_Display_Page_Length"))
            setOption(QStringLiteral("_Message_Display_Page_Width"), QStringLiteral("200"));
        EXPECT_FALSE(driver->Init(col)) << c.key;
        ASSERT_FALSE(sink.errors.empty()) << c.key;
        EXPECT_EQ(sink.errors.back().msgBox, 50);
        EXPECT_TRUE(sink.errors.back().source.startsWith(QStringLiteral("ParseLDGClass/Init/"))) << c.key;
    }
    startLdg();
    // The named rights texts are required, unlike the numbered ones below: removing this one makes
    // Init fail.
    DeleteConf(rightsPath(), QStringLiteral("TVRights_All"));
    EXPECT_FALSE(driver->Init(col));
    // The extended texts end at the first missing one: no error.
    startLdg();
    DeleteConf(rightsPath(), QStringLiteral("TVRights_4"));
    EXPECT_TRUE(driver->Init(col));
}

TEST_F(LdgTest, TheLinkStartAnnouncesTheSchemasAndSendsTheStartRecord)
{
    // A second logo of the same driver. It must appear in the link description as given and not as
    // plain LDG.
    startAs(QStringLiteral("LDG_EMO"));
    QStringList records;
    const QStringList names = linkStart(&records);
    // The comparison includes the order: first the twelve schemas of the outgoing side, ending in
    // "_O", then the eleven incoming ones, ending in "_I".
    EXPECT_EQ(names, (QStringList{"GuestInSchema_O", "GuestdataChangeSchema_O", "GuestOutSchema_O",
                                  "PostAnswerSchema_O", "PostListSchema_O", "RoomEquipmentSchema_O",
                                  "GuestRemoteChkoSchema_O", "GuestMessTextSchema_O", "GuestBillBalanceSchema_O",
                                  "WakeupSetSchema_O", "WakeupClearSchema_O", "DataThroughSchema_O",
                                  "PostInquirySchema_I", "DataResyncSchema_I", "RoomEquipmentSchema_I",
                                  "PostSimpleSchema_I", "GuestRemoteChkoSchema_I", "GuestMessRequestSchema_I",
                                  "GuestMessDeleteSchema_I", "GuestBillRequestSchema_I", "WakeupSetSchema_I",
                                  "WakeupClearSchema_I", "WakeupResultSchema_I"}));
    EXPECT_EQ(records, QStringList{QStringLiteral("00009999STRT")});
    const QStringList roots = RootNames(sink.received);
    ASSERT_FALSE(roots.isEmpty());
    // The description opens the exchange and LinkAlive closes it, with the schemas between them.
    EXPECT_EQ(roots.first(), QStringLiteral("LinkDescription"));
    EXPECT_EQ(roots.last(), QStringLiteral("LinkAlive"));
    EXPECT_TRUE(sink.received.first().contains(QStringLiteral("VerNum=\"3.2\"")));
    EXPECT_TRUE(sink.received.first().contains(QStringLiteral("FktLogo=\"LDG_EMO\"")));
    EXPECT_TRUE(sink.received.first().contains(QStringLiteral("InterfaceFamily=\"VI\"")));

    // Alive, a second LinkStart does nothing; a LinkAlive below Start asks
    // for one.
    EXPECT_TRUE(send(QStringLiteral("<LinkStart/>")).isEmpty());
    EXPECT_TRUE(sink.received.isEmpty());
    // The state goes back below alive by hand. A LinkAlive then does not count as a working link;
    // the driver answers it with a request for a new LinkStart.
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkAlive/>"));
    EXPECT_EQ(RootNames(sink.received), QStringList{QStringLiteral("LinkStart")});
}

TEST_F(LdgTest, TheSchemasHoldTheirAttributes)
{
    startLdg();
    XmlDocClass out;
    XmlDocClass in;
    // Both caches are prepared by the test and filled directly through SetSchemaCache, so the
    // schemas can be examined without a link start.
    out.Init(QStringLiteral("N"), true);
    in.Init(QStringLiteral("N"), true);
    driver->SetSchemaCache(&out, &in);
    EXPECT_EQ(out.SchemaItemNum(), 12);
    EXPECT_EQ(in.SchemaItemNum(), 11);
    const QString list = out.GetSchemaItemXml(out.GetSchemaNum(QStringLiteral("PostListSchema_O")));
    EXPECT_TRUE(list.contains(QStringLiteral("<element type=\"PostListItem\" maxOccurs=\"*\"/>")));
    // The list refers to its item type, so the item has to be defined earlier in the schema text;
    // the positions of the two definitions prove the order.
    EXPECT_LT(list.indexOf(QStringLiteral("name=\"PostListItem\"")), list.indexOf(QStringLiteral("name=\"PostList\"")));
    const QString chko = in.GetSchemaItemXml(in.GetSchemaNum(QStringLiteral("GuestRemoteChkoSchema_I")));
    // No attribute of the incoming remote check-out may be marked as required anywhere in its
    // schema.
    EXPECT_FALSE(chko.contains(QStringLiteral("required")));
    // A number of zero or more means that the schema was found by its name.
    EXPECT_GE(in.GetSchemaNum(QStringLiteral("PostSimpleSchema_I")), 0);

    // Another setting than "N" is warned about, the set stays the same.
    WriteConf(QStringLiteral("./QOR5/QOR1/PARSE"), QStringLiteral("InLineSchema"), false, QStringLiteral("n"));
    XmlDocClass out2;
    XmlDocClass in2;
    out2.Init(QStringLiteral("N"), true);
    in2.Init(QStringLiteral("N"), true);
    // Cleared so that the count of monitor lines below covers this one call. There has to be a
    // single warning, although two caches are filled.
    sink.clear();
    driver->SetSchemaCache(&out2, &in2);
    EXPECT_EQ(out2.SchemaItemNum() + in2.SchemaItemNum(), 23);
    ASSERT_EQ(sink.mon.size(), 1u);
    EXPECT_EQ(sink.mon[0].type, MonMessLvl3);
    EXPECT_TRUE(sink.mon[0].value.toString().startsWith(
        QStringLiteral("ParseLDGClass SetSchemaCache-->Error: InLineSchema not allowed (set InLineSchema=\"N\" in ")));
}

TEST_F(LdgTest, RecordsTheDriverStartsItselfTakeTheNextNumber)
{
    startLdg();
    // One driver serves the whole table, so the order of the cases matters: the numbers run from
    // 0000 to 0012, and an action that sends nothing uses none up. The DataThrough at the end
    // passes its text on as it is and takes no number either. Moving or adding a case changes the
    // expected numbers after it.
    const struct
    {
        const char *action;
        // Tvright 0 or 1 gives CHKC, other values or none CHKI. Rooms are padded or cut to six
        // characters, "1234567" to "123456". Wake-up records have the time without seconds, then
        // month, day, year and the flag: 0630 on 240315 is "0630031524O". A date or time that is
        // too short sends nothing.
        const char *record; // nullptr: nothing sent
    } cases[] = {
        {R"(<GuestIn RoomNum="101" Tvright="1"/>)", "00009999CHKC101   "},
        {R"(<GuestIn RoomNum="101" Tvright="*0"/>)", "00019999CHKC101   "},
        {R"(<GuestIn RoomNum="101" Tvright="3"/>)", "00029999CHKI101   "},
        {R"(<GuestIn RoomNum="101"/>)", "00039999CHKI101   "},
        {R"(<GuestIn RoomNum="1234567" Tvright="2"/>)", "00049999CHKI123456"},
        {R"(<GuestdataChange RoomNum="12" Tvright="0"/>)", "00059999CHKC12    "},
        {R"(<GuestdataChange RoomNum="12" Tvright="5"/>)", "00069999CHKI12    "},
        {R"(<GuestOut RoomNum="101" GuestShareflag="Y"/>)", nullptr},
        {R"(<GuestOut RoomNum="101" GuestShareflag="N"/>)", "00079999CHKO101   "},
        {R"(<GuestOut RoomNum="101"/>)", "00089999CHKO101   "},
        {R"(<RoomEquipment RoomNum="101" MessageLightstatus="*1"/>)", nullptr},
        {R"(<RoomEquipment RoomNum="101"/>)", nullptr},
        {R"(<RoomEquipment RoomNum="101" MessageLightstatus="1"/>)", "00099999MSGW101   Y"},
        {R"(<RoomEquipment RoomNum="101" MessageLightstatus="0"/>)", "00109999MSGW101   N"},
        {R"(<WakeupSet RoomNum="101" Date="240315" Time="0630"/>)", "00119999WKOD101   0630031524O"},
        {R"(<WakeupClear RoomNum="101" Date="240315" Time="063000"/>)", "00129999WKOD101   0630031524C"},
        {R"(<WakeupSet RoomNum="101" Date="24031" Time="0630"/>)", nullptr},
        {R"(<WakeupSet RoomNum="101" Date="240315" Time="063"/>)", nullptr},
        {R"(<WakeupClear RoomNum="101" Time="0630"/>)", nullptr},
        {R"(<DataThrough Cryptogram="S0019999VER "/>)", "S0019999VER "},
    };
    for (const auto &c : cases) {
        qint32 result = 0;
        const QStringList sent = sendDoc(c.action, &result);
        EXPECT_EQ(sent, c.record ? QStringList{QString::fromLatin1(c.record)} : QStringList()) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
        // An action that leads to no record is a success as well: the result word stays 0 and no
        // error is reported.
        EXPECT_EQ(result, 0) << c.action;
    }
}

TEST_F(LdgTest, TheSequenceNumberWrapsAfter9999)
{
    startLdg();
    const QString lamp = OutDoc(R"(<RoomEquipment RoomNum="1" MessageLightstatus="1"/>)");
    // These 9999 sends use the numbers 0000 to 9998, so the next has 9999 and the one after it
    // starts again at 0000. They go to the driver directly, as their output is of no interest.
    for (int i = 0; i < 9999; ++i) {
        qint32 word = 0;
        driver->Send(lamp, word);
    }
    // The number is the first "9999" only; the second is the end mark that a single record carries
    // anyway.
    EXPECT_EQ(send(lamp), QStringList{QStringLiteral("99999999MSGW1     Y")});
    EXPECT_EQ(send(lamp), QStringList{QStringLiteral("00009999MSGW1     Y")});
}

TEST_F(LdgTest, GuestListsAnswerLookDispAndStat)
{
    startLdg();
    // The three guests cover a plain name, a formatted name beside a plain one, and no name at
    // all. Where both names are given the formatted one is used, so the second record says "Mrs.
    // Jones".
    const char *guests = "<PostListItem RoomNum=\"101\" GuestNum=\"4711\" GuestName=\"Smith\" MessageLightstatus=\"1\"/>"
                         "<PostListItem RoomNum=\"101\" GuestNum=\"12\" GuestFormattedname=\"Mrs. Jones\" "
                         "GuestName=\"Jones\"/>"
                         "<PostListItem RoomNum=\"101\" GuestNum=\"3\"/>";
    const QString look = QStringLiteral("<PostList PostNum=\"S6069999LOOK101   \">%1</PostList>").arg(QLatin1String(guests));
    // Unlike the INFO record, NAME has the register number left-aligned in its six characters:
    // "4711  " and then the name. The first guest's lamp is on, but it leaves no mark in this
    // record.
    const QStringList names = {Pad(QStringLiteral("S6060000NAME101   4711  Smith"), 45),
                               Pad(QStringLiteral("S6060001NAME101   12    Mrs. Jones"), 45),
                               Pad(QStringLiteral("S6069999NAME101   3"), 45)};
    EXPECT_EQ(send(OutDoc(look)), names);

    QString disp = look;
    disp.replace(QStringLiteral("LOOK"), QStringLiteral("DISP"));
    QStringList dispNames = names;
    // After a DISP the last guest has 0002 and not the end mark 9999. A DISP request also raises a
    // GuestBillRequest, and the bill sent for that closes with 9999.
    dispNames[2].replace(4, 4, QStringLiteral("0002"));
    EXPECT_EQ(send(OutDoc(disp)), dispNames);

    QString other = look;
    other.replace(QStringLiteral("LOOK"), QStringLiteral("MSGR"));
    // Only LOOK, DISP and STAT can be answered with a guest list. Another type is shown on the
    // monitor and no record is sent.
    EXPECT_TRUE(send(OutDoc(other)).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("ParseLDGClass/Send/ - error parsing PostList")));

    QString stat = look;
    stat.replace(QStringLiteral("LOOK"), QStringLiteral("STAT"));
    const QStringList infos = send(OutDoc(stat));
    ASSERT_EQ(infos.size(), 3);
    // The number counts from 0000 and the last record has 9999. The LDG form thus begins one lower
    // than the INFO list of the GSV driver, which starts at 0001.
    EXPECT_EQ(infos[0].mid(4, 4), QStringLiteral("0000"));
    EXPECT_EQ(infos[1].mid(4, 4), QStringLiteral("0001"));
    EXPECT_EQ(infos[2].mid(4, 4), QStringLiteral("9999"));
    // No video right, language or TV right: blanks in their places.
    EXPECT_EQ(infos[2], QStringLiteral("S6069999INFO101        3") + QString(20, u' ') + QStringLiteral("N00000")
                            + QString(7, u' '));
}

TEST_F(LdgTest, TheInfoRecordCarriesRightsLanguageAndWelcome)
{
    startLdg(NoVerWait + QStringLiteral(" LDG_Welcome_Display_Flag=\"1\""));
    // Rights texts are read by Init, so writing the configuration has no effect until Init has run
    // again.
    WriteConf(rightsPath(), QStringLiteral("TVRights_NoAdult"), false, QStringLiteral("NA"));
    ASSERT_TRUE(driver->Init(col));
    // After the name come the lamp "Y" and "00000", then the seven characters tested in detail
    // below: VideoRight 2 is "YY", the language EN is cut to "E", the welcome flag is "Y", and the
    // text for Tvright 2 is right-aligned in three, " NA".
    EXPECT_EQ(sendDoc(R"(<PostList PostNum="S6069999STAT101   "><PostListItem RoomNum="101" GuestNum="4711" GuestName="Smith" MessageLightstatus="1" VideoRight="2" GuestLanguage="EN" Tvright="2"/></PostList>)"),
              QStringList{QStringLiteral("S6069999INFO101     4711Smith               Y00000YYEY NA")});

    WriteConf(rightsPath(), QStringLiteral("TVRights_All"), false, QStringLiteral("ALL"));
    WriteConf(rightsPath(), QStringLiteral("TVRights_NoRights"), false, QStringLiteral("OFF"));
    WriteConf(rightsPath(), QStringLiteral("TVRights_NoPayTV"), false, QStringLiteral("NPT"));
    WriteConf(rightsPath(), QStringLiteral("TVRights_Default"), false, QStringLiteral("DEF"));
    WriteConf(rightsPath(), QStringLiteral("TVRights_5"), false, QStringLiteral("R5"));
    // Six letters for a field of three: the record keeps the last three, "GER", and not the first.
    WriteConf(rightsPath(), QStringLiteral("TVRights_6"), false, QStringLiteral("LONGER"));
    ASSERT_TRUE(driver->Init(col));
    // The rights are compared as numbers, so "03" equals 3, and a leading star is ignored. A
    // number without its own text, here 12, and the unreadable "abc" take the default text, while
    // an absent right leaves three blanks. The "1" in the fourth place only holds the position for
    // the welcome flag.
    const struct
    {
        const char *attrs;
        const char *tail; // positions 51-57
    } cases[] = {
        {R"(Tvright="3")", "  E1ALL"},
        {R"(Tvright="03" VideoRight="1")", "YNE1ALL"},
        {R"(Tvright="*0" VideoRight="0")", "NNE1OFF"},
        {R"(Tvright="1")", "  E1NPT"},
        {R"(Tvright="5")", "  E1 R5"},
        {R"(Tvright="6")", "  E1GER"},
        {R"(Tvright="12")", "  E1DEF"},
        {R"(Tvright="abc")", "  E1DEF"},
        {"", "  E1   "},
    };
    // Each welcome setting is crossed with all the rights, to show that the two parts of the
    // record do not influence each other.
    for (const char *flag : {"0", "1", "2", "3"}) {
        setOption(QStringLiteral("_Welcome_Display_Flag"), QLatin1String(flag));
        ASSERT_TRUE(driver->Init(col));
        for (const auto &c : cases) {
            const QStringList sent = send(OutDoc(
                QStringLiteral("<PostList PostNum=\"S6069999STAT101   \"><PostListItem RoomNum=\"101\" GuestNum=\"1\" "
                               "GuestLanguage=\"EN\" DefRef1=\"0\" %1/></PostList>")
                    .arg(QLatin1String(c.attrs))));
            ASSERT_EQ(sent.size(), 1) << c.attrs;
            QString tail = QLatin1String(c.tail);
            // The placeholder is replaced by what the setting demands: blank for "0", "Y" for "1",
            // "N" for "2". Setting "3" follows DefRef1, which is "0" in all these documents, and
            // so also gives "Y".
            tail[3] = QLatin1String(flag) == QLatin1String("0")   ? u' '
                      : QLatin1String(flag) == QLatin1String("2") ? u'N'
                                                                   : u'Y';
            // mid() counts from zero, so 50 is position 51, where the seven characters after the
            // fixed part begin.
            EXPECT_EQ(sent[0].mid(50), tail) << c.attrs << " flag " << flag;
            EXPECT_EQ(sent[0].size(), 57);
        }
    }
    // Dynamic welcome: "Y" only for DefRef1 "0".
    setOption(QStringLiteral("_Welcome_Display_Flag"), QStringLiteral("3"));
    ASSERT_TRUE(driver->Init(col));
    // value(0) yields an empty string if nothing was sent, so the comparison fails instead of
    // reading past the list. Index 53 is the place of the welcome flag.
    EXPECT_EQ(sendDoc(R"(<PostList PostNum="S6069999STAT101   "><PostListItem RoomNum="101" GuestNum="1" DefRef1="1"/></PostList>)")
                  .value(0)
                  .mid(53, 1),
              QStringLiteral("N"));
}

TEST_F(LdgTest, PostAnswersBecomeAcknowledgementsOrRefusals)
{
    startLdg();
    // A LOOK, STAT or DISP answered with OK sends nothing. A POST is acknowledged whatever its
    // status. The other codes depend on both type and status: NG is 3 after a STAT but 4 after a
    // DISP.
    const struct
    {
        const char *postNum;
        const char *status;
        const char *record; // nullptr: nothing
    } cases[] = {{"S0019999POST101   ", "OK", "S0019999VER "},
                 {"S0019999POST101   ", "NG", "S0019999VER "},
                 {"S0029999LOOK101   ", "OK", nullptr},
                 {"S0029999LOOK101   ", "IA", "S0029999ERR  2"},
                 {"S0029999STAT101   ", "NG", "S0029999ERR  3"},
                 {"S0029999STAT101   ", "UR", "S0029999ERR  0"},
                 {"S0039999DISP101   ", "OK", nullptr},
                 {"S0039999DISP101   ", "NG", "S0039999ERR  4"},
                 {"S0049999XCKO101   ", "OK", nullptr}};
    for (const auto &c : cases) {
        const QStringList sent = send(OutDoc(QStringLiteral("<PostAnswer PostNum=\"%1\" AnswerStat=\"%2\"/>")
                                                 .arg(QLatin1String(c.postNum), QLatin1String(c.status))));
        EXPECT_EQ(sent, c.record ? QStringList{QString::fromLatin1(c.record)} : QStringList())
            << c.postNum << " " << c.status;
    }
    // The posting was acknowledged to the head end all the same, so this monitor line is the only
    // trace of the failure for the operator.
    sendDoc(R"(<PostAnswer PostNum="S0019999POST101   " AnswerStat="NG"/>)");
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("ParseLDGClass/Send/ - Unsuccessfull Posting")));
    sendDoc(R"(<PostAnswer PostNum="S0049999XCKO101   " AnswerStat="OK"/>)");
    // An answer to a remote check-out does not belong in a PostAnswer; it is reported and no
    // record is sent.
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("ParseLDGClass/Send/ - Unexpected PostAnswer")));
}

TEST_F(LdgTest, ABillIsSentItemByItemWithItsTotal)
{
    startLdg();
    // The second item is not for display and the third has no amount; both are skipped without
    // using up a number. The total is the sum of the shown items, 12.50 + 3.00 - 2.50 = 13.00, and
    // the given balance of 99 plays no part. The short date "2601" gives month 01 and day 00.
    const QStringList sent = sendDoc(
        R"(<GuestBillBalance RoomNum="101" GuestNum="1" BalanceAmount="99" PostNum="S617" AnswerStat="OK">)"
        R"(<GuestBillItem ItemDescription="Movie night special" DepartmentCode="TV" ItemAmount="12.50" ItemdisplayFlag="1" Date="260104"/>)"
        R"(<GuestBillItem ItemDescription="Hidden" ItemAmount="5" ItemdisplayFlag="0" Date="260104"/>)"
        R"(<GuestBillItem ItemDescription="No amount" ItemdisplayFlag="1"/>)"
        R"(<GuestBillItem ItemDescription="Drinks" DepartmentCode="BAR" ItemAmount="3.00" ItemdisplayFlag="1" Date="2601"/>)"
        R"(<GuestBillItem ItemDescription="Refund" ItemAmount="-2.5" ItemdisplayFlag="1" Date="260105"/>)"
        R"(</GuestBillBalance>)");
    // Date "mmdd", text in 12, two blanks, amount in 7 with its sign.
    EXPECT_EQ(sent, (QStringList{QStringLiteral("S6170001ITEM0104Movie night      1250"),
                                 QStringLiteral("S6170002ITEM0100Drinks            300"),
                                 QStringLiteral("S6170003ITEM0105Refund           -250"),
                                 QStringLiteral("S6179999BAL     1300")}));

    // With the department codes and a multiplier.
    setOption(QStringLiteral("_Bill_Display_Use_DC"), QStringLiteral("Y"));
    WriteConf(typePath(), QStringLiteral("BillViewMultiply"), false, QStringLiteral("10"));
    // Init has to run again for both settings, as the driver works with the values that it read
    // there.
    ASSERT_TRUE(driver->Init(col));
    // The amount is multiplied first and then written in hundredths: 1.25 x 10 = 12.5 becomes
    // 1250. The department code takes the place of the description.
    EXPECT_EQ(sendDoc(R"(<GuestBillBalance RoomNum="1" GuestNum="1" BalanceAmount="0" PostNum="S617" AnswerStat="OK"><GuestBillItem ItemDescription="Movie" DepartmentCode="TV" ItemAmount="1.25" ItemdisplayFlag="1" Date="260104"/></GuestBillBalance>)"),
              (QStringList{QStringLiteral("S6170001ITEM0104TV               1250"), QStringLiteral("S6179999BAL     1250")}));

    // An empty bill is its total alone.
    EXPECT_EQ(sendDoc(R"(<GuestBillBalance RoomNum="1" GuestNum="1" BalanceAmount="0" PostNum="S617" AnswerStat="OK"/>)"),
              QStringList{QStringLiteral("S6179999BAL        0")});

    // Half a hundredth goes to the even neighbour: 0.125 is 12, 0.375 is 38.
    setOption(QStringLiteral("_Bill_Display_Use_DC"), QStringLiteral("N"));
    WriteConf(typePath(), QStringLiteral("BillViewMultiply"), false, QStringLiteral("1"));
    ASSERT_TRUE(driver->Init(col));
    // The halves 12.5 and 37.5 round in different directions, so rounding up would show 13 in the
    // first record. The total is 50 either way, from the rounded items or from 0.125 + 0.375.
    EXPECT_EQ(sendDoc(R"(<GuestBillBalance RoomNum="1" GuestNum="1" BalanceAmount="0" PostNum="S617" AnswerStat="OK">)"
                      R"(<GuestBillItem ItemDescription="Tea" ItemAmount="0.125" ItemdisplayFlag="1" Date="260104"/>)"
                      R"(<GuestBillItem ItemDescription="Cake" ItemAmount="0.375" ItemdisplayFlag="1" Date="260104"/>)"
                      R"(</GuestBillBalance>)"),
              (QStringList{QStringLiteral("S6170001ITEM0104Tea                12"),
                           QStringLiteral("S6170002ITEM0104Cake               38"),
                           QStringLiteral("S6179999BAL       50")}));
}

TEST_F(LdgTest, ABillThatIsRefusedOrDoesNotFitIsAnError)
{
    startLdg();
    // An item is supplied although the status refuses the bill, to show that none of it is sent.
    EXPECT_EQ(sendDoc(R"(<GuestBillBalance RoomNum="1" GuestNum="1" BalanceAmount="0" PostNum="S617" AnswerStat="NG"><GuestBillItem ItemAmount="1" ItemdisplayFlag="1"/></GuestBillBalance>)"),
              QStringList{QStringLiteral("S6179999ERR  4")});
    // A bill without any status is treated like a refused one; only "OK" leads to a display.
    EXPECT_EQ(sendDoc(R"(<GuestBillBalance RoomNum="1" GuestNum="1" BalanceAmount="0" PostNum="S617"><GuestBillItem ItemAmount="1" ItemdisplayFlag="1"/></GuestBillBalance>)"),
              QStringList{QStringLiteral("S6179999ERR  4")});
    // An item's field holds 7 characters of hundredths with the minus sign,
    // the total 8: an amount that does not fit is never cut to its last
    // digits.
    const struct
    {
        const char *amount;
        bool fits;
    } amounts[] = {{"99999.99", true},  {"100000.00", false}, {"-9999.99", true},
                   {"-10000.00", false}, {"9999999", false},   {"12345678", false}};
    for (const auto &a : amounts) {
        const QStringList sent = send(OutDoc(
            QStringLiteral("<GuestBillBalance RoomNum=\"1\" GuestNum=\"1\" BalanceAmount=\"0\" PostNum=\"S617\" "
                           "AnswerStat=\"OK\"><GuestBillItem ItemAmount=\"%1\" ItemdisplayFlag=\"1\" "
                           "Date=\"260104\"/></GuestBillBalance>")
                .arg(QLatin1String(a.amount))));
        // A fitting item gives two records, the item and its total. Otherwise the error record
        // stands alone, so the width is checked before any part of the bill leaves.
        if (a.fits) {
            EXPECT_EQ(sent.size(), 2) << a.amount;
        } else {
            EXPECT_EQ(sent, QStringList{QStringLiteral("S6179999ERR  0")}) << a.amount;
            EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Bill display not possible - maximum amount exceeded.")));
        }
    }
    // Items that fit, a total that does not.
    QString items;
    // Each item fits with 9999999, but eleven make 109999989, nine digits for a total of eight.
    // Ten items would give 99999990 and still fit, so eleven is the smallest number that
    // overflows.
    for (int i = 0; i < 11; ++i)
        items += QStringLiteral("<GuestBillItem ItemAmount=\"99999.99\" ItemdisplayFlag=\"1\" Date=\"260104\"/>");
    EXPECT_EQ(send(OutDoc(QStringLiteral("<GuestBillBalance RoomNum=\"1\" GuestNum=\"1\" BalanceAmount=\"0\" "
                                         "PostNum=\"S617\" AnswerStat=\"OK\">%1</GuestBillBalance>")
                              .arg(items))),
              QStringList{QStringLiteral("S6179999ERR  0")});
}

TEST_F(LdgTest, RemoteCheckOutAnswersByStatus)
{
    startLdg();
    // Each status has its own code, apart from CD and UR, which share code 0. PostNum is only the
    // first four characters here, and the driver adds the end mark 9999.
    const struct
    {
        const char *status;
        const char *record;
    } cases[] = {{"OK", "S0079999VER "},  {"NG", "S0079999ERR  5"}, {"BM", "S0079999ERR  7"},
                 {"FX", "S0079999ERR  6"}, {"IA", "S0079999ERR  4"}, {"CD", "S0079999ERR  0"},
                 {"UR", "S0079999ERR  0"}};
    for (const auto &c : cases)
        EXPECT_EQ(send(OutDoc(QStringLiteral("<GuestRemoteChko RoomNum=\"101\" AnswerStat=\"%1\" PostNum=\"S007\"/>")
                                  .arg(QLatin1String(c.status)))),
                  QStringList{QString::fromLatin1(c.record)})
            << c.status;
}

TEST_F(LdgTest, MessagesAreSentAsHeaderAndTextBlocks)
{
    startLdg();
    const QString text(100, u'A');
    const QStringList sent = send(OutDoc(
        QStringLiteral("<GuestMessText RoomNum=\"101\" GuestNum=\"1\" GuestName=\"Smith\" PostNum=\"S617\">"
                       "<GuestMessTextItem MessageId=\"77\" Date=\"260104\" Time=\"0930\" MessageText=\"%1\"/>"
                       "</GuestMessText>")
            .arg(text)));
    ASSERT_EQ(sent.size(), 3);
    // The header has register number and message number in six characters each, the date as month,
    // day, year, and the time filled up to six digits, 0930 to "093000". The name takes 24
    // characters and six "N" close the record.
    EXPECT_EQ(sent[0], QStringLiteral("S6170000MHDR     1    77010426093000") + Pad(QStringLiteral("Smith"), 24)
                           + QStringLiteral("NNNNNN"));
    // The text is first laid out in lines of 36, the last one filled with blanks: 100 letters make
    // 36, 36 and 28 plus 8 blanks, 108 in all. This stream is then cut into blocks of 64
    // regardless of the lines, leaving 44 characters for the second block.
    const QString stream = QString(36, u'A') + QString(36, u'A') + QString(28, u'A') + QString(8, u' ');
    EXPECT_EQ(sent[1], QStringLiteral("S6170001MTXT    77") + stream.left(64));
    EXPECT_EQ(sent[2], QStringLiteral("S6179999MTXT    77") + Pad(stream.mid(64), 64));

    // Two messages: one counter over the answer, "9999" only at its end; a
    // message without text has one blank text block.
    const QStringList two = sendDoc(
        R"(<GuestMessText RoomNum="101" GuestNum="1" GuestFormattedname="Mr. Smith" PostNum="S618">)"
        R"(<GuestMessTextItem MessageId="1" Date="260104" Time="101500" MessageText="Hello"/>)"
        R"(<GuestMessTextItem MessageId="2" Date="260105" Time="1100"/></GuestMessText>)");
    // Each message gives a header and one text block, so there are four records.
    ASSERT_EQ(two.size(), 4);
    EXPECT_EQ(two[0].left(12), QStringLiteral("S6180000MHDR"));
    EXPECT_EQ(two[0].mid(36, 24), Pad(QStringLiteral("Mr. Smith"), 24));
    EXPECT_EQ(two[1], QStringLiteral("S6180001MTXT     1") + Pad(QStringLiteral("Hello"), 64));
    // The second header goes on with number 0002, because the counter belongs to the answer and
    // not to the message.
    EXPECT_EQ(two[2].left(30), QStringLiteral("S6180002MHDR     1     2010526"));
    EXPECT_EQ(two[3], QStringLiteral("S6189999MTXT     2") + QString(64, u' '));

    // The text is cut after one page.
    const QStringList page = send(OutDoc(
        QStringLiteral("<GuestMessText RoomNum=\"1\" GuestNum=\"1\" PostNum=\"S619\"><GuestMessTextItem MessageId=\"3\" "
                       "Date=\"260104\" Time=\"1000\" MessageText=\"%1\"/></GuestMessText>")
            .arg(QString(1000, u'B'))));
    // The header comes on top of the block limit. A thousand letters are more than the page holds,
    // so the limit is reached, and the last block sent still gets the end mark.
    EXPECT_EQ(page.size(), 1 + ldg().messMaxBlocks());
    EXPECT_EQ(page.last().mid(4, 4), QStringLiteral("9999"));

    // An item with nothing but its number is no message that could be sent, so it gets the same
    // error as an empty list.
    for (const char *none : {R"(<GuestMessText RoomNum="1" GuestNum="1" PostNum="S620"/>)",
                             R"(<GuestMessText RoomNum="1" GuestNum="1" PostNum="S620"><GuestMessTextItem MessageId="1"/></GuestMessText>)"})
        EXPECT_EQ(sendDoc(none), QStringList{QStringLiteral("S6209999ERR 11")}) << none;
}

// Holds a record, the actions it should raise in this order, and the answers it should put into
// the queue. Empty lists demand that nothing happens.
struct ReceiveCase
{
    const char *record;
    std::vector<const char *> actions;
    QStringList replies;
};

TEST_F(LdgTest, RecordsFromTheHeadEndRaiseActionsAndAnswers)
{
    // Fields are cut by position and trimmed: "0101  " is room 101, and a short "STAT101" is
    // padded in PostNum. A DISP raises two actions, the guest inquiry before the bill request.
    // Requests that are answered later queue nothing, while the rest get VER at once. Blanks in
    // the record number come back as zeros: "  899999" becomes "00899999". A VER is not answered,
    // or the two sides would acknowledge each other forever.
    const ReceiveCase cases[] = {
        {"S6179999DISP101        1",
         {R"(<PostInquiry PostNum="S6179999DISP101   " PostInformation="1" MaximumGuestsNum="6" RequestType="224"/>)",
          R"(<GuestBillRequest RoomNum="101" GuestNum="1" PostNum="S617"/>)"},
         {}},
        {"S6069999LOOK101   ",
         {R"(<PostInquiry PostNum="S6069999LOOK101   " PostInformation="101" MaximumGuestsNum="6" RequestType="208"/>)"},
         {}},
        {"S6069999STAT101",
         {R"(<PostInquiry PostNum="S6069999STAT101   " PostInformation="101" MaximumGuestsNum="6" RequestType="208"/>)"},
         {}},
        {"S6179999MSGR0101  000012",
         {R"(<GuestMessRequest RoomNum="101" GuestNum="12" PostNum="S617" RequestType="0"/>)"},
         {}},
        {"S0019999MSGD000012000007", {R"(<GuestMessDelete GuestNum="12" MessageId="7"/>)"}, {"S0019999VER "}},
        {"S0019999POST101   26PayTV Chn. B    925",
         {R"(<PostSimple PostType="C" PostNum="S0019999POST101   " RoomNum="101" SalesOutlet="26" ClearText="PayTV Chn. B" TotalAmount="925"/>)"},
         {}},
        {"S0029999POST101   26PayTV       0000000",
         {R"(<PostSimple PostType="C" PostNum="S0029999POST101   " RoomNum="101" SalesOutlet="26" ClearText="PayTV" TotalAmount="0"/>)"},
         {}},
        {"S0079999XCKO101        1    1500",
         {R"(<GuestRemoteChko PostNum="S007" RoomNum="101" GuestNum="1" BalanceAmount="15.00"/>)"},
         {}},
        {"S0079999XCKO101        1", {R"(<GuestRemoteChko PostNum="S007" RoomNum="101" GuestNum="1" BalanceAmount="0"/>)"}, {}},
        {"S0039999HSKP101   3 ", {R"(<RoomEquipment RoomNum="101" RoomStatus="3"/>)"}, {"S0039999VER "}},
        {"S0049999INIT",
         {R"(<DataResync Date="260105" Time="120000" RequestType="296"/>)"},
         {"S0049999VER "}},
        {"S0059999WKOD101   0630031524O",
         {R"(<WakeupSet RoomNum="101" Date="240315" Time="063000"/>)"},
         {"S0059999VER "}},
        {"S0059999WKOD101   0630031524C",
         {R"(<WakeupClear RoomNum="101" Date="240315" Time="063000"/>)"},
         {"S0059999VER "}},
        {"S0069999WKDE101   0630031524D",
         {R"(<WakeupResult RoomNum="101" Date="240315" Time="063000" AnswerStat="OK"/>)"},
         {"S0069999VER "}},
        {"S0069999WKDE101   0630031524T",
         {R"(<WakeupResult RoomNum="101" Date="240315" Time="063000" AnswerStat="NR"/>)"},
         {"S0069999VER "}},
        {"S0069999WKDE101   0630031524X",
         {R"(<WakeupResult RoomNum="101" Date="240315" Time="063000" AnswerStat="UR"/>)"},
         {"S0069999VER "}},
        {"S0089999STRT", {}, {"S0089999VER "}},
        {"  899999TEST", {}, {"00899999VER "}},
        {"S0089999VER ", {}, {}},
        {"S0089999", {}, {}},
        {"", {}, {}},
    };
    for (const ReceiveCase &c : cases) {
        // A new driver for each record keeps state, such as the count of INIT requests, from
        // carrying over.
        startLdg();
        host.queued.clear();
        EXPECT_EQ(receive(QString::fromUtf8(c.record)), ActionTexts(c.actions)) << c.record;
        EXPECT_EQ(queued(), c.replies) << c.record;
        // All answers to the head end are queued with the same priority, 4.
        for (const FakeDriverHost::Queued &q : host.queued)
            EXPECT_EQ(q.priority, 4);
        EXPECT_TRUE(sink.errors.empty()) << c.record << " "
                                         << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
    }
    // The balance of a remote check-out is divided by the multiplier.
    startLdg(NoVerWait + QStringLiteral(" BillViewMultiply=\"100\""));
    // 1500 hundredths divided by 100 are 15 hundredths, so the same record that gave 15.00 above
    // now gives 0.15. This undoes the multiplication used when a bill is displayed.
    EXPECT_EQ(receive(QStringLiteral("S0079999XCKO101        1    1500")),
              ActionTexts({R"(<GuestRemoteChko PostNum="S007" RoomNum="101" GuestNum="1" BalanceAmount="0.15"/>)"}));
    // A half goes to the even neighbour: 12.5 is 12, 13.5 is 14.
    startLdg(NoVerWait + QStringLiteral(" BillViewMultiply=\"10\""));
    EXPECT_EQ(receive(QStringLiteral("S0079999XCKO101        1     125")),
              ActionTexts({R"(<GuestRemoteChko PostNum="S007" RoomNum="101" GuestNum="1" BalanceAmount="0.12"/>)"}));
    EXPECT_EQ(receive(QStringLiteral("S0079999XCKO101        1     135")),
              ActionTexts({R"(<GuestRemoteChko PostNum="S007" RoomNum="101" GuestNum="1" BalanceAmount="0.14"/>)"}));
}

TEST_F(LdgTest, BadRecordsAreRefusedWithANumberedErrorAndNothingIsRaised)
{
    startLdg();
    // The first four have a blank or absent room, the fifth a blank register number, the last an
    // order flag that is neither "O" nor "C". Blank fields are refused with code 3 and the unknown
    // flag with code 0.
    const struct
    {
        const char *record;
        const char *reply;
        const char *error;
    } refused[] = {{"S6179999DISP         1", "S6179999ERR  3", "Invalid room number"},
                   {"S6069999STAT", "S6069999ERR  3", "Invalid room number"},
                   {"S0019999POST      26PayTV", "S0019999ERR  3", "Invalid room number"},
                   {"S0019999HSKP      3", "S0019999ERR  3", "Invalid room number"},
                   {"S0019999MSGD      000007", "S0019999ERR  3", "Invalid guest number: \"S0019999MSGD      000007\""},
                   {"S0059999WKOD101   0630031524X", "S0059999ERR  0", "Unknown Wakeup Order Flag - \"Rec(WKOD)\""}};
    for (const auto &r : refused) {
        host.queued.clear();
        EXPECT_TRUE(receive(QString::fromLatin1(r.record)).isEmpty()) << r.record;
        EXPECT_EQ(queued(), QStringList{QString::fromLatin1(r.reply)}) << r.record;
        // Exactly one error for each record, so that those of an earlier case cannot hide one that
        // was not reported.
        ASSERT_EQ(sink.errors.size(), 1u) << r.record;
        EXPECT_EQ(sink.errors[0].number, qint32(0x80040064u));
        EXPECT_EQ(sink.errors[0].descr, QString::fromUtf8(r.error));
        // The value is -1 here where errors in Init have 50, so a bad record is told apart from a
        // driver that cannot start.
        EXPECT_EQ(sink.errors[0].msgBox, -1);
        EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseLDGClass/Received/")));
    }

    // Shown, not answered.
    host.queued.clear();
    EXPECT_TRUE(receive(QStringLiteral("S0089999ERR 12 busy")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("Received error code:\"12 busy\"")));
    EXPECT_TRUE(receive(QStringLiteral("S0089999ABCD101   ")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("ParseLDGClass/Received/ - Unexpected RecordType:ABCD")));
    // Types are compared exactly.
    EXPECT_TRUE(receive(QStringLiteral("S0089999post101   26PayTV")).isEmpty());
    // The queue was emptied before the first of these three records, so this covers all of them.
    EXPECT_TRUE(host.queued.empty());
    EXPECT_TRUE(sink.errors.empty());

    // The driver goes on after a bad record.
    EXPECT_EQ(receive(QStringLiteral("S0039999HSKP101   3 ")).size(), 1);

    // A broken action document fails the send with its own number.
    qint32 result = 0;
    // The element is never closed, so the document cannot be parsed. Bit 0x40 in the result word
    // marks the failure, and no record leaves.
    EXPECT_TRUE(send(QStringLiteral("<GuestIn"), &result).isEmpty());
    EXPECT_EQ(result & 0x40, 0x40);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, qint32(0x8004008Du));
    EXPECT_TRUE(sink.errors[0].descr.startsWith(QStringLiteral("Invalid or empty moXmlOut:")));
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseLDGClass/Send/")));
}

TEST_F(LdgTest, TheDatabaseSwapOptionLimitsTheResynchronisations)
{
    const struct
    {
        const char *option;
        // "2" lets only each tenth request through and "3" only the first, while "1" blocks them
        // all. The unknown "7" behaves like "0" and limits nothing. With 21 requests the tenth and
        // the twentieth both fall inside the run.
        std::vector<int> resyncs; // the INITs (from 1) that raise DataResync, of 21
    } cases[] = {{"0", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}},
                 {"7", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}},
                 {"1", {}},
                 {"2", {10, 20}},
                 {"3", {1}}};
    for (const auto &c : cases) {
        startLdg(NoVerWait + QStringLiteral(" LDG_DBSwap_Option=\"%1\"").arg(QLatin1String(c.option)));
        std::vector<int> raised;
        for (int i = 1; i <= 21; ++i) {
            host.queued.clear();
            if (!receive(QStringLiteral("S0049999INIT")).isEmpty())
                raised.push_back(i);
            // The head end gets its acknowledgement even when the option suppresses the
            // resynchronisation, so it cannot tell the difference from the answer.
            EXPECT_EQ(queued(), QStringList{QStringLiteral("S0049999VER ")});
        }
        EXPECT_EQ(raised, c.resyncs) << c.option;
        // Init starts the count again.
        ASSERT_TRUE(driver->Init(col));
        // Option "3" shows the restart best: its only resynchronisation was used up in the loop,
        // so another one proves that the count is back at zero.
        if (QLatin1String(c.option) == QLatin1String("3")) {
            EXPECT_EQ(receive(QStringLiteral("S0049999INIT")).size(), 1);
        }
    }
}

TEST_F(LdgTest, ACheckInWaitsForTheAcknowledgementOfThePreviousOne)
{
    startLdg(QString()); // the declared wait: 1000 ms
    const QString checkIn = OutDoc(R"(<GuestIn RoomNum="101"/>)");
    qint64 t0 = loop.monotonicMs();
    // Nothing is outstanding yet, so the first check-in leaves without the clock moving. Sending
    // it starts the wait that holds back the next record.
    EXPECT_EQ(send(checkIn), QStringList{QStringLiteral("00009999CHKI101   ")});
    EXPECT_EQ(loop.monotonicMs(), t0);
    EXPECT_TRUE(ldg().awaitingVer());

    // No acknowledgement: the next record goes out once the time is over.
    EXPECT_EQ(send(checkIn), QStringList{QStringLiteral("00019999CHKI101   ")});
    // The lower bound proves that the full second was waited, the upper one that the wait ended
    // soon after it.
    EXPECT_GE(loop.monotonicMs() - t0, 1000);
    EXPECT_LT(loop.monotonicMs() - t0, 1100);

    // The acknowledgement ends the wait at once.
    t0 = loop.monotonicMs();
    // Posted before the send, the acknowledgement is delivered while the send below is waiting in
    // the event loop. Calling Received directly would end the wait before the send began and would
    // not test the interruption.
    loop.post([this] { driver->Received(QStringLiteral("00019999VER ")); });
    EXPECT_EQ(send(OutDoc(R"(<GuestOut RoomNum="101"/>)")), QStringList{QStringLiteral("00029999CHKO101   ")});
    EXPECT_LT(loop.monotonicMs() - t0, 100);

    // Other records wait for an outstanding acknowledgement but start none.
    t0 = loop.monotonicMs();
    // The check-out above started a wait of its own, which this lamp record has to sit out for the
    // full time.
    EXPECT_EQ(send(OutDoc(R"(<RoomEquipment RoomNum="101" MessageLightstatus="1"/>)")).size(), 1);
    EXPECT_GE(loop.monotonicMs() - t0, 1000);
    EXPECT_FALSE(ldg().awaitingVer());
    t0 = loop.monotonicMs();
    // The lamp record before it left no wait behind, so this one goes out without any time
    // passing.
    EXPECT_EQ(send(OutDoc(R"(<RoomEquipment RoomNum="101" MessageLightstatus="0"/>)")).size(), 1);
    EXPECT_EQ(loop.monotonicMs(), t0);

    // The end of the link ends the wait.
    send(checkIn);
    EXPECT_TRUE(ldg().awaitingVer());
    host.linkState = LinkEndReq;
    send(QStringLiteral("<LinkEnd/>"));
    EXPECT_FALSE(ldg().awaitingVer());
    EXPECT_EQ(RootNames(sink.received), QStringList{QStringLiteral("LinkEnd")});
}

TEST_F(LdgTest, WithoutAWaitCheckInsGoOutAtOnce)
{
    startLdg();
    const qint64 t0 = loop.monotonicMs();
    send(OutDoc(R"(<GuestIn RoomNum="101"/>)"));
    // With a timeout of zero the driver does not even note an outstanding acknowledgement, so
    // there is nothing for the second check-in to wait for.
    EXPECT_FALSE(ldg().awaitingVer());
    EXPECT_EQ(send(OutDoc(R"(<GuestIn RoomNum="102"/>)")).size(), 1);
    EXPECT_EQ(loop.monotonicMs(), t0);
}

TEST_F(LdgTest, AnAnswerGoesToTheHeadEndUnchangedThroughTheSendRoad)
{
    startLdg();
    host.queued.clear();
    receive(QStringLiteral("S0039999HSKP101   3 "));
    ASSERT_EQ(host.queued.size(), 1u);
    EXPECT_EQ(host.queued[0].priority, 4);
    // The queued answer is fed back in as the host would do it. It has to come out with the number
    // of the head end's request; a number of the driver's own would break the match between
    // request and answer.
    EXPECT_EQ(send(host.queued[0].record), QStringList{QStringLiteral("S0039999VER ")});
}

TEST_F(LdgTest, UndeliveredRecordsOfOneSendAreNotPushedOn)
{
    startLdg();
    // These two settings make the rig report the record as undelivered. The list has two guests
    // and would normally give two records.
    host.reInitOnExpEnq = 1;
    sink.sendResultBits = 4;
    qint32 result = 0;
    const QStringList sent = sendDoc(
        R"(<PostList PostNum="S6069999LOOK101   "><PostListItem RoomNum="101" GuestNum="1"/><PostListItem RoomNum="101" GuestNum="2"/></PostList>)",
        &result);
    // Only the first record was tried. Once it fails, the rest of the same answer is held back, so
    // the head end does not receive the end of a list without its beginning.
    EXPECT_EQ(sent.size(), 1);
}

} // namespace
