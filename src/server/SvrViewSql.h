// The statements of the views that the interface server keeps in the PMS
// database (names beginning "Y6_QOR_"), written in the PMS dialect, and the
// order in which they are built. The per-object views end in the server's
// interface number and carry the optional room columns its schemas and
// switches ask for.
#pragma once

#include "core/Variant.h"

#include <QString>
#include <QStringList>

namespace qor {

class CommMainClass;
class LayerObject;
class XmlDocClass;

class SvrViewSql
{
public:
    static QString GetZdcoViewSql();
    static QString GetZfacViewSql();
    static QString GetRoomViewSql();
    static QString GetGuestViewSql();
    static QString GetPoolViewSql();
    static QString GetHistViewSql();
    static QString GetDiscViewSql();
    static QString GetWakeViewSql();
    static QString GetIdcoViewSql();
    static QString GetCardViewSql();
    static QString GetPrinterViewSql();
    // The reservation search view: its reservation number is YSGI_ID with
    // ysgi (bed bookings by person), else YRES_ID.
    static QString GetResSearchViewSql(bool ysgi);
    static QString GetAccSearchViewSql();
    // The RE_ROOM statement first, then RE_GUEST. busiOut holds the
    // schemas of the actions the server sends out towards the devices.
    static QStringList GetReViewsSql(qint32 qorNum, const Variant &cmdMsg, const Variant &cmdWak,
                                     const XmlDocClass &busiOut);

    // The base views of the link start and the static views of the first
    // LinkAlive, each list in the order they are built.
    static QStringList LinkStartViews(bool ysgi);
    static QStringList LinkAliveViews();

    // Rebuilds the two per-object views. The guest view is dropped first:
    // it reads the room view, whose columns change with the schemas, and a
    // database may not change the columns of a view another one reads.
    static int BuildReViews(CommMainClass &comm, qint32 qorNum, const Variant &cmdMsg, const Variant &cmdWak,
                            const XmlDocClass &busiOut);

    // The views of a link start and of the first LinkAlive, each set
    // announced on the driver's monitor first; both send nothing unless
    // the process's view-build flag is set. The number refused.
    static int BuildLinkStartViews(CommMainClass &comm, LayerObject &driver, bool ysgi);
    static int BuildLinkAliveViews(CommMainClass &comm, LayerObject &driver);

    // Sends each statement as a write; a refused one is reported by the
    // transport and does not stop the ones after it. The number refused.
    static int SendViews(CommMainClass &comm, const QStringList &statements);
};

} // namespace qor
