// The driver of door-lock systems that speak the program's action documents
// as XML with names of their own for some attributes. The lock system opens
// the link with its LinkDescription, which goes to the controller with the
// driver's schemas and LinkAlive; key requests, deletes, key data changes
// and posting answers go to it renamed, its key answers, postings and room
// status come back as actions. Whole-hotel resynchronisations it asks for
// may be ignored (and answered with an empty one).
#pragma once

#include "layers/ParseDriverBase.h"

#include <QDateTime>

namespace qor {

class ParseXML_DLSClass : public ParseDriverBase
{
    Q_OBJECT
public:
    explicit ParseXML_DLSClass(QObject *parent = nullptr);
    ~ParseXML_DLSClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    void SetSchemaCache(XmlDocClass *poOutXml, XmlDocClass *poInXml) override;
    void Send(const QString &psXmlOut, qint32 &piResult) override;
    void Received(const QString &psBuffer) override;
    // The document with its card data masked.
    QString GetMonMask(const Variant &psBuffer) override;
    // The simulation entries offer the sample action in the lock system's
    // form: an outgoing one goes to the lock system as edited, an incoming
    // one is received as if the lock system had sent it.
    void WriteSimRec(qint16 &piRecNum) override;
    void ReadSimRec(qint16 &piRecNum) override;

    // The lock system's name of an action attribute, and back.
    static QString PeerName(const QString &name);
    static QString ActionName(const QString &peerName);

private:
    enum TrackType { NoTrack = 0, PmsTrack = 1, DlsTrack = 2 };
    bool holds(const QString &condition) const;
    // The sample of the simulation entries in the lock system's form.
    static bool peerForm(XmlDocClass &action, XmlDocClass &peer);
    void linkSetUp(const QString &psBuffer);
    // True when a whole-hotel DataResync in m_xmlIn is to be ignored; the
    // empty resynchronisation then goes back.
    bool ignoreResync();
    void sendToPeer(const QString &record, qint32 &piResult);

    XmlDocClass m_xmlPeer;
    qint16 m_resyncOption = 0;
    QDateTime m_resyncDeadline;
    QString m_dlsType = QStringLiteral("ResBased");
    TrackType m_tracks[3] = {NoTrack, PmsTrack, NoTrack};
};

} // namespace qor
