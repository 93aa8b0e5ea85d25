// The link context of the Kova conversions.
#include "pmslink/KovaLinkContext.h"

#include "core/CodePage.h"
#include "layers/ParseMainClass.h"
#include "core/RaisedError.h"
#include "actions/XmlLogicModule.h"

namespace qor {

KovaLinkContext::KovaLinkContext(ParseMainClass *parse_, ObjPropertyCol *col_, const QString &parsePath_)
    : parse(parse_), col(col_), parsePath(parsePath_)
{
}

void KovaLinkContext::report(const RaisedError &error, const QString &defaultSource, const QString &action,
                             qint32 msgBox) const
{
    if (!parse)
        return;
    parse->OnError(error.number(), error.source().isEmpty() ? defaultSource : error.source(), error.description(),
                   action, msgBox);
}

QString KovaLinkContext::fromLink(const QString &value) const
{
    const CharSetArg charSet(parsePath);
    return ConvCharSet(value, charSet.codePage(), -1, charSet.replacement());
}

QString KovaLinkContext::toLink(const QString &value) const
{
    const CharSetArg charSet(parsePath);
    return ConvCharSet(value, -1, charSet.codePage(), charSet.replacement());
}

} // namespace qor
