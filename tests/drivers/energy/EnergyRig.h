// What the tests of the occupancy drivers share: the rig on one of their
// type codes, and the names of the documents a link start raised.
#pragma once

#include "drivers/common/DriverRig.h"

#include "drivers/energy/EnergyDrivers.h"
#include "layers/KeptLinkRecords.h"
#include "monitor/LinkStateNames.h"

namespace qortest {

class EnergyRig : public DriverRig
{
protected:
    void startType(const QString &fktLogo, const QString &typeAttrs = QString())
    {
        start(fktLogo, qor::RegisterEnergyDrivers, typeAttrs);
    }

    // The root names of the documents raised, in order: a schema counts by
    // its schema name.
    QStringList raisedNames() const
    {
        static const QRegularExpression schemaName(QStringLiteral("<Schema name=\"(\\w+)\""));
        QStringList names;
        for (const QString &xml : sink.received) {
            const QRegularExpressionMatch m = schemaName.match(xml);
            names << (m.hasMatch() ? m.captured(1)
                                   : ActionText(xml).section(u' ', 0, 0).mid(1).remove(u'/').remove(u'>'));
        }
        return names;
    }

    // Starts the link and checks the link description it raised first.
    QStringList linkStart(const QString &fktLogo, const QString &version, const QString &family = QStringLiteral("EM"))
    {
        host.linkState = qor::LinkStartReq;
        const QStringList records = send(QStringLiteral("<LinkStart/>"));
        const QString description = sink.received.isEmpty() ? QString() : ActionText(sink.received.first());
        for (const QString &field :
             {QStringLiteral("FktLogo=\"%1\"").arg(fktLogo), QStringLiteral("InterfaceFamily=\"%1\"").arg(family),
              QStringLiteral("VerNum=\"%1\"").arg(version)})
            EXPECT_TRUE(description.contains(field)) << description.toStdString();
        return records;
    }
};

} // namespace qortest
