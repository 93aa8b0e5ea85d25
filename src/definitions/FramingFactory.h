// The framing factory: a registry from framing name to the function that
// creates the framing class. The framings of the layers library are entered
// by RegisterFramings; the framings of the drivers and of the simulator are
// entered by their own registrations. Every name without a class of its own
// is served by the default character framing, entered under "DEFAULT".
#pragma once

#include "definitions/LayerRegistry.h"

#include <QString>
#include <QStringList>

namespace qor {

class ProtMainClass;

using FramingCreator = std::function<std::unique_ptr<ProtMainClass>()>;

// Keys are framing names, and "DEFAULT" for the default character framing.
class FramingFactory : public LayerRegistry<ProtMainClass>
{
public:
    // The program's one factory.
    static FramingFactory &instance();
};

// The framing names that have a class of their own, in the order in which a
// configured name is compared with them (exactly, letter case counts).
const QStringList &SpecialFramingNames();
// The key that serves a configured framing name: the name itself when it has
// a class of its own, "DEFAULT" for every other name (the empty one too).
QString FramingKey(const QString &layer2);

// Enters the framings of the layers library.
void RegisterFramings(FramingFactory &factory);
// Fills the program's factory; called once at start.
void RegisterFramings();

// Whether the framing waits for a busy line before a send, so that its node
// declares "LineBusyTimeOut" (the default framing, the TCP framings and the
// ones with a wait rule of their own do not).
bool FramingWaitsForFreeLine(const QString &layer2);
// The values "LineBusyTimeOut" takes: at least the 10 s after which a stop
// request ends the wait, at most an hour.
constexpr qint64 LineBusyTimeOutMinMs = 10000;
constexpr qint64 LineBusyTimeOutMaxMs = 3600000;
// The framing node's "LineBusyTimeOut" in milliseconds; a missing or invalid
// value gives the default bound.
qint64 LineBusyTimeOutSetting(const QString &protPath);

// The framing names of the catalogue whose key has no creator yet.
QStringList FramingNamesWithoutCreator(const FramingFactory &factory);

} // namespace qor
