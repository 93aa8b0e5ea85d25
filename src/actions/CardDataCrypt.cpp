// Card fields of card actions and protected configuration values through the
// one enciphering path of the crypt methods.
#include "actions/CardDataCrypt.h"

#include "actions/ActionRecord.h"
#include "core/ValueTests.h"
#include "xml/XmlConfigModule.h"
#include "monitor/ActionTextMasking.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "xml/XmlDocClass.h"

namespace qor {

namespace {

const QString ExpyDateName = QStringLiteral("ExpyDate");
const QString ClearTextName = QStringLiteral("ClearText");
const QString PrinterPortName = QStringLiteral("PrinterPort");
// Tag id of the earlier storage form "MorCryptDB|".
constexpr qint32 EarlierConfTagId = 10;

QString label(const char *procedure)
{
    return QStringLiteral("CryptModule/") + QLatin1String(procedure) + QLatin1Char('/');
}

// Month and year of a four-character expiry date change places; a longer
// value keeps only those four characters.
QString swapped(const QString &expiry)
{
    return expiry.size() >= 4 ? expiry.right(2) + expiry.left(2) : expiry;
}

QString enciphered(const QString &field, const QString &plain, const CryptParamRec &cryptParam, qint32 form)
{
    const QString cipher = EncryptText(plain, cryptParam, form);
    if (cipher.isEmpty() && !plain.isEmpty())
        throw RaisedError(Parse_NotSupported, QString(),
                          QStringLiteral("Card field ") + field
                              + QStringLiteral(" cannot be enciphered under crypt kind ")
                              + QString::number(cryptParam.CryptKind));
    return cipher;
}

QString deciphered(const QString &field, const QString &value, const CryptParamRec &cryptParam)
{
    try {
        const QString plain = DecryptText(value, cryptParam);
        if (plain.isEmpty() && cryptParam.CryptKind > CryptKind_Conf)
            throw RaisedError(Parse_NotSupported, QString(),
                              QStringLiteral("Crypt kind ") + QString::number(cryptParam.CryptKind)
                                  + QStringLiteral(" is not supported"));
        return plain;
    } catch (const RaisedError &error) {
        throw RaisedError(error.number(), error.source(),
                          QStringLiteral("Card field ") + field + QStringLiteral(": ") + error.description());
    }
}

} // namespace

const QStringList &CardFieldNames()
{
    static const QStringList names = {QStringLiteral("CreditcardNum"), ExpyDateName, QStringLiteral("AvsInfo"),
                                      QStringLiteral("CvvNum"),        QStringLiteral("Track1"),
                                      QStringLiteral("Track2"),        QStringLiteral("Track3"),
                                      ClearTextName};
    return names;
}

bool IsCardDocument(const XmlDocClass &doc)
{
    // One rule for masking and enciphering: that of the action texts.
    return IsCardActionText(doc.Xml(false, false));
}

namespace {

// The card fields of the document that are handled under the record: none
// under kind 0 or for a document that is no card document, ClearText only
// with a PrinterPort value. The root becomes the current item.
QStringList fieldsToHandle(XmlDocClass &doc, const CryptParamRec &cryptParam)
{
    if (cryptParam.CryptKind == CryptKind_None)
        return {};
    doc.SelectRootElement();
    if (!IsCardDocument(doc))
        return {};
    QStringList fields = CardFieldNames();
    if (!HasValue(doc.GetAttrNameVal(PrinterPortName)))
        fields.removeAll(ClearTextName);
    return fields;
}

} // namespace

void EncryptXmlFields(XmlDocClass &doc, const CryptParamRec &cryptParam, qint32 form, bool swap, bool withExpiry)
{
    try {
        for (const QString &field : fieldsToHandle(doc, cryptParam)) {
            if (field == ExpyDateName && !withExpiry)
                continue;
            const Variant value = doc.GetAttrNameVal(field);
            if (!HasValue(value) || IsCrypted(value))
                continue;
            QString plain = value.toString();
            if (field == ExpyDateName && swap)
                plain = swapped(plain);
            doc.SetAttrNameVal(field, Variant(enciphered(field, plain, cryptParam, form)));
        }
    } catch (const RaisedError &error) {
        throw error.withSource(label("EncryptXmlFields"));
    }
}

void DecryptXmlFields(XmlDocClass &doc, const CryptParamRec &cryptParam, bool swap)
{
    try {
        for (const QString &field : fieldsToHandle(doc, cryptParam)) {
            const Variant value = doc.GetAttrNameVal(field);
            if (!HasValue(value) || !IsCrypted(value))
                continue;
            QString plain = deciphered(field, value.toString(), cryptParam);
            if (field == ExpyDateName && swap)
                plain = swapped(plain);
            // AddAttr, not SetAttrNameVal, so that an empty plain text is written too.
            doc.AddAttr(field, Variant(plain));
        }
    } catch (const RaisedError &error) {
        throw error.withSource(label("DecryptXmlFields"));
    }
}

void DecryptActionFields(ActionRecord &record, const CryptParamRec &cryptParam)
{
    try {
        for (const QString &field : CardFieldNames()) {
            const Variant value = record.member(field).value_or(Variant());
            if (!IsCrypted(value))
                continue;
            record.setMember(field, Variant(deciphered(field, value.toString(), cryptParam)));
        }
    } catch (const RaisedError &error) {
        throw error.withSource(label("DecryptActionFields"));
    }
}

QString ReadConfProtected(const QString &xmlPath, const QString &attrName, bool noError)
{
    try {
        const QString stored = ReadConf(xmlPath, attrName, noError);
        if (stored.isEmpty())
            return stored;
        const CryptParamRec defaults = GetDefCryptParam();
        if (!IsCrypted(Variant(stored))) {
            // The clear text must not stay on disk; only this attribute is
            // written there, other edits pending in memory stay the user's
            // to save.
            WriteConfProtected(xmlPath, attrName, stored);
            StoreConfOnDisk(xmlPath, attrName, stored, ReadConf(xmlPath, attrName, true));
            return stored;
        }
        if (GetCryptTagId(Variant(stored)) == EarlierConfTagId) {
            const QString current = ConvConfCrypt(stored);
            WriteConf(xmlPath, attrName, true, current);
            return DecryptText(current, defaults);
        }
        return DecryptText(stored, defaults);
    } catch (const RaisedError &error) {
        // The error names the option, never its value.
        throw error.withSource(label("ReadConfProtected"));
    }
}

void WriteConfProtected(const QString &xmlPath, const QString &attrName, const QString &plain)
{
    WriteConf(xmlPath, attrName, true, EncryptText(plain, GetDefCryptParam(), CryptForm_Base64));
}

} // namespace qor
