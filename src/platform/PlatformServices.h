// The services of the machine the program runs on: printers through CUPS,
// credential checks through PAM and mail through libcurl. Only the program
// links them; the libraries below see their seams (PrinterSystem,
// CredentialCheck, SmtpSender) and run without them.
#pragma once

namespace qor {

// Installs the three services; called once at start-up, before any link runs.
void InstallPlatformServices();

} // namespace qor
