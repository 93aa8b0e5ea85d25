// One caller's session of the configuration-definition library: it takes
// the text of a configuration document, runs the program's own definitions
// on it with the library's declaration policy (items declared and tested,
// missing ones written with their defaults, every node given its CONFIG
// definitions, no framing or transport made, a driver made only to be asked
// what it delivers) and hands the completed text back. The last recorded
// error stays readable.
//
// Each session keeps its own document: the definitions work on the store's
// one document, so a call loads the session's text into it, runs, and takes
// the text back, all under one process-wide lock; the ports that its
// objects' transports occupy are kept the same way. Two sessions (or two
// threads) therefore never see each other's document.
#pragma once

#include "core/ObjPropertyCol.h"
#include "core/RaisedError.h"
#include "definitions/ConfDeclarer.h"
#include "definitions/PortUseTable.h"
#include "monitor/QorErrorClass.h"

#include <QString>

namespace qor {

class ConfLibrarySession
{
public:
    // The largest configuration text a caller may hand in, in UTF-8 bytes.
    static constexpr qsizetype MaxConfXmlBytes = 32 * 1024 * 1024;
    // The document every new session starts from.
    static const QString DefaultConfXml;

    ConfLibrarySession();

    // major.minor.revision of the library.
    static QString Version();

    // Loads the text (an empty text keeps the session's document), checks
    // and completes the general node and returns the whole document.
    bool ConfGblNode(QString &psConfXml, bool pbShowFixedErrors);
    // What ConfGblNode does with a text longer than MaxConfXmlBytes, for a
    // caller that measured it before converting it: the error is recorded,
    // the document stays as it was and psConfXml receives it. False.
    bool RefuseOversized(QString &psConfXml);

    // Check and complete one node of the object named psObjName in the
    // session's document; psConfXml receives the document (it is not read).
    bool ConfObjNode(QString &psConfXml, const QString &psObjName, bool pbShowFixedErrors);
    bool ConfMonNode(QString &psConfXml, const QString &psObjName, bool pbShowFixedErrors);
    bool ConfParseNode(QString &psConfXml, const QString &psObjName, bool pbShowFixedErrors);
    bool ConfProtNode(QString &psConfXml, const QString &psObjName, bool pbShowFixedErrors);
    bool ConfCommNode(QString &psConfXml, const QString &psObjName, bool pbShowFixedErrors);

    // The last recorded error: relative number (0 while none), source and
    // the error object's message text.
    qint32 LastErrNumber() const { return m_error.Number(); }
    QString LastErrSource() const { return m_error.Source(); }
    QString LastErrDescription() const;

    // Records what failed around a member (its caller's own work, outside
    // the definitions) as the last error.
    void RecordFailure(const QString &member, const RaisedError &failure);

    // The session's document as the last call left it.
    const QString &document() const { return m_doc; }

private:
    enum class Node { Obj, Mon, Parse, Prot, Comm };
    bool runNode(Node node, QString &psConfXml, const QString &psObjName, bool pbShowFixedErrors);
    qint32 declare(Node node, QString &errDesc, bool raise);
    void record(qint32 number, const QString &member, const QString &source, const QString &description);

    QString m_doc;
    PortUseTable m_ports; // the transports' ports of this document's objects
    QorErrorClass m_error;
    ObjPropertyCol m_objCol;
    ConfDeclarer m_declarer{DeclarePolicy::Library};
};

} // namespace qor
