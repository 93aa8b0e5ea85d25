// OpenSSL (EVP) implementation of the cipher operations; the layouts are
// described in the header and must not change.
#include "core/CryptCipher.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <cstring>
#include <memory>

namespace qor {

namespace {

constexpr int Des3BlockLen = 8;
constexpr int AesBlockLen = 16;
constexpr int HostKeyLen = 32;
constexpr int GcmNonceLen = 12;
constexpr int GcmTagLen = 16;
constexpr char ProtectVersion = 1;
constexpr qint16 PadZero = 1;
constexpr qint16 PadOaep = 3;

struct CipherCtxFree
{
    void operator()(EVP_CIPHER_CTX *ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
struct PkeyFree
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct PkeyCtxFree
{
    void operator()(EVP_PKEY_CTX *ctx) const { EVP_PKEY_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;

QString g_hostKeyFile;

[[noreturn]] void raise(qint32 number, const char *procedure, const QString &step)
{
    // The OpenSSL queue may hold details of the failure; they are dropped so
    // that a later, unrelated call does not report them.
    ERR_clear_error();
    throw RaisedError(number, QStringLiteral("CryptCipher/%1/").arg(QLatin1String(procedure)),
                      step);
}

const unsigned char *ubytes(const QByteArray &bytes)
{
    return reinterpret_cast<const unsigned char *>(bytes.constData());
}

unsigned char *ubytes(QByteArray &bytes)
{
    return reinterpret_cast<unsigned char *>(bytes.data());
}

// Key bytes of a length the cipher does not take become a key by SHA-256.
QByteArray derivedKey(const QByteArray &keyBytes, int length)
{
    return QCryptographicHash::hash(keyBytes, QCryptographicHash::Sha256).left(length);
}

const EVP_CIPHER *des3Cipher(const QByteArray &keyBytes, QByteArray *key)
{
    if (keyBytes.size() == 16) {
        *key = keyBytes;
        return EVP_des_ede_cbc();
    }
    *key = keyBytes.size() == 24 ? keyBytes : derivedKey(keyBytes, 24);
    return EVP_des_ede3_cbc();
}

const EVP_CIPHER *aesCipher(const QByteArray &keyBytes, QByteArray *key)
{
    switch (keyBytes.size()) {
    case 16:
        *key = keyBytes;
        return EVP_aes_128_cbc();
    case 24:
        *key = keyBytes;
        return EVP_aes_192_cbc();
    case 32:
        *key = keyBytes;
        return EVP_aes_256_cbc();
    default:
        *key = derivedKey(keyBytes, 32);
        return EVP_aes_256_cbc();
    }
}

// One pass of a block cipher in CBC mode. Zero padding is done here, PKCS #7
// by OpenSSL. False when OpenSSL refuses the data (a wrong key or a damaged
// cipher text shows as a bad final block).
bool runBlockCipher(const EVP_CIPHER *cipher, const QByteArray &key, const QByteArray &vector,
                    bool encrypt, qint16 padMode, QByteArray data, QByteArray *out)
{
    const int block = EVP_CIPHER_get_block_size(cipher);
    const bool zeroPad = padMode == PadZero;
    if (zeroPad) {
        if (encrypt && data.size() % block != 0)
            data.append(QByteArray(block - data.size() % block, '\0'));
        if (!encrypt && data.size() % block != 0)
            return false;
    }
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_CipherInit_ex(ctx.get(), cipher, nullptr, ubytes(key), ubytes(vector),
                                  encrypt ? 1 : 0) != 1)
        return false;
    EVP_CIPHER_CTX_set_padding(ctx.get(), zeroPad ? 0 : 1);
    QByteArray result(data.size() + block, '\0');
    int len = 0;
    int total = 0;
    if (EVP_CipherUpdate(ctx.get(), ubytes(result), &len, ubytes(data), int(data.size())) != 1)
        return false;
    total = len;
    if (EVP_CipherFinal_ex(ctx.get(), ubytes(result) + total, &len) != 1)
        return false;
    total += len;
    result.truncate(total);
    if (zeroPad && !encrypt) {
        while (!result.isEmpty() && result.back() == '\0')
            result.chop(1);
    }
    *out = result;
    return true;
}

// A DER key: a SubjectPublicKeyInfo, or (also, or only when privateOnly) a
// private key. Only RSA keys are taken.
Pkey readRsaKey(const QByteArray &der, bool privateOnly)
{
    Pkey key;
    const unsigned char *p = ubytes(der);
    if (!privateOnly)
        key.reset(d2i_PUBKEY(nullptr, &p, long(der.size())));
    if (!key) {
        p = ubytes(der);
        key.reset(d2i_AutoPrivateKey(nullptr, &p, long(der.size())));
    }
    ERR_clear_error();
    if (key && !EVP_PKEY_is_a(key.get(), "RSA"))
        key.reset();
    return key;
}

QByteArray publicDer(EVP_PKEY *key)
{
    unsigned char *buffer = nullptr;
    const int len = i2d_PUBKEY(key, &buffer);
    if (len <= 0)
        return {};
    QByteArray der(reinterpret_cast<const char *>(buffer), len);
    OPENSSL_free(buffer);
    return der;
}

QByteArray privateDer(EVP_PKEY *key)
{
    unsigned char *buffer = nullptr;
    const int len = i2d_PrivateKey(key, &buffer);
    if (len <= 0)
        return {};
    QByteArray der(reinterpret_cast<const char *>(buffer), len);
    OPENSSL_clear_free(buffer, size_t(len));
    return der;
}

bool setRsaPadding(EVP_PKEY_CTX *ctx, qint16 padMode)
{
    if (padMode == PadOaep) {
        return EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_OAEP_PADDING) > 0
               && EVP_PKEY_CTX_set_rsa_oaep_md(ctx, EVP_sha1()) > 0;
    }
    return EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) > 0;
}

// Enciphers with a public key (or a private key's public half), or
// deciphers with a private key.
QByteArray runRsa(bool encrypt, const QByteArray &in, const QByteArray &keyBytes, qint16 padMode)
{
    const char *procedure = encrypt ? "RsaEncrypt" : "RsaDecrypt";
    Pkey key = readRsaKey(keyBytes, !encrypt);
    if (!key)
        raise(Parse_InvAttrValue, procedure,
              encrypt ? QStringLiteral("Key is no RSA key") : QStringLiteral("Key is no RSA private key"));
    PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
    const auto run = encrypt ? EVP_PKEY_encrypt : EVP_PKEY_decrypt;
    size_t len = 0;
    if (!ctx || (encrypt ? EVP_PKEY_encrypt_init(ctx.get()) : EVP_PKEY_decrypt_init(ctx.get())) <= 0
        || !setRsaPadding(ctx.get(), padMode)
        || run(ctx.get(), nullptr, &len, ubytes(in), size_t(in.size())) <= 0)
        raise(Err_Global, procedure, QStringLiteral("RSA cipher cannot be set up"));
    QByteArray out(qsizetype(len), '\0');
    if ((!encrypt && in.size() != EVP_PKEY_get_size(key.get()))
        || run(ctx.get(), ubytes(out), &len, ubytes(in), size_t(in.size())) <= 0)
        raise(Parse_InvAttrValue, procedure,
              encrypt ? QStringLiteral("Data too long for the RSA key and padding")
                      : QStringLiteral("Value does not decipher under the RSA key and padding"));
    out.truncate(qsizetype(len));
    return out;
}

} // namespace

CryptCipher &CryptCipher::instance()
{
    static CryptCipher cipher;
    return cipher;
}

void CryptCipher::setHostKeyFile(const QString &path)
{
    g_hostKeyFile = path;
}

QString CryptCipher::hostKeyFile()
{
    if (!g_hostKeyFile.isEmpty())
        return g_hostKeyFile;
    const QString fromEnv = qEnvironmentVariable("QOR5_HOST_KEY_FILE");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Qor5/HostKey.bin");
}

// The host key, read from its file, or made and written there (owner-only)
// when the file does not exist yet.
QByteArray CryptCipher::hostKey()
{
    const QMutexLocker lock(&m_hostKeyMutex);
    const QString path = hostKeyFile();
    if (path == m_hostKeyPath && m_hostKey.size() == HostKeyLen)
        return m_hostKey;

    QFile file(path);
    if (!file.exists()) {
        const QFileInfo info(path);
        QDir dir = info.absoluteDir();
        if (!dir.exists()) {
            if (!dir.mkpath(QStringLiteral(".")))
                raise(Config_InvValue, "HostKey",
                      QStringLiteral("Host key folder cannot be created: \"%1\"").arg(dir.path()));
            QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                  | QFileDevice::ExeOwner);
        }
        // Written under a temporary name and renamed, so that a second
        // process never reads half a key; the first one to rename wins.
        const QByteArray key = randomBytes(HostKeyLen);
        const QString temp = path + QStringLiteral(".%1.tmp").arg(QCoreApplication::applicationPid());
        QFile out(temp);
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            || out.write(key) != key.size() || !out.flush()) {
            out.remove();
            raise(Config_InvValue, "HostKey",
                  QStringLiteral("Host key file cannot be written: \"%1\"").arg(path));
        }
        out.close();
        if (!QFile::rename(temp, path))
            QFile::remove(temp);
    }
    if (!file.open(QIODevice::ReadOnly))
        raise(Config_InvValue, "HostKey",
              QStringLiteral("Host key file cannot be read: \"%1\"").arg(path));
    const QByteArray key = file.readAll();
    if (key.size() != HostKeyLen)
        raise(Config_InvValue, "HostKey",
              QStringLiteral("Host key file holds no key: \"%1\"").arg(path));
    m_hostKeyPath = path;
    m_hostKey = key;
    return key;
}

