// Tags, methods and the enciphering and deciphering of tagged values.
//
// Text and bytes: every text that is enciphered, and every cipher text shown
// in the text form "S", is converted in the system's ANSI code page (1252
// unless the installation sets another), a single-byte page in which each of
// the 256 byte values stands for one character. A text form therefore carries
// any cipher bytes and reads back unchanged. A text to be enciphered that
// holds a character outside the code page raises an error instead of being
// stored with that character turned into "?".
#include "core/CryptMethods.h"

#include "core/ValueTests.h"
#include "core/ByteConv.h"
#include "core/CryptCipher.h"
#include "core/CryptKeyStore.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <array>
#include <optional>

namespace qor {

namespace {

const QString TagPrefix = QStringLiteral("MorCrypt");
constexpr qsizetype TagLen = 11;
constexpr qint32 TagId_0S = 1;
constexpr qint32 TagId_1S = 2;
constexpr qint32 TagId_DB = 10;

// Kind and form letters of the tag ids 1 to 18.
constexpr std::array<const char *, 18> TagLetters = {
    "0S", "1S", "RH", "RH", "RB", "RB", "RS", "RS", "DH",
    "DB", "DS", "DI", "AH", "AB", "AS", "PH", "PB", "PS",
};

constexpr std::array<const char *, 7> MethNames = {
    "Base64_0", "Base64_1", "Des3Idx_Ludra_1", "Des3Idx_Kova_1", "RsaDes3", "RsaAes", "Dpapi_ConfXml",
};

[[noreturn]] void raiseValue(const QString &step)
{
    throw RaisedError(Parse_InvAttrValue, QString(), step);
}

// The empty code-page text names the system's ANSI code page.
QByteArray ansiBytes(const QString &text)
{
    const QByteArray bytes = TextToBytes(text, QString());
    if (BytesToText(bytes, QString()) != text)
        raiseValue(QStringLiteral("Text has characters outside the ANSI code page"));
    return bytes;
}

QString ansiText(const QByteArray &bytes)
{
    return BytesToText(bytes, QString());
}

QString hexOf(const QByteArray &bytes)
{
    return bytes.isEmpty() ? QString() : BytesToHex(bytes);
}

// Cipher payloads are read strictly: a damaged value is an error, never
// bytes of 0 in place of digits.
QByteArray strictHex(const QString &text)
{
    static const QString digits = QStringLiteral("0123456789abcdefABCDEF");
    bool ok = text.size() % 2 == 0;
    for (qsizetype i = 0; ok && i < text.size(); ++i)
        ok = digits.contains(text.at(i));
    if (!ok)
        raiseValue(QStringLiteral("Payload is no hexadecimal text"));
    return text.isEmpty() ? QByteArray() : HexToBytes(text);
}

// 1 or 0 when the key text is a number (1 only for the number 1), else none.
std::optional<int> numericAlphabet(const QString &keyText)
{
    bool ok = false;
    const double number = keyText.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return number == 1.0 ? 1 : 0;
}

bool hasTagForm(const QString &value)
{
    return value.size() >= TagLen && value.startsWith(TagPrefix) && value.at(TagLen - 1) == u'|';
}

QString tagOf(char kindLetter, char formLetter)
{
    return TagPrefix + QLatin1Char(kindLetter) + QLatin1Char(formLetter) + u'|';
}

char formLetter(qint32 form)
{
    return form == CryptForm_Text ? 'S' : form == CryptForm_Hex ? 'H' : 'B';
}

// Cipher bytes rendered in the form, after the tag of the kind letter.
QString renderCipher(const QByteArray &cipher, char kindLetter, qint32 form)
{
    const char letter = formLetter(form);
    const QString payload = letter == 'S'   ? ansiText(cipher)
                            : letter == 'H' ? hexOf(cipher)
                                            : BytesToBase64(cipher);
    return tagOf(kindLetter, letter) + payload;
}

// Cipher bytes from the payload, by the value's own tag: the routine's H tag
// hexadecimal, its S tag text, everything else Base64.
QByteArray cipherFromPayload(const QString &value, char kindLetter)
{
    const QString payload = StripCryptTag(value);
    if (value.startsWith(tagOf(kindLetter, 'H')))
        return strictHex(payload);
    if (value.startsWith(tagOf(kindLetter, 'S')))
        return ansiBytes(payload);
    return Base64ToBytes(payload);
}

// Runs a routine and puts its label in front of the source of any error.
template<class Routine>
auto labelled(const char *procedure, Routine &&routine)
{
    try {
        return routine();
    } catch (RaisedError &error) {
        error.prependSource(QStringLiteral("CryptModule/%1/").arg(QLatin1String(procedure)));
        throw;
    }
}

// The cipher routines without a vector: key and data bytes, the cipher
// operation, the rendering in the form.
template<class Operation>
QString encipher(const char *procedure, char kindLetter, const QString &plain, const CryptParamRec &record,
                 qint32 form, Operation &&operation)
{
    return labelled(procedure, [&] {
        return renderCipher(operation(ansiBytes(plain), GetCryptKeyBytes(record)), kindLetter, form);
    });
}

// Their way back: cipher bytes by the value's tag, the operation, the text.
template<class Operation>
QString decipher(const char *procedure, char kindLetter, const QString &value, const CryptParamRec &record,
                 Operation &&operation)
{
    return labelled(procedure, [&] {
        const QByteArray keyBytes = GetCryptKeyBytes(record);
        return ansiText(operation(cipherFromPayload(value, kindLetter), keyBytes));
    });
}

QString textOf(const Variant &value)
{
    return value.textForm().value_or(QString());
}

} // namespace

bool IsCrypted(const Variant &value)
{
    return HasValue(value) && hasTagForm(textOf(value));
}

qint32 GetCryptTagId(const Variant &value)
{
    const QString text = textOf(value);
    if (!hasTagForm(text))
        return 0;
    const QString letters = text.mid(TagPrefix.size(), 2);
    for (int i = 0; i < int(TagLetters.size()); ++i) {
        if (letters == QLatin1String(TagLetters[i]))
            return i + 1;
    }
    return 0;
}

QString GetCryptTag(qint32 tagId)
{
    if (tagId < 1 || tagId > qint32(TagLetters.size()))
        return {};
    const char *letters = TagLetters[tagId - 1];
    return tagOf(letters[0], letters[1]);
}

qint32 GetCryptTagForm(const QString &value)
{
    if (value.size() < 10)
        return CryptForm_Text;
    switch (value.at(9).unicode()) {
    case u'H':
        return CryptForm_Hex;
    case u'B':
        return CryptForm_Base64;
    default:
        return CryptForm_Text;
    }
}

QString StripCryptTag(const QString &value)
{
    return hasTagForm(value) ? value.mid(TagLen) : value;
}

QString AddCryptTag(const QString &value, qint32 tagId)
{
    const QString tag = GetCryptTag(tagId);
    if (tag.isEmpty())
        return value;
    return labelled("AddCryptTag", [&] {
        switch (tag.at(9).unicode()) {
        case u'H':
            return tag + hexOf(ansiBytes(value));
        case u'B':
            return tag + BytesToBase64(ansiBytes(value));
        default:
            return tag + value;
        }
    });
}

qint32 GetCryptKind(const Variant &value, qint32 keyUse)
{
    const qint32 id = GetCryptTagId(value);
    if (id == 0)
        return CryptKind_None;
    switch (TagLetters[id - 1][0]) {
    case '0':
    case '1':
        return CryptKind_Base64;
    case 'R':
        return keyUse == 1 ? CryptKind_RsaPub : CryptKind_RsaPriv;
    case 'D':
        return id == 12 ? CryptKind_Des3Idx : CryptKind_Des3;
    case 'A':
        return CryptKind_Aes;
    default:
        return CryptKind_Conf;
    }
}

bool CheckCryptKind(const Variant &value, const CryptParamRec &record, qint32 keyUse)
{
    if (!hasTagForm(textOf(value)))
        return record.CryptKind == CryptKind_None;
    return GetCryptTagId(value) != 0 && GetCryptKind(value, keyUse) == record.CryptKind;
}

QString GetCryptMethName(qint32 methId)
{
    if (methId < 1 || methId > qint32(MethNames.size()))
        return {};
    return QLatin1String(MethNames[methId - 1]);
}

qint32 GetCryptMethId(const QString &methName)
{
    for (int i = 0; i < int(MethNames.size()); ++i) {
        if (methName == QLatin1String(MethNames[i]))
            return i + 1;
    }
    return 0;
}

CryptParamRec GetDefCryptParam()
{
    return {CryptKeyStore::instance().defaultKeyText(), CryptKind_Conf, CryptPad_None};
}

QByteArray GetCryptKeyBytes(const CryptParamRec &record)
{
    return labelled("GetCryptKeyBytes", [&] {
        if (record.KeyText.startsWith(GetCryptTag(TagId_0S)))
            return Base64ToBytes(record.KeyText.mid(TagLen));
        return ansiBytes(record.KeyText);
    });
}

QString EncryptText(const QString &plain, const CryptParamRec &record, qint32 form)
{
    return labelled("EncryptText", [&]() -> QString {
        switch (record.CryptKind) {
        case CryptKind_None:
            return plain;
        case CryptKind_Base64: {
            const int alphabet = numericAlphabet(record.KeyText).value_or(0);
            ansiBytes(plain); // refuses a character outside the code page
            return GetCryptTag(alphabet == 1 ? TagId_1S : TagId_0S) + EncodeBase64Text(plain, alphabet);
        }
        case CryptKind_RsaPriv:
        case CryptKind_RsaPub:
            return RsaEncryptText(plain, record, form, record.PadMode);
        case CryptKind_Des3:
            return Des3EncryptText(plain, record, form, record.PadMode);
        case CryptKind_Aes:
            return AesEncryptText(plain, record, form, record.PadMode, true);
        case CryptKind_Des3Idx:
            return GetCryptTag(12) + plain;
        case CryptKind_Conf:
            return ConfEncryptText(plain, record, form, 0);
        default:
            return QString();
        }
    });
}

QString DecryptText(const QString &value, const CryptParamRec &record)
{
    if (!hasTagForm(value))
        return value;
    return labelled("DecryptText", [&]() -> QString {
        switch (record.CryptKind) {
        case CryptKind_None:
            return value;
        case CryptKind_Base64: {
            const int alphabet = numericAlphabet(record.KeyText)
                                     .value_or(GetCryptTagId(value) == TagId_1S ? 1 : 0);
            return DecodeBase64Text(StripCryptTag(value), alphabet);
        }
        case CryptKind_RsaPriv:
        case CryptKind_RsaPub:
            return RsaDecryptText(value, record, record.PadMode);
        case CryptKind_Des3:
            return Des3DecryptText(value, record, record.PadMode);
        case CryptKind_Aes:
            return AesDecryptText(value, record, record.PadMode, true);
        case CryptKind_Des3Idx:
            return StripCryptTag(value);
        case CryptKind_Conf:
            return ConfDecryptText(value, record);
        default:
            return QString();
        }
    });
}

QString RsaEncryptText(const QString &plain, const CryptParamRec &record, qint32 form, qint32 padMode)
{
    return encipher("RsaEncryptText", 'R', plain, record, form, [&](const QByteArray &data, const QByteArray &key) {
        return CryptCipher::instance().rsaEncrypt(data, key, qint16(padMode));
    });
}

QString RsaDecryptText(const QString &value, const CryptParamRec &record, qint32 padMode)
{
    const QString plain =
        decipher("RsaDecryptText", 'R', value, record, [&](const QByteArray &cipher, const QByteArray &key) {
            return CryptCipher::instance().rsaDecrypt(cipher, key, qint16(padMode));
        });
    return padMode == CryptPad_Zero && plain.endsWith(QChar(0)) ? CutAtNul(plain) : plain;
}

QString Des3EncryptText(const QString &plain, const CryptParamRec &record, qint32 form, qint32 padMode)
{
    return encipher("Des3EncryptText", 'D', plain, record, form, [&](const QByteArray &data, const QByteArray &key) {
        return CryptCipher::instance().des3Encrypt(data, key, qint16(padMode));
    });
}

QString Des3DecryptText(const QString &value, const CryptParamRec &record, qint32 padMode)
{
    const QString plain =
        decipher("Des3DecryptText", 'D', value, record, [&](const QByteArray &cipher, const QByteArray &key) {
            return CryptCipher::instance().des3Decrypt(cipher, key, qint16(padMode));
        });
    return plain.endsWith(QChar(0)) ? CutAtNul(plain) : plain;
}

// The vector travels in front of the cipher bytes, in the same form: for H
// and S simply the first 16 bytes, for B a Base64 text of its own (always 24
// characters) followed by that of the cipher bytes.
QString AesEncryptText(const QString &plain, const CryptParamRec &record, qint32 form, qint32 padMode,
                       bool withVector)
{
    return labelled("AesEncryptText", [&] {
        QByteArray vector;
        const QByteArray cipher = CryptCipher::instance().aesEncrypt(
            ansiBytes(plain), GetCryptKeyBytes(record), &vector, qint16(padMode), withVector);
        if (!withVector)
            return renderCipher(cipher, 'A', form);
        if (formLetter(form) == 'B')
            return tagOf('A', 'B') + BytesToBase64(vector) + BytesToBase64(cipher);
        return renderCipher(vector + cipher, 'A', form);
    });
}

QString AesDecryptText(const QString &value, const CryptParamRec &record, qint32 padMode, bool withVector)
{
    return labelled("AesDecryptText", [&] {
        const QByteArray keyBytes = GetCryptKeyBytes(record);
        QByteArray cipher;
        if (withVector && !value.startsWith(tagOf('A', 'H')) && !value.startsWith(tagOf('A', 'S'))) {
            const QString payload = StripCryptTag(value);
            constexpr qsizetype VectorChars = 24;
            if (payload.size() < VectorChars)
                raiseValue(QStringLiteral("Payload is too short for a vector"));
            cipher = Base64ToBytes(payload.left(VectorChars)) + Base64ToBytes(payload.mid(VectorChars));
        } else {
            cipher = cipherFromPayload(value, 'A');
        }
        return ansiText(CryptCipher::instance().aesDecrypt(cipher, keyBytes, qint16(padMode), withVector));
    });
}

QString ConfEncryptText(const QString &plain, const CryptParamRec &record, qint32 form, qint32 flag)
{
    Q_UNUSED(flag);
    // The key bytes bind the value as the protection's entropy.
    return encipher("ConfEncryptText", 'P', plain, record, form, [](const QByteArray &data, const QByteArray &key) {
        return CryptCipher::instance().protect(data, key);
    });
}

QString ConfDecryptText(const QString &value, const CryptParamRec &record)
{
    if (GetCryptTagId(value) == TagId_DB && record.KeyText == GetDefCryptParam().KeyText)
        return labelled("ConfDecryptText", [&] { return Des3DecryptText(value, record, CryptPad_None); });
    return decipher("ConfDecryptText", 'P', value, record, [](const QByteArray &cipher, const QByteArray &key) {
        return CryptCipher::instance().unprotect(cipher, key);
    });
}

QString ConvConfCrypt(const QString &value)
{
    if (GetCryptTagId(value) != TagId_DB)
        return {};
    return labelled("ConvConfCrypt", [&] {
        const CryptParamRec defaults = GetDefCryptParam();
        QString plain = DecryptText(value, defaults);
        // A key text that was stored as the Base64 of its own text becomes a
        // key text of the first 24 characters.
        const QString keyTag = GetCryptTag(TagId_0S);
        const QString taggedPrefix = BytesToBase64(ansiBytes(keyTag)).chopped(2);
        if (plain.startsWith(taggedPrefix))
            plain = keyTag + BytesToBase64(ansiBytes(plain.left(24)));
        return EncryptText(plain, defaults, CryptForm_Base64);
    });
}

} // namespace qor
