// Test kit of the transport tests: a sink that records every event a
// transport raises, and an object (collection, window, settings table) for a
// transport to be initialised on.
#pragma once

#include "core/ControlHost.h"
#include "core/ObjPropertyCol.h"
#include "layers/CommMainClass.h"
#include "support/LayerTestKit.h"

#include <QFile>
#include <QStringList>
#include <vector>

namespace qortest {

class RecordingCommSink : public qor::CommMainEvents
{
public:
    struct Sent
    {
        QString buffer;
        qint32 result = 0;
        QString mon;
    };

    void ChangeCommState(qint16 piState) override { states.push_back(piState); }
    void OnReceived(const QString &psBuffer) override { received << psBuffer; }
    void OnSend(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer) override
    {
        sent.push_back({psBuffer, piResult, psMonBuffer});
        order << QStringLiteral("OnSend");
    }
    void OnError(qint32 piNumber, const QString &psSource, const QString &psDescr, const QString &,
                 qint32 piMsgBox) override
    {
        errors.push_back({piNumber, psSource, psDescr, piMsgBox});
        order << QStringLiteral("OnError");
    }
    void OnMonDisplay(qint32 piMessType, const qor::Variant &psBuffer) override
    {
        mon.push_back({piMessType, psBuffer});
    }

    // The texts of the monitor lines of one type.
    QStringList monTexts(qint32 type) const
    {
        QStringList out;
        for (const MonLine &line : mon)
            if (line.type == type)
                out << line.value.toString();
        return out;
    }
    // The values shown on the comm-state panel, in order.
    QList<qint32> panel() const
    {
        QList<qint32> out;
        for (const MonLine &line : mon)
            if (line.type == 15)
                out << qint32(line.value.integerValue());
        return out;
    }
    QList<qint32> errorNumbers() const
    {
        QList<qint32> out;
        for (const ErrorLine &e : errors)
            out << e.number;
        return out;
    }
    void clear()
    {
        states.clear();
        received.clear();
        sent.clear();
        errors.clear();
        mon.clear();
        order.clear();
    }

    std::vector<qint16> states;
    QStringList received;
    std::vector<Sent> sent;
    std::vector<ErrorLine> errors;
    std::vector<MonLine> mon;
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
    RecordingCommSink sink;
    Transport transport;
};

// The bytes of a file, or "<missing>".
inline QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace qortest
