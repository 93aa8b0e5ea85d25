/*
 * Tests how keys are made, picked, stored and exchanged. A CryptParamRec carries a key text, a
 * kind and a padding mode, and many tests encipher with one record and decipher with its
 * counterpart. Pool keys are named by a pool number and an index, so two ends can agree on a key
 * without sending it; a key file can replace built-in ones. The choice of key file is global
 * state, which the fixture resets. The RSA tests add the transfer text of a public key and a whole
 * session-key exchange.
 */
#include "core/CryptKeys.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "support/Printers.h"

#include "CryptTestEnv.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace qor;

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

int keyByteCount(const QString &keyText)
{
    return int(QByteArray::fromBase64(StripCryptTag(keyText).toLatin1()).size());
}

class CryptKeys : public ::testing::Test
{
protected:
    void SetUp() override { qortest::useTestCryptFiles(); }
    // Back to the built-in keys, so that no test's key file reaches the next test.
    void TearDown() override { CryptKeyStore::setKeyFile(QString()); }

    QString writeKeyFile(const QString &name, const QByteArray &text)
    {
        const QString path = qortest::cryptTempDir().filePath(name);
        QFile file(path);
        // Truncating lets one name be written again for each case, and the file is closed, and so
        // flushed, when this returns.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        return path;
    }
};

TEST_F(CryptKeys, MethodRecords)
{
    EXPECT_EQ(NewCryptParam(1), (CryptParamRec{S("0"), CryptKind_Base64, 0}));
    EXPECT_EQ(NewCryptParam(2), (CryptParamRec{S("1"), CryptKind_Base64, 0}));
    // Ids without a method here give an empty record and no error.
    for (int id : {0, -1, 5, 6, 7, 8})
        EXPECT_EQ(NewCryptParam(id), CryptParamRec{}) << id;

    // For ids 3 and 4 the key text is no key but a selector, "0;42" for instance: the pool, then
    // an index from 0 to 99.
    static const QRegularExpression selector(QStringLiteral("^(0|20);(\\d{1,2})$"));
    for (const auto &[id, pool] : {std::pair{3, 0}, std::pair{4, 20}}) {
        const CryptParamRec record = NewCryptParam(id);
        const auto match = selector.match(record.KeyText);
        ASSERT_TRUE(match.hasMatch()) << record.KeyText.toStdString();
        EXPECT_EQ(match.captured(1).toInt(), pool);
        EXPECT_EQ(record.CryptKind, CryptKind_Des3Idx);
        EXPECT_EQ(record.PadMode, 0);
    }
}

TEST_F(CryptKeys, PoolIndexesComeFromTheRandomSource)
{
    // A time-seeded generator gives the same index to calls within one tick;
    // two thousand draws must reach nearly every index.
    QSet<int> seen;
    // With 100 indexes, 2000 even draws miss a given one with a chance of about 2 in a billion, so
    // 95 leaves ample room.
    for (int i = 0; i < 2000; ++i) {
        const QString key = NewCryptParam(4).KeyText;
        const int index = key.section(u';', 1).toInt();
        ASSERT_GE(index, 0);
        ASSERT_LE(index, 99);
        seen.insert(index);
    }
    EXPECT_GE(seen.size(), 95);
}

TEST_F(CryptKeys, PoolKeysByIndex)
{
    // The index is passed by reference and corrected in place: 150 becomes 99, and the key is the
    // one for 99.
    qint16 index = 150;
    const QString high = Des3GetIdxKey(20, index);
    EXPECT_EQ(index, 99);
    qint16 last = 99;
    EXPECT_EQ(high, Des3GetIdxKey(20, last));

    // Both pools go into one set, so 200 entries mean that no key occurs twice, within a pool or
    // across the two.
    QSet<QString> keys;
    for (int pool : {0, 20}) {
        for (qint16 i = 0; i < 100; ++i) {
            qint16 at = i;
            const QString key = Des3GetIdxKey(pool, at);
            EXPECT_EQ(at, i);
            EXPECT_TRUE(key.startsWith(S("MorCrypt0S|")));
            EXPECT_EQ(key.size(), 11 + 32);
            EXPECT_EQ(keyByteCount(key), 24);
            keys.insert(key);
        }
    }
    EXPECT_EQ(keys.size(), 200);

    // An unknown pool is no error: it gives an empty key and sets the index to -1, so the caller
    // can tell.
    qint16 any = 3;
    EXPECT_EQ(Des3GetIdxKey(5, any), QString());
    EXPECT_EQ(any, -1);
    any = -1;
    EXPECT_EQ(Des3GetIdxKey(1, any), QString()); // the pool is tested first
    EXPECT_EQ(any, -1);

    // In a known pool a negative index throws, although one that is too high is clamped.
    qint16 negative = -1;
    try {
        Des3GetIdxKey(0, negative);
        ADD_FAILURE() << "no error";
    } catch (const RaisedError &e) {
        EXPECT_EQ(quint32(e.number()), 0x8004006Cu);
        EXPECT_EQ(e.source(), S("CryptModule/Des3GetIdxKey"));
        EXPECT_EQ(e.description(), S("Invalid Des3-Pool(0) or -Index(-1) definition"));
    }
}

