// The driver of the interface server object (type SERV): instead of speaking
// a record protocol to a PMS it plays the PMS itself. Its transport is the
// PMS database transport; towards the PMS workstations it keeps a table of
// their connections and a queue of their received messages.
#pragma once

#include "core/CryptMethods.h"
#include "core/Variant.h"
#include "layers/ParseMainClass.h"
#include "server/WsEntry.h"
#include "xml/XmlDocClass.h"

#include <QList>
#include <QPointer>

namespace qor {

class CommMainClass;
class MonClass;
class QorErrorClass;
class QorQueueClass;

class ParseSvrClass : public ParseMainClass
{
    Q_OBJECT
public:
    static constexpr const char *DriverVersion = "6.15";

    explicit ParseSvrClass(QObject *parent = nullptr);
    ~ParseSvrClass() override;

    // Takes the object's parts and its interface number; a failure is
    // raised with the source "ParseSvrClass/Init".
    bool Init(ObjPropertyCol &poComm) override;
    XmlDocClass *XmlOut() override;
    XmlDocClass *XmlIn() override;
    XmlDocClass *XmlLinkDescription() override;
    void SetSchemaCache(XmlDocClass *poOutXml, XmlDocClass *poInXml) override;
    // The server reads no device bytes: always raises Parse_Global.
    void Received(const QString &psBuffer) override;
    // The first element of the array, unchanged: the server masks nothing.
    QString GetMonMask(const Variant &psBuffer) override;

    // The version text of this program as a workstation library reports it:
    // "8." followed by major, minor and revision ("8.13.14.0" for 13.14.0).
    static QString OwnBusiVersion(const QString &programVersion);

    // Read-only views for the controller's displays and the tests.
    qint32 qorNum() const { return mlQorNum; }
    const QString &dbsUser() const { return msDbsUser; }
    const QList<WsEntry> &wsList() const { return mtWsList; }
    QorQueueClass *msqQueue() const { return moMsqQ; }
    XmlDocClass &xmlBusiOut() { return moXmlBusiOut; }
    XmlDocClass &xmlBusiIn() { return moXmlBusiIn; }
    const CryptKeyPair &cryptKeys() const { return mtCryptKeys; }
    const QList<Variant> &lastQorOut() const { return moLastQorOut; }

    // The controller's link state (LinkStateEnum); LinkCommOff without one.
    qint32 GetLinkState() const;

private:
    void initSteps(ObjPropertyCol &poComm);
    static XmlDocClass *ensured(XmlDocClass &doc);

    ObjPropertyCol *moCol = nullptr;
    QPointer<QorErrorClass> moError;
    QPointer<CommMainClass> moComm;
    QPointer<MonClass> moMon;
    QPointer<QObject> moObjForm;
    QString msObjName;
    qint32 mlQorNum = 0;
    QString msDbsUser;

    XmlDocClass moXmlOut;
    XmlDocClass moXmlIn;
    XmlDocClass moXmlBusiOut;
    XmlDocClass moXmlBusiIn;
    XmlDocClass moXmlLinkDescription;

    QList<WsEntry> mtWsList;
    QorQueueClass *moMsqQ = nullptr;
    bool mbMsqQBusy = false;
    CryptKeyPair mtCryptKeys;
    QList<Variant> moPostInquiry;
    QList<Variant> moLastQorOut;
};

} // namespace qor
