/*
 * Checks values that carry an eleven-character tag, which names the cipher and the form of the
 * payload behind it. The first groups exercise the tag functions and the kinds that use no cipher.
 * The fixture then sends texts through EncryptText and DecryptText with RSA, triple DES, AES and
 * the configuration protection, in round trips, against fixed vectors and with damaged input. Both
 * calls take kind, key and padding from a CryptParamRec, and refused input shows as a RaisedError.
 * The fixture's tests share one RSA key pair and process-wide key file settings, which are set
 * again before each test.
 */
#include "core/CodePage.h"
#include "core/CryptKeys.h"
#include "core/CryptMethods.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "support/Printers.h"

#include "CryptTestEnv.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

// The 32 Base64 characters behind the tag stand for 24 key bytes, the length of three DES keys.
// DefaultRecordProtectsConfigurationValues compares this text with the built-in record, so the two
// must change together.
const QString DefaultKeyText = QStringLiteral("MorCrypt0S|Qw7RdNk2Xp9GvTb4ZsLc8MhFa3UeYo6/");

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// ---------------------------------------------------------------- tags

TEST(CryptTags, TagOfEveryIdAndBack)
{
    // Entry id - 1 holds the ninth and tenth characters of the tag. RH, RB and RS each stand twice
    // because two ids share the same tag text, so reading the tag back can yield only one of them,
    // the lower.
    const char *letters[] = {"0S", "1S", "RH", "RH", "RB", "RB", "RS", "RS", "DH",
                             "DB", "DS", "DI", "AH", "AB", "AS", "PH", "PB", "PS"};
    for (int id = 1; id <= 18; ++id) {
        const QString tag = GetCryptTag(id);
        EXPECT_EQ(tag, S("MorCrypt") + S(letters[id - 1]) + u'|') << id;
        // 4, 6 and 8 read back as 3, 5 and 7.
        const int expected = (id == 4 || id == 6 || id == 8) ? id - 1 : id;
        EXPECT_EQ(GetCryptTagId(tag + S("payload")), expected) << id;
    }
    // Ids outside 1 to 18 give an empty string instead of an error, so a caller has to check the
    // id or the result.
    for (int id : {0, -1, 19, 100})
        EXPECT_EQ(GetCryptTag(id), QString()) << id;
}

