// Window helpers without a window toolkit.
#include "core/WindowHelpers.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

namespace qor {

QString CutAtNull(const QString &text)
{
    const qsizetype at = text.indexOf(QChar(0));
    return at < 0 ? text : text.left(at);
}

bool IsInIde()
{
    return false;
}

void SendKeyStrokes(const QString &keys, bool wait)
{
    Q_UNUSED(keys);
    Q_UNUSED(wait);
    throw RaisedError(Err_Global, QStringLiteral("WindowHelpers/SendKeyStrokes/"),
                      QStringLiteral("Sending key strokes to another program is not supported on this system"));
}

} // namespace qor
