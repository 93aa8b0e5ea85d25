// Installing the machine's services into their seams.
#include "platform/PlatformServices.h"

#include "platform/CupsPrinterSystem.h"
#include "platform/CurlSmtpSender.h"
#include "platform/PamCredentialCheck.h"

namespace qor {

// Gives each seam the address of one service; being static, the objects are built on the first
// call and outlive it.
void InstallPlatformServices()
{
    static CupsPrinterSystem printers;
    static PamCredentialCheck credentials;
    static CurlSmtpSender mail;
    PrinterSystem::install(&printers);
    CredentialCheck::install(&credentials);
    SmtpSender::install(&mail);
}

} // namespace qor
