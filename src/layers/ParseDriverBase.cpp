// The common part of the drivers.
#include "layers/ParseDriverBase.h"

#include "core/CollectionRoutines.h"
#include "core/ObjPropertyCol.h"
#include "xml/XmlConfigModule.h"
#include "layers/DriverHost.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

namespace qor {

namespace {

// Bits of the result word set by the driver.
constexpr qint32 ResultNotAllowed = 16;
constexpr qint32 ResultFailed = 64;

} // namespace

ParseDriverBase::ParseDriverBase(const QString &className, QObject *parent)
    : ParseMainClass(parent), m_className(className)
{
}

ParseDriverBase::~ParseDriverBase() = default;

void ParseDriverBase::ensureDocuments()
{
    // The schema cache of m_xmlOut stands for all three documents: while it has one, none of them
    // is set up again with these defaults.
    if (m_xmlOut.SchemaCache())
        return;
    m_xmlIn.Init(QStringLiteral("N"), true);
    m_xmlOut.Init(QStringLiteral("N"), true);
    m_xmlLinkDescription.Init(QStringLiteral("N"), true);
}

void ParseDriverBase::initLinkObject(ObjPropertyCol &poComm)
{
    // Only the address is kept, and host() looks the driver's host up through it, so the
    // collection must outlive its use here.
    m_col = &poComm;
    m_objName = GetColItem(poComm, QStringLiteral("ObjName")).toString();
    m_side = m_objName.left(3);
    m_parsePath = GetParsePath(ConfObjRef(m_objName));
    m_fktLogo = ReadConf(m_parsePath, QStringLiteral("FktLogo"));
    m_driverPath = m_parsePath + QLatin1Char('/') + m_fktLogo;
    // Only "N" turns packing off; any other text, an empty one included, leaves it on.
    const bool pack = ReadConf(m_parsePath, QStringLiteral("XmlPackEmptyAttr")) != QLatin1String("N");
    const QString xmlDecl = ReadConf(m_parsePath, QStringLiteral("XmlDecl"));
    for (XmlDocClass *doc : {&m_xmlIn, &m_xmlOut, &m_xmlLinkDescription}) {
        // The cache held before Init is put back after it, so a document that is set up again goes
        // on with the same schemas.
        const auto cache = doc->SchemaCache();
        doc->Init(xmlDecl, pack);
        if (cache)
            doc->SetSchemaCache(cache);
    }
}

DriverHost *ParseDriverBase::host() const
{
    return DriverHostOf(m_col);
}

qint32 ParseDriverBase::linkState() const
{
    const DriverHost *h = host();
    // Without a host the link counts as LinkCommOff, so callers need no null test.
    return h ? h->LinkState() : qint32(LinkCommOff);
}

void ParseDriverBase::reportInitDone(const QString &driverVersion)
{
    OnMonDisplay(MonMessLvl3, QStringLiteral("Init ") + m_className + QStringLiteral(" (V") + driverVersion
                                  + QStringLiteral(") --> done"));
}

bool ParseDriverBase::reportInitFailed(const RaisedError &error)
{
    // The 50 asks the owner for a message box of that style, while a failed send passes -1 and
    // shows none. The result is false in every case, so an Init can return this call directly.
    reportError(error, QStringLiteral("Init"), QStringLiteral("Init unsuccessful!"), 50);
    return false;
}

QString ParseDriverBase::loadXmlOut(const QString &psXmlOut)
{
    QString error;
    // A failed load shows either as a raised error or as text in XmlError(); both end in the one
    // error below. A document that loads without an error but is empty is refused too.
    try {
        m_xmlOut.LoadXml(psXmlOut);
        error = m_xmlOut.XmlError();
    } catch (const RaisedError &loadError) {
        error = loadError.description();
    }
    if (!error.isEmpty() || m_xmlOut.Xml(true, true).isEmpty())
        throw RaisedError(Xml_Parse, QString(), QStringLiteral("Invalid or empty moXmlOut:\"%1\"").arg(error));
    // The root is selected so that the name returned is that of the record itself.
    m_xmlOut.SelectRootElement();
    return m_xmlOut.GetElementName();
}

void ParseDriverBase::refuseSchemaSend(qint32 state, qint32 &piResult)
{
    // The bit is set before the throw because piResult is the caller's variable and is still read
    // after the error is caught. If reportSendFailed then handles the error, both bits stand: 16 +
    // 64 = 80.
    piResult |= ResultNotAllowed;
    throw RaisedError(Parse_LinkState, QString(),
                      QStringLiteral("Send Schema not possible on LinkState:\"%1\"")
                          .arg(LinkStateToStr(Variant(state))));
}

void ParseDriverBase::reportSendFailed(const RaisedError &error, const QString &action, qint32 &piResult)
{
    reportError(error, QStringLiteral("Send"), action, -1);
    piResult |= ResultFailed;
}

void ParseDriverBase::reportError(const RaisedError &error, const QString &member, const QString &action,
                                  qint32 msgBox)
{
    // The source grows from the outside in: class, member, then the source the error already
    // carried, as in "Class/Send/Inner/".
    OnError(error.number(), m_className + QLatin1Char('/') + member + QLatin1Char('/') + error.source(),
            error.description(), action, msgBox);
}

} // namespace qor
