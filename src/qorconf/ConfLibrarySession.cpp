// The configuration-definition library's session: the library's way of
// opening a configuration text, the runs of the definitions and the
// recording of their errors.
#include "qorconf/ConfLibrarySession.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "definitions/CommDefinitions.h"
#include "definitions/DriverFactory.h"
#include "definitions/GeneralDefinitions.h"
#include "definitions/MonitorDefinitions.h"
#include "definitions/ObjectDefinitions.h"
#include "definitions/ParseDefinitions.h"
#include "definitions/PortUseTable.h"
#include "definitions/ProtDefinitions.h"
#include "drivers/doorlock/DoorLockDrivers.h"
#include "drivers/energy/EnergyDrivers.h"
#include "drivers/messaging/MessagingDrivers.h"
#include "drivers/minibar/MinibarDrivers.h"
#include "drivers/paytv/PayTvDrivers.h"
#include "drivers/pbx/PbxDrivers.h"
#include "drivers/pos/PosDrivers.h"
#include "layers/ParseMainClass.h"
#include "monitor/ErrorMailer.h"
#include "pmslink/PmsLinkDrivers.h"
#include "simulator/SimulatorLayers.h"
#include "xml/XmlConfigModule.h"
#include "xml/XmlDocClass.h"

#include <QChar>

#include <exception>
#include <memory>
#include <mutex>
#include <new>

namespace qor {

const QString ConfLibrarySession::DefaultConfXml = QStringLiteral("<QOR5><QOR1/><PMS1/><GENERAL/></QOR5>");

namespace {

const QString LibraryName = QStringLiteral("QorConf");

// Run-time error numbers of failures that are not the program's own.
constexpr qint32 OutOfMemoryErr = 7;
constexpr qint32 InternalErr = 5;

// The library never mails an error: its caller reads it through LastErr.
class NoErrorMail : public ErrorMailer
{
public:
    bool IsErrorEMailOn(bool) override { return false; }
    void SendErrorEMail(QObject *, qint32, const QString &, const QString &, const QString &, const QString &) override
    {}
};

std::mutex &storeLock()
{
    static std::mutex lock;
    return lock;
}

void installLibraryServices()
{
    static NoErrorMail mailer;
    static const bool installed = [] {
        ErrorMailer::install(&mailer);
        // The option groups of every driver, and the drivers that the
        // declarations ask what they deliver.
        RegisterDrivers();
        DriverFactory &drivers = DriverFactory::instance();
        RegisterPmsLinkDrivers(drivers);
        RegisterPbxDrivers(drivers);
        RegisterMinibarDrivers(drivers);
        RegisterMessagingDrivers(drivers);
        RegisterDoorLockDrivers(drivers);
        RegisterEnergyDrivers(drivers);
        RegisterPosDrivers(drivers);
        RegisterPayTvDrivers(drivers);
        RegisterSimulator();
        ConfDeclarer::SetDefinitionsRecorded(true);
        SetConfNamedByDocument(true);
        return true;
    }();
    (void)installed;
}

QString documentText()
{
    return GetConfDoc().Xml(Variant(), true);
}

// Holds the store for one call with the session's document in it, and takes
// the document's text back into the session at the end.
class DocumentTurn
{
public:
    DocumentTurn(QString &sessionDoc, PortUseTable &sessionPorts)
        : m_sessionDoc(sessionDoc)
        , m_sessionPorts(sessionPorts)
        , m_guard(storeLock())
    {
        // The ports in use belong to the objects of this document only.
        PortUseTable::instance() = sessionPorts;
        XmlDocClass &doc = GetConfDoc();
        doc.Init(QStringLiteral("N"), true);
        // The session's text is one this library wrote, so it loads.
        if (!sessionDoc.isEmpty())
            doc.LoadXml(sessionDoc);
    }
    ~DocumentTurn()
    {
        m_sessionPorts = PortUseTable::instance();
        try {
            m_sessionDoc = documentText();
        } catch (...) {
            m_sessionDoc.clear();
        }
    }
    DocumentTurn(const DocumentTurn &) = delete;
    DocumentTurn &operator=(const DocumentTurn &) = delete;

private:
    QString &m_sessionDoc;
    PortUseTable &m_sessionPorts;
    std::lock_guard<std::mutex> m_guard;
};

RaisedError oversized()
{
    return RaisedError(
        Xml_Parse, QStringLiteral("OpenConf"),
        QStringLiteral("The configuration text is longer than %1 bytes").arg(ConfLibrarySession::MaxConfXmlBytes));
}

// The library's OpenConf: the caller's text instead of a file.
void openConf(const QString &text)
{
    // A text is refused before it is parsed when even its UTF-16 form is
    // longer than the limit (its UTF-8 form is at least as long).
    if (text.size() > ConfLibrarySession::MaxConfXmlBytes)
        throw oversized();
    try {
        XmlDocClass &doc = GetConfDoc();
        if (!text.isEmpty())
            doc.LoadXml(text);
        const QString root = GetRootPath();
        if (!doc.SelectItemList(root + QStringLiteral("/QOR1")) || !doc.SelectItemList(root + QStringLiteral("/PMS1")))
            throw RaisedError(Xml_Parse, QString(),
                              doc.XmlError() + QStringLiteral(" (On parse \"") + text + QStringLiteral("\")"));
    } catch (const RaisedError &error) {
        throw RaisedError(error.number(), QStringLiteral("OpenConf"), error.description());
    }
}

struct CaughtError
{
    qint32 number = 0;
    QString source;
    QString description;
};

// What leaves a run, as the error object takes it.
CaughtError caught(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const RaisedError &error) {
        return {error.number(), error.source(), error.description()};
    } catch (const std::bad_alloc &) {
        return {OutOfMemoryErr, QString(), QStringLiteral("Out of memory")};
    } catch (const std::exception &error) {
        return {InternalErr, QString(), QString::fromLocal8Bit(error.what())};
    } catch (...) {
        return {InternalErr, QString(), QStringLiteral("Unknown failure")};
    }
}

} // namespace

