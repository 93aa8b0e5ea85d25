// The Hypercom message codec: the message type and primary bitmap, the
// element encodings both ways and the stop at an element that does not read
// whole. No ISO 8583 library is packaged for the stack, so the bitmap bits
// and element numbers are checked by hand against the bytes below.
#include "drivers/pos/HypercomMessage.h"

#include "core/CodePage.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

// A device byte string of hexadecimal digits; blanks are ignored.
QString H(const char *digits)
{
    const std::optional<QString> bytes = HypercomMessage::fromHex(QString::fromLatin1(digits).remove(u' '));
    EXPECT_TRUE(bytes) << digits;
    return bytes.value_or(QString());
}

QString T(const char *text)
{
    return QString::fromLatin1(text);
}

// A sale of 25.00 as a terminal sends it: type 0200; bitmap
// 70 = 0111 0000 -> 2, 3, 4; 3C = 0011 1100 -> 11, 12, 13, 14;
// 04 = 0000 0100 -> 22; 80 -> 25; 28 = 0010 1000 -> 35, 37;
// C0 = 1100 0000 -> 41, 42; the rest none.
QString Sale(const char *processingCode = "000000")
{
    return H("0200 703C048028C00000") + H("16 4111111111111111") + H(processingCode) + H("000000002500")
           + H("000123 101500 0715 2612 0051 00") + H("36 4111111111111111D2612101000000000000") + T("REF1        ")
           + T("TERM0001") + T("SHOP01         ");
}

std::vector<qint32> Numbers(const HypercomMessage::Reading &reading)
{
    std::vector<qint32> numbers;
    for (const HypercomMessage::Element &e : reading.elements)
        numbers.push_back(e.number);
    return numbers;
}

TEST(HypercomMessage, ASaleReadsAsType0200WithItsThirteenElements)
{
    const std::optional<HypercomMessage::Reading> r = HypercomMessage::read(Sale());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->type, 512);
    EXPECT_EQ(r->failed, 0);
    EXPECT_EQ(Numbers(*r), (std::vector<qint32>{2, 3, 4, 11, 12, 13, 14, 22, 25, 35, 37, 41, 42}));
    EXPECT_EQ(r->elements.first().position, 11);
    const std::pair<qint32, const char *> values[] = {
        {2, "4111111111111111"},
        {3, "000000"},
        {4, "000000002500"},
        {11, "000123"},
        {12, "101500"},
        {13, "0715"},
        {14, "2612"},
        {22, "0051"},
        {25, "00"},
        {35, "4111111111111111D2612101000000000000"},
        {37, "REF1"},
        {41, "TERM0001"},
        {42, "SHOP01"},
    };
    for (const auto &[n, value] : values)
        EXPECT_EQ(r->value(n), QString::fromLatin1(value)) << n;
    // Every bit of the bitmap stands for the element of its number.
    for (qint32 n = 0; n <= 65; ++n)
        EXPECT_EQ(HypercomMessage::isSet(r->bitmap, n), r->has(n)) << n;
}

struct ElementCase
{
    const char *bitmap; // 8 bytes
    QString data;
    qint32 element;
    const char *value; // nullptr: the element does not read
    const char *line;  // the first error line
};

TEST(HypercomMessage, EachEncodingReadsAsItsTableSays)
{
    const ElementCase cases[] = {
        // 22: 3 digits in 2 bytes, the pad digit kept.
        {"0000040000000000", H("0900"), 22, "0900", nullptr},
        // 2: 16 digits in 8 bytes; 19 digits in 10 bytes, the F pad a blank.
        {"4000000000000000", H("16 1234567890123456"), 2, "1234567890123456", nullptr},
        {"4000000000000000", H("19 1234567890123456789F"), 2, "1234567890123456789", nullptr},
        // D is a blank in a decimal element, a digit in track 2.
        {"4000000000000000", H("04 12D4"), 2, "12 4", nullptr},
        {"0000000020000000", H("04 12D4"), 35, "12D4", nullptr},
        // 25 digits is 13 bytes, more than the 10 of 19 digits.
        {"4000000000000000", H("25 00000000000000000000000000"), 2, nullptr, "Error: field longer as specified: 13/10"},
        {"4000000000000000", H("25 000000"), 2, nullptr,
         "Error: record too short for reading complete field with length: 13"},
        {"4000000000000000", H("AA 000000"), 2, nullptr, "Error: wrong length information in numeric field: -1"},
        {"0000000000800000", T("TERM00"), 41, nullptr,
         "Error: record too short for reading complete field with length: 8"},
        // 62: text with a 2-byte length.
        {"0000000000000004", H("0005") + T("ABCDE"), 62, "ABCDE", nullptr},
        {"0000000000000004", H("0005") + T("ABC"), 62, nullptr,
         "Error: record too short for reading complete field with length: 5"},
        // 44: at most 25 characters.
        {"0000000000100000", H("26") + QString(26, u'A'), 44, nullptr, "Error: field longer as specified: 26/25"},
        // 1 and 64: raw bytes.
        {"8000000000000000", H("0102030405060708"), 1, "\x01\x02\x03\x04\x05\x06\x07\x08", nullptr},
    };
    for (const ElementCase &c : cases) {
        QStringList lines;
        const QString message = H("0200") + H(c.bitmap) + c.data;
        const std::optional<HypercomMessage::Reading> r
            = HypercomMessage::read(message, [&](const QString &line) { lines.append(line); });
        ASSERT_TRUE(r);
        if (c.value) {
            EXPECT_EQ(r->failed, 0) << c.element << " " << lines.join(u'\n').toStdString();
            EXPECT_EQ(r->value(c.element), QString::fromLatin1(c.value)) << c.element;
            EXPECT_TRUE(lines.isEmpty());
        } else {
            EXPECT_EQ(r->failed, c.element);
            EXPECT_FALSE(r->has(c.element));
            ASSERT_EQ(lines.size(), 2);
            EXPECT_EQ(lines[0], QString::fromLatin1(c.line));
            EXPECT_EQ(lines[1], QStringLiteral("Error: unable to read field (%1) at offset (11) with Length (%2)")
                                    .arg(c.element)
                                    .arg(message.size()));
        }
    }
}

