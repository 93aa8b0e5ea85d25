// The XML link driver on either side and the Ludra driver, fed a sequence of
// the peer's documents and of action documents to send. The first byte
// chooses the driver; then NUL-separated messages, each led by a character
// whose lowest bit chooses Send (odd) or Received.
#include "FuzzKit.h"

#include "pmslink/ParseXML_LudraClass.h"
#include "pmslink/ParseXmlClass.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    qorfuzz::Prepare();
    if (size < 1)
        return 0;
    const QStringList messages = qorfuzz::Messages(qorfuzz::Utf8Text(data + 1, size - 1));
    switch (data[0] % 3) {
    case 0:
        qorfuzz::DriveLink<qor::ParseXmlClass>(QStringLiteral("PMS2"), messages);
        break;
    case 1:
        qorfuzz::DriveLink<qor::ParseXmlClass>(QStringLiteral("QOR2"), messages);
        break;
    default:
        qorfuzz::DriveLink<qor::ParseXML_LudraClass>(QStringLiteral("PMS3"), messages);
        break;
    }
    return 0;
}