ConfLibrarySession::ConfLibrarySession() : m_doc(DefaultConfXml)
{
    installLibraryServices();
    // The error is only read back by the caller: no handler, no box.
    m_error.SetEventOff(true);
}

QString ConfLibrarySession::Version()
{
    return QStringLiteral(QOR_VERSION_TEXT);
}

QString ConfLibrarySession::LastErrDescription() const
{
    return m_error.Number() == 0 ? QString() : m_error.ErrMsg();
}

void ConfLibrarySession::record(qint32 number, const QString &member, const QString &source, const QString &description)
{
    m_error.SetError(
        number, LibraryName + QLatin1Char('/') + member + QLatin1Char('/') + (source.isEmpty() ? LibraryName : source),
        description, QString());
}

void ConfLibrarySession::RecordFailure(const QString &member, const RaisedError &failure)
{
    record(failure.number(), member, failure.source(), failure.description());
}

bool ConfLibrarySession::ConfGblNode(QString &psConfXml, bool pbShowFixedErrors)
{
    static const QString Member = QStringLiteral("ConfGblNode");
    bool result = false;
    {
        DocumentTurn turn(m_doc, m_ports);
        try {
            openConf(psConfXml);
            m_declarer.Init();
            DefGeneralObject(m_declarer, pbShowFixedErrors);
            result = true;
            // Without the raise flag the first run repairs silently; the
            // second tests what it repaired.
            if (!pbShowFixedErrors)
                DefGeneralObject(m_declarer, false);
        } catch (...) {
            const CaughtError error = caught(std::current_exception());
            record(error.number, Member, error.source, error.description);
        }
    }
    psConfXml = m_doc;
    return result;
}

