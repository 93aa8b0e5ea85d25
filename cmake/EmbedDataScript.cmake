# Build-time step of qor_embed_data: writes INPUT's bytes as a C++ array.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hexlen)
math(EXPR size "${hexlen} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," body "${hex}")
# Break the one long line every 32 bytes so compilers and editors cope.
string(REGEX REPLACE "(('[^']+',){32})" "\\1\n" body "${body}")
file(WRITE ${OUTPUT}.tmp
"// Generated from ${INPUT}; do not edit.\n#include <cstddef>\nnamespace qor::data {\nextern const char ${SYMBOL}[];\nextern const std::size_t ${SYMBOL}Size;\nconst char ${SYMBOL}[] = {\n${body}'\\0'};\nconst std::size_t ${SYMBOL}Size = ${size};\n}\n")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
