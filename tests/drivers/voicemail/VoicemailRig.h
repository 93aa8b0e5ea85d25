// What the tests of the voicemail drivers share: the energy drivers' rig on
// one of the voicemail type codes, and action documents with their schema
// reference.
#pragma once

#include "drivers/energy/EnergyRig.h"

#include "drivers/voicemail/VoicemailDrivers.h"

namespace qortest {

// An outgoing action document with the reference to its schema.
inline QString Out(const char *xml)
{
    QString text = QString::fromUtf8(xml);
    qsizetype end = text.indexOf(u' ');
    if (end < 0)
        end = text.indexOf(u'/');
    return text.insert(end, QStringLiteral(" xmlns=\"x-schema:%1Schema_O\"").arg(text.mid(1, end - 1)));
}

class VoicemailRig : public EnergyRig
{
protected:
    void startType(const QString &fktLogo, const QString &typeAttrs = QString())
    {
        start(fktLogo, qor::RegisterVoicemailDrivers, typeAttrs);
    }

    QStringList linkStart(const QString &fktLogo, const QString &version)
    {
        return EnergyRig::linkStart(fktLogo, version, QStringLiteral("VM"));
    }
};

} // namespace qortest
