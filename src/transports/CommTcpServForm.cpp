// Host window of the TCP servers' sockets.
#include "transports/CommTcpServForm.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "transports/TcpSocketPort.h"

namespace qor {

const QString CommTcpServForm::Caption = QStringLiteral("Comm for TcpServ(Idx)");

CommTcpServForm::CommTcpServForm(QObject *parent) : ControlHost(parent)
{
    setObjectName(Caption);
    EnsureTcpSocketClass();
    load();
}

CommTcpServForm::~CommTcpServForm() = default;

TcpSocketPort *CommTcpServForm::element(int index) const
{
    return index >= 0 && index < m_elements.size() ? m_elements.at(index) : nullptr;
}

TcpSocketPort *CommTcpServForm::load()
{
    const int index = count();
    auto *socket = qobject_cast<TcpSocketPort *>(
        addControl(TcpSocketPort::ClassId, QStringLiteral("tcpServ(%1)").arg(index)));
    if (!socket)
        throw RaisedError(System_IncompatibleType, QStringLiteral("CommTcpServForm/Load/"),
                          QStringLiteral("The socket class makes no socket control"));
    m_elements.append(socket);
    connect(socket, &TcpSocketPort::error, this,
            [this, index](qint32 number, const QString &text) { emit errorEvent(index, number, text); });
    connect(socket, &TcpSocketPort::dataArrival, this,
            [this, index](qint64 bytes) { emit dataArrival(index, bytes); });
    connect(socket, &TcpSocketPort::bytesWritten, this,
            [this, index](qint64 bytes) { emit bytesWritten(index, bytes); });
    connect(socket, &TcpSocketPort::closed, this, [this, index] { emit closedEvent(index); });
    connect(socket, &TcpSocketPort::connectionRequest, this,
            [this, index](qint64 requestId) { emit connectionRequest(index, requestId); });
    return socket;
}

} // namespace qor