QByteArray CryptCipher::protect(const QByteArray &plain, const QByteArray &entropy)
{
    const QByteArray key = hostKey();
    const QByteArray nonce = randomBytes(GcmNonceLen);
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    QByteArray cipher(plain.size(), '\0');
    QByteArray tag(GcmTagLen, '\0');
    int len = 0;
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, ubytes(key), ubytes(nonce)) != 1
        || (!entropy.isEmpty()
            && EVP_EncryptUpdate(ctx.get(), nullptr, &len, ubytes(entropy), int(entropy.size())) != 1)
        || EVP_EncryptUpdate(ctx.get(), ubytes(cipher), &len, ubytes(plain), int(plain.size())) != 1
        || EVP_EncryptFinal_ex(ctx.get(), ubytes(cipher) + len, &len) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, GcmTagLen, tag.data()) != 1)
        raise(Err_Global, "Protect", QStringLiteral("Protection cipher failed"));
    return QByteArray(1, ProtectVersion) + nonce + cipher + tag;
}

QByteArray CryptCipher::unprotect(const QByteArray &protectedBytes, const QByteArray &entropy)
{
    if (protectedBytes.size() < 1 + GcmNonceLen + GcmTagLen || protectedBytes.at(0) != ProtectVersion)
        raise(Parse_InvAttrValue, "Unprotect", QStringLiteral("Protected value has no valid form"));
    const QByteArray key = hostKey();
    const QByteArray nonce = protectedBytes.mid(1, GcmNonceLen);
    const QByteArray cipher =
        protectedBytes.mid(1 + GcmNonceLen, protectedBytes.size() - 1 - GcmNonceLen - GcmTagLen);
    QByteArray tag = protectedBytes.right(GcmTagLen);
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    QByteArray plain(cipher.size(), '\0');
    int len = 0;
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, ubytes(key), ubytes(nonce)) != 1
        || (!entropy.isEmpty()
            && EVP_DecryptUpdate(ctx.get(), nullptr, &len, ubytes(entropy), int(entropy.size())) != 1)
        || EVP_DecryptUpdate(ctx.get(), ubytes(plain), &len, ubytes(cipher), int(cipher.size())) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, GcmTagLen, tag.data()) != 1
        || EVP_DecryptFinal_ex(ctx.get(), ubytes(plain) + len, &len) != 1)
        raise(Parse_InvAttrValue, "Unprotect",
              QStringLiteral("Protected value does not unprotect on this host with this key"));
    return plain;
}

