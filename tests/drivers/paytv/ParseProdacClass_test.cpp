// The Prodac pay-TV driver on the rig, in its three variants (Prodac, Ciscom
// CI2, P-Labor): the variant and options read at Init, the schemas of a link
// start, every action to the TV system and every record from it, the
// driver's own answers put into the send road, and the error paths.
#include "drivers/common/DriverRig.h"

#include "drivers/paytv/ParseProdacClass.h"
#include "drivers/paytv/PayTvDrivers.h"
#include "layers/KeptLinkRecords.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// The rig's clock stands on 2026-01-05 12:00:00.
const QString Today = QStringLiteral("05.01.2026");

// The action document with the reference to its outgoing schema; a
// document marked with a leading "!" is taken without one (an action the
// variant declares no schema for).
QString Out(const char *xml)
{
    // The root name ends at the first blank, or at the slash when there is no blank, or at an
    // earlier closing bracket. "<DataresyncEnd/>" has no blank, so its slash at index 14 ends the
    // name and the 13 characters after the bracket are the root.
    QString text = QString::fromUtf8(xml);
    if (text.startsWith(u'!'))
        return text.mid(1);
    const qsizetype blank = text.indexOf(u' ');
    const qsizetype slash = text.indexOf(u'/');
    const qsizetype close = text.indexOf(u'>');
    qsizetype end = blank > 0 ? blank : slash;
    // A root without attributes but with children has its bracket before the first blank, which
    // then belongs to a child. Without this check the child's tag would run into the schema name.
    if (close > 0 && close < end)
        end = close;
    const QString root = text.mid(1, end - 1);
    // The inserted text brings its own leading blank and goes in directly behind the root name, so
    // what followed the name stays valid: "<GuestOut RoomNum=..." becomes "<GuestOut
    // xmlns="x-schema:GuestOutSchema_O" RoomNum=...".
    return text.insert(end, QStringLiteral(" xmlns=\"x-schema:%1Schema_O\"").arg(root));
}

// Gives exactly width characters: shorter text is filled with blanks on the right, and longer text
// is cut, because the last argument of leftJustified allows truncation.
QString Pad(const QString &text, qint32 width)
{
    return text.leftJustified(width, u' ', true);
}

// Fixture that can start the driver several times within one test, each time under another type
// code and other options. The undelivered record is kept under the link name QOR1 and not in the
// driver object, so it has to be cleared separately from the driver.
class ProdacTest : public DriverRig
{
protected:
    // Starts a fresh driver. typeAttrs is a string of XML attributes; the options of one variant
    // carry its type code as prefix, as in PPC_Wakeup_Date="1", while BillViewMultiply stands
    // without one.
    void startAs(const QString &fktLogo, const QString &typeAttrs = QString())
    {
        // The previous driver is destroyed before the rig builds the next one, so the two never
        // exist side by side.
        driver.reset();
        start(fktLogo, RegisterPayTvDrivers, typeAttrs);
        // A record left by an earlier start would otherwise go out at the next link start and
        // appear among the records a case expects.
        ClearLinkProtRec(QStringLiteral("QOR1"));
    }
    void TearDown() override { ClearLinkProtRec(QStringLiteral("QOR1")); }
    // The cast is unchecked. It holds only after startAs, and only for type codes that
    // RegisterPayTvDrivers maps to this class.
    ParseProdacClass &prodac() { return static_cast<ParseProdacClass &>(*driver); }
    // The names of the schemas a link start announces.
    QStringList announcedSchemas()
    {
        // The driver announces its schemas only as part of a link start, so the host is put into
        // the requesting state for this one send and back to LinkAlive below; later sends in the
        // same test then run on a live link.
        host.linkState = LinkStartReq;
        send(QStringLiteral("<LinkStart/>"));
        QStringList names;
        for (const QString &xml : sink.received) {
            // Only the first match of each document is taken, so a schema counts once under its
            // own name. The expression is static to be compiled once.
            static const QRegularExpression name(QStringLiteral("<Schema name=\"(\\w+)\""));
            const QRegularExpressionMatch m = name.match(xml);
            // The link description and the closing LinkAlive carry no schema name and are passed
            // over, which keeps the counts in the tests to schemas alone.
            if (m.hasMatch())
                names.append(m.captured(1));
        }
        host.linkState = LinkAlive;
        return names;
    }
};

struct VariantCase
{
    const char *fktLogo;
    qint32 variant;
};

// The variant numbers are 0 for Prodac, 1 for Ciscom and 2 for P-Labor. A suffix such as _IMH or
// _COP does not change the choice: PLV_COP gives 2 just as PLV does.
TEST_F(ProdacTest, TheTypeCodeChoosesTheVariant)
{
    const VariantCase cases[] = {{"PPC", 0}, {"PPC_IMH", 0}, {"CI2", 1}, {"PLV", 2}, {"PLV_COP", 2}, {"PLV_EYC", 2}};
    for (const VariantCase &c : cases) {
        startAs(QString::fromLatin1(c.fktLogo));
        EXPECT_EQ(prodac().variant(), c.variant) << c.fktLogo;
    }
}

