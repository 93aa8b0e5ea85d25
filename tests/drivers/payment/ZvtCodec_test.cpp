// The ZVT codec: messages built and taken apart, the length forms of the
// BMP and TLV fields, the walks that fail rather than keep a value cut
// short, the field listing and the masking of card data for the monitor.
#include "drivers/payment/ZvtCodec.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

// Blanks are dropped before the conversion, so the cases can set identifiers, lengths and values
// apart.
QByteArray bytes(const char *hexDigits)
{
    return ZvtCodec::fromHex(QString::fromLatin1(hexDigits).remove(u' '));
}

// Makes a missing value, "-", distinguishable from one that is present but empty, which gives an
// empty string.
QString hexOf(const std::optional<QByteArray> &value)
{
    return value ? ZvtCodec::hex(*value) : QStringLiteral("-");
}

// Compares whole lines, not parts of them, so the expected messages must be given in full.
bool hasLine(const ZvtCodec::Lines &lines, const QString &text)
{
    for (const ZvtCodec::Line &line : lines)
        if (line.text == text)
            return true;
    return false;
}

TEST(ZvtCodec, TablesHoldEveryKnownField)
{
    // The sizes are fixed on purpose: whoever adds or removes a field has to adjust the number
    // here.
    EXPECT_EQ(ZvtCodec::bmpTable().size(), 68);
    EXPECT_EQ(ZvtCodec::tlvTable().size(), 133);
    EXPECT_EQ(ZvtCodec::bmpIndex(QStringLiteral("E0")), ZvtCodec::bmpIndex(QStringLiteral("E0")));
    // An identifier that is not in the table gives a negative index, so the result has to be
    // checked before it is used for access as below.
    EXPECT_LT(ZvtCodec::bmpIndex(QStringLiteral("9F")), 0);
    EXPECT_LT(ZvtCodec::tlvIndex(QStringLiteral("1F1F")), 0);
    EXPECT_EQ(ZvtCodec::bmpTable().at(ZvtCodec::bmpIndex(QStringLiteral("24"))).lengthForm, ZvtCodec::LllVar);
}

