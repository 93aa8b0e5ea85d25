// What the voicemail drivers share: their profile and the count fields of
// their message-waiting reports.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

// The profile of a voicemail driver that sends only records of its own
// (no DataThrough) and keeps an undelivered action for the next link start.
DriverProfile VoicemailProfile(const QString &className, const QString &version);

// The leading number of a field as a device writes counts: leading blanks
// skipped, the digits up to the first other character; a field without
// digits counts as 0. A number beyond 32 bits is the overflow error, never
// a wrapped count.
qint32 LeadingNumber(const QString &field);

} // namespace qor
