// What the Kova conversions need of the link they serve: the driver through
// which they report errors, the link description the peer sent, the
// object's property collection and driver node, the bill items that
// arrived ahead of their bill (kept per link, so one link's waiting items
// never end up in another link's bill) and the link's settings, read from
// the configuration once (readSettings) so that no record reads it again.
#pragma once

#include "core/AsciiPassage.h"
#include "core/CodePage.h"
#include "core/RaisedError.h"
#include "pmslink/KovaConversionPlan.h"
#include "pmslink/KovaOutboundPlan.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace qor {

class ObjPropertyCol;
class ParseMainClass;
class XmlDocClass;

class KovaLinkContext
{
public:
    // Reads the settings of the path.
    KovaLinkContext(ParseMainClass *parse, ObjPropertyCol *col, const QString &parsePath);

    ParseMainClass *parse = nullptr;        // errors go to its OnError; none: dropped
    ObjPropertyCol *col = nullptr;          // may be null
    QString parsePath;                      // "./QOR5/<ObjName>/PARSE"
    XmlDocClass *linkDescription = nullptr; // the peer's link description, may be null
    bool packReRights = false;              // device side: unchanged rights sent empty
    QString pendingBillItems;               // GuestBillItem records waiting for their bill
    qsizetype pendingBillItemCount = 0;     // how many records pendingBillItems holds
    // At most this many bill items wait for their bill; one more is refused
    // with a numbered error, those waiting are kept.
    static constexpr qsizetype DefaultMaxPendingBillItems = 1000;
    qsizetype maxPendingBillItems = DefaultMaxPendingBillItems;

    // Reads the settings of parsePath from the configuration; the link
    // calls it when it starts and whenever its configuration node changed.
    // A setting that cannot be read raises its error where it is used.
    void readSettings();

    // Reports an error through the driver; a source-less error gets the
    // default source given.
    void report(const RaisedError &error, const QString &defaultSource, const QString &action,
                qint32 msgBox) const;
    // A value from the link's character set into program text, and back.
    QString fromLink(const QString &value) const;
    // True when fromLink gives every value back as it is (it raises what
    // fromLink raises): the value may then be taken as it stands.
    bool fromLinkKeepsText() const;
    // True when fromLink gives this value back as it is (it raises what
    // fromLink raises): the value may then be taken as it stands.
    bool fromLinkKeeps(QStringView value) const;
    QString toLink(const QString &value) const;

    // FktLogo of the node; raises the configuration's error when it is missing.
    const QString &fktLogo() const;
    // InLineSchema of the node; raises the configuration's error when it is missing.
    const QString &inLineSchema() const;
    // FktLogo, empty when it is missing.
    const QString &fktLogoOrEmpty() const { return checked(m_fktLogo); }
    // The type node's ChargeOutMultiply and UseKeyCount texts (empty: not set).
    const QString &chargeOutMultiply() const { return checked(m_chargeOutMultiply); }
    const QString &useKeyCount() const { return checked(m_useKeyCount); }
    // The attributes (name, value) of the Language children, in order, and
    // those of the first Language child alone.
    const QList<std::pair<QString, QString>> &languageItems() const { return checked(m_languageItems); }
    const QList<std::pair<QString, QString>> &firstLanguageNode() const { return checked(m_firstLanguageNode); }
    // True when the VIP child holds VIP_Default.
    bool hasVipDefault() const { return checked(m_hasVipDefault); }
    // The plan of the action for the compiled schema (and its text), made
    // the first time and kept until the schema is declared anew.
    const KovaConversionPlan &inboundPlan(const std::shared_ptr<const XdrSchema> &schema, const QString &schemaXml,
                                          const QString &action, const QString &element) const;

    // The plan of action documents of the compiled schema with that text
    // (none: a document whose schema the cache lacks), made the first time
    // and kept until the schema or its text changes.
    KovaOutboundPlan &outboundPlan(const std::shared_ptr<const XdrSchema> &schema, const QString &schemaXml) const;

private:
    void readEachSetting();
    bool passesUnchanged() const;
    // The setting, or the error of a configuration that could not be read
    // at all (no document yet).
    template <typename T> const T &checked(const T &setting) const
    {
        if (m_settingsError)
            throw *m_settingsError;
        return setting;
    }

    std::optional<RaisedError> m_settingsError;
    // The settings were read, the code page too, and fromLink gives every
    // value back as it is: told once instead of per value.
    bool m_keepsEveryText = false;

    qint32 m_codePage = -1;
    std::optional<RaisedError> m_codePageError;
    CharReplacement m_replacement;
    AsciiPassage m_fromAscii; // what fromLink and toLink leave as it is
    AsciiPassage m_toAscii;
    QString m_fktLogo;
    std::optional<RaisedError> m_fktLogoError;
    QString m_inLineSchema;
    std::optional<RaisedError> m_inLineSchemaError;
    QString m_chargeOutMultiply;
    QString m_useKeyCount;
    QList<std::pair<QString, QString>> m_languageItems;
    QList<std::pair<QString, QString>> m_firstLanguageNode;
    bool m_hasVipDefault = false;
    mutable QHash<const XdrSchema *, KovaConversionPlan> m_plans; // by compiled schema
    mutable QHash<const XdrSchema *, KovaOutboundPlan> m_outboundPlans; // by compiled schema
};

} // namespace qor
