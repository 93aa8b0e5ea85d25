// The error e-mail settings read from the configuration file: the tool in
// the general node's attribute ErrorEMail and the items of its ErrorEMail
// node, one item per error name. The password is kept enciphered there and
// deciphered here; an older file's password in the clear is taken as it is.
#pragma once

#include "monitor/ErrorEMailSettings.h"

#include <QString>
#include <QStringList>

namespace qor {

// The node of the items: the general path and "/ErrorEMail".
QString GetErrorEMailPath();

// The error names that have an item: every own error name except those
// that begin with "EMail".
QStringList ErrorEMailItemNames();

// The settings as the configuration store holds them now.
ErrorEMailSettings ReadErrorEMailConf();

// Installs the reader on the configuration store and the mailer that the
// error objects ask; the main window calls it at start.
void InstallErrorEMail();

} // namespace qor
