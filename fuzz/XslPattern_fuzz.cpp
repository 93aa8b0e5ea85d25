// A query as a peer's document or a configured path may bring it: compiled,
// and when it compiles, run over a small document.
#include "FuzzKit.h"

#include "core/RaisedError.h"
#include "xml/XslPattern.h"

#include <pugixml.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    qorfuzz::Prepare();
    static pugi::xml_document doc;
    static const bool loaded = doc.load_string(
        "<GuestIn RoomNum=\"101\" GuestNum=\"7\"><Item A=\"1\">text<B/></Item><Item A=\"2\"><C x=\"\"/></Item>"
        "<!--c--><?pi x?></GuestIn>");
    if (!loaded)
        __builtin_trap();
    try {
        const qor::XslPattern pattern(qorfuzz::Utf8Text(data, size));
        (void)pattern.select(doc);
        (void)pattern.select(doc.document_element());
    } catch (const qor::RaisedError &) {
    }
    return 0;
}
