// The Kova link driver on either side, fed a sequence of the peer's records
// and of action documents to send. The first byte chooses the side; then
// NUL-separated messages, each led by a character whose lowest bit chooses
// Send (odd) or Received.
#include "FuzzKit.h"

#include "pmslink/ParseKovaClass.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    qorfuzz::Prepare();
    if (size < 1)
        return 0;
    const QString object = (data[0] & 1) ? QStringLiteral("QOR1") : QStringLiteral("PMS1");
    qorfuzz::DriveLink<qor::ParseKovaClass>(object, qorfuzz::Messages(qorfuzz::DeviceText(data + 1, size - 1)));
    return 0;
}
