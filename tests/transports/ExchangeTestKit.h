// Test kit of the serial, file, FTP and HTTP transport tests: an object
// (collection, window, settings in a shared table) for a transport to be
// initialised on, one side of a file-based exchange, and a sink that also
// keeps the order of the error and send events.
#pragma once

#include "transports/TransportTestKit.h"

#include <QFile>

namespace qortest {

// The recording sink, also noting "OnError" and "OnSend" in the order raised.
class OrderedCommSink : public RecordingCommSink
{
public:
    void OnSend(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer) override
    {
        RecordingCommSink::OnSend(psBuffer, piResult, psMonBuffer);
        order << QStringLiteral("OnSend");
    }
    void OnError(qint32 piNumber, const QString &psSource, const QString &psDescr, const QString &psAction,
                 qint32 piMsgBox) override
    {
        RecordingCommSink::OnError(piNumber, psSource, psDescr, psAction, piMsgBox);
        order << QStringLiteral("OnError");
    }
    QStringList order;
};

// An object with its window, named objName, whose settings go into a table
// that all objects of a test share (the layers read one table at a time).
struct TransportObject
{
    TransportObject(SettingsTable &table, const QString &objName) : settings(table)
    {
        col.set(QStringLiteral("ObjName"), objName);
        col.set(QStringLiteral("ObjForm"), qor::Variant::object(&host));
        commPath = QStringLiteral("./QOR5/") + objName + QStringLiteral("/COMM");
    }
    void setComm(const QString &attr, const QString &value) { settings.set(commPath, attr, value); }
    void setCommChild(const QString &child, const QString &attr, const QString &value)
    {
        settings.set(commPath + QLatin1Char('/') + child, attr, value);
    }

    qor::ObjPropertyCol col;
    qor::ControlHost host;
    SettingsTable &settings;
    QString commPath;
};

// One side of a file-based exchange (file or FTP transport): Port, the base
// name "QOR1File" and CheckState on the object's transport node.
template<class Transport>
class ExchangeSide
{
public:
    ExchangeSide(SettingsTable &table, const QString &objName, const QString &port,
                 const QString &checkState = QStringLiteral("Y"))
        : object(table, objName)
    {
        object.setComm(QStringLiteral("Port"), port);
        object.setComm(QStringLiteral("Param"), QStringLiteral("QOR1File"));
        object.setComm(QStringLiteral("CheckState"), checkState);
        transport.SetCommEvt(&sink);
    }
    TransportObject object;
    OrderedCommSink sink;
    Transport transport;
};

// The bytes of a file, or "<missing>".
inline QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace qortest
