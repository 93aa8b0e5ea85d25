// What every driver that speaks action documents towards its controller has
// in common, PMS links and device drivers alike: the three documents, the
// object and configuration paths read at Init, the Init lines, the load of
// an outgoing document, the reports of a failed Init or Send, and the
// controller reached as the collection's DriverHost.
#pragma once

#include "layers/ParseMainClass.h"
#include "xml/XmlDocClass.h"

namespace qor {

class DriverHost;
class RaisedError;

class ParseDriverBase : public ParseMainClass
{
    Q_OBJECT
public:
    ~ParseDriverBase() override;

    XmlDocClass *XmlOut() override { return &m_xmlOut; }
    XmlDocClass *XmlIn() override { return &m_xmlIn; }
    XmlDocClass *XmlLinkDescription() override { return &m_xmlLinkDescription; }

    const QString &className() const { return m_className; }

protected:
    // className names the driver in error sources and the monitor.
    ParseDriverBase(const QString &className, QObject *parent);

    bool isPmsSide() const { return m_side == QLatin1String("PMS"); }
    // Documents made on first use keep the defaults until Init runs.
    void ensureDocuments();
    // Reads the object's name, side and paths from the collection and the
    // configuration, and (re-)initialises the documents with the object's
    // declaration setting and pack flag; a document keeps its schema cache.
    void initLinkObject(ObjPropertyCol &poComm);
    // The object's link controller; nullptr before Init or without one.
    DriverHost *host() const;
    // The link state of the controller; CommOff without one.
    qint32 linkState() const;

    void reportInitDone(const QString &driverVersion);
    // Reports a failed Init; Init returns what this returns.
    bool reportInitFailed(const RaisedError &error);
    // Loads an outgoing XML document into m_xmlOut and returns its root's
    // name; a document that does not load, or loads empty, is refused.
    QString loadXmlOut(const QString &psXmlOut);
    // Refuses a schema to be sent on the given link state.
    [[noreturn]] void refuseSchemaSend(qint32 state, qint32 &piResult);
    // Reports a failed Send and marks the result as failed.
    void reportSendFailed(const RaisedError &error, const QString &action, qint32 &piResult);
    // Reports an error of a member: the source is class/member/source.
    void reportError(const RaisedError &error, const QString &member, const QString &action = QString(),
                     qint32 msgBox = -1);

    const QString m_className;
    XmlDocClass m_xmlOut;
    XmlDocClass m_xmlIn;
    XmlDocClass m_xmlLinkDescription;
    ObjPropertyCol *m_col = nullptr;
    QString m_objName;
    QString m_side;
    QString m_parsePath;
    QString m_fktLogo;
    // The type node under the driver node, which holds the driver's items.
    QString m_driverPath;
};

} // namespace qor