QByteArray CryptCipher::rsaEncrypt(const QByteArray &data, const QByteArray &keyBytes, qint16 padMode)
{
    return runRsa(true, data, keyBytes, padMode);
}

QByteArray CryptCipher::rsaDecrypt(const QByteArray &cipher, const QByteArray &keyBytes, qint16 padMode)
{
    return runRsa(false, cipher, keyBytes, padMode);
}

QByteArray CryptCipher::aesEncrypt(const QByteArray &data, const QByteArray &keyBytes, QByteArray *vector,
                                   qint16 padMode, bool vectorInFront)
{
    QByteArray key;
    const EVP_CIPHER *cipher = aesCipher(keyBytes, &key);
    const QByteArray iv = vectorInFront ? randomBytes(AesBlockLen) : QByteArray(AesBlockLen, '\0');
    QByteArray out;
    if (!runBlockCipher(cipher, key, iv, true, padMode, data, &out))
        raise(Err_Global, "AesEncrypt", QStringLiteral("AES cipher failed"));
    if (vector)
        *vector = iv;
    return out;
}

QByteArray CryptCipher::aesDecrypt(const QByteArray &cipher, const QByteArray &keyBytes, qint16 padMode,
                                   bool vectorInFront)
{
    QByteArray key;
    const EVP_CIPHER *evp = aesCipher(keyBytes, &key);
    const int ivLen = vectorInFront ? AesBlockLen : 0;
    const QByteArray iv = vectorInFront ? cipher.left(AesBlockLen) : QByteArray(AesBlockLen, '\0');
    // A zero-padded empty text enciphers to nothing.
    const int minLen = ivLen + (padMode == PadZero ? 0 : AesBlockLen);
    QByteArray out;
    if (cipher.size() < minLen || (cipher.size() - ivLen) % AesBlockLen != 0
        || !runBlockCipher(evp, key, iv, false, padMode, cipher.mid(ivLen), &out))
        raise(Parse_InvAttrValue, "AesDecrypt",
              QStringLiteral("Value does not decipher under the AES key and padding"));
    return out;
}

