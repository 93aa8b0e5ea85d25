// Options of the generic XML door-lock and point-of-sale drivers.
#include "definitions/XmlDeviceDefinitions.h"

#include "definitions/DefinitionRun.h"
#include "definitions/DriverFactory.h"
#include "definitions/DriverOptionItems.h"

namespace qor {

namespace {

// Declares the configuration items of the generic XML door-lock and point-of-sale drivers. Both
// functions build a DefinitionRun from the node, declare the code page under the parse path and
// the other items under the type path, and end with the closing items common to XML devices, whose
// result they return. The door-lock driver adds a request time-out, one item for each of three
// card tracks and the keying type.
constexpr qint32 SpecInit = ConfSheetSpec | ConfSheetInit;

// Tracks 1 and 3 offer "N" and default to it, so they are off until configured. Track 2 has no "N"
// and defaults to "PMS".
qint32 declareTrackType(DefinitionRun &run, const QString &typePath, int track)
{
    const QString number = QString::number(track);
    // Track 2 is always built by one side; the help of tracks 1 and 3 says
    // "Track2" as the system has always shown it.
    if (track == 2)
        return run.item(TextValues({QStringLiteral("PMS"), QStringLiteral("DLS")}), QStringLiteral("Track2Type"),
                        typePath, SpecInit,
                        QStringLiteral("Type of Track2 support --> \"PMS\"=build by PMS(default), \"DLS\"=build by "
                                       "DLS"),
                        QStringLiteral("PMS"), Variant(), Variant(), true);
    // The item name is put together from the track number: 1 gives "Track1Type", 3 gives
    // "Track3Type".
    return run.item(TextValues({QStringLiteral("N"), QStringLiteral("PMS"), QStringLiteral("DLS")}),
                    QStringLiteral("Track") + number + QStringLiteral("Type"), typePath, SpecInit,
                    QStringLiteral("Type of Track") + number
                        + QStringLiteral(" support --> \"N\"=no Track2 support(default), \"PMS\"=build by PMS, "
                                         "\"DLS\"=build by DLS"),
                    QStringLiteral("N"), Variant(), Variant(), true);
}

} // namespace

qint32 DefXmlDlsOptions(DriverNodeRun &node)
{
    DefinitionRun run(node.declarer, node.errDesc, node.raise, node.objName);
    const QString &type = node.typePath;
    DeclareFixedCharSet(run, node.parsePath);
    DeclareRequestTimeout(run, type, QStringLiteral("DLS_RequestTimeout"));
    DeclareDoublePostingSize(run, type, 0);
    // The results of the three track items are dropped; only the closing items decide what the
    // caller gets.
    for (int track = 1; track <= 3; ++track)
        declareTrackType(run, type, track);
    // "ResBased" is the default although it is second in the list, so the default is given by name
    // and not by position.
    run.item(TextValues({QStringLiteral("RoomBased"), QStringLiteral("ResBased"), QStringLiteral("RoomMove")}),
             QStringLiteral("DlsType"), type, SpecInit,
             QStringLiteral("Type of door locking system --> \"RoomBased\"=room based, \"ResBased\"=reservation "
                            "based(default), \"RoomMove\"=reservation based with RoomMove via KeydataChange"),
             QStringLiteral("ResBased"), Variant(), Variant(), true);
    return DeclareXmlDeviceClosing(run, type);
}

qint32 DefXmlPosOptions(DriverNodeRun &node)
{
    DefinitionRun run(node.declarer, node.errDesc, node.raise, node.objName);
    const QString &type = node.typePath;
    DeclareFixedCharSet(run, node.parsePath);
    DeclareDoublePostingSize(run, type, 0);
    return DeclareXmlDeviceClosing(run, type);
}

} // namespace qor