TEST_F(CryptKeys, PoolKeyEnciphersWhatThePeerDeciphers)
{
    // Both ends hold the pools; the selector alone names the key.
    const CryptParamRec selected = NewCryptParam(3);
    qint16 index = qint16(selected.KeyText.section(u';', 1).toInt());
    const CryptParamRec key{Des3GetIdxKey(0, index), CryptKind_Des3, 0};
    qint16 peerIndex = index;
    const CryptParamRec peerKey{Des3GetIdxKey(0, peerIndex), CryptKind_Des3, 0};
    EXPECT_EQ(DecryptText(EncryptText(S("4111111111111111"), key, 2), peerKey), S("4111111111111111"));
}

TEST_F(CryptKeys, KeyFileOverridesBuiltInKeys)
{
    qint16 seven = 7;
    // Taken before the override to show that the same index in pool 0 stays as it was; the file
    // names only 20.7.
    const QString builtIn0 = Des3GetIdxKey(0, seven);
    const QString path = writeKeyFile(S("override.keys"),
                                      "# installation keys\n"
                                      "DefaultKey = MorCrypt0S|AAECAwQFBgcICQoLDA0ODxAREhMUFRYX\n"
                                      "\n"
                                      "Pool20.7=ABEiM0RVZneImaq7zN3u/wARIjNEVWZ3\n");
    CryptKeyStore::setKeyFile(path);
    EXPECT_EQ(GetDefCryptParam().KeyText, S("MorCrypt0S|AAECAwQFBgcICQoLDA0ODxAREhMUFRYX"));
    // The file gives this pool key without a tag, and the lookup returns it with one.
    EXPECT_EQ(Des3GetIdxKey(20, seven), S("MorCrypt0S|ABEiM0RVZneImaq7zN3u/wARIjNEVWZ3"));
    EXPECT_EQ(Des3GetIdxKey(0, seven), builtIn0);

    CryptKeyStore::setKeyFile(QString());
    EXPECT_EQ(GetDefCryptParam().KeyText, S("MorCrypt0S|Qw7RdNk2Xp9GvTb4ZsLc8MhFa3UeYo6/"));
}

TEST_F(CryptKeys, BadKeyFilesGiveTheNumberedError)
{
    struct Case
    {
        const char *text;
        const char *reason;
    };
    const Case cases[] = {
        {"Pool0.1=ABEiM0RVZneImaq7zN3u/wARIjNEVWZ3\nzj3mATIljZqsirq1i1S1ENjF0CrueNQF\n", "line 2"},
        {"Pool0.100=ABEiM0RVZneImaq7zN3u/wARIjNEVWZ3\n", "line 1"},
        {"Pool3.1=ABEiM0RVZneImaq7zN3u/wARIjNEVWZ3\n", "line 1"},
        {"Pool0.1=ABEiM0RVZneImaq7zN3u\n", "line 1"},
        {"DefaultKey=Qw7RdNk2Xp9GvTb4ZsLc8MhFa3UeYo6/\n", "line 1"},
    };
    for (const Case &c : cases) {
        CryptKeyStore::setKeyFile(writeKeyFile(S("bad.keys"), c.text));
        try {
            GetDefCryptParam();
            ADD_FAILURE() << c.text;
        } catch (const RaisedError &e) {
            EXPECT_EQ(e.number(), Config_InvValue) << c.text;
            EXPECT_TRUE(e.description().contains(S(c.reason))) << e.description().toStdString();
            // The message names the line but must not quote it, or key text would end up wherever
            // errors are shown.
            EXPECT_FALSE(e.description().contains(S("ABEiM0RVZne"))) << e.description().toStdString();
            EXPECT_FALSE(e.description().contains(S("zj3mATIljZ"))) << e.description().toStdString();
            EXPECT_FALSE(e.description().contains(S("Qw7RdNk2"))) << e.description().toStdString();
        }
    }
    // A key file that was set but does not exist is an error; the built-in keys do not step in.
    CryptKeyStore::setKeyFile(qortest::cryptTempDir().filePath(S("missing.keys")));
    EXPECT_THROW(GetDefCryptParam(), RaisedError);
}

