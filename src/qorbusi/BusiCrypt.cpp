// The workstation library's own crypt routines.
#include "qorbusi/BusiCrypt.h"

#include "core/ByteConv.h"
#include "core/CryptMethods.h"

#include <QCryptographicHash>

namespace qor::busi {

namespace {

// The kinds do not rise with the tag ids: 12 gives 6 while 13 to 15 give 5. An id not listed gives
// 0.
qint32 kindOfTag(qint32 tagId)
{
    switch (tagId) {
    case 1:
    case 2:
        return 1;
    case 3:
    case 5:
    case 7:
        return 2;
    case 4:
    case 6:
    case 8:
        return 3;
    case 9:
    case 10:
    case 11:
        return 4;
    case 12:
        return 6;
    case 13:
    case 14:
    case 15:
        return 5;
    case 16:
    case 17:
    case 18:
        return 7;
    default:
        return 0;
    }
}

} // namespace

// The kind and the form are both taken from the full value, before the tag is stripped; the form
// then selects the decoding.
QString SplitCryptValue(const QString &value, qint32 &form, qint32 &kind)
{
    kind = kindOfTag(GetCryptTagId(Variant(value)));
    form = GetCryptTagForm(value);
    const QString payload = StripCryptTag(value);
    if (form == 0)
        return payload;
    if (form == 1)
        return HexToText(payload, QString());
    // Any form other than 0 and 1 is read as Base64, matching the last case of HashText.
    return Base64ToText(payload, QString());
}

QString HashText(const QString &text, qint32 form, qint32 method)
{
    QCryptographicHash::Algorithm algorithm;
    switch (method) {
    case 1:
        algorithm = QCryptographicHash::Md5;
        break;
    case 2:
        algorithm = QCryptographicHash::Sha1;
        break;
    case 3:
        algorithm = QCryptographicHash::Sha256;
        break;
    case 4:
        algorithm = QCryptographicHash::Sha512;
        break;
    default:
        // An unknown method ends here, before anything is hashed, so the caller gets an empty text
        // and not a digest of another kind.
        return QString();
    }
    const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), algorithm);
    // Form 0 turns the raw digest bytes into text without a hex or Base64 step.
    if (form == 0)
        return BytesToText(digest, QString());
    if (form == 1)
        return BytesToHex(digest);
    return BytesToBase64(digest);
}

QString HexToText(const QString &hex, const QString &codePage)
{
    return BytesToText(HexToBytes(hex), codePage);
}

} // namespace qor::busi