// The order of a link start is part of the check: the description comes first and LinkAlive last.
// The schemas are then compared between the variants and with the wakeup option.
TEST_F(ProdacTest, ALinkStartDescribesTheLinkAndDeclaresTheVariantsSchemas)
{
    startAs(QStringLiteral("PPC"));
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    // The assertion stops the test here when nothing was received, because the lines below index
    // the first element.
    ASSERT_FALSE(sink.received.isEmpty());
    EXPECT_TRUE(sink.received[0].startsWith(QStringLiteral("<LinkDescription")));
    for (const char *part : {"InterfaceFamily=\"VI\"", "VerNum=\"2.8\"", "FktLogo=\"PPC\""})
        EXPECT_TRUE(sink.received[0].contains(QLatin1String(part))) << part;
    EXPECT_TRUE(sink.received.last().startsWith(QStringLiteral("<LinkAlive")));

    const QStringList prodac = announcedSchemas();
    EXPECT_TRUE(prodac.contains(QStringLiteral("WakeupResultSchema_I")));
    EXPECT_TRUE(prodac.contains(QStringLiteral("DataThroughSchema_O")));
    EXPECT_FALSE(prodac.contains(QStringLiteral("GuestMessRequestSchema_I")));
    EXPECT_FALSE(prodac.contains(QStringLiteral("GuestMessTextSchema_O")));
    // The exact count notices a schema that was added or lost without being named in the checks
    // above.
    EXPECT_EQ(prodac.size(), 18);

    // Results refused: no WakeupResult at the next link start; "n" is no "N".
    setOption(QStringLiteral("_Accept_WakeupResults"), QStringLiteral("n"));
    startAs(QStringLiteral("PPC"), QStringLiteral("PPC_Accept_WakeupResults=\"n\""));
    EXPECT_TRUE(announcedSchemas().contains(QStringLiteral("WakeupResultSchema_I")));
    // The option is compared with regard to case, so only the capital letter takes the schema out
    // of the announcement.
    startAs(QStringLiteral("PPC"), QStringLiteral("PPC_Accept_WakeupResults=\"N\""));
    EXPECT_FALSE(announcedSchemas().contains(QStringLiteral("WakeupResultSchema_I")));

    startAs(QStringLiteral("PLV"));
    const QStringList plabor = announcedSchemas();
    EXPECT_TRUE(plabor.contains(QStringLiteral("GuestMessRequestSchema_I")));
    EXPECT_TRUE(plabor.contains(QStringLiteral("GuestMessTextSchema_O")));
    EXPECT_EQ(plabor.size(), 20);
    // The P-Labor minibar charge, record 73, delivers its article in MinibarArtNum, so a schema of
    // this variant has to declare that attribute.
    EXPECT_TRUE(sink.received.join(QString()).contains(QStringLiteral("MinibarArtNum")));
}

// With selector "N" Ciscom identifies a guest by the room number. Only the pair CI2 and "N" drops
// RoomOldNum; the same "N" under PPC or PLV leaves it declared.
TEST_F(ProdacTest, RoomOldNumIsDeclaredUnlessCiscomNamesGuestsByRoom)
{
    const struct
    {
        const char *fktLogo;
        const char *selector;
        bool declared;
    } cases[] = {{"CI2", "N", false}, {"CI2", "Y", true}, {"PPC", "N", true}, {"PLV", "N", true}};
    for (const auto &c : cases) {
        startAs(QString::fromLatin1(c.fktLogo),
                QStringLiteral("%1_GuestNumSelector=\"%2\"").arg(QLatin1String(c.fktLogo), QLatin1String(c.selector)));
        // announcedSchemas returns names only, while this test has to look inside the text of one
        // schema, so the link start is done by hand.
        host.linkState = LinkStartReq;
        send(QStringLiteral("<LinkStart/>"));
        QString change;
        for (const QString &xml : sink.received)
            if (xml.contains(QStringLiteral("GuestdataChangeSchema_O")))
                change = xml;
        EXPECT_EQ(change.contains(QStringLiteral("RoomOldNum")), c.declared) << c.fktLogo << " " << c.selector;
    }
}

// One action and the records it must put on the line, in order. The xml passes through Out, so a
// leading "!" is allowed. An empty list means that the action is accepted but sends nothing.
struct SendCase
{
    const char *fktLogo;
    const char *typeAttrs;
    const char *xml;
    QStringList records;
};