TEST(CryptTags, IsCryptedAndTagIdEdges)
{
    // crypted and tagId are separate because IsCrypted looks only at the pattern: the prefix, two
    // characters and the bar. "MorCryptXY|abc" therefore counts as crypted while its tag id is 0.
    // Null, empty and numeric values are neither.
    struct Case
    {
        Variant value;
        bool crypted;
        int tagId;
    };
    const Case cases[] = {
        {Variant(), false, 0},
        {Variant::null(), false, 0},
        {Variant(S("")), false, 0},
        {Variant(S("MorCrypt0S|")), true, 1},      // empty payload still tagged
        {Variant(S("MorCrypt0S")), false, 0},      // 10 characters
        {Variant(S("MorCrypt0S#abc")), false, 0},  // no bar
        {Variant(S("morcrypt0S|abc")), false, 0},  // case counts
        {Variant(S("MorCryptXY|abc")), true, 0},   // pattern, but no tag of the table
        {Variant(S("MorCryptds|abc")), true, 0},
        {Variant(S("xMorCrypt0S|")), false, 0},
        {Variant(S("MorCryptPB|abc")), true, 17},
        {Variant(42), false, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(IsCrypted(c.value), c.crypted) << c.value.toString().toStdString();
        EXPECT_EQ(GetCryptTagId(c.value), c.tagId) << c.value.toString().toStdString();
    }
}

TEST(CryptTags, FormFromTenthCharacterOnly)
{
    EXPECT_EQ(GetCryptTagForm(S("MorCryptDS|x")), CryptForm_Text);
    EXPECT_EQ(GetCryptTagForm(S("MorCryptDH|x")), CryptForm_Hex);
    EXPECT_EQ(GetCryptTagForm(S("MorCryptDB|x")), CryptForm_Base64);
    EXPECT_EQ(GetCryptTagForm(S("MorCryptDI|x")), CryptForm_Text);
    EXPECT_EQ(GetCryptTagForm(S("abcdefghiH")), CryptForm_Hex); // untagged: not tested
    EXPECT_EQ(GetCryptTagForm(S("abcdefghiB and more")), CryptForm_Base64);
    EXPECT_EQ(GetCryptTagForm(S("short")), CryptForm_Text);
}

TEST(CryptTags, StripAndAdd)
{
    // Stripping removes exactly the first eleven characters, so a later bar stays in the payload.
    // It goes by the pattern, which is why the unknown XY tag is removed too, while a value
    // without the bar comes back whole.
    EXPECT_EQ(StripCryptTag(S("MorCryptAB|payload|more")), S("payload|more"));
    EXPECT_EQ(StripCryptTag(S("MorCryptXY|payload")), S("payload"));
    EXPECT_EQ(StripCryptTag(S("plain text")), S("plain text"));
    EXPECT_EQ(StripCryptTag(S("MorCrypt0S")), S("MorCrypt0S"));

    EXPECT_EQ(AddCryptTag(S("3;17"), 12), S("MorCryptDI|3;17"));
    // Adding a tag also encodes the payload in the form the tag names: "AB" is the bytes 41 and
    // 42, hence "4142" under a hexadecimal tag. The text forms of ids 12 and 7 leave the payload
    // as it is.
    EXPECT_EQ(AddCryptTag(S("AB"), 9), S("MorCryptDH|4142"));
    EXPECT_EQ(AddCryptTag(S("AB"), 4), S("MorCryptRH|4142"));
    EXPECT_EQ(AddCryptTag(S("abc"), 10), S("MorCryptDB|YWJj"));
    EXPECT_EQ(AddCryptTag(S("\u00e9"), 13), S("MorCryptAH|E9")); // the byte in code page 1252
    EXPECT_EQ(AddCryptTag(S("abc"), 7), S("MorCryptRS|abc"));
    // An id without a tag returns the text unchanged and untagged, so the result may be plain
    // text.
    EXPECT_EQ(AddCryptTag(S("abc"), 19), S("abc"));
    EXPECT_EQ(AddCryptTag(S("abc"), 0), S("abc"));
}

TEST(CryptTags, KindOfTagAndKeyUse)
{
    // The two numbers are the kinds expected for key use 0 and key use 1. They differ only for the
    // RSA tags, whose letters do not tell the two RSA kinds apart: the caller's key use picks 2 or
    // 3.
    struct Case
    {
        const char *value;
        int keyUse0;
        int keyUse1;
    };
    const Case cases[] = {
        {"MorCrypt0S|x", 1, 1}, {"MorCrypt1S|x", 1, 1}, {"MorCryptRH|x", 2, 3}, {"MorCryptRB|x", 2, 3},
        {"MorCryptRS|x", 2, 3}, {"MorCryptDH|x", 4, 4}, {"MorCryptDB|x", 4, 4}, {"MorCryptDS|x", 4, 4},
        {"MorCryptDI|x", 6, 6}, {"MorCryptAH|x", 5, 5}, {"MorCryptAB|x", 5, 5}, {"MorCryptAS|x", 5, 5},
        {"MorCryptPH|x", 7, 7}, {"MorCryptPB|x", 7, 7}, {"MorCryptPS|x", 7, 7}, {"MorCryptXY|x", 0, 0},
        {"plain", 0, 0},        {"", 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GetCryptKind(S(c.value), 0), c.keyUse0) << c.value;
        EXPECT_EQ(GetCryptKind(S(c.value), 1), c.keyUse1) << c.value;
        // A tag fits exactly the kind it belongs to; an unknown tag fits none.
        const bool known = GetCryptTagId(S(c.value)) != 0 || !IsCrypted(S(c.value));
        // GetCryptKind answers 0 both for plain text and for the unknown XY tag. CheckCryptKind
        // separates them: plain text fits kind 0, the unknown tag fits no kind, not even 0. That
        // is why known is part of the expected value.
        for (int kind = 0; kind <= 8; ++kind) {
            const CryptParamRec record{QString(), kind, 0};
            EXPECT_EQ(CheckCryptKind(S(c.value), record, 0), known && kind == c.keyUse0)
                << c.value << " kind " << kind;
            EXPECT_EQ(CheckCryptKind(S(c.value), record, 1), known && kind == c.keyUse1)
                << c.value << " kind " << kind;
        }
    }
    EXPECT_FALSE(CheckCryptKind(S("MorCryptXY|x"), CryptParamRec{}, 0));
    EXPECT_TRUE(CheckCryptKind(Variant::null(), CryptParamRec{}, 0));
}

TEST(CryptTags, MethodNamesBothWays)
{
    const char *names[] = {"Base64_0", "Base64_1", "Des3Idx_Ludra_1", "Des3Idx_Kova_1",
                           "RsaDes3",  "RsaAes",   "Dpapi_ConfXml"};
    // Ids start at 1, so the name stands at id - 1. Looking up an unknown name gives 0, and id 0
    // gives the empty name, so 0 works as "no method" in both directions.
    for (int id = 1; id <= 7; ++id) {
        EXPECT_EQ(GetCryptMethName(id), S(names[id - 1]));
        EXPECT_EQ(GetCryptMethId(S(names[id - 1])), id);
    }
    EXPECT_EQ(GetCryptMethName(0), QString());
    EXPECT_EQ(GetCryptMethName(8), QString());
    EXPECT_EQ(GetCryptMethId(S("rsaaes")), 0); // names match exactly
    EXPECT_EQ(GetCryptMethId(S("RsaAes|RsaPad:OAEP")), 0);
    EXPECT_EQ(GetCryptMethId(QString()), 0);
}

// ---------------------------------------------------------------- kinds without a cipher

TEST(CryptKinds, Base64KnownAnswersAndAlphabetChoice)
{
    // The key text selects the alphabet: "0" is standard Base64, "1" the module's own. Any other
    // text, like "key" here, enciphers with the standard alphabet and leaves the choice to the tag
    // when deciphering.
    const CryptParamRec std0{S("0"), CryptKind_Base64, 0};
    const CryptParamRec own1{S("1"), CryptKind_Base64, 0};
    const CryptParamRec named{S("key"), CryptKind_Base64, 0};
    EXPECT_EQ(EncryptText(S("abc"), std0, 1), S("MorCrypt0S|YWJj")); // the form is ignored
    EXPECT_EQ(EncryptText(S("ab"), std0, 0), S("MorCrypt0S|YWI="));
    EXPECT_EQ(EncryptText(S("a"), std0, 2), S("MorCrypt0S|YQ=="));
    EXPECT_EQ(EncryptText(S("abc"), named, 2), S("MorCrypt0S|YWJj"));
    // Missing padding is accepted: "YWI" without its "=" still gives "ab".
    EXPECT_EQ(DecryptText(S("MorCrypt0S|YWI"), std0), S("ab"));
    EXPECT_EQ(DecryptText(S("MorCrypt0S|YQBi"), std0), S("ab")); // "a", NUL, "b": the NUL goes

    const QString own = EncryptText(S("Room 101 \u00e9t\u00e9"), own1, 2);
    ASSERT_TRUE(own.startsWith(S("MorCrypt1S|")));
    // The tags differ anyway, so the comparison starts behind the eleven tag characters; only the
    // payloads can show that the alphabets differ.
    EXPECT_NE(own.mid(11), EncryptText(S("Room 101 \u00e9t\u00e9"), std0, 2).mid(11));
    EXPECT_EQ(DecryptText(own, own1), S("Room 101 \u00e9t\u00e9"));
    // A numeric key decides the alphabet; otherwise the tag does.
    EXPECT_NE(DecryptText(own, std0), S("Room 101 \u00e9t\u00e9"));
    EXPECT_EQ(DecryptText(own, named), S("Room 101 \u00e9t\u00e9"));
    // The numeric key wins over the tag: the tag says 1S, yet key "0" makes the payload read as
    // standard Base64, "YWJj" to "abc".
    EXPECT_EQ(DecryptText(S("MorCrypt1S|YWJj"), std0), S("abc"));
    EXPECT_EQ(EncryptText(QString(), own1, 2), S("MorCrypt1S|"));
}

TEST(CryptKinds, PassThroughPoolAndUnknownKinds)
{
    // An empty record has kind 0, which passes text through both ways and does not even strip a
    // foreign tag. The pool kind only adds its tag or takes it off; the payload stays readable.
    const CryptParamRec none{};
    const CryptParamRec pool{S("20;5"), CryptKind_Des3Idx, 0};
    EXPECT_EQ(EncryptText(S("4111"), none, 2), S("4111"));
    EXPECT_EQ(DecryptText(S("MorCryptAB|xyz"), none), S("MorCryptAB|xyz")); // tag kept
    EXPECT_EQ(EncryptText(S("20;5;proof"), pool, 2), S("MorCryptDI|20;5;proof"));
    EXPECT_EQ(DecryptText(S("MorCryptDI|20;5;proof"), pool), S("20;5;proof"));
    // An unknown kind yields an empty string and raises nothing, so a caller cannot tell it from
    // an enciphered empty text by the result alone.
    for (int kind : {8, -1, 100}) {
        const CryptParamRec odd{S("key"), kind, 0};
        EXPECT_EQ(EncryptText(S("4111"), odd, 2), QString()) << kind;
        EXPECT_EQ(DecryptText(S("MorCryptDB|YWJj"), odd), QString()) << kind;
    }
    // Untagged values pass deciphering under every kind, unchanged.
    for (int kind = 0; kind <= 8; ++kind) {
        // Kind 8 gives an empty string for a tagged value above, but here the untagged value
        // returns unchanged. The check for a tag must therefore come before the choice by kind.
        const CryptParamRec record{DefaultKeyText, kind, 0};
        EXPECT_EQ(DecryptText(S("4111 1111"), record), S("4111 1111")) << kind;
        EXPECT_EQ(DecryptText(QString(), record), QString()) << kind;
    }
}

// ---------------------------------------------------------------- ciphers

class CryptCiphers : public ::testing::Test
{
protected:
    // Generating an RSA pair is slow, so one pair serves the whole suite. The suite owns it
    // through the raw pointer and deletes it at the end; tests copy its records and leave the pair
    // itself as it is.
    static void SetUpTestSuite()
    {
        qortest::useTestCryptFiles();
        pair = new CryptKeyPair(NewRsaKeyPair(1024));
    }
    static void TearDownTestSuite()
    {
        delete pair;
        pair = nullptr;
    }
    // The key file settings are static and outlive a test, so they are put back before each one.
    // The temporary folder stays the same for the whole run, and with it the path of the host key.
    void SetUp() override { qortest::useTestCryptFiles(); }

    // Record to encipher with and record to decipher with, for a kind.
    static std::pair<CryptParamRec, CryptParamRec> records(int kind, int pad)
    {
        // RSA returns two different records, public to encipher and private to decipher. The
        // symmetric ciphers return the same fresh key twice. Any other kind gets the default
        // record, for which pad is not used.
        switch (kind) {
        case CryptKind_RsaPriv:
        case CryptKind_RsaPub: {
            // A private key enciphers with its public half.
            CryptParamRec pub = kind == CryptKind_RsaPub ? pair->PubKey : pair->PrivKey;
            CryptParamRec priv = pair->PrivKey;
            // Both sides need the same padding, since the tag has no place for it. The records are
            // copies, so setting it does not touch the shared pair.
            pub.PadMode = priv.PadMode = pad;
            return {pub, priv};
        }
        case CryptKind_Des3:
        case CryptKind_Aes: {
            CryptParamRec key = kind == CryptKind_Des3 ? NewDes3Key(192) : NewAesKey(128);
            key.PadMode = pad;
            return {key, key};
        }
        default:
            return {GetDefCryptParam(), GetDefCryptParam()};
        }
    }

    static CryptKeyPair *pair;
};

CryptKeyPair *CryptCiphers::pair = nullptr;

TEST_F(CryptCiphers, EveryKindFormAndPaddingRoundTrips)
{
    // Each text is an edge: empty, exactly a whole number of blocks for both block ciphers, and a
    // plain text that itself looks like a tagged value and must still be enciphered. Forty
    // characters fill whole DES blocks but end in the middle of an AES block.
    const QString texts[] = {
        QString(),
        S("4111111111111111"),
        S("MorCrypt0S|Qw7RdNk2Xp9GvTb4ZsLc8MhFa3UeYo6/"),
        S("Z\u00fcrich \u20ac 12,50 \u0081\u009d|"),    // code page 1252, its free bytes too
        QString(S("a")) + QChar(0) + S("b"),            // a NUL that is not at the end
        QString(40, u'x'),
    };
    struct KindCase
    {
        int kind;
        char letter;
    };
    const KindCase kinds[] = {{CryptKind_RsaPriv, 'R'}, {CryptKind_RsaPub, 'R'}, {CryptKind_Des3, 'D'}, {CryptKind_Aes, 'A'},
                              {CryptKind_Conf, 'P'}};
    // Forms 0, 1 and 2 are text, hexadecimal and Base64. The last two entries show that any other
    // number, 7 or -3, falls back to Base64.
    const struct
    {
        int form;
        char letter;
    } forms[] = {{0, 'S'}, {1, 'H'}, {2, 'B'}, {7, 'B'}, {-3, 'B'}};

    for (const KindCase &k : kinds) {
        for (int pad = 0; pad <= 3; ++pad) {
            // The records are made once per kind and padding, so the same key serves all 30
            // combinations of five forms and six texts.
            const auto [enc, dec] = records(k.kind, pad);
            for (const auto &f : forms) {
                for (const QString &plain : texts) {
                    const QString value = EncryptText(plain, enc, f.form);
                    const QString tag = S("MorCrypt") + QLatin1Char(k.letter) + QLatin1Char(f.letter) + u'|';
                    SCOPED_TRACE(testing::Message() << "kind " << k.kind << " pad " << pad << " form "
                                                    << f.form << " plain " << plain.toStdString());
                    EXPECT_TRUE(value.startsWith(tag)) << value.left(11).toStdString();
                    // Key use 1 reads every RSA tag as kind 3, even when the value was made from
                    // the record of the other RSA kind. The remaining tags lead back to the kind
                    // they came from.
                    EXPECT_EQ(GetCryptKind(value, 1), k.letter == 'R' ? 3 : k.kind);
                    // Every string contains the empty string, so the check for readable plain text
                    // would fail on an empty plain text.
                    if (!plain.isEmpty()) {
                        EXPECT_FALSE(value.contains(plain));
                    }
                    EXPECT_EQ(DecryptText(value, dec), plain);
                }
            }
        }
    }
}

TEST_F(CryptCiphers, FreshVectorForEveryValue)
{
    for (int kind : {CryptKind_Des3, CryptKind_Aes, CryptKind_Conf}) {
        const auto [enc, dec] = records(kind, 0);
        // Key and text are the same in both calls, so a difference can come only from a new
        // vector. Without it, equal texts would show as equal values.
        EXPECT_NE(EncryptText(S("4111111111111111"), enc, 2), EncryptText(S("4111111111111111"), enc, 2))
            << kind;
    }
}

TEST_F(CryptCiphers, AesVectorTravelsInFrontInEachForm)
{
    const CryptParamRec key = NewAesKey(128);
    const QString plain = S("4111111111111111"); // one block: PKCS #7 adds a second
    const QString hex = EncryptText(plain, key, 1);
    // Sixteen digits fill one block, so the padding adds another: 32 cipher bytes behind a 16-byte
    // vector. In hexadecimal that makes 11 + 96 = 107 characters.
    EXPECT_EQ(hex.size(), 11 + 2 * (16 + 32));
    const QString b64 = EncryptText(plain, key, 2);
    EXPECT_EQ(b64.size(), 11 + 24 + 44); // two Base64 texts one after the other
    // Sixteen vector bytes become 24 Base64 characters ending in "==", so padding stands in the
    // middle of the payload. Had both parts been encoded together, 48 bytes would give 64
    // characters and no padding; a reader has to split the text after character 24.
    EXPECT_EQ(b64.mid(11 + 22, 2), S("=="));
    const QString text = EncryptText(plain, key, 0);
    EXPECT_EQ(text.size(), 11 + 16 + 32);
    // Without the vector only the cipher follows the tag.
    const QString bare = AesEncryptText(plain, key, 1, 0, false);
    // The 64 digits are the 32 cipher bytes alone. Nothing in the value says that the vector is
    // left out, so both calls have to pass false.
    EXPECT_EQ(bare.size(), 11 + 64);
    EXPECT_EQ(AesDecryptText(bare, key, 0, false), plain);
}

TEST_F(CryptCiphers, KnownAnswers)
{
    // Made with the openssl command-line tool: des-ede3-cbc under the default
    // key with the vector 0011223344556677 in front, PKCS #7.
    const QString legacy = S("MorCryptDB|ABEiM0RVZncdrWQJc/E3ZKjYyuvTO4kg");
    // Unlike AES, triple DES has vector and cipher in a single Base64 text: 32 characters are 24
    // bytes, 8 of vector and 16 of cipher. The default record is of the configuration kind, yet it
    // must read the value just as the triple DES record does.
    EXPECT_EQ(DecryptText(legacy, GetDefCryptParam()), S("Secret-Pa55word"));
    EXPECT_EQ(DecryptText(legacy, CryptParamRec{DefaultKeyText, CryptKind_Des3, 0}), S("Secret-Pa55word"));

    // aes-128-cbc, key 000102..0F, vector F0E0..00.
    const CryptParamRec aes{S("MorCrypt0S|AAECAwQFBgcICQoLDA0ODw=="), CryptKind_Aes, 0};
    EXPECT_EQ(DecryptText(S("MorCryptAB|8ODQwLCgkIBwYFBAMCAQAA==VDF1a+JhfhYYk8fg8Qc3T9ceb9AtH7IZi8CUXqXtsm8="), aes),
              S("4111111111111111"));
    // These are the bytes of the Base64 value above. The vector is in upper case and the cipher in
    // lower case, so both cases of hexadecimal digits have to be read.
    EXPECT_EQ(DecryptText(S("MorCryptAH|F0E0D0C0B0A090807060504030201000"
                            "5431756be2617e161893c7e0f107374fd71e6fd02d1fb2198bc0945ea5edb26f"),
                          aes),
              S("4111111111111111"));
}

TEST_F(CryptCiphers, DefaultRecordProtectsConfigurationValues)
{
    const CryptParamRec def = GetDefCryptParam();
    EXPECT_EQ(def, (CryptParamRec{DefaultKeyText, CryptKind_Conf, 0}));
    EXPECT_EQ(GetCryptKeyBytes(def).size(), 24);
    const QString stored = EncryptText(S("Pa55word"), def, 2);
    EXPECT_TRUE(stored.startsWith(S("MorCryptPB|")));
    EXPECT_EQ(DecryptText(stored, def), S("Pa55word"));

    // The earlier form goes to triple DES only under the default key; under
    // another key of kind 7 it is handed to the protection, which refuses it.
    const QString legacy = Des3EncryptText(S("Pa55word"), def, 2, 0);
    ASSERT_TRUE(legacy.startsWith(S("MorCryptDB|")));
    EXPECT_EQ(DecryptText(legacy, def), S("Pa55word"));
    // This record has the same kind and the same key length as the default; only the key text
    // differs. So the refusal below can depend on nothing but the key.
    const CryptParamRec other{S("MorCrypt0S|AAECAwQFBgcICQoLDA0ODxAREhMUFRYX"), CryptKind_Conf, 0};
    try {
        DecryptText(legacy, other);
        ADD_FAILURE() << "no error";
    } catch (const RaisedError &e) {
        EXPECT_EQ(e.number(), Parse_InvAttrValue);
    }
    // The entropy binds the value: another key text does not unprotect it.
    EXPECT_THROW(DecryptText(stored, other), RaisedError);
}

TEST_F(CryptCiphers, ConvertsTheEarlierStorageForm)
{
    const CryptParamRec def = GetDefCryptParam();
    // An empty result means there is nothing to convert, either because the value already has the
    // new form or because it is plain. A caller must keep the old value then and not store the
    // empty one.
    EXPECT_EQ(ConvConfCrypt(EncryptText(S("x"), def, 2)), QString());
    EXPECT_EQ(ConvConfCrypt(S("plain")), QString());
    const QString converted = ConvConfCrypt(Des3EncryptText(S("Pa55word"), def, 2, 0));
    EXPECT_TRUE(converted.startsWith(S("MorCryptPB|")));
    EXPECT_EQ(DecryptText(converted, def), S("Pa55word"));
    // A key stored as the Base64 of its own key text becomes that key text.
    const QString keyText = S("MorCrypt0S|AAECAwQFBgcICQoLDA0ODxAREhMUFRYX");
    const QString wrapped = QString::fromLatin1(keyText.toLatin1().toBase64());
    const QString convertedKey = ConvConfCrypt(Des3EncryptText(wrapped, def, 2, 0));
    // The 43 characters of the key text make 60 characters of Base64. Only the first 24 of them
    // count, taken as 24 key bytes and written again as Base64 behind the tag, which gives 32
    // characters.
    EXPECT_EQ(DecryptText(convertedKey, def),
              S("MorCrypt0S|") + QString::fromLatin1(wrapped.left(24).toLatin1().toBase64()));
}

TEST_F(CryptCiphers, TripleDesCutsAtTheFirstNulWhenTheTextEndsWithOne)
{
    const CryptParamRec key = NewDes3Key(192);
    const QString plain = QString(S("ab")) + QChar(0) + S("cd") + QChar(0);
    // The trailing NUL triggers the cut, and the cut falls at the first NUL, so "cd" is lost as
    // well. A text with a NUL only in the middle survives, as the round trips show.
    EXPECT_EQ(DecryptText(EncryptText(plain, key, 2), key), S("ab"));
    // The protection cuts nothing.
    EXPECT_EQ(DecryptText(EncryptText(plain, GetDefCryptParam(), 2), GetDefCryptParam()), plain);
}

TEST_F(CryptCiphers, DamagedValuesGiveTheNumberedError)
{
    struct Damage
    {
        const char *what;
        QString (*apply)(const QString &);
    };
    // Taking three characters off leaves an odd number of hexadecimal digits or an incomplete
    // Base64 group. The second entry leaves the bare tag, the third a payload with characters that
    // neither form knows.
    const Damage damages[] = {
        {"truncated", [](const QString &v) { return v.left(v.size() - 3); }},
        {"payload removed", [](const QString &v) { return v.left(11); }},
        {"not of the form", [](const QString &v) { return v.left(11) + S("%%not-a-payload%%"); }},
    };
    for (int kind : {CryptKind_RsaPub, CryptKind_Des3, CryptKind_Aes, CryptKind_Conf}) {
        for (int form : {1, 2}) {
            const auto [enc, dec] = records(kind, kind == CryptKind_RsaPub ? 3 : 2);
            const QString value = EncryptText(S("4111111111111111"), enc, form);
            for (const Damage &d : damages) {
                SCOPED_TRACE(testing::Message() << "kind " << kind << " form " << form << " " << d.what);
                try {
                    const QString got = DecryptText(d.apply(value), dec);
                    ADD_FAILURE() << "deciphered to " << got.toStdString();
                } catch (const RaisedError &e) {
                    // However the value is damaged and whichever cipher reads it, the caller sees
                    // the same error number. The source tells the calls apart by its path.
                    EXPECT_EQ(e.number(), Parse_InvAttrValue);
                    EXPECT_TRUE(e.source().startsWith(S("CryptModule/DecryptText/"))) << e.source().toStdString();
                    // Neither the key nor the value is named.
                    EXPECT_FALSE(e.description().contains(StripCryptTag(dec.KeyText).left(16)));
                    // Error texts may end up in logs, so they must not hold the start of the key,
                    // the plain text or the start of the payload.
                    EXPECT_FALSE(e.description().contains(S("4111")));
                    EXPECT_FALSE(e.description().contains(StripCryptTag(value).left(8)));
                }
            }
        }
    }
}

TEST_F(CryptCiphers, FlippedBitsAreCaught)
{
    // OAEP and the protection's tag detect any change of the cipher bytes.
    for (int kind : {CryptKind_RsaPub, CryptKind_Conf}) {
        const auto [enc, dec] = records(kind, CryptPad_Oaep);
        QString value = EncryptText(S("4111111111111111"), enc, 1);
        // The fifth character from the end lies inside the cipher. It becomes another valid
        // hexadecimal digit, a zero turning into 1 and anything else into 0, so the value still
        // parses and only the integrity check can refuse it. Triple DES and AES in CBC mode have
        // no such check and are not in the list.
        const qsizetype at = value.size() - 5;
        value[at] = value[at] == u'0' ? u'1' : u'0';
        EXPECT_THROW(DecryptText(value, dec), RaisedError) << kind;
    }
}

TEST_F(CryptCiphers, RsaNeedsThePrivateKeyToDecipher)
{
    // The public record enciphers this value without trouble but cannot read it back, and the
    // failure carries the same number as a damaged value.
    const QString value = EncryptText(S("4111"), pair->PubKey, 2);
    try {
        DecryptText(value, pair->PubKey);
        ADD_FAILURE() << "deciphered with the public key";
    } catch (const RaisedError &e) {
        EXPECT_EQ(e.number(), Parse_InvAttrValue);
    }
}

TEST_F(CryptCiphers, TextOutsideTheCodePageIsRefusedNotMangled)
{
    for (int kind : {CryptKind_Des3, CryptKind_Aes, CryptKind_Conf, CryptKind_Base64}) {
        const auto [enc, dec] = records(kind, 0);
        // records() knows no Base64 kind and would return the default record, so this kind gets
        // its own with the standard alphabet. Of the letters below, the first and the last are
        // missing from code page 1252; replacing them silently would change the stored text.
        const CryptParamRec record = kind == CryptKind_Base64 ? CryptParamRec{S("0"), kind, 0} : enc;
        try {
            EncryptText(S("\u0141\u00f3d\u017a"), record, 2);
            ADD_FAILURE() << "enciphered " << kind;
        } catch (const RaisedError &e) {
            EXPECT_EQ(e.number(), Parse_InvAttrValue);
            EXPECT_TRUE(e.source().startsWith(S("CryptModule/EncryptText/")));
        }
    }
}

TEST_F(CryptCiphers, TextsGoThroughTheSystemsAnsiCodePage)
{
    const QString cyrillic = S("\u041c\u043e\u0441\u043a\u0432\u0430 \u2116 5");
    const CryptParamRec key = NewAesKey(128);
    EXPECT_THROW(EncryptText(cyrillic, key, 0), RaisedError);
    // The whole current setting is copied and only the ANSI code page changed, so the other fields
    // keep their values.
    const SystemCodePages western = SystemCodePages::current();
    SystemCodePages pages = western;
    pages.ansiCodePage = 1251;
    SystemCodePages::setCurrent(pages);
    QString value;
    // The setting is process-wide and has to be put back before the test ends. Catching the error
    // here lets the run reach the line that restores it, and the comparison waits until after
    // that.
    EXPECT_NO_THROW(value = EncryptText(cyrillic, key, 0));
    const QString back = DecryptText(value, key);
    SystemCodePages::setCurrent(western);
    EXPECT_EQ(back, cyrillic);
}

TEST_F(CryptCiphers, KeyBytesOfTaggedAndPlainKeyTexts)
{
    // The length is given because the first byte is NUL; without it the expected array would be
    // empty. Only a 0S tag makes the key text Base64. A plain text gives its code page bytes, and
    // one with an AB tag is taken literally, tag included.
    EXPECT_EQ(GetCryptKeyBytes(CryptParamRec{S("MorCrypt0S|AAECAw=="), 4, 0}), QByteArray("\x00\x01\x02\x03", 4));
    EXPECT_EQ(GetCryptKeyBytes(CryptParamRec{S("Auth\u00e9Key"), 4, 0}), QByteArray("Auth\xe9Key"));
    EXPECT_EQ(GetCryptKeyBytes(CryptParamRec{S("MorCryptAB|AAECAw=="), 4, 0}), QByteArray("MorCryptAB|AAECAw=="));
    EXPECT_THROW(GetCryptKeyBytes(CryptParamRec{S("MorCrypt0S|**"), 4, 0}), RaisedError);
    // A pass phrase of any length serves as a key of both ciphers.
    for (int kind : {CryptKind_Des3, CryptKind_Aes}) {
        // The phrase has 11 bytes, which is neither an AES nor a triple DES key length, so the
        // ciphers have to bring it to their own size, the same way on both sides.
        const CryptParamRec phrase{S("link secret"), kind, 0};
        EXPECT_EQ(DecryptText(EncryptText(S("4111"), phrase, 2), phrase), S("4111")) << kind;
    }
}

} // namespace
