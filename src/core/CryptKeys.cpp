// Method records, new keys, RSA key transfer and the built-in key pools.
#include "core/CryptKeys.h"

#include "core/ByteConv.h"
#include "core/CryptCipher.h"
#include "core/CryptKeyStore.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

namespace qor {

namespace {

const QString KeyTextTag = QStringLiteral("MorCrypt0S|");

QString keyText(const QByteArray &keyBytes)
{
    return KeyTextTag + BytesToBase64(keyBytes);
}

// A pool key chosen by the cryptographic random source, as its selector.
CryptParamRec poolParam(int pool)
{
    const int index = CryptCipher::instance().randomIndex(CryptKeyStore::PoolSize);
    return {QStringLiteral("%1;%2").arg(pool).arg(index), CryptKind_Des3Idx, CryptPad_None};
}

} // namespace

CryptParamRec NewCryptParam(qint32 methId)
{
    switch (methId) {
    case CryptMeth_Base64_0:
        return {QStringLiteral("0"), CryptKind_Base64, CryptPad_None};
    case CryptMeth_Base64_1:
        return {QStringLiteral("1"), CryptKind_Base64, CryptPad_None};
    case CryptMeth_Des3Idx_Ludra_1:
        return poolParam(0);
    case CryptMeth_Des3Idx_Kova_1:
        return poolParam(20);
    default:
        return {};
    }
}

CryptParamRec NewDes3Key(qint16 bits)
{
    return {keyText(CryptCipher::instance().newDes3Key(bits)), CryptKind_Des3, CryptPad_None};
}

CryptParamRec NewAesKey(qint16 bits)
{
    return {keyText(CryptCipher::instance().newAesKey(bits)), CryptKind_Aes, CryptPad_None};
}

CryptKeyPair NewRsaKeyPair(qint16 bits)
{
    const QStringList pair = CryptCipher::instance().newRsaKeyPair(bits);
    return {{KeyTextTag + pair.at(1), CryptKind_RsaPriv, CryptPad_None},
            {KeyTextTag + pair.at(0), CryptKind_RsaPub, CryptPad_None}};
}

QString ExportRsaKey(const QString &keyText)
{
    try {
        return KeyTextTag + CryptCipher::instance().exportKey(Base64ToBytes(StripCryptTag(keyText)));
    } catch (RaisedError &error) {
        error.prependSource(QStringLiteral("CryptModule/ExportRsaKey/"));
        throw;
    }
}

QString ImportRsaKey(const QString &transferText)
{
    try {
        return keyText(CryptCipher::instance().importKey(StripCryptTag(transferText)));
    } catch (RaisedError &error) {
        error.prependSource(QStringLiteral("CryptModule/ImportRsaKey/"));
        throw;
    }
}

QString Des3GetIdxKey(qint32 pool, qint16 &index)
{
    if (!CryptKeyStore::isPool(pool)) {
        index = -1;
        return {};
    }
    if (index >= CryptKeyStore::PoolSize)
        index = CryptKeyStore::PoolSize - 1;
    if (index < 0) {
        throw RaisedError(Parse_NotSupported, QStringLiteral("CryptModule/Des3GetIdxKey"),
                          QStringLiteral("Invalid Des3-Pool(%1) or -Index(%2) definition").arg(pool).arg(index));
    }
    const QString key = CryptKeyStore::instance().poolKey(pool, index);
    if (key.isEmpty()) {
        throw RaisedError(Config_InvValue, QStringLiteral("CryptModule/Des3GetIdxKey"),
                          QStringLiteral("Key pool %1 has no key %2").arg(pool).arg(index));
    }
    return KeyTextTag + key;
}

} // namespace qor
