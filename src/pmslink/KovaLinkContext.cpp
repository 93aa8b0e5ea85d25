// The link context of the Kova conversions.
#include "pmslink/KovaLinkContext.h"

#include "actions/XmlLogicModule.h"
#include "layers/ParseMainClass.h"
#include "pmslink/KovaSchemaText.h"
#include "pmslink/KovaTables.h"
#include "xml/XmlConfigModule.h"

namespace qor {

namespace {

QList<std::pair<QString, QString>> configItems(const QString &query)
{
    QList<std::pair<QString, QString>> items;
    for (qint32 index = 0;; ++index) {
        QString name;
        const QString value = ReadConfItem(query, index, name);
        if (name.isEmpty())
            break;
        items.append({name, value});
    }
    return items;
}

bool containsName(const QList<std::pair<QString, QString>> &items, const QString &name)
{
    for (const auto &item : items)
        if (item.first == name)
            return true;
    return false;
}

} // namespace

KovaLinkContext::KovaLinkContext(ParseMainClass *parse_, ObjPropertyCol *col_, const QString &parsePath_)
    : parse(parse_), col(col_), parsePath(parsePath_)
{
    // Also without a path: a link not started yet fails on its settings as
    // it did when they were read for every record.
    readSettings();
}

void KovaLinkContext::readSettings()
{
    m_settingsError.reset();
    try {
        readEachSetting();
    } catch (const RaisedError &error) {
        m_settingsError = error;
    }
    m_keepsEveryText = !m_settingsError && !m_codePageError && passesUnchanged();
}

void KovaLinkContext::readEachSetting()
{
    const CharSetArg charSet(parsePath);
    m_codePageError.reset();
    m_codePage = -1;
    try {
        m_codePage = charSet.codePage();
    } catch (const RaisedError &error) {
        m_codePageError = error;
    }
    m_replacement = charSet.replacement();
    m_fromAscii = AsciiPassage();
    m_toAscii = AsciiPassage();
    if (!m_codePageError && !passesUnchanged()) {
        m_fromAscii = AsciiPassage::of(m_codePage, -1, m_replacement);
        m_toAscii = AsciiPassage::of(-1, m_codePage, m_replacement);
    }
    m_fktLogoError.reset();
    try {
        m_fktLogo = ReadConf(parsePath, QStringLiteral("FktLogo"));
    } catch (const RaisedError &error) {
        m_fktLogoError = error;
        m_fktLogo.clear();
    }
    m_inLineSchemaError.reset();
    try {
        m_inLineSchema = ReadConf(parsePath, QStringLiteral("InLineSchema"));
    } catch (const RaisedError &error) {
        m_inLineSchemaError = error;
        m_inLineSchema.clear();
    }
    const QString typePath = parsePath + QLatin1Char('/') + m_fktLogo;
    m_chargeOutMultiply = ReadConf(typePath, QStringLiteral("ChargeOutMultiply"), true);
    m_useKeyCount = ReadConf(typePath, QStringLiteral("UseKeyCount"), true);
    const QString languagePath = parsePath + QStringLiteral("/Language");
    m_languageItems = configItems(languagePath + QStringLiteral("/@*"));
    m_firstLanguageNode.clear();
    for (const auto &item : std::as_const(m_languageItems))
        if (ConfExist(languagePath, item.first) && !containsName(m_firstLanguageNode, item.first))
            m_firstLanguageNode.append({item.first, ReadConf(languagePath, item.first, true)});
    m_hasVipDefault = ConfExist(parsePath + QStringLiteral("/VIP"), QStringLiteral("VIP_Default"));
}

void KovaLinkContext::report(const RaisedError &error, const QString &defaultSource, const QString &action,
                             qint32 msgBox) const
{
    if (!parse)
        return;
    parse->OnError(error.number(), error.source().isEmpty() ? defaultSource : error.source(), error.description(),
                   action, msgBox);
}

// The program's own text on both ends and nothing to replace: the
// conversion gives the value back as it is.
bool KovaLinkContext::passesUnchanged() const
{
    return m_codePage == -1 && !m_replacement.germanUmlauts && m_replacement.lowControl.isEmpty()
           && m_replacement.control.isEmpty();
}

QString KovaLinkContext::fromLink(const QString &value) const
{
    checked(m_codePage);
    if (m_codePageError)
        throw *m_codePageError;
    if (passesUnchanged() || m_fromAscii.passes(value))
        return value;
    return ConvCharSet(value, m_codePage, -1, m_replacement);
}

bool KovaLinkContext::fromLinkKeepsText() const
{
    checked(m_codePage);
    if (m_codePageError)
        throw *m_codePageError;
    return passesUnchanged();
}

bool KovaLinkContext::fromLinkKeeps(QStringView value) const
{
    return m_keepsEveryText || fromLinkKeepsText() || m_fromAscii.passes(value);
}

QString KovaLinkContext::toLink(const QString &value) const
{
    checked(m_codePage);
    if (m_codePageError)
        throw *m_codePageError;
    if (passesUnchanged() || m_toAscii.passes(value))
        return value;
    return ConvCharSet(value, -1, m_codePage, m_replacement);
}

const QString &KovaLinkContext::fktLogo() const
{
    checked(m_fktLogo);
    if (m_fktLogoError)
        throw *m_fktLogoError;
    return m_fktLogo;
}

const QString &KovaLinkContext::inLineSchema() const
{
    checked(m_inLineSchema);
    if (m_inLineSchemaError)
        throw *m_inLineSchemaError;
    return m_inLineSchema;
}

const KovaConversionPlan &KovaLinkContext::inboundPlan(const std::shared_ptr<const XdrSchema> &schema,
                                                       const QString &schemaXml, const QString &action,
                                                       const QString &element) const
{
    const auto found = m_plans.constFind(schema.get());
    if (found != m_plans.constEnd() && found->action == action && found->element == element)
        return *found;
    // A link declares a handful of schemas; the bound only guards a peer
    // that declares new ones without end.
    if (m_plans.size() >= 256)
        m_plans.clear();
    KovaConversionPlan plan = KovaConversionPlan::inbound(schemaXml, action, element);
    plan.schema = schema;
    return *m_plans.insert(schema.get(), std::move(plan));
}

KovaOutboundPlan &KovaLinkContext::outboundPlan(const std::shared_ptr<const XdrSchema> &schema,
                                                const QString &schemaXml) const
{
    const auto found = m_outboundPlans.find(schema.get());
    if (found != m_outboundPlans.end() && found->schemaXml.constData() == schemaXml.constData()
        && found->schemaXml.size() == schemaXml.size())
        return *found;
    if (m_outboundPlans.size() >= 256)
        m_outboundPlans.clear();
    KovaOutboundPlan plan;
    plan.schema = schema;
    plan.schemaXml = schemaXml;
    return *m_outboundPlans.insert(schema.get(), std::move(plan));
}

} // namespace qor