TEST(HypercomMessage, ReadingStopsAtAnElementThatDoesNotReadWhole)
{
    // Element 2 claims 25 digits: had the reader carried on from the same
    // place, the account number's bytes would have become the amount.
    const QString message = H("0200 7000000000000000") + H("25 4111111111111111") + H("000000") + H("000000002500");
    const std::optional<HypercomMessage::Reading> r = HypercomMessage::read(message);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->failed, 2);
    EXPECT_TRUE(r->elements.isEmpty());
    EXPECT_FALSE(r->has(4));
    // A message that ends inside element 37 keeps what stood before it.
    const QString cut = Sale().left(Sale().size() - 30);
    const std::optional<HypercomMessage::Reading> c = HypercomMessage::read(cut);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->failed, 37);
    EXPECT_EQ(Numbers(*c), (std::vector<qint32>{2, 3, 4, 11, 12, 13, 14, 22, 25, 35}));
    EXPECT_FALSE(HypercomMessage::read(H("0200 703C048028C000")));
    EXPECT_TRUE(HypercomMessage::read(H("0200 0000000000000000")));
}

TEST(HypercomMessage, ElementsAreWrittenInTheirEncodings)
{
    EXPECT_EQ(HypercomMessage::packedNumber(QStringLiteral("1234567"), 6), H("234567"));
    EXPECT_EQ(HypercomMessage::packedNumber(QString(), 4), H("0000"));
    EXPECT_EQ(HypercomMessage::packedNumber(QStringLiteral("21"), 3), H("0021"));
    EXPECT_EQ(HypercomMessage::variableText(QStringLiteral("ABCDE"), 999), H("0005") + T("ABCDE"));
    EXPECT_EQ(HypercomMessage::variableText(QStringLiteral("ABCDE"), 25), H("05") + T("ABCDE"));
    QStringList lines;
    const auto collect = [&](const QString &line) { lines.append(line); };
    EXPECT_EQ(HypercomMessage::bitmapOf({1}, collect), H("8000000000000000"));
    EXPECT_EQ(HypercomMessage::bitmapOf({65, 64}, collect), H("0000000000000001"));
    EXPECT_EQ(lines, QStringList{QStringLiteral("Invalid bitmap offset: 65")});
}

TEST(HypercomMessage, RepliesAreWrittenByteForByte)
{
    // 0210: 3 -> byte 1 20; 11, 12, 13 -> byte 2 38; 37, 38, 39 -> byte 5
    // 0E; 41 -> byte 6 80.
    const QMap<qint32, QString> accepted{{3, QStringLiteral("000000")},  {11, QStringLiteral("000123")},
                                         {12, QStringLiteral("101500")}, {13, QStringLiteral("0715")},
                                         {37, QStringLiteral("REF1")},   {38, QStringLiteral("123456")},
                                         {39, QStringLiteral("00")},     {41, QStringLiteral("TERM0001")}};
    EXPECT_EQ(HypercomMessage::write(0x0210, accepted), H("0210 2038 0000 0E80 0000 000000 000123 101500 0715")
                                                            + T("REF1        123456") + T("00") + T("TERM0001"));
    // 0810 of code 92: 62 with its two length bytes (bitmap byte 8 04).
    const QMap<qint32, QString> network{{3, QStringLiteral("920000")},  {11, QStringLiteral("000007")},
                                        {12, QStringLiteral("120000")}, {13, QStringLiteral("0105")},
                                        {39, QStringLiteral("00")},     {62, QStringLiteral("HELLO")}};
    EXPECT_EQ(HypercomMessage::write(0x0810, network),
              H("0810 2038 0000 0200 0004 920000 000007 120000 0105") + T("00") + H("0005") + T("HELLO"));
    // What is written reads back.
    const std::optional<HypercomMessage::Reading> r = HypercomMessage::read(HypercomMessage::write(0x0810, network));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->type, 0x0810);
    EXPECT_EQ(Numbers(*r), (std::vector<qint32>{3, 11, 12, 13, 39, 62}));
    EXPECT_EQ(r->value(62), QStringLiteral("HELLO"));
}

TEST(HypercomMessage, CardElementsAreMaskedWhereverTheMessageIsShown)
{
    const QString sale = Sale();
    const QString shown = HypercomMessage::masked(sale);
    ASSERT_EQ(shown.size(), sale.size());
    const std::optional<HypercomMessage::Reading> r = HypercomMessage::read(sale);
    for (const HypercomMessage::Element &e : r->elements) {
        const bool card = e.number == 2 || e.number == 14 || e.number == 35;
        EXPECT_EQ(shown.mid(e.position - 1, e.bytes) == QString(e.bytes, u'*'), card) << e.number;
    }
    EXPECT_TRUE(shown.contains(QStringLiteral("TERM0001")));
    // Behind an element that does not read nothing can be placed: all masked.
    const QString bad = H("0200 4000000000000000") + H("25 4111111111111111");
    EXPECT_EQ(HypercomMessage::masked(bad), bad.left(10) + QString(bad.size() - 10, u'*'));
    EXPECT_EQ(HypercomMessage::masked(H("411111111111111111")), QString(9, u'*'));
}

} // namespace