// Check-in details covered by the first cases: GuestFormattedname wins over GuestName, a tab in
// the name is sent as a dot, a missing name is sent as 40 blanks, and a departure that is empty or
// has only five digits, such as "51231", is sent as 31.12.2099.
TEST_F(ProdacTest, EachActionBecomesItsRecords)
{
    const QString name = Pad(QStringLiteral("Smith, John"), 40);
    // The guest number is right-aligned in 7 columns. Under CI2 with selector "N" the room takes
    // its place as "    101", and a check-out with GuestShareflag "Y" then sends nothing, whereas
    // PPC still sends its record 12 for a shared guest.
    const QString guest = QStringLiteral("   1270");
    // Ciscom gets these four characters where the other variants get "0000". The last two are the
    // character 0x99, so they are built from QChar and not written into a literal.
    const QString ciscomFill = QStringLiteral("00") + QChar(0x99) + QChar(0x99);
    // A room move sends only record 22, with both rooms right-aligned: "22", " 102", "   1270", "
    // 105". A refusal is record 17, ending in the code of the request it answers: a remote
    // check-out arrives as 62, so "NR" at 09:30 ends in "093062". For wakeups, RecordType 1 turns
    // the code 08 into 18 under PPC but not under CI2, and the value 2 leaves it at 08.
    const SendCase cases[] = {
        {"PPC",
         "",
         R"(<GuestIn RoomNum="101" GuestNum="1270" GuestFormattedname="Smith, John" GuestName="Other" GuestDeparture="251231" Tvright="*3" VideoRight="1" GuestLanguage="EN"/>)",
         {QStringLiteral("21") + Today + QStringLiteral("101 ") + guest + name + QStringLiteral("31.12.2025")
          + QStringLiteral("01111") + QStringLiteral("0000E")}},
        {"PPC",
         "",
         R"(<GuestIn RoomNum="101" GuestNum="1270" GuestName="Tab&#9;Name" GuestDeparture="" Tvright="2" VideoRight="2"/>)",
         {QStringLiteral("21") + Today + QStringLiteral("101 ") + guest + Pad(QStringLiteral("Tab.Name"), 40)
          + QStringLiteral("31.12.2099") + QStringLiteral("11110") + QStringLiteral("0000E")}},
        {"PPC",
         "",
         R"(<GuestIn RoomNum="101" GuestNum="1270" GuestDeparture="51231"/>)",
         {QStringLiteral("21") + Today + QStringLiteral("101 ") + guest + Pad(QStringLiteral(" "), 40)
          + QStringLiteral("31.12.2099") + QStringLiteral("11111") + QStringLiteral("0000E")}},
        {"CI2",
         "",
         R"(<GuestIn RoomNum="101" GuestNum="1270" GuestName="Smith, John" GuestDeparture="251231"/>)",
         {QStringLiteral("21") + Today + QStringLiteral("101 ") + guest + name + QStringLiteral("31.12.2025")
          + QStringLiteral("11111") + ciscomFill + QStringLiteral("E")}},
        {"CI2",
         "CI2_GuestNumSelector=\"N\"",
         R"(<GuestIn RoomNum="101" GuestNum="1270" GuestDeparture="251231"/>)",
         {QStringLiteral("21") + Today + QStringLiteral("101 ") + QStringLiteral("    101")
          + Pad(QStringLiteral(" "), 40) + QStringLiteral("31.12.2025") + QStringLiteral("11111") + ciscomFill
          + QStringLiteral("E")}},
        {"PPC",
         "",
         R"(<GuestdataChange RoomNum="101" GuestNum="1270" GuestName="Smith, John" GuestDeparture="251231" Tvright="0" VideoRight="0"/>)",
         {QStringLiteral("31") + Today + QStringLiteral("101 ") + guest + name + QStringLiteral("31.12.2025")
          + QStringLiteral("01100") + QStringLiteral("0000E")}},
        {"PPC",
         "",
         R"(<GuestdataChange RoomOldNum="102" RoomNum="105" GuestNum="1270" GuestDeparture="251231"/>)",
         {QStringLiteral("22 102   1270 105")}},
        {"PPC",
         "",
         R"(<GuestOut RoomNum="101" GuestNum="1270"/>)",
         {QStringLiteral("12") + Today + QStringLiteral("101 ") + guest}},
        {"PPC", "", R"(<GuestOut RoomNum="101" GuestNum="1270" SwapFlag="Y"/>)", {}},
        {"PPC",
         "",
         R"(<GuestOut RoomNum="101" GuestNum="1270" GuestShareflag="Y"/>)",
         {QStringLiteral("12") + Today + QStringLiteral("101 ") + guest}},
        {"CI2", "CI2_GuestNumSelector=\"N\"", R"(<GuestOut RoomNum="101" GuestNum="1270" GuestShareflag="Y"/>)", {}},
        {"CI2",
         "CI2_GuestNumSelector=\"N\"",
         R"(<GuestOut RoomNum="101" GuestNum="1270" GuestShareflag="N"/>)",
         {QStringLiteral("12") + Today + QStringLiteral("101 ") + QStringLiteral("    101")}},
        {"PPC",
         "",
         R"(<GuestRemoteChko RoomNum="101" GuestNum="1270" AnswerStat="OK" Time="093000"/>)",
         {QStringLiteral("12") + Today + QStringLiteral("101 ") + guest}},
        {"PPC",
         "",
         R"(<GuestRemoteChko RoomNum="101" GuestNum="1270" AnswerStat="NR" Time="093000"/>)",
         {QStringLiteral("17") + Today + QStringLiteral("101 ") + guest + QStringLiteral("093062")}},
        {"PPC",
         "",
         R"(<GuestMess RoomNum="101" GuestNum="1270" MessageText="Call home" Time="141516"/>)",
         {QStringLiteral("34") + Today + QStringLiteral("101 ") + guest + QStringLiteral("14:15:16")
          + Pad(QStringLiteral("Call home"), 40)}},
        {"PPC",
         "",
         R"(<GuestMess RoomNum="101" GuestNum="1270" MessageText="One&#13;&#10;Two&#10;Three"/>)",
         {QStringLiteral("34") + Today + QStringLiteral("101 ") + guest + QStringLiteral("12:00:00")
              + Pad(QStringLiteral("One"), 40),
          QStringLiteral("34") + Today + QStringLiteral("101 ") + guest + QStringLiteral("12:00:00")
              + Pad(QStringLiteral("Two"), 40),
          QStringLiteral("34") + Today + QStringLiteral("101 ") + guest + QStringLiteral("12:00:00")
              + Pad(QStringLiteral("Three"), 40)}},
        {"PPC", "", R"(<GuestMess RoomNum="101" GuestNum="1270" MessageText=""/>)", {}},
        {"PLV",
         "",
         R"(<GuestMessText RoomNum="101" GuestNum="1270"><GuestMessTextItem MessageText=""/></GuestMessText>)",
         {QStringLiteral("17") + Today + QStringLiteral("101 ") + guest + QStringLiteral("12:0054")}},
        {"PLV",
         "",
         R"(<GuestMessText RoomNum="101" GuestNum="1270"><GuestMessTextItem MessageText="Hello" Time="101112"/><GuestMessTextItem MessageText=""/></GuestMessText>)",
         {QStringLiteral("34") + Today + QStringLiteral("101 ") + guest + QStringLiteral("10:11:12")
              + Pad(QStringLiteral("Hello"), 40),
          QStringLiteral("34") + Today + QStringLiteral("101 ") + guest + QStringLiteral("12:00:00")
              + Pad(QString(), 40)}},
        {"PPC",
         "",
         R"(!<GuestMessText RoomNum="101" GuestNum="1270"><GuestMessTextItem MessageText="Hello"/></GuestMessText>)",
         {}},
        {"PPC", "", R"(<WakeupSet RoomNum="101" Date="251231" Time="063000"/>)", {QStringLiteral("0831.12101 06:30")}},
        {"PPC",
         "PPC_Wakeup_RecordType=\"1\" PPC_Wakeup_Date=\"1\"",
         R"(<WakeupSet RoomNum="101" Date="251231" Time="063000"/>)",
         {QStringLiteral("1831.12.2025101 06:30")}},
        {"PPC",
         "PPC_Wakeup_RecordType=\"2\"",
         R"(<WakeupSet RoomNum="101" Date="251231" Time="063000"/>)",
         {QStringLiteral("0831.12101 06:30")}},
        {"CI2",
         "CI2_Wakeup_RecordType=\"1\"",
         R"(<WakeupSet RoomNum="101" Date="251231" Time="063000"/>)",
         {QStringLiteral("0831.12.2025101 06:30")}},
        {"PLV",
         "",
         R"(<WakeupSet RoomNum="101" Date="251231" Time="063000"/>)",
         {QStringLiteral("1831.12.2025101 06:30")}},
        {"PPC", "", R"(<DataresyncStart Date="260105"/>)", {QStringLiteral("411")}},
        {"PPC", "", R"(<DataresyncEnd/>)", {QStringLiteral("410")}},
        {"PPC", "", R"(!<RoomEquipment RoomNum="101"/>)", {}},
        {"PPC", "", R"(<PostAnswer RoomNum="101" AnswerStat="OK"/>)", {}},
        {"PPC", "", R"(<DataThrough Cryptogram="0605.01.202612:00"/>)", {QStringLiteral("0605.01.202612:00")}},
    };
    for (const SendCase &c : cases) {
        // Each case gets its own driver, so options and state of one case cannot reach the next.
        startAs(QString::fromLatin1(c.fktLogo), QString::fromLatin1(c.typeAttrs));
        // The whole list is compared, which also fails on a surplus record or a wrong order.
        EXPECT_EQ(send(Out(c.xml)), c.records) << c.fktLogo << " " << c.xml;
        // This matters most for the cases without records: sending nothing must be the driver's
        // decision and not the result of an error.
        EXPECT_TRUE(sink.errors.empty()) << c.xml << " "
                                         << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
    }
}

