#include "core/FileVersion.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace qor;

namespace {

TEST(CompareVersion, ComparesPartByPart)
{
    struct Case
    {
        const char *a;
        const char *b;
        int expected;
    } cases[] = {
        {"9.6.12.0", "9.6.11.0", 1},
        {"9.6", "9.6.0.0", 0},
        {"7.6.5.9", "7.6.6.0", -1},
        {"7.6.6.0", "7.6.6.0", 0},
        {"10.0", "9.99.99.99", 1},   // numbers, not texts
        {"1.2.3.4.9", "1.2.3.4", 0}, // a fifth part is dropped
        {"V9.6.11.0", "0.9.6.11", 0},
        {"", "0.0.0.0", 0},
        {"", "0.0.0.1", -1},
        {"2024-01-15", "2024.1.15", 0}, // any non-digit separates
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CompareVersion(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(CompareVersion(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST(SplitVersion, NonDigitsSeparateAndEmptyPartsAreZero)
{
    using Parts = std::array<qint32, 4>;
    const std::pair<const char *, Parts> cases[] = {
        {"9.6.11.0", {9, 6, 11, 0}},
        {"V9.6.11.0", {0, 9, 6, 11}},
        {"1..2", {1, 0, 2, 0}},
        {"5", {5, 0, 0, 0}},
        {"", {0, 0, 0, 0}},
        {"2147483647.0", {2147483647, 0, 0, 0}},
        {"007.010", {7, 10, 0, 0}},
    };
    for (const auto &[text, parts] : cases)
        EXPECT_EQ(SplitVersion(text), parts) << text;
}

TEST(SplitVersion, PartBeyond32BitsRaisesOverflow)
{
    for (const char *text : {"2147483648", "1.99999999999", "1.2.3.4294967296"}) {
        try {
            SplitVersion(text);
            ADD_FAILURE() << text;
        } catch (const RaisedError &e) {
            EXPECT_EQ(e.number(), System_Overflow) << text;
        }
    }
    EXPECT_THROW(CompareVersion("1.0", "1.2.99999999999"), RaisedError);
}

// A program image with a fixed version block somewhere after its header.
QByteArray imageWithVersion(quint16 major, quint16 minor, quint16 build, quint16 revision, int at)
{
    QByteArray image(at + 64, 'x');
    uchar *block = reinterpret_cast<uchar *>(image.data() + at);
    qToLittleEndian<quint32>(0xFEEF04BDu, block);
    qToLittleEndian<quint32>(0x00010000u, block + 4);
    qToLittleEndian<quint32>(quint32(major) << 16 | minor, block + 8);
    qToLittleEndian<quint32>(quint32(build) << 16 | revision, block + 12);
    return image;
}

TEST(FileVersion, ReadsTheFourPartsAsUnsignedNumbers)
{
    EXPECT_EQ(FileVersionFromImage(imageWithVersion(9, 6, 11, 0, 256)), "9.6.11.0");
    EXPECT_EQ(FileVersionFromImage(imageWithVersion(5, 0, 40000, 65535, 1024)), "5.0.40000.65535");
}

TEST(FileVersion, IgnoresAMisalignedSignatureAndFindsTheBlockAfterIt)
{
    QByteArray image = imageWithVersion(7, 6, 6, 0, 512);
    image.replace(2, 4, QByteArray("\xBD\x04\xEF\xFE", 4)); // not on a 4-byte boundary
    EXPECT_EQ(FileVersionFromImage(image), "7.6.6.0");
    EXPECT_EQ(FileVersionFromImage(QByteArray("\xBD\x04\xEF\xFE\x00", 5)), ""); // cut short
    EXPECT_EQ(FileVersionFromImage(QByteArray(4096, '\0')), "");
}

TEST(FileVersion, FilesWithoutVersionGiveEmptyText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_EQ(GetFileVersion(dir.filePath("missing.dll")), "");

    QFile plain(dir.filePath("plain.bin"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("no version here");
    plain.close();
    EXPECT_EQ(GetFileVersion(plain.fileName()), "");

    QFile program(dir.filePath("component.dll"));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write(imageWithVersion(6, 1, 7601, 17514, 2048));
    program.close();
    EXPECT_EQ(GetFileVersion(program.fileName()), "6.1.7601.17514");
}

} // namespace
