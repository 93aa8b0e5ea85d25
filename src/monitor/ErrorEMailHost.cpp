// The installed main window of the error e-mail.
#include "monitor/ErrorEMailHost.h"

namespace qor {

namespace {
ErrorEMailHost *installedHost = nullptr;
}

ErrorEMailHost *ErrorEMailHost::current()
{
    return installedHost;
}

ErrorEMailHost *ErrorEMailHost::install(ErrorEMailHost *host)
{
    ErrorEMailHost *previous = installedHost;
    installedHost = host;
    return previous;
}

} // namespace qor