// Long text is cut after 38 characters although the text field is 40 wide, so 100 characters give
// lines of 38, 38 and 24.
TEST_F(ProdacTest, AMessageIsCutIntoAtMostTenLinesOf38Characters)
{
    startAs(QStringLiteral("PPC"));
    const QString text(100, u'x');
    // The byte array behind constData lives until the end of the full expression, and Out copies
    // the text into a QString before that, so the pointer stays valid for the call.
    const QStringList lines = send(Out(
        QStringLiteral("<GuestMess RoomNum=\"1\" GuestNum=\"2\" MessageText=\"%1\"/>").arg(text).toUtf8().constData()));
    ASSERT_EQ(lines.size(), 3);
    // The text starts at column 31: 2 for the code, 10 for the date, 4 for the room, 7 for the
    // guest number and 8 for the time.
    EXPECT_EQ(lines[0].mid(31).trimmed().size(), 38);
    EXPECT_EQ(lines[1].mid(31).trimmed().size(), 38);
    EXPECT_EQ(lines[2].mid(31).trimmed().size(), 24);
    // 31 columns of head and 40 of text make 71, also for the shorter last line, because the text
    // field is filled with blanks.
    for (const QString &line : lines)
        EXPECT_EQ(line.size(), 71);

    // Eleven one-word lines lead to ten records, so the limit counts records and the line beyond
    // it is dropped without failing the send.
    QStringList eleven;
    for (int i = 1; i <= 11; ++i)
        eleven.append(QString::number(i));
    EXPECT_EQ(send(Out(QStringLiteral("<GuestMess RoomNum=\"1\" GuestNum=\"2\" MessageText=\"%1\"/>")
                           .arg(eleven.join(QStringLiteral("&#10;")))
                           .toUtf8()
                           .constData()))
                  .size(),
              10);
}

