// The cipher operations behind the crypt methods: triple DES, AES, RSA key
// pairs with key transfer, new random keys and the host-bound protection of
// configuration values. Everything works on bytes; the crypt methods turn
// texts into bytes and render the results as tagged texts.
//
// The layouts written here are read back by this program and by its peers, so
// they are fixed:
// - Triple DES: CBC mode, a random 8-byte vector in front of the cipher bytes.
// - AES: CBC mode, a random 16-byte vector handed back to the caller, who
//   puts it in front of the cipher bytes (or, without the vector, a zero one).
// - Padding modes of the symmetric ciphers: 1 zero bytes up to the block (the
//   trailing zero bytes are dropped again when deciphering), every other mode
//   PKCS #7.
// - Key bytes of a length that the cipher does not take (a key text that was
//   not made as a key, such as a configured pass phrase) become a key by
//   SHA-256: its first 24 bytes for triple DES, all 32 for AES-256.
// - RSA: key pairs as DER (public key SubjectPublicKeyInfo, private key the
//   PKCS #1 RSAPrivateKey), padding mode 3 OAEP with SHA-1, every other mode
//   PKCS #1 v1.5. The transfer text of a key is the standard Base64 of its
//   public key's DER.
// - Protection: AES-256-GCM under a key of this host kept in a key file, the
//   caller's entropy bytes as additional authenticated data; the protected
//   bytes are the version byte 1, the 12-byte nonce, the cipher bytes and the
//   16-byte tag.
//
// Every failure raises a numbered error whose text names the failing step;
// no key, plain text or cipher text ever appears in it.
#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>

namespace qor {

class CryptCipher
{
public:
    // The one instance that every crypt routine uses.
    static CryptCipher &instance();

    // The host key file of the protection. Empty selects the default: the
    // environment variable QOR5_HOST_KEY_FILE, else "Qor5/HostKey.bin" in the
    // user's configuration folder. The file is created on first use.
    static void setHostKeyFile(const QString &path);
    static QString hostKeyFile();

    // Protect and unprotect; entropy binds the bytes to a second secret.
    QByteArray protect(const QByteArray &plain, const QByteArray &entropy);
    QByteArray unprotect(const QByteArray &protectedBytes, const QByteArray &entropy);

    QByteArray rsaEncrypt(const QByteArray &data, const QByteArray &keyBytes, qint16 padMode);
    QByteArray rsaDecrypt(const QByteArray &cipher, const QByteArray &keyBytes, qint16 padMode);

    // vector receives the vector used; with vectorInFront false the zero
    // vector is used (the caller then has nothing to carry).
    QByteArray aesEncrypt(const QByteArray &data, const QByteArray &keyBytes, QByteArray *vector,
                          qint16 padMode, bool vectorInFront);
    // cipher is the vector followed by the cipher bytes (or the cipher bytes
    // alone when vectorInFront is false).
    QByteArray aesDecrypt(const QByteArray &cipher, const QByteArray &keyBytes, qint16 padMode,
                          bool vectorInFront);

    QByteArray des3Encrypt(const QByteArray &data, const QByteArray &keyBytes, qint16 padMode);
    QByteArray des3Decrypt(const QByteArray &cipher, const QByteArray &keyBytes, qint16 padMode);

    // Element 0 the public key, element 1 the private key, each the standard
    // Base64 of its DER.
    QStringList newRsaKeyPair(qint16 bits);
    // The transfer text of a public or private key's public half.
    QString exportKey(const QByteArray &keyBytes);
    // The DER of the public key that a transfer text carries.
    QByteArray importKey(const QString &transferText);

    // 128, 192 or 256 bits.
    QByteArray newAesKey(qint16 bits);
    // 128 (two-key) or 192 bits, with DES parity set.
    QByteArray newDes3Key(qint16 bits);

    // Bytes and numbers from the cryptographic random source.
    QByteArray randomBytes(int count);
    // A number from 0 to bound - 1, every one equally likely.
    int randomIndex(int bound);

private:
    CryptCipher() = default;
    QByteArray hostKey();

    QMutex m_hostKeyMutex;
    QString m_hostKeyPath;
    QByteArray m_hostKey;
};

} // namespace qor
