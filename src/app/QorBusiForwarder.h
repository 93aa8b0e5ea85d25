// The workstation library as the interface server's way to other
// interfaces: one in-process connection object of QorBusi on a second
// connection to the server's own PMS database, behind the server's
// BusiForwarder. The program installs it for every interface server.
#pragma once

#include "server/SvrForwarding.h"

#include <QString>

#include <memory>

namespace qor {

namespace busi {
class BusiConnection;
}

class QorBusiForwarder : public BusiForwarder
{
public:
    // The library on the database of the server's transport; nullptr when
    // the server has no open database.
    static std::unique_ptr<BusiForwarder> Create(SvrHandlerContext &context);
    // Every interface server of the program forwards through this library.
    static void Install();

    ~QorBusiForwarder() override;

    void ClearError() override;
    bool Connect(qint32 icfgId) override;
    qint16 GetCommState() override;
    QString GetVersion() override;
    bool GetLinkState(const QString &name) override;
    bool ActionSet(const QString &actionName) override;
    // The record's attributes that the target's action has go in as its
    // parameters.
    bool ActionSend(const QString &actionName, const ActionValue &record) override;
    void Closed() override;

    qint32 ErrorNumber() const override;
    QString ErrorSource() const override;
    QString ErrorDescription() const override;
    QString ErrorAction() const override;

private:
    QorBusiForwarder(QString connectionName, const QString &terminal);

    QString m_connectionName;
    std::unique_ptr<busi::BusiConnection> m_busi;
};

} // namespace qor
