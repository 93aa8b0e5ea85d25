// The HTTP client transport ("HTTP"): every record goes in one request to
// the configured URL; answers (and data fetched by polling requests) come
// back as received text. The HTTP work is done by the component's client
// (Qor5ComExHttpClass); the transport configures it from the object's items,
// keeps the state rules of the program, sends only in the Sync state, and
// carries the per-link authorisation key. The password of the Port item and
// the authorisation key may be stored enciphered and are never shown.
#pragma once

#include "transports/CommLinkBase.h"

#include <memory>

namespace qor {

class Qor5ComExHttpClass;

class CommHttpClienClass : public CommLinkBase
{
    Q_OBJECT
public:
    explicit CommHttpClienClass(QObject *parent = nullptr);
    ~CommHttpClienClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    bool CommAllow(qint16 piState) override;
    bool Send(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;
    qint16 State() const override;

    Qor5ComExHttpClass *http() const { return moHttp.get(); }

private:
    void NotifyHttpState(qint16 piState) const;
    void moHttp_OnChangeState(qint16 piCommState);
    void moHttp_OnMonDisplayMess(qint32 piLineMessLvl, const QString &psBuffer);
    void moHttp_OnReceived(const QString &psBuffer, const Variant &pvError);

    std::unique_ptr<Qor5ComExHttpClass> moHttp;
    QString msTypeCode;
};

} // namespace qor