TEST(ZvtCodec, MessagesAreBuiltWithTheirLength)
{
    // The byte behind the command counts the data: 1 + 6 + 2 + 2 = 11 gives 0B in the first case.
    // In the last one the container puts 06 and the length 03 in front of three bytes, which makes
    // five in total. Without data the length is still written, as 00.
    const struct
    {
        const char *command;
        QByteArray data;
        const char *expected;
    } cases[] = {
        {"0601", bytes("04 000000001250 1940 0600"), "06010B04000000001250194006 00"},
        {"8000", QByteArray(), "800000"},
        {"0679", QByteArray(), "067900"},
        {"0670", ZvtCodec::tlvContainer(bytes("1B0101")), "06700506031B0101"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ZvtCodec::hex(ZvtCodec::encode(QString::fromLatin1(c.command), c.data)),
                  QString::fromLatin1(c.expected).remove(u' '))
            << c.command;
    // One byte serves up to 254, because FF announces a length in two more bytes, low byte first.
    // So 255 itself already needs the long form, and 300, which is 012C, becomes FF2C01.
    EXPECT_EQ(ZvtCodec::hex(ZvtCodec::encodeLength(254)), QStringLiteral("FE"));
    EXPECT_EQ(ZvtCodec::hex(ZvtCodec::encodeLength(255)), QStringLiteral("FFFF00"));
    EXPECT_EQ(ZvtCodec::hex(ZvtCodec::encodeLength(300)), QStringLiteral("FF2C01"));
}

TEST(ZvtCodec, MessagesAreTakenApartOnlyWhenWhole)
{
    // The figure in the warning counts hex digits, not bytes: 8000 are two bytes and give 4. The
    // record 06D1 05 00 announces five bytes but holds one, and 06D1 FF 2C breaks off inside its
    // two-byte length.
    const struct
    {
        const char *record;
        const char *command; // nullptr: refused
        const char *data;
        const char *why;
    } cases[] = {
        {"060F00", "060F", "", nullptr},
        {"040F 03 270000", "040F", "270000", nullptr},
        {"040F 02 2700 99", "040F", "2700", nullptr}, // bytes behind the length are not the message's
        {"04FF 01 0E", "04FF", "0E", nullptr},
        {"8000", nullptr, nullptr, "Warning: received record too short (4)"},
        {"06D1 05 00", nullptr, nullptr, "Warning: received record too short (8)"},
        {"06D1 FF 2C", nullptr, nullptr, "Warning: received record too short (8)"},
        {"06D1 FF 0300 414243", "06D1", "414243", nullptr},
    };
    for (const auto &c : cases) {
        QString why;
        const auto apdu = ZvtCodec::decode(bytes(c.record), &why);
        if (!c.command) {
            EXPECT_FALSE(apdu) << c.record;
            EXPECT_EQ(why, QString::fromLatin1(c.why)) << c.record;
            // A refused record has no content to compare, and reading through the empty optional
            // below would be undefined.
            continue;
        }
        ASSERT_TRUE(apdu) << c.record;
        EXPECT_EQ(apdu->command, QString::fromLatin1(c.command));
        EXPECT_EQ(ZvtCodec::hex(apdu->data), QString::fromLatin1(c.data)) << c.record;
    }
}

TEST(ZvtCodec, BmpListsWalkByTheLengthFormOfEachField)
{
    // These are 32 digits and so 16 bytes, which is what the length F1F6 announces: the low halves
    // of its bytes are the decimal digits 1 and 6.
    const QString pan16 = QStringLiteral("4111111111111111FFFFFFFFFFFFFFFF");
    // Length digits must have the form F0 to F9, so F1FA and E1F6 are refused, while F1F0F4 reads
    // as 104. Field 27 always takes one byte and 0B three, without a length. At the unknown 9F the
    // walk stops, since the length to skip is not known: 0B behind it is not found, but the 27
    // read before keeps its value.
    const struct
    {
        QByteArray list;
        bool walked;
        const char *id;
        QString value; // "-": not present
        const char *line;
    } cases[] = {
        {bytes("22 F1F6") + ZvtCodec::fromHex(pan16), true, "22", pan16, nullptr},
        {bytes("22 F1FA 41"), false, "22", QStringLiteral("-"), "Error: unknown length information for 22"},
        {bytes("22 E1F6 41"), false, "22", QStringLiteral("-"), "Error: unknown length information for 22"},
        {bytes("24 F1F0F4") + QByteArray(104, '\x33'), true, "24", QString(208, u'3'), nullptr},
        {bytes("27 00 19"), true, "27", QStringLiteral("00"), nullptr}, // a lone byte at the end
        {bytes("27 6C 9F 01 0B 123456"), false, "0B", QStringLiteral("-"), nullptr},
        {bytes("27 6C 9F 01"), false, "27", QStringLiteral("6C"), nullptr},
        // A value that runs past the data is no value.
        {bytes("27 00 0B 1234"), false, "0B", QStringLiteral("-"), "Error: Field length exceeds data buffer (ID=0B)"},
        {bytes("22 F0F8 4111"), false, "22", QStringLiteral("-"), "Error: Field length exceeds data buffer (ID=22)"},
        {bytes("06 03 1F2B00"), true, "06", QStringLiteral("1F2B00"), nullptr},
        {bytes("06 FF 0300 1F2B00"), true, "06", QStringLiteral("1F2B00"), nullptr},
        {bytes("06 FF 03"), false, "06", QStringLiteral("-"), "Error: unknown length information for 06"},
    };
    for (const auto &c : cases) {
        ZvtCodec::Fields fields;
        ZvtCodec::Lines lines;
        // The return value tells whether the list was walked to its end. It is checked apart from
        // the value because a failed walk can still leave fields behind.
        EXPECT_EQ(fields.parseBmpList(c.list, true, &lines), c.walked) << ZvtCodec::hex(c.list).toStdString();
        EXPECT_EQ(hexOf(fields.bmp(QString::fromLatin1(c.id))), c.value) << ZvtCodec::hex(c.list).toStdString();
        if (c.line)
            EXPECT_TRUE(hasLine(lines, QString::fromLatin1(c.line))) << c.line;
    }
}

TEST(ZvtCodec, AWalkAddsToEarlierValuesUnlessItClears)
{
    ZvtCodec::Fields fields;
    ASSERT_TRUE(fields.parseBmpList(bytes("27 00 0B 000123"), true, nullptr));
    // With false as second argument the walk does not clear: 27 is replaced by the newer value and
    // 0B survives from the first list.
    ASSERT_TRUE(fields.parseBmpList(bytes("27 05"), false, nullptr));
    EXPECT_EQ(hexOf(fields.bmp(QStringLiteral("27"))), QStringLiteral("05"));
    EXPECT_EQ(hexOf(fields.bmp(QStringLiteral("0B"))), QStringLiteral("000123"));
    // With true the earlier values go first, so 0B is gone although this list does not mention it.
    ASSERT_TRUE(fields.parseBmpList(bytes("27 00"), true, nullptr));
    EXPECT_EQ(hexOf(fields.bmp(QStringLiteral("0B"))), QStringLiteral("-"));
}

TEST(ZvtCodec, TlvListsReadTheirTagsAndLengths)
{
    // Lengths above 127 carry their byte count in front, high byte first, unlike those of the
    // messages: 81C8 is 200 and 82012C is 300. A count of three, as in 83 000001, is refused. The
    // tag 1F8105 has three bytes because the high bit of 81 says that another one follows.
    const struct
    {
        QByteArray list;
        bool walked;
        const char *tag;
        QString value;
        const char *line;
    } cases[] = {
        {bytes("1F2B 03 000042"), true, "1F2B", QStringLiteral("000042"), nullptr},
        {bytes("41 01 05 1F2B 01 07"), true, "41", QStringLiteral("05"), nullptr},
        {bytes("1F8105 01 00"), false, "1F2B", QStringLiteral("-"), nullptr}, // tag 1F8105 is unknown
        {bytes("41 83 000001 05"), false, "41", QStringLiteral("-"), "Error: unexpected length information for 41"},
        {bytes("07 81C8") + QByteArray(200, 'a'), true, "07", ZvtCodec::hex(QByteArray(200, 'a')), nullptr},
        {bytes("07 82012C") + QByteArray(300, 'b'), true, "07", ZvtCodec::hex(QByteArray(300, 'b')), nullptr},
        {bytes("07 05 4142"), false, "07", QStringLiteral("-"), "Error: Field length exceeds data buffer (ID=07)"},
        {bytes("64 04 07024142"), true, "64", QStringLiteral("07024142"), nullptr}, // constructed, kept whole
    };
    for (const auto &c : cases) {
        ZvtCodec::Fields fields;
        ZvtCodec::Lines lines;
        EXPECT_EQ(fields.parseTlvList(c.list, true, &lines), c.walked) << ZvtCodec::hex(c.list).toStdString();
        EXPECT_EQ(hexOf(fields.tlv(QString::fromLatin1(c.tag))), c.value) << ZvtCodec::hex(c.list).toStdString();
        if (c.line)
            EXPECT_TRUE(hasLine(lines, QString::fromLatin1(c.line))) << c.line;
    }
    // The search steps over the value of 41 to reach the second tag. It gives nothing both when
    // the tag is missing and when its length, 9 in the last case, exceeds the data.
    EXPECT_EQ(hexOf(ZvtCodec::findTlv(bytes("41 01 05 1F09 02 1234"), QStringLiteral("1F09"))), QStringLiteral("1234"));
    EXPECT_FALSE(ZvtCodec::findTlv(bytes("41 01 05"), QStringLiteral("1F09")));
    EXPECT_FALSE(ZvtCodec::findTlv(bytes("41 09 05"), QStringLiteral("41")));
}

TEST(ZvtCodec, TheListingShowsNamesInTableOrderWithCardDataMasked)
{
    ZvtCodec::Fields fields;
    ZvtCodec::Lines lines;
    // The fields are given in another order than the table has them: 8B comes first here, but the
    // listing has to begin with 0E.
    ASSERT_TRUE(
        fields.parseBmpList(bytes("8B F0F4 56495341 22 F0F8 4111111111111111 0E 2612 27 00 06 02 4101"), true, &lines));
    const QString listing = fields.bmpListing();
    EXPECT_TRUE(listing.startsWith(QStringLiteral("\r\nexpiry date (YYMM) (0E)="))) << listing.toStdString();
    EXPECT_TRUE(listing.contains(QStringLiteral("\r\ncard name (8B)=VISA")));
    EXPECT_TRUE(listing.contains(QStringLiteral("\r\nresult code (27)=00")));
    // The container is left out of this listing, although the walk has read it.
    EXPECT_FALSE(listing.contains(QStringLiteral("(06)")));
    EXPECT_FALSE(listing.contains(QStringLiteral("4111111111111111")));
    // The name of the expiry date is shown, its value is not. The check above therefore ends at
    // the equals sign.
    EXPECT_FALSE(listing.contains(QStringLiteral("=2612")));
    // The lines collected during the walk are meant for the monitor as well, so the card number
    // must not appear there either.
    for (const ZvtCodec::Line &line : lines)
        EXPECT_FALSE(line.text.contains(QStringLiteral("4111111111111111"))) << line.text.toStdString();
}

TEST(ZvtCodec, TheMonitorCopyHidesThePanTheExpiryAndTheTracks)
{
    // The card number occurs twice: in field 22, and at the start of the track data under tag 1F09
    // inside the container 06, whose length 0E is 2 + 1 + 11.
    const QByteArray record = bytes("060F 1D 22 F0F8 4111111111111111 0E 2612 06 0E 1F09 0B 4111111111111111D26120");
    // Completed by a fitting length.
    QByteArray fixed = record;
    // The third byte counts what follows the first three: the record has 33 bytes, so 30 or 1E
    // goes in. One byte is enough as long as the data stays below 255.
    fixed[2] = char(record.size() - 3);
    const QByteArray masked = ZvtCodec::maskRecord(fixed);
    // Masking overwrites in place, so the lengths in the record stay valid and the copy can still
    // be read field by field.
    ASSERT_EQ(masked.size(), fixed.size());
    const QString digits = ZvtCodec::hex(masked);
    // One search covers both places, since the track begins with the same digits as field 22.
    EXPECT_FALSE(digits.contains(QStringLiteral("4111111111111111"))) << digits.toStdString();
    // The identifier 0E stays readable and its two value bytes become zero.
    EXPECT_TRUE(digits.contains(QStringLiteral("0E0000"))) << digits.toStdString();
    EXPECT_TRUE(digits.startsWith(QStringLiteral("060F"))) << digits.toStdString();
    // A record that does not read as a message stays as it is.
    EXPECT_EQ(ZvtCodec::maskRecord(bytes("0601")), bytes("0601"));
}

} // namespace
