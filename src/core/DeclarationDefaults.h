// Three numbers that a driver's definitions set before the object
// definitions declare the common driver options: which code pages
// "ParseCharSet" offers, whether and how "SingleThread" is declared, and the
// default of "DoublePostingSize" with the choice of its help text.
#pragma once

#include <QtGlobal>

namespace qor {

qint32 GetParseCharSetDef();
void SetParseCharSetDef(qint32 piKind);
qint32 GetSingleThreadDef();
void SetSingleThreadDef(qint32 piMode);
qint16 GetDoublePostingSizeDef();
void SetDoublePostingSizeDef(qint16 piSize);

} // namespace qor
