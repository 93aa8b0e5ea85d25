// Socket controls of the TCP clients.
#include "transports/TcpClientSocket.h"

#include "core/CodePage.h"
#include "core/CollectionRoutines.h"
#include "layers/LayerSettings.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "transports/TcpSocketPort.h"

namespace qor {

// Gets a client's socket control, reads its waiting bytes as device text and words the failures of
// its data handler.
TcpSocketPort *GetClientSocket(ObjPropertyCol &col, const QString &source)
{
    // Registers the Qt socket only if no class holds the identifier yet, so a socket plugged in
    // earlier stays.
    EnsureTcpSocketClass();
    const QString name = QStringLiteral("tcp") + LayerObjName(col);
    auto *socket = qobject_cast<TcpSocketPort *>(AddCtrl(name, TcpSocketPort::ClassId, col));
    // The cast also gives null when the name belongs to a control of another type.
    if (!socket)
        throw RaisedError(System_IncompatibleType, source, QStringLiteral("Control \"%1\" is no socket").arg(name));
    return socket;
}

QString ReadSocketData(TcpSocketPort &socket)
{
    return BytesToDeviceString(socket.getData());
}

QString DataFailureText(qint32 number, const QString &description)
{
    return QStringLiteral("(SystemErrNum:") + QString::number(number) + QStringLiteral(") , Description:") + description;
}

} // namespace qor
