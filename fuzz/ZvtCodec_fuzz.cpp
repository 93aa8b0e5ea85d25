// Messages of a card-payment terminal as the ZVT codec takes them apart:
// the message itself, its BMP list (after the status byte of 04 FF and
// 06 1E), the TLV container it holds, the field listing for the monitor and
// the masked monitor copy. Messages are separated by NUL bytes, so one input
// also runs walks that add to the values of the walks before them.
#include "drivers/payment/ZvtCodec.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    qor::ZvtCodec::Fields fields;
    for (const QByteArray &message : input.split('\0')) {
        qor::ZvtCodec::Lines lines;
        const QByteArray masked = qor::ZvtCodec::maskRecord(message);
        if (masked.size() != message.size())
            __builtin_trap(); // the monitor copy must keep the record's length
        const auto apdu = qor::ZvtCodec::decode(message);
        if (!apdu) {
            // A bare field list, as the walks may be handed one.
            fields.parseBmpList(message, false, &lines);
            fields.parseTlvList(message, false, &lines);
            continue;
        }
        const bool statusFirst = apdu->command == QLatin1String("04FF") || apdu->command == QLatin1String("061E");
        fields.parseBmpList(statusFirst ? apdu->data.mid(1) : apdu->data, !statusFirst, &lines);
        if (const auto container = fields.bmp(QStringLiteral("06"))) {
            fields.parseTlvList(*container, true, &lines);
            (void)qor::ZvtCodec::findTlv(*container, QStringLiteral("1F2B"), &lines);
        }
        (void)fields.bmpListing();
        (void)fields.tlvListing();
        (void)qor::ZvtCodec::encode(apdu->command, apdu->data);
    }
    return 0;
}