bool ConfLibrarySession::RefuseOversized(QString &psConfXml)
{
    const RaisedError error = oversized();
    record(error.number(), QStringLiteral("ConfGblNode"), error.source(), error.description());
    psConfXml = m_doc;
    return false;
}

qint32 ConfLibrarySession::declare(Node node, QString &errDesc, bool raise)
{
    switch (node) {
    case Node::Obj:
        return DefQorObject(m_objCol, m_declarer, errDesc, raise);
    case Node::Mon:
        return DefMonObject(m_objCol, m_declarer, errDesc, raise);
    case Node::Parse: {
        // The library's declarer creates no driver.
        std::unique_ptr<ParseMainClass> none;
        return DefParseObject(none, m_objCol, &m_declarer, errDesc, raise);
    }
    case Node::Prot:
        return DeclareProtObject(m_objCol, m_declarer, errDesc, raise);
    case Node::Comm:
        return DeclareCommObject(m_objCol, m_declarer, errDesc, raise);
    }
    return 0;
}

bool ConfLibrarySession::runNode(Node node, QString &psConfXml, const QString &psObjName, bool pbShowFixedErrors)
{
    static const QString Members[]
        = {QStringLiteral("ConfObjNode"), QStringLiteral("ConfMonNode"), QStringLiteral("ConfParseNode"),
           QStringLiteral("ConfProtNode"), QStringLiteral("ConfCommNode")};
    static const QString Routines[]
        = {QStringLiteral("DefObjCol/DefQorObject"), QStringLiteral("DefObjCol/DefMonObject"),
           QStringLiteral("DefObjCol/DefParseObject"), QStringLiteral("DefObjCol/DefProtObject"),
           QStringLiteral("DefObjCol/DefCommObject")};
    const QString &member = Members[int(node)];
    bool result = false;
    {
        DocumentTurn turn(m_doc, m_ports);
        try {
            m_objCol.set(QStringLiteral("ObjName"), Variant(psObjName));
            m_declarer.Init();
            QString errDesc;
            const qint32 n = declare(node, errDesc, pbShowFixedErrors);
            if (n == 0) {
                result = true;
            } else if (node == Node::Comm && n == Config_InvValue_CommPort) {
                // A port that collides with another object's is not
                // repaired by a second run.
                record(n, member, Routines[int(node)],
                       errDesc + QStringLiteral(" --> this Error requires user interaction"));
            } else if (pbShowFixedErrors) {
                record(n, member, Routines[int(node)], errDesc);
            } else {
                QString again;
                result = declare(node, again, false) == 0;
            }
        } catch (...) {
            const CaughtError error = caught(std::current_exception());
            record(error.number, member, error.source, error.description);
        }
    }
    psConfXml = m_doc;
    return result;
}

bool ConfLibrarySession::ConfObjNode(QString &psConfXml, const QString &psObjName, bool pbShowFixedErrors)
{
    return runNode(Node::Obj, psConfXml, psObjName, pbShowFixedErrors);
}

bool ConfLibrarySession::ConfMonNode(QString &psConfXml, const QString &psObjName, bool pbShowFixedErrors)
{
    return runNode(Node::Mon, psConfXml, psObjName, pbShowFixedErrors);
}

bool ConfLibrarySession::ConfParseNode(QString &psConfXml, const QString &psObjName, bool pbShowFixedErrors)
{
    return runNode(Node::Parse, psConfXml, psObjName, pbShowFixedErrors);
}

bool ConfLibrarySession::ConfProtNode(QString &psConfXml, const QString &psObjName, bool pbShowFixedErrors)
{
    return runNode(Node::Prot, psConfXml, psObjName, pbShowFixedErrors);
}

bool ConfLibrarySession::ConfCommNode(QString &psConfXml, const QString &psObjName, bool pbShowFixedErrors)
{
    return runNode(Node::Comm, psConfXml, psObjName, pbShowFixedErrors);
}

} // namespace qor