// A bill is sent as one record 23 for each item that has an amount, followed by a record 33 with
// the balance. When the balance is too wide or the answer is negative, no part of the bill goes
// out.
TEST_F(ProdacTest, ABillViewSendsItsItemsAndBalanceOrNothingWhenItCannotBeShown)
{
    startAs(QStringLiteral("PPC"));
    // The room "101 " and the guest number "   1270" follow each other without a separator, which
    // gives the four blanks between them.
    const QString head = Today + QStringLiteral("101    1270");
    const QStringList bill = send(Out(
        R"(<GuestBillBalance RoomNum="101" GuestNum="1270" BalanceAmount="25.5"><GuestBillItem ItemDescription="Movie" ItemAmount="12.5" DepartmentCode="TV" ItemdisplayFlag="1" Date="250102"/><GuestBillItem ItemDescription="No amount"/><GuestBillItem ItemDescription="Bar" ItemAmount="13" DepartmentCode="MB"/></GuestBillBalance>)"));
    // The item without an amount leaves no record. The first item shows its own date, 250102 as
    // 02.01.2025; the last has none and takes today's. Its department column stays blank, where
    // the first item shows TV. Amounts are right-aligned in 9 columns with two decimals.
    EXPECT_EQ(bill, (QStringList{
                        QStringLiteral("2302.01.2025101    1270TV") + Pad(QStringLiteral("Movie"), 32)
                            + QStringLiteral("    12.50"),
                        QStringLiteral("23") + head + QStringLiteral("  ") + Pad(QStringLiteral("Bar"), 32)
                            + QStringLiteral("    13.00"),
                        QStringLiteral("33") + head + QStringLiteral("    25.50"),
                    }));

    // With the multiplier 100 a balance of 12345.67 gives 1234567.00, too
    // wide for the device.
    startAs(QStringLiteral("PPC"), QStringLiteral("BillViewMultiply=\"100\""));
    EXPECT_EQ(prodac().billViewMultiply(), 100.0);
    EXPECT_TRUE(send(Out(R"(<GuestBillBalance RoomNum="101" GuestNum="1270" BalanceAmount="12345.67"/>)")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Bill display not possible - maximum amount exceeded.")));
    // The same driver goes on after the refusal: 10 times 100 gives 1000.00, which fits into the 9
    // columns.
    EXPECT_EQ(send(Out(R"(<GuestBillBalance RoomNum="101" GuestNum="1270" BalanceAmount="10"/>)")),
              QStringList{QStringLiteral("33") + head + QStringLiteral("  1000.00")});

    // The amount alone would fit here, so it is AnswerStat "NR" that stops the bill, with a
    // monitor line of its own.
    EXPECT_TRUE(
        send(Out(R"(<GuestBillBalance RoomNum="101" GuestNum="1270" BalanceAmount="10" AnswerStat="NR"/>)")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Bill display not possible - request unsuccessfull.")));
}

// Zero, an empty value and text that is no number all end at 100, the factor for a currency with
// two decimals. Zero cannot be used as it stands, because amounts are multiplied by this value on
// sending and divided by it on receiving.
TEST_F(ProdacTest, BillViewMultiplyFallsBackToTheCurrencyDecimals)
{
    const struct
    {
        const char *value;
        double multiply;
    } cases[] = {{"1", 1.0}, {"10", 10.0}, {"0.1", 0.1}, {"0", 100.0}, {"", 100.0}, {"abc", 100.0}};
    for (const auto &c : cases) {
        startAs(QStringLiteral("PPC"), QStringLiteral("BillViewMultiply=\"%1\"").arg(QLatin1String(c.value)));
        // The comparison allows for rounding in the last digits, since 0.1 has no exact binary
        // form.
        EXPECT_DOUBLE_EQ(prodac().billViewMultiply(), c.multiply) << c.value;
    }
}

// Without a time no record can be built. The action is dropped with a monitor line, and the error
// list stays empty, so a caller sees no failure.
TEST_F(ProdacTest, AWakeupWithoutTimeIsIgnored)
{
    startAs(QStringLiteral("PPC"));
    EXPECT_TRUE(send(Out(R"(<WakeupSet RoomNum="101" Date="251231"/>)")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("Invalid date or time, record ignored.")));
    EXPECT_TRUE(sink.errors.empty());
}

// One record as it comes from the line and the actions it must produce. An empty list means that
// the variant takes the record without passing anything on.
struct ReceiveCase
{
    const char *fktLogo;
    const char *typeAttrs;
    const char *record;
    std::vector<const char *> actions;
};

// The same code can mean different things by variant. Record 73 is a priced charge with time
// before room under PPC, but a minibar article with room before time under PLV. Record 71 gives a
// room status only under PLV, and record 54 becomes an action there, while PPC and CI2 answer it
// themselves.
TEST_F(ProdacTest, EachRecordOfTheSystemBecomesItsAction)
{
    // The first record reads as 53, 06.06.2002, room 0103, 18:51, amount 19.50, outlet 02. The
    // date turns into 020606, the amount into 1950 without its point, and the outlet also serves
    // as clear text. Setting PPC_RoomNum_LeadingZeros to "R" makes 103 of the room. In record 62 a
    // BillViewMultiply of 100 is divided out again, so 1000.00 arrives as 10.00. Record 91 carries
    // no data, so its action takes date and time from the clock.
    const ReceiveCase cases[] = {
        {"PPC",
         "",
         "5306.06.2002010318:51   19.5002     ",
         {R"(<PostSimple RoomNum="0103" Date="020606" Time="185100" TotalAmount="1950" ClearText="02" SalesOutlet="02" PostType="C"/>)"}},
        {"PPC",
         "PPC_RoomNum_LeadingZeros=\"R\"",
         "5306.06.2002010318:51   19.5002     ",
         {R"(<PostSimple RoomNum="103" Date="020606" Time="185100" TotalAmount="1950" ClearText="02" SalesOutlet="02" PostType="C"/>)"}},
        {"CI2",
         "",
         "5306.06.2002010318:51   19.500 7     ",
         {R"(<PostSimple RoomNum="0103" Date="020606" Time="185100" TotalAmount="1950" ClearText="7" SalesOutlet="7" PostType="C"/>)"}},
        {"PPC", "", "19               103 0001 1", {R"(<RoomEquipment RoomNum="103" RoomStatus="1"/>)"}},
        {"PLV", "", "71xxxxxxxxxx0105xxxxxxxx01", {R"(<RoomEquipment RoomNum="0105" RoomStatus="1"/>)"}},
        {"PLV", "", "71xxxxxxxxxx0105xxxxxxxx00", {R"(<RoomEquipment RoomNum="0105" RoomStatus="0"/>)"}},
        {"PPC", "", "71xxxxxxxxxx0105xxxxxxxx01", {}},
        {"PPC", "", "57", {}},
        {"PLV", "", "54101    1270", {R"(<GuestMessRequest RoomNum="101" GuestNum="1270" RequestType="0"/>)"}},
        {"PLV",
         "",
         "5825.07.2003010109:00:001     ",
         {R"(<WakeupResult RoomNum="0101" Date="030725" Time="090000" AnswerStat="OK"/>)"}},
        {"PPC",
         "",
         "5825.07.2003010109:00:001     ",
         {R"(<WakeupResult RoomNum="0101" Date="030725" Time="090000" AnswerStat="OK"/>)"}},
        {"PLV",
         "",
         "5825.07.2003010109:00:000     ",
         {R"(<WakeupResult RoomNum="0101" Date="030725" Time="090000" AnswerStat="NR"/>)"}},
        {"PPC",
         "",
         "5825.07.2003010109:000:00     ",
         {R"(<WakeupResult RoomNum="0101" Date="030725" Time="090000" AnswerStat="NR"/>)"}},
        {"PPC",
         "",
         "62101       1    10.00 ",
         {R"(<GuestRemoteChko RoomNum="101" GuestNum="1" BalanceAmount="10.00"/>)"}},
        {"PPC",
         "BillViewMultiply=\"100\"",
         "62101       1  1000.00 ",
         {R"(<GuestRemoteChko RoomNum="101" GuestNum="1" BalanceAmount="10.00"/>)"}},
        {"PPC", "", "63101       1", {R"(<GuestBillRequest RoomNum="101" GuestNum="1"/>)"}},
        {"CI2", "", "63101 0000012", {R"(<GuestBillRequest RoomNum="101" GuestNum="12"/>)"}},
        {"PPC",
         "",
         "64   100018.04.200315:25:36101 ",
         {R"(<GuestMessDelete RoomNum="101" GuestNum="1000" Date="030418" Time="152536"/>)"}},
        {"CI2",
         "",
         "64   100018.04.200315:25:36101 ",
         {R"(<GuestMessDelete RoomNum="101" Date="030418" Time="152536"/>)"}},
        {"PPC", "", "91", {R"(<DataResync Date="260105" Time="120000" RequestType="40"/>)"}},
        {"PPC",
         "",
         "7310.06.199909:30104 00002Videogames                          10.50",
         {R"(<PostSimple RoomNum="104" Date="990610" Time="093000" SalesOutlet="00002" ClearText="Videogames" TotalAmount="1050" PostType="C"/>)"}},
        {"PLV",
         "",
         "7310.06.1999010409:30abc712",
         {R"(<PostSimple RoomNum="0104" Date="990610" Time="093000" MinibarArtNum="7" MinibarArticle="12" PostType="M"/>)"}},
    };
    for (const ReceiveCase &c : cases) {
        startAs(QString::fromLatin1(c.fktLogo), QString::fromLatin1(c.typeAttrs));
        EXPECT_EQ(receive(QString::fromUtf8(c.record)), ActionTexts(c.actions)) << c.fktLogo << " " << c.record;
        EXPECT_TRUE(sink.errors.empty()) << c.record << " "
                                         << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
        // None of these records may also cause an answer to the device; the ones that do are
        // covered by TheDriverAnswersSomeRequestsThroughItsSendRoad.
        EXPECT_TRUE(host.queued.empty()) << c.record;
    }
}

// A charge is never lost over an unreadable date or time. Only the broken part is replaced by the
// clock's value; the other part and the amount stay as received.
TEST_F(ProdacTest, AChargeWithABrokenDateOrTimeIsPostedWithTheSystemsOwn)
{
    startAs(QStringLiteral("PPC"));
    EXPECT_EQ(
        receive(QStringLiteral("53ab.cd.efgh010318:51   19.5002")),
        ActionTexts(
            {R"(<PostSimple RoomNum="0103" Date="260105" Time="185100" TotalAmount="1950" ClearText="02" SalesOutlet="02" PostType="C"/>)"}));
    // The message shows the date already rearranged to year, month, day: "ab.cd.efgh" gives "gh",
    // "cd", "ab".
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Error in date: \"ghcdab\", using system date")));
    EXPECT_EQ(
        receive(QStringLiteral("5306.06.20020103xx:51   19.5002")),
        ActionTexts(
            {R"(<PostSimple RoomNum="0103" Date="020606" Time="120000" TotalAmount="1950" ClearText="02" SalesOutlet="02" PostType="C"/>)"}));
    // The seconds are not in the record and are added as "00", so "xx:51" is reported as "xx5100".
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Error in time: \"xx5100\", using system time")));
}