QByteArray CryptCipher::des3Encrypt(const QByteArray &data, const QByteArray &keyBytes, qint16 padMode)
{
    QByteArray key;
    const EVP_CIPHER *cipher = des3Cipher(keyBytes, &key);
    const QByteArray iv = randomBytes(Des3BlockLen);
    QByteArray out;
    if (!runBlockCipher(cipher, key, iv, true, padMode, data, &out))
        raise(Err_Global, "Des3Encrypt", QStringLiteral("Triple-DES cipher failed"));
    return iv + out;
}

QByteArray CryptCipher::des3Decrypt(const QByteArray &cipher, const QByteArray &keyBytes, qint16 padMode)
{
    QByteArray key;
    const EVP_CIPHER *evp = des3Cipher(keyBytes, &key);
    QByteArray out;
    // A zero-padded empty text enciphers to the vector alone.
    const int minLen = padMode == PadZero ? Des3BlockLen : 2 * Des3BlockLen;
    if (cipher.size() < minLen || cipher.size() % Des3BlockLen != 0
        || !runBlockCipher(evp, key, cipher.left(Des3BlockLen), false, padMode,
                           cipher.mid(Des3BlockLen), &out))
        raise(Parse_InvAttrValue, "Des3Decrypt",
              QStringLiteral("Value does not decipher under the triple-DES key and padding"));
    return out;
}

