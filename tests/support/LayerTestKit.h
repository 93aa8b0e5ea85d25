// Test kit of the layer tests: a settings table, a recording sink for a
// framing layer, a fake transport and a scripted device peer that answers
// written bytes with bytes on the virtual clock. A FramingRig wires them the
// way the link controller does: framing OnSend -> transport Send -> peer,
// peer reply -> framing Received.
#pragma once

#include <QPointer>

#include "core/ControlHost.h"
#include "core/ObjPropertyCol.h"
#include "core/Timer.h"
#include "layers/CommMainClass.h"
#include "layers/ProtMainClass.h"

#include <QMap>
#include <QTemporaryDir>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace qortest {

// Device bytes written as numbers: Bytes({0x02, 'A'}).
QString Bytes(std::initializer_list<int> codes);
// "02 41 42" for a device byte string.
QString HexOf(const QString &deviceBytes);

// Where the store's file name points while no configuration file is open: a
// file in a folder of the test program's own, so that a save with none open
// (a kept record cleared before the next configuration) never writes a
// configuration into the folder the tests were started from.
QString ScratchConfFile();

// A configuration file of the given text, opened in the store for the life
// of the object; afterwards the store names ScratchConfFile.
class ConfFile
{
public:
    explicit ConfFile(const QString &xml);
    ~ConfFile();
    QString path() const { return m_path; }
    // The file's bytes as they are on disk now.
    QByteArray bytes() const;

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// A table of configuration attributes that the layers read while it lives.
class SettingsTable
{
public:
    SettingsTable();
    ~SettingsTable();
    void set(const QString &xmlPath, const QString &attrName, const QString &value);
    void remove(const QString &xmlPath, const QString &attrName);

private:
    QMap<QString, QString> m_values;
};

struct ErrorLine
{
    qint32 number = 0;
    QString source;
    QString descr;
    qint32 msgBox = 0;
};

struct MonLine
{
    qint32 type = 0;
    qor::Variant value;
};

// Records everything a framing layer raises.
class RecordingProtSink : public qor::ProtMainEvents
{
public:
    struct Sent
    {
        QString bytes;
        qint32 resultIn = 0;
        QString mon;
    };
    struct Record
    {
        QString data;
        bool lock = false;
    };

    void OnSend(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer) override;
    void OnReceived(const QString &psBuffer, bool pbQueueEventLock) override;
    void OnError(qint32 piNumber, const QString &psSource, const QString &psDescr, const QString &psAction,
                 qint32 piMsgBox) override;
    void OnMonDisplay(qint32 piMessType, const qor::Variant &psBuffer) override;

    // The non-empty records handed up, in order.
    QStringList records() const;
    QList<qint32> errorNumbers() const;

    // Called for each OnSend after it is recorded (the transport of a rig).
    std::function<void(const QString &, qint32 &, const QString &)> forward;
    // Called for each OnReceived after it is recorded.
    std::function<void(const QString &, bool)> onRecord;

    std::vector<Sent> sent;
    std::vector<Record> received;
    std::vector<ErrorLine> errors;
    std::vector<MonLine> mon;
};

// A transport that writes into a list, or fails when told to.
class FakeTransport : public qor::CommMainClass
{
public:
    bool Init(qor::ObjPropertyCol &) override { return true; }
    bool Send(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;
    qint16 State() const override { return qor::CommSync; }

    bool failSends = false;
    QStringList written;
    std::function<void(const QString &)> onWritten;
};

// A device at the far end of the line: answers written bytes by rules, after
// a delay on the event loop's clock. Replies are handed to deliver.
class ScriptedPeer
{
public:
    explicit ScriptedPeer(std::function<void(const QString &)> deliver);
    ~ScriptedPeer();

    // Every write equal to what (or every write when what is empty) is
    // answered with reply after delayMs; times < 0 answers for ever.
    void answer(const QString &what, const QString &reply, int delayMs = 10, int times = -1);
    // Sends bytes on its own after delayMs.
    void push(const QString &bytes, int delayMs = 0);
    // Forgets every rule and every reply not yet given.
    void forget();
    void written(const QString &bytes);

    QStringList heard;

private:
    struct Rule
    {
        QString what;
        QString reply;
        int delayMs;
        int times;
    };
    std::function<void(const QString &)> m_deliver;
    std::vector<Rule> m_rules;
    std::vector<std::unique_ptr<qor::Timer>> m_timers;
};

// A framing layer wired to a recording sink, a fake transport and a peer, with
// its object's collection and window.
class FramingRig
{
public:
    explicit FramingRig(const QString &objName = QStringLiteral("QOR1"));
    ~FramingRig();

    // Takes the framing, subscribes the sink and wires the road.
    void attach(qor::ProtMainClass *framing);
    // Settings of the object's framing node and of the chosen framing's node.
    void setProt(const QString &attrName, const QString &value);
    void setFraming(const QString &layer2, const QString &attrName, const QString &value);
    QString protPath() const;

    qor::ObjPropertyCol col;
    qor::ControlHost host;
    SettingsTable settings;
    RecordingProtSink sink;
    FakeTransport transport;
    ScriptedPeer peer;
    // Watched, not owned: the framing may go before the rig.
    QPointer<qor::ProtMainClass> framing;
};

} // namespace qortest
