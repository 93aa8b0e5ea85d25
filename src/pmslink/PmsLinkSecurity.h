// The link security and the DataResync filter that the PMS link drivers
// share: the link's authorisation key (kept enciphered in the
// configuration), the key pair and session key agreed at link start, the
// stamp of the LinkStart or LinkEnd that opened the exchange, the checks of
// LinkPmsConf and LinkAlive that hold the link down when the peer cannot be
// trusted, the wait for a new key in the configuration editor, and the
// full-resynchronisation requests that a device-side link ignores.
//
// Errors go to the owning driver's OnError with its class name as source.
#pragma once

#include "layers/LinkCryptogram.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace qor {

class ObjPropertyCol;
class ParseMainClass;
class XmlDocClass;

class PmsLinkSecurity
{
public:
    // swapsExpiry: whether the link carries ExpyDate with its month and year
    // changed places inside the cipher, as its driver's peer expects.
    PmsLinkSecurity(ParseMainClass *driver, const QString &className, bool swapsExpiry);

    // Binds the object; called by the driver's Init.
    void setObject(ObjPropertyCol *col, const QString &objName, const QString &parsePath,
                   const QString &driverPath);
    bool isPmsSide() const { return m_objName.left(3) == QLatin1String("PMS"); }

    // Reads QorAuthKey: an enciphered key is deciphered, a plain one is
    // used and written back enciphered. Errors are raised.
    void readAuthKey();
    // The link state of the object window; CommOff without one.
    qint32 linkState() const;
    // Sets the link ceiling of the object window to CommOff.
    void holdLinkDown() const;
    // The record is not sent and the link is held down. Without a stored
    // key the configuration asks for one and, with an editor at hand, waits
    // until the user has entered it or a stop is asked; a stored key is kept.
    void refuseAuthKey(qint32 &piResult);
    // The peer's cryptogram was refused: the record is not sent, the link is
    // held down and the stored key kept, so the next link start tries again.
    void refusePeerCryptogram(qint32 &piResult, const QString &why);

    // Date and Time of a LinkStart or LinkEnd become the stamp.
    void takeStamp(XmlDocClass &record);
    // Sending LinkEnd ends the session: card data goes in the clear until a
    // new session key has been agreed.
    void endSession();

    // Adds the Cryptogram to an outgoing LinkDescription; false (and the
    // key refused) when the link carries card data and has no key.
    bool writeLinkDescription(XmlDocClass &out, qint32 cardDataMask, qint32 &piResult);
    // Checks the peer's link description and completes the LinkPmsConf in
    // out; false (and the key refused) when it is not to be sent.
    bool answerLinkDescription(XmlDocClass &linkDescription, XmlDocClass &out, qint32 cardDataMask,
                               qint32 &piResult);
    // Takes the session key from a received LinkPmsConf; an unusable
    // cryptogram holds the link down. The record goes on in every case.
    void takeSessionKey(XmlDocClass &linkPmsConf);
    // A PMS-side link whose schemas carry card data and that has no usable
    // session key by LinkAlive is held down.
    void checkSessionKey(qint32 cardDataMask) const;
    // The checks of a received LinkAlive; requestType is the RequestType
    // of the link description. Also opens the DataResync window.
    void checkLinkAlive(qint32 cardDataMask, qint32 requestType);

    // Card data of an action, enciphered on the way out (in cryptForm, or
    // the form given), deciphered in. A link with a configured key whose
    // schemas carry card data never carries it in clear: without a session
    // key a card field with a value makes encipher raise (the record is not
    // sent) and decipher report the record and return false (not taken).
    // ExpyDate goes in the cipher, its halves swapped when the link swaps
    // them, and comes back the same way.
    void encipher(XmlDocClass &doc) const { encipher(doc, cryptForm); }
    void encipher(XmlDocClass &doc, qint32 form) const;
    bool decipher(XmlDocClass &doc) const;

    // DataResyncOption (0 none, 1 every full request, 2 within the window
    // after the link became alive) of a device-side link.
    void setDataResyncOption(qint16 option) { m_dataResyncOption = option; }
    qint16 dataResyncOption() const { return m_dataResyncOption; }
    QDateTime dataResyncUntil() const { return m_dataResyncUntil; }
    // True when the received action is a full DataResync to be ignored;
    // the monitor has been told.
    bool ignoresDataResync(XmlDocClass &in, const QString &root) const;
    // The empty resynchronisation sent in the peer's name for an ignored
    // request: DataresyncStart and DataresyncEnd, each only when out's
    // cache holds its schema.
    static QStringList dataResyncAnswers(XmlDocClass &out);

    CryptParamRec authCrypt;
    LinkKeySet linkCrypt;
    qint32 cryptForm = 0;
    QString linkStamp;

private:
    void report(qint32 number, const QString &member, const QString &descr, const QString &action,
                qint32 msgBox) const;
    void openKeyEditor(QObject *editor) const;
    // The card fields of doc that hold a value in clear while the link has
    // a key but no session key; empty when card data may pass.
    QStringList clearCardFields(XmlDocClass &doc) const;

    ParseMainClass *m_driver;
    QString m_className;
    bool m_swapsExpiry;
    ObjPropertyCol *m_col = nullptr;
    QString m_objName;
    QString m_parsePath;
    QString m_driverPath;
    qint16 m_dataResyncOption = 0;
    // Whether the link's schemas carry card data, as last learnt from its
    // link description; unknown counts as carrying it.
    std::optional<bool> m_cardData;
    QDateTime m_dataResyncUntil;
};

} // namespace qor
