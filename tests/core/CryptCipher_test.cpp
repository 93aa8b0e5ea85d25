/*
 * Tests sealing data under a key file of the host, then the byte layout of the symmetric ciphers
 * and the random index. protect and unprotect share a key file whose path is global state set by
 * setHostKeyFile; the file is made when first needed and then reused. A sealed value opens only
 * with the same key file and the same entropy. The fixture gives each test a path of its own and
 * restores the test files afterwards.
 */
#include "core/CryptCipher.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include "CryptTestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace qor;

namespace {

class HostKey : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qortest::useTestCryptFiles();
        counter++;
        // The counter keeps tests from finding each other's key file, and the extra "sub" level
        // means that protect has to make directories as well as the file.
        path = qortest::cryptTempDir().filePath(QStringLiteral("host%1/sub/HostKey.bin").arg(counter));
        CryptCipher::setHostKeyFile(path);
    }
    void TearDown() override { qortest::useTestCryptFiles(); }

    static inline int counter = 0;
    QString path;
    CryptCipher &cipher = CryptCipher::instance();
};

TEST_F(HostKey, MadeOnFirstUseForTheOwnerOnly)
{
    ASSERT_FALSE(QFile::exists(path));
    const QByteArray sealed = cipher.protect("Pa55word", "entropy");
    ASSERT_TRUE(QFile::exists(path));
    const QFileInfo info(path);
    EXPECT_EQ(info.size(), 32);
    // Qt reports the current user's rights apart from the owner's; they are masked out so that
    // only owner, group and others are compared.
    EXPECT_EQ(info.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const auto dirPerms = QFileInfo(info.absolutePath()).permissions();
    EXPECT_FALSE(dirPerms & (QFileDevice::ReadOther | QFileDevice::ReadGroup));

    EXPECT_EQ(cipher.unprotect(sealed, "entropy"), QByteArray("Pa55word"));
    // The same file serves the next value; nothing is made again.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray key = file.readAll();
    cipher.protect("other", "entropy");
    file.seek(0);
    EXPECT_EQ(file.readAll(), key);
}

TEST_F(HostKey, BoundToHostAndEntropy)
{
    const QByteArray sealed = cipher.protect("Pa55word", "entropy");
    EXPECT_THROW(cipher.unprotect(sealed, "other entropy"), RaisedError);
    EXPECT_THROW(cipher.unprotect(sealed, QByteArray()), RaisedError);
    // Another host: another key file.
    CryptCipher::setHostKeyFile(path + QStringLiteral(".other"));
    try {
        cipher.unprotect(sealed, "entropy");
        ADD_FAILURE() << "unprotected on another host";
    } catch (const RaisedError &e) {
        EXPECT_EQ(e.number(), Parse_InvAttrValue);
        EXPECT_EQ(e.source(), QStringLiteral("CryptCipher/Unprotect/"));
    }
}

TEST_F(HostKey, DamagedKeyFileIsReported)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Nine bytes instead of the 32 a key file holds.
    file.write("too short");
    file.close();
    try {
        cipher.protect("x", "y");
        ADD_FAILURE() << "protected under a damaged key file";
    } catch (const RaisedError &e) {
        EXPECT_EQ(e.number(), Config_InvValue);
        EXPECT_TRUE(e.description().contains(path));
    }
}

TEST(CryptCipherLayout, SymmetricCipherBytes)
{
    CryptCipher &cipher = CryptCipher::instance();
    const QByteArray des3Key = cipher.newDes3Key(192);
    const QByteArray aesKey = cipher.newAesKey(256);
    // Vector in front; PKCS #7 always adds, zero padding only fills.
    EXPECT_EQ(cipher.des3Encrypt("12345678", des3Key, 2).size(), 8 + 16);
    EXPECT_EQ(cipher.des3Encrypt("12345678", des3Key, 1).size(), 8 + 8);
    EXPECT_EQ(cipher.des3Encrypt("", des3Key, 1).size(), 8);
    EXPECT_EQ(cipher.des3Decrypt(cipher.des3Encrypt("", des3Key, 1), des3Key, 1), QByteArray());
    EXPECT_EQ(cipher.des3Decrypt(cipher.des3Encrypt("abc", des3Key, 1), des3Key, 1), QByteArray("abc"));
    QByteArray vector;
    // Here the vector goes to the caller through the pointer and not in front of the data: 16
    // bytes plus a full padding block make 32, and mode 1 leaves 16.
    EXPECT_EQ(cipher.aesEncrypt("0123456789abcdef", aesKey, &vector, 0, true).size(), 32);
    EXPECT_EQ(vector.size(), 16);
    EXPECT_EQ(cipher.aesEncrypt("0123456789abcdef", aesKey, &vector, 1, true).size(), 16);
    // New triple-DES keys carry DES parity: every byte has an odd number of bits.
    for (char b : des3Key)
        EXPECT_EQ(__builtin_popcount(quint8(b)) % 2, 1);
}

TEST(CryptCipherLayout, RandomIndexStaysInRange)
{
    CryptCipher &cipher = CryptCipher::instance();
    int counts[3] = {};
    for (int i = 0; i < 3000; ++i) {
        const int n = cipher.randomIndex(3);
        ASSERT_GE(n, 0);
        ASSERT_LT(n, 3);
        counts[n]++;
    }
    // An even spread gives about 1000 for each value with a standard deviation near 26, so 800
    // catches a skewed source without failing by chance.
    for (int c : counts)
        EXPECT_GT(c, 800);
    EXPECT_EQ(cipher.randomIndex(1), 0);
}

} // namespace