TEST_F(CryptKeys, NewSymmetricKeys)
{
    struct Case
    {
        CryptParamRec (*make)(qint16);
        qint16 bits;
        int kind;
    };
    const Case cases[] = {{NewDes3Key, 192, CryptKind_Des3}, {NewDes3Key, 128, CryptKind_Des3},
                          {NewAesKey, 128, CryptKind_Aes},   {NewAesKey, 192, CryptKind_Aes},
                          {NewAesKey, 256, CryptKind_Aes}};
    for (const Case &c : cases) {
        const CryptParamRec a = c.make(c.bits);
        const CryptParamRec b = c.make(c.bits);
        EXPECT_TRUE(a.KeyText.startsWith(S("MorCrypt0S|")));
        EXPECT_EQ(keyByteCount(a.KeyText), c.bits / 8);
        EXPECT_EQ(a.CryptKind, c.kind);
        EXPECT_EQ(a.PadMode, 0);
        EXPECT_NE(a.KeyText, b.KeyText);
        EXPECT_EQ(DecryptText(EncryptText(S("4111111111111111"), a, 2), a), S("4111111111111111"));
    }
    for (qint16 bits : {qint16(0), qint16(64), qint16(100)}) {
        try {
            NewDes3Key(bits);
            ADD_FAILURE() << bits;
        } catch (const RaisedError &e) {
            EXPECT_EQ(e.number(), Parse_NotSupported);
        }
        EXPECT_THROW(NewAesKey(bits), RaisedError);
    }
}

class RsaKeyTransfer : public CryptKeys
{
protected:
    // One pair is made for the whole suite because RSA key generation is slow. Tests copy a record
    // before they change its padding.
    static void SetUpTestSuite() { pair = new CryptKeyPair(NewRsaKeyPair(1024)); }
    static void TearDownTestSuite()
    {
        delete pair;
        pair = nullptr;
    }
    static CryptKeyPair *pair;
};

CryptKeyPair *RsaKeyTransfer::pair = nullptr;

TEST_F(RsaKeyTransfer, PairRecords)
{
    EXPECT_EQ(pair->PrivKey.CryptKind, CryptKind_RsaPriv);
    EXPECT_EQ(pair->PubKey.CryptKind, CryptKind_RsaPub);
    EXPECT_TRUE(pair->PrivKey.KeyText.startsWith(S("MorCrypt0S|")));
    EXPECT_TRUE(pair->PubKey.KeyText.startsWith(S("MorCrypt0S|")));
    EXPECT_NE(pair->PrivKey.KeyText, pair->PubKey.KeyText);
    EXPECT_EQ(pair->PrivKey.PadMode, 0);
    EXPECT_EQ(pair->PubKey.PadMode, 0);
}

TEST_F(RsaKeyTransfer, ImportedPublicKeyEnciphersWhatThePrivateKeyDeciphers)
{
    const QString exported = ExportRsaKey(pair->PubKey.KeyText);
    ASSERT_TRUE(exported.startsWith(S("MorCrypt0S|")));
    EXPECT_FALSE(StripCryptTag(exported).contains(u'|')) << "the transfer text must not hold the item separator";
    // Tagged and untagged transfer texts import alike.
    const QString imported = ImportRsaKey(exported);
    EXPECT_TRUE(imported.startsWith(S("MorCrypt0S|")));
    EXPECT_EQ(ImportRsaKey(StripCryptTag(exported)), imported);
    // The public half of the private key exports to the same text.
    EXPECT_EQ(ExportRsaKey(pair->PrivKey.KeyText), exported);

    const CryptKeyPair other = NewRsaKeyPair(1024);
    for (int pad = 0; pad <= 3; ++pad) {
        const CryptParamRec peer{imported, CryptKind_RsaPub, pad};
        CryptParamRec own = pair->PrivKey;
        own.PadMode = pad;
        for (int form : {0, 1, 2}) {
            const QString session = NewAesKey(128).KeyText;
            const QString value = EncryptText(session, peer, form);
            // A value enciphered under the public key is tagged with the private kind, the one
            // needed to open it.
            EXPECT_EQ(GetCryptKind(value, 0), CryptKind_RsaPriv);
            EXPECT_EQ(DecryptText(value, own), session) << "pad " << pad << " form " << form;
            CryptParamRec wrong = other.PrivKey;
            wrong.PadMode = pad;
            // OAEP carries a check that a wrong key fails. The other modes may yield garbage
            // without an error, so nothing is expected of them.
            if (pad == CryptPad_Oaep) {
                EXPECT_THROW(DecryptText(value, wrong), RaisedError);
            }
        }
    }
}