struct AnswerCase
{
    const char *fktLogo;
    const char *typeAttrs;
    const char *record;
    // A QString and not a plain literal, because the expected answers are put together with Today.
    QString answer;
};

// Some requests produce no action for the host: the driver writes the answer itself and queues it
// as a DataThrough action. Each case follows that answer through the queue and out to the device.
TEST_F(ProdacTest, TheDriverAnswersSomeRequestsThroughItsSendRoad)
{
    // Record 56 is answered by 06 with date and time, whatever follows its code. The others get
    // record 17, ending in the time and the code of the request, so "12:0054" answers a 54.
    // Ciscom's guest number "0001270" goes back as "   1270", with blanks for the leading zeros.
    const AnswerCase cases[] = {
        {"PPC", "", "56", QStringLiteral("06") + Today + QStringLiteral("12:00")},
        {"PLV", "", "56whatever", QStringLiteral("06") + Today + QStringLiteral("12:00")},
        {"PPC", "", "54101    1270", QStringLiteral("17") + Today + QStringLiteral("101    127012:0054")},
        {"CI2", "", "54101 0001270", QStringLiteral("17") + Today + QStringLiteral("101    127012:0054")},
        {"PPC", "PPC_Accept_WakeupResults=\"N\"", "5825.07.2003010109:00:001     ",
         QStringLiteral("17") + Today + QStringLiteral("25.07.2003012:0058")},
    };
    for (const AnswerCase &c : cases) {
        startAs(QString::fromLatin1(c.fktLogo), QString::fromLatin1(c.typeAttrs));
        // Anything queued during the start is removed, so that the count below covers only the
        // answer to this record.
        host.queued.clear();
        EXPECT_TRUE(receive(QString::fromUtf8(c.record)).isEmpty()) << c.record;
        EXPECT_EQ(queued(), QStringList{c.answer}) << c.record;
        // The first queue entry is read from here on, so an empty queue has to end the test.
        ASSERT_EQ(host.queued.size(), 1u);
        EXPECT_EQ(host.queued[0].priority, 4);
        EXPECT_TRUE(sink.hasMon(MonMessLvl4, QStringLiteral("Write to send queue: ") + c.answer));
        // The queued DataThrough goes to the device unchanged.
        EXPECT_EQ(send(host.queued[0].record), QStringList{c.answer});
    }
}