QStringList CryptCipher::newRsaKeyPair(qint16 bits)
{
    Pkey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t(bits < 0 ? 0 : bits)));
    if (!key)
        raise(Parse_NotSupported, "NewRsaKeyPair",
              QStringLiteral("RSA key pair of %1 bits cannot be made").arg(bits));
    const QByteArray pub = publicDer(key.get());
    const QByteArray priv = privateDer(key.get());
    if (pub.isEmpty() || priv.isEmpty())
        raise(Err_Global, "NewRsaKeyPair", QStringLiteral("RSA key pair cannot be written"));
    return {QString::fromLatin1(pub.toBase64()), QString::fromLatin1(priv.toBase64())};
}

QString CryptCipher::exportKey(const QByteArray &keyBytes)
{
    Pkey key = readRsaKey(keyBytes, false);
    const QByteArray der = key ? publicDer(key.get()) : QByteArray();
    if (der.isEmpty())
        raise(Parse_InvAttrValue, "ExportKey", QStringLiteral("Key is no RSA key"));
    return QString::fromLatin1(der.toBase64());
}

QByteArray CryptCipher::importKey(const QString &transferText)
{
    const auto decoded = QByteArray::fromBase64Encoding(transferText.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    Pkey key;
    if (decoded) {
        const unsigned char *p = ubytes(*decoded);
        key.reset(d2i_PUBKEY(nullptr, &p, long(decoded.decoded.size())));
        ERR_clear_error();
    }
    const QByteArray der = key && EVP_PKEY_is_a(key.get(), "RSA") ? publicDer(key.get()) : QByteArray();
    if (der.isEmpty())
        raise(Parse_InvAttrValue, "ImportKey", QStringLiteral("Transfer text holds no RSA public key"));
    return der;
}

QByteArray CryptCipher::newAesKey(qint16 bits)
{
    if (bits != 128 && bits != 192 && bits != 256)
        raise(Parse_NotSupported, "NewAesKey", QStringLiteral("AES key of %1 bits not supported").arg(bits));
    return randomBytes(bits / 8);
}

QByteArray CryptCipher::newDes3Key(qint16 bits)
{
    if (bits != 128 && bits != 192)
        raise(Parse_NotSupported, "NewDes3Key",
              QStringLiteral("Triple-DES key of %1 bits not supported").arg(bits));
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    QByteArray key(bits / 8, '\0');
    if (!ctx
        || EVP_CipherInit_ex(ctx.get(), bits == 128 ? EVP_des_ede_cbc() : EVP_des_ede3_cbc(), nullptr,
                             nullptr, nullptr, 1) != 1
        || EVP_CIPHER_CTX_rand_key(ctx.get(), ubytes(key)) != 1)
        raise(Err_Global, "NewDes3Key", QStringLiteral("Random source failed"));
    return key;
}

QByteArray CryptCipher::randomBytes(int count)
{
    QByteArray bytes(count, '\0');
    if (count > 0 && RAND_bytes(ubytes(bytes), count) != 1)
        raise(Err_Global, "RandomBytes", QStringLiteral("Random source failed"));
    return bytes;
}

int CryptCipher::randomIndex(int bound)
{
    if (bound <= 1)
        return 0;
    // Rejection keeps every index equally likely.
    const quint32 limit = quint32(0xFFFFFFFFu - 0xFFFFFFFFu % quint32(bound));
    for (;;) {
        const QByteArray bytes = randomBytes(4);
        quint32 value = 0;
        memcpy(&value, bytes.constData(), 4);
        if (value < limit)
            return int(value % quint32(bound));
    }
}

} // namespace qor
