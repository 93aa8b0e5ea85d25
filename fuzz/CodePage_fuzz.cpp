// Device bytes decoded in a code page: whole, and in two pieces at a cut the
// input chooses. When both pieces decode, the whole decodes to the same
// text; the text encodes again without fault. The first byte chooses the
// page, the second the cut.
#include "FuzzKit.h"

#include "core/CodePage.h"
#include "core/RaisedError.h"

#include <QByteArray>

#include <optional>

namespace {

const qint32 Pages[] = {-1, 437, 850, 1250, 1251, 1252, 1253, 1254, 65001, 932, 936, 949, 950};

std::optional<QString> decoded(const QByteArray &bytes, qint32 page)
{
    try {
        return qor::DecodeFromCodePage(bytes, page);
    } catch (const qor::RaisedError &) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    qorfuzz::Prepare();
    if (size < 2)
        return 0;
    const qint32 page = Pages[data[0] % (sizeof(Pages) / sizeof(Pages[0]))];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    const qsizetype cut = bytes.isEmpty() ? 0 : data[1] % (bytes.size() + 1);
    const std::optional<QString> whole = decoded(bytes, page);
    const std::optional<QString> head = decoded(bytes.left(cut), page);
    const std::optional<QString> tail = decoded(bytes.mid(cut), page);
    if (head && tail && (!whole || *whole != *head + *tail))
        __builtin_trap();
    try {
        (void)qor::MultiByteToText(qorfuzz::DeviceText(data + 2, size - 2), page);
        if (whole)
            (void)qor::EncodeInCodePage(*whole, page);
    } catch (const qor::RaisedError &) {
    }
    return 0;
}
