// The inbound half of the Kova conversion: the pre-check of a received
// buffer, one Kova record into an action document (or, for a link record
// that declares fields, into the declared schema), a field value into its
// attribute value and a Kova language code into the action's code.
#pragma once

#include <QString>
#include <QStringList>

namespace qor {

class KovaLinkContext;
class XmlDocClass;

// A posting with several article pairs, kept as the fields every record
// shares and the pairs: record(k) builds the k-th record only when it is
// needed, so a long posting with many pairs is never held once per pair.
struct KovaArticleSplit
{
    // At most this many pairs are split; a posting with more is refused
    // (Parse_InvRecType).
    static constexpr qsizetype MaxPairs = 100;

    QString common;
    QStringList articles;
    QStringList amounts;

    qsizetype count() const { return articles.size(); }
    QString record(qsizetype k) const;
};

// Checks the form of psRec (Parse_InvRecType "Invalid KOVA-Record:..."),
// removes "FS||" from a link description and splits a posting with several
// M#/MA pairs into one record per pair (joined by "||"); true when split.
// With split given, the pairs go there and psRec keeps the posting whole.
bool CheckKovaRec(QString &psRec, KovaArticleSplit *split = nullptr);

// Converts one record (ending in "|") into poXml. Errors are reported
// through the link's driver: unknown field ids and the date and time
// warnings let the conversion go on, every other error ends it with false.
// False without a report for a bill item kept waiting for its bill.
bool KovaToXml(const QString &psRec, XmlDocClass &poXml, KovaLinkContext &link);

// One field value into its attribute value (psValue in and out).
void KovaToXmlValue(XmlDocClass &poXml, const QString &psRec, const QString &psAttr, QString &psValue,
                    double pcChargeOutMultiply, const KovaLinkContext &link);

// A Kova language code into the action's code, with the configured
// translations of the driver node's Language child.
QString KovaToXmlLang(const QString &pvLangCode, const QString &psParsePath);

} // namespace qor
