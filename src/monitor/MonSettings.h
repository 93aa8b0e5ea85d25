// The configuration items that a monitor works from: the items of the
// object's monitor node with their declared defaults, and the few items of
// other nodes that it needs. ReadMonSettings fills them from the
// configuration store; the monitor takes the items of its initialisation once,
// and the per-line items again only when the configuration or the object's
// collection has changed since it last read them.
#pragma once

#include <QString>

namespace qor {

class ObjPropertyCol;

struct MonSettings
{
    // Monitor node, read at initialisation.
    QString logFileType = QStringLiteral("RTF");
    qint32 logLength = 2000000;
    QString logFileName = QStringLiteral(".\\<FktLogo>_<ObjName>_<dd>.RTF");
    QString monCharSet = QStringLiteral("256");
    QString monFontSize = QStringLiteral("S");
    QString monShowState = QStringLiteral("N");
    // Empty when the node has none: no automatic saving.
    QString savPeriod = QStringLiteral("60");

    // Monitor node, read again when the configuration or the collection
    // changes.
    QString monDetail = QStringLiteral("3");
    QString monDateFormat = QStringLiteral("mm.dd");
    QString monTimeFormat = QStringLiteral("hh:nn:ss");
    QString monRefNum = QStringLiteral("Y");
    QString monType = QStringLiteral("CHR");

    // The driver node's ParseCharSet; empty when it has none.
    QString parseCharSet;
    // The object node's RefNum: the highest reference number allowed.
    qint32 refNum = 20;
    // The FktLogo of the object's driver node and of the driver node of the
    // first device-side object QOR1; empty when the node has none, which
    // gives the default type of the object's side.
    QString fktLogo;
    QString qorFktLogo;
    // The full path of the configuration file, which names the per-user
    // settings area of the last log file.
    QString confFileName;
};

// Every item for the object of the collection (its "ObjName") from the
// configuration store: its monitor node, the RefNum of its node, the FktLogo
// and ParseCharSet of its driver node, the FktLogo of QOR1's driver node and
// the configuration file's full path. An item that the node lacks keeps its
// declared default. Throws the store's RaisedError when the object has no
// name.
MonSettings ReadMonSettings(const ObjPropertyCol &col);
// Reads only the per-line items of the monitor node into settings; missing
// items keep their declared defaults.
void ReadMonLineSettings(const ObjPropertyCol &col, MonSettings &settings);

} // namespace qor
