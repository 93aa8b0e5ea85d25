// The stage of the door-lock drivers' tests: the driver stage, where every
// record of the lock comes after the event loop has turned, as an
// encoder's answer does.
#pragma once

#include "actions/XmlLogicModule.h"
#include "drivers/common/DriverRig.h"

#include <map>

namespace qortest {

class DoorLockRig : public DriverRig
{
protected:
    // An encoder answers a few milliseconds after the request went out.
    static constexpr int EncoderTurnMs = 5;

    DoorLockRig() { answerTurnMs = EncoderTurnMs; }

    // A KeyRequest with those of the usual values that the driver's schema
    // declares.
    QString keyRequest(const QString &keyType, const QString &keyCoder = QStringLiteral("1"),
                       const QString &roomNum = QStringLiteral("12")) const
    {
        const std::map<QString, QString> values = {
            {QStringLiteral("RoomNum"), roomNum},
            {QStringLiteral("KeyCoder"), keyCoder},
            {QStringLiteral("KeyType"), keyType},
            {QStringLiteral("KeyCount"), QStringLiteral("1")},
            {QStringLiteral("GuestNum"), QStringLiteral("4711")},
            {QStringLiteral("GuestName"), QStringLiteral("Smith")},
            {QStringLiteral("WSNum"), QStringLiteral("7")},
            {QStringLiteral("PathId"), QStringLiteral("1")},
        };
        const QString schema = QStringLiteral("KeyRequestSchema_O");
        QString xml = QStringLiteral(R"(<KeyRequest xmlns="x-schema:%1")").arg(schema);
        for (const auto &[name, value] : values) {
            if (qor::SchemaHasAttr(*driver->XmlOut(), schema, name))
                xml += QStringLiteral(R"( %1="%2")").arg(name, value);
        }
        return xml + QStringLiteral("/>");
    }
};

} // namespace qortest