TEST_F(RsaKeyTransfer, BadKeysAndTransferTexts)
{
    for (const char *text : {"MorCrypt0S|", "MorCrypt0S|AAECAw==", "not base64 at all", "MorCrypt0S|%%"}) {
        try {
            ImportRsaKey(S(text));
            ADD_FAILURE() << text;
        } catch (const RaisedError &e) {
            EXPECT_EQ(e.number(), Parse_InvAttrValue) << text;
            EXPECT_TRUE(e.source().startsWith(S("CryptModule/ImportRsaKey/")));
        }
        EXPECT_THROW(ExportRsaKey(S(text)), RaisedError) << text;
    }
    // The kind says RSA but the key text holds an AES key, so the kind alone must not be enough.
    const CryptParamRec notRsa{NewAesKey(128).KeyText, CryptKind_RsaPub, 0};
    EXPECT_THROW(EncryptText(S("x"), notRsa, 2), RaisedError);
    // Data longer than the key takes is refused, not cut.
    const CryptParamRec pub{pair->PubKey.KeyText, CryptKind_RsaPub, CryptPad_Oaep};
    // A 1024-bit key takes at most 128 bytes less the padding, so 200 characters cannot fit.
    EXPECT_THROW(EncryptText(QString(200, u'x'), pub, 2), RaisedError);
}

// The exchange as the link routines run it: the offering side sends its
// public key, the answering side returns a new session key under it.
TEST_F(RsaKeyTransfer, KeyExchangeAgreesOnASessionKey)
{
    struct Case
    {
        const char *method;
        int pad;
        int sessionKind;
    };
    const Case cases[] = {{"RsaDes3", CryptPad_Zero, CryptKind_Des3},
                          {"RsaAes", CryptPad_Oaep, CryptKind_Aes},
                          {"RsaAes", CryptPad_Pkcs7, CryptKind_Aes}};
    // Both ends hold this secret beforehand; it encloses the public key on its way.
    const CryptParamRec auth{S("link secret"), CryptKind_Aes, 0};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.method);
        // Offering side.
        CryptKeyPair own = NewRsaKeyPair(1024);
        // Both halves get the same mode, since the peer enciphers with c.pad below and the private
        // key has to undo it.
        own.PrivKey.PadMode = own.PubKey.PadMode = c.pad;
        QString sent = ExportRsaKey(own.PubKey.KeyText);
        // The tag tells the other side which method is meant. For RsaDes3 the exported tag is
        // swapped for tag 5, which reads back as RsaPub below and leads to a triple-DES key; for
        // RsaAes the exported tag stays and leads to AES.
        if (GetCryptMethId(S(c.method)) == CryptMeth_RsaDes3)
            sent = GetCryptTag(5) + StripCryptTag(sent);
        const QString cryptogram = EncryptText(sent, auth, 2);

        // Answering side.
        const QString received = DecryptText(cryptogram, auth);
        ASSERT_TRUE(IsCrypted(received));
        const int kind = GetCryptKind(received, 1);
        const CryptParamRec session = kind == CryptKind_RsaPub ? NewDes3Key(192) : NewAesKey(128);
        EXPECT_EQ(session.CryptKind, c.sessionKind);
        const CryptParamRec peer{ImportRsaKey(StripCryptTag(received)), CryptKind_RsaPub, c.pad};
        // The answer takes the tag form of the cryptogram that came in, so both directions look
        // alike.
        const QString answer = EncryptText(session.KeyText, peer, GetCryptTagForm(cryptogram));

        // Offering side again.
        CryptParamRec agreed{DecryptText(answer, own.PrivKey), c.sessionKind, 0};
        // The answer carries the key text alone; the kind comes from the method the offering side
        // chose.
        EXPECT_EQ(agreed.KeyText, session.KeyText);
        // Enciphered with one side's record and opened with the other's, so kind and padding must
        // agree too.
        EXPECT_EQ(DecryptText(EncryptText(S("4111111111111111"), agreed, 2), session), S("4111111111111111"));
    }
}

} // namespace