TEST_F(ProdacTest, AnUnknownRecordIsShownAndABrokenDocumentFailsTheSend)
{
    startAs(QStringLiteral("PPC"));
    EXPECT_TRUE(receive(QStringLiteral("99")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Received unsupported record.")));
    // An empty record is dropped without even the monitor line that an unknown code gets.
    EXPECT_TRUE(receive(QString()).isEmpty());
    EXPECT_TRUE(sink.mon.empty());

    qint32 result = 0;
    // The document is never closed and cannot be parsed, so the send fails before any record is
    // built.
    EXPECT_TRUE(send(QStringLiteral("<GuestIn"), &result).isEmpty());
    // Only this bit is tested, because the result is a set of flags and others may be set as well.
    EXPECT_EQ(result & 0x40, 0x40);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseProdacClass/Send/")));
    // A failed send reports -1 here, while the failed Init in the next test reports 50.
    EXPECT_EQ(sink.errors[0].msgBox, -1);
}

// The wakeup options must be numeric and PPC_Accept_WakeupResults must be present, otherwise Init
// returns false. For the options set to "x" the error entry is checked too.
TEST_F(ProdacTest, AMissingOrNonNumericWakeupOptionFailsInit)
{
    for (const char *key : {"_Wakeup_Date", "_Wakeup_RecordType"}) {
        startAs(QStringLiteral("PLV"));
        setOption(QString::fromLatin1(key), QStringLiteral("x"));
        // The option is changed after startAs has already brought the driver up, so Init is called
        // again directly to read the new value.
        EXPECT_FALSE(driver->Init(col)) << key;
        ASSERT_FALSE(sink.errors.empty()) << key;
        EXPECT_EQ(sink.errors[0].msgBox, 50);
        EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseProdacClass/Init/"))) << key;
    }
    startAs(QStringLiteral("PPC"));
    // The entry is removed and not just emptied: there is no default for it, and its absence alone
    // fails Init.
    DeleteConf(typePath(), QStringLiteral("PPC_Accept_WakeupResults"));
    EXPECT_FALSE(driver->Init(col));
    // A missing leading-zeros option only keeps the room as it stands.
    startAs(QStringLiteral("PPC"));
    DeleteConf(typePath(), QStringLiteral("PPC_RoomNum_LeadingZeros"));
    // The room keeps its zero as "010", while the blanks before the guest number are still
    // removed.
    EXPECT_EQ(receive(QStringLiteral("63010       1")),
              ActionTexts({R"(<GuestBillRequest RoomNum="010" GuestNum="1"/>)"}));
    EXPECT_TRUE(sink.errors.empty());
}

// The kept action is held under the link name until a link start delivers it. Only one is held,
// and the first one stays.
TEST_F(ProdacTest, AnUndeliveredCheckInIsKeptAndSentFirstAtTheNextLinkStart)
{
    startAs(QStringLiteral("PPC"));
    const QString checkOut = Out(R"(<GuestOut RoomNum="101" GuestNum="1270"/>)");
    // The rig now reports every send as undelivered, which is what makes the driver keep the
    // action.
    sink.sendResultBits = 4;
    send(checkOut);
    QString kept;
    ASSERT_TRUE(GetLinkProtRec(QStringLiteral("QOR1"), kept));
    // The action document is kept, not the finished device record, so it runs through the normal
    // conversion again when it is sent later.
    EXPECT_EQ(kept, checkOut);
    // A second undelivered one does not replace it, nor is an answer kept.
    send(Out(R"(<GuestIn RoomNum="102" GuestNum="1" GuestDeparture="251231"/>)"));
    GetLinkProtRec(QStringLiteral("QOR1"), kept);
    EXPECT_EQ(kept, checkOut);

    sink.sendResultBits = 0;
    host.linkState = LinkStartReq;
    // Only the check-out comes out; the check-in for room 102 that failed after it was not stored
    // and is not repeated.
    EXPECT_EQ(send(QStringLiteral("<LinkStart/>")),
              QStringList{QStringLiteral("12") + Today + QStringLiteral("101    1270")});
    EXPECT_TRUE(sink.received.last().startsWith(QStringLiteral("<LinkAlive")));
    // The entry is removed once delivered, otherwise each further link start would check the guest
    // out again.
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));
}

} // namespace
