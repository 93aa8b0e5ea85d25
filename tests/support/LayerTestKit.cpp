// Test kit of the layer tests.
#include "LayerTestKit.h"

#include "core/ConfStoreHost.h"
#include "core/EventLoop.h"
#include "xml/XmlConfigModule.h"
#include "layers/LayerSettings.h"
#include "layers/SendResult.h"

#include <QFile>

namespace qortest {

// Makes one character per code, so control bytes such as 0x00 or 0x02 can be listed as numbers. A
// code must fit into 16 bits; the cast cuts off anything above.
QString Bytes(std::initializer_list<int> codes)
{
    QString out;
    for (int c : codes)
        out.append(QChar(char16_t(c)));
    return out;
}

// Gives at least two upper-case hex digits per character, parted by blanks: the codes 2 and 171
// become "02 AB".
QString HexOf(const QString &deviceBytes)
{
    QStringList parts;
    for (QChar c : deviceBytes)
        parts << QStringLiteral("%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(QLatin1Char(' '));
}

namespace {
// The one place that forms the key; set, remove and the reader must all use it, or a stored value
// would not be found.
QString settingKey(const QString &xmlPath, const QString &attrName)
{
    return xmlPath + QLatin1Char('@') + attrName;
}
} // namespace

// The directory is static, so every call returns the same path and it lasts until the program
// ends. The file itself is not created here.
QString ScratchConfFile()
{
    static const QTemporaryDir dir;
    return dir.filePath(QStringLiteral("Qor5Config.Xml"));
}

// The path is built from m_dir, so m_dir has to be declared before m_path in the class.
ConfFile::ConfFile(const QString &xml) : m_path(m_dir.filePath(QStringLiteral("Qor5Config.Xml")))
{
    QFile file(m_path);
    if (file.open(QIODevice::WriteOnly))
        file.write(xml.toUtf8());
    // Closed before OpenConf, so the buffered text is on disk when the configuration is read.
    file.close();
    qor::ConfStoreHost::current().setConfigXmlName(false, m_path);
    qor::OpenConf(m_path);
    qor::SetConfFileName(m_path);
    // Comes last, so that a test starts with the configuration counted as unchanged.
    qor::SetConfChanged(false);
}

// Moves the global file name to the scratch file, so later code does not go on using the path of
// this object.
ConfFile::~ConfFile()
{
    qor::SetConfFileName(ScratchConfFile());
    qor::SetConfChanged(false);
}

// Reads the file anew at each call and so sees what was written to disk since. A file that cannot
// be opened gives the same empty result as an empty one.
QByteArray ConfFile::bytes() const
{
    QFile file(m_path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The reader is global and holds this object's address, which is why the destructor takes it out.
// A second table would replace the reader of the first and not restore it, so use one at a time.
SettingsTable::SettingsTable()
{
    qor::LayerSettings::setReader([this](const QString &path, const QString &attr) -> std::optional<QString> {
        auto it = m_values.constFind(settingKey(path, attr));
        // A missing entry gives nullopt, which the caller can tell from a value set to an empty
        // string.
        if (it == m_values.constEnd())
            return std::nullopt;
        return *it;
    });
}

SettingsTable::~SettingsTable()
{
    qor::LayerSettings::setReader({});
}

void SettingsTable::set(const QString &xmlPath, const QString &attrName, const QString &value)
{
    m_values.insert(settingKey(xmlPath, attrName), value);
    qor::LayerSettings::changed();
}

void SettingsTable::remove(const QString &xmlPath, const QString &attrName)
{
    m_values.remove(settingKey(xmlPath, attrName));
    qor::LayerSettings::changed();
}

void RecordingProtSink::OnSend(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer)
{
    // Stored before forward runs, so the entry keeps the result as it was passed in, while the
    // caller sees what forward made of it.
    sent.push_back({psBuffer, piResult, psMonBuffer});
    if (forward)
        forward(psBuffer, piResult, psMonBuffer);
}

void RecordingProtSink::OnReceived(const QString &psBuffer, bool pbQueueEventLock)
{
    // Stored first, so that onRecord already finds this record in the list.
    received.push_back({psBuffer, pbQueueEventLock});
    if (onRecord)
        onRecord(psBuffer, pbQueueEventLock);
}

void RecordingProtSink::OnError(qint32 piNumber, const QString &psSource, const QString &psDescr, const QString &,
                                qint32 piMsgBox)
{
    errors.push_back({piNumber, psSource, psDescr, piMsgBox});
}

void RecordingProtSink::OnMonDisplay(qint32 piMessType, const qor::Variant &psBuffer)
{
    mon.push_back({piMessType, psBuffer});
}

// Leaves out events with an empty buffer; they can still be found in received.
QStringList RecordingProtSink::records() const
{
    QStringList out;
    for (const Record &r : received)
        if (!r.data.isEmpty())
            out << r.data;
    return out;
}

QList<qint32> RecordingProtSink::errorNumbers() const
{
    QList<qint32> out;
    for (const ErrorLine &e : errors)
        out << e.number;
    return out;
}

// A failed send only adds the SendCommFailed bit. A successful one with data is kept in written
// and clears SendAckInReceive, leaving the other bits alone; an empty buffer changes neither.
// OnSend is raised in all three cases, with the updated result.
bool FakeTransport::Send(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer)
{
    const bool ok = !failSends;
    if (!ok)
        piResult |= qor::SendCommFailed;
    else if (!psBuffer.isEmpty()) {
        written << psBuffer;
        piResult &= ~qint32(qor::SendAckInReceive);
    }
    OnSend(psBuffer, piResult, psMonBuffer);
    // The peer hears of the bytes only after OnSend, and not at all for failed or empty sends.
    if (ok && !psBuffer.isEmpty() && onWritten)
        onWritten(psBuffer);
    return ok;
}

ScriptedPeer::ScriptedPeer(std::function<void(const QString &)> deliver) : m_deliver(std::move(deliver)) {}

ScriptedPeer::~ScriptedPeer() = default;

// Drops the rules and the answers still waiting on a timer; what was heard so far stays.
void ScriptedPeer::forget()
{
    m_rules.clear();
    m_timers.clear();
}

// Rules are tried in the order they were added. An empty what matches any bytes, and a negative
// times never runs out.
void ScriptedPeer::answer(const QString &what, const QString &reply, int delayMs, int times)
{
    m_rules.push_back({what, reply, delayMs, times});
}

void ScriptedPeer::push(const QString &bytes, int delayMs)
{
    auto timer = qor::EventLoop::current().createTimer();
    qor::Timer *raw = timer.get();
    raw->setTickHandler([this, raw, bytes] {
        // Switched off first, so that the timer delivers once and does not repeat.
        raw->setEnabled(false);
        m_deliver(bytes);
    });
    // At least 1 ms, so even an answer with delay 0 arrives through the event loop and not inside
    // the send that caused it.
    raw->setInterval(qMax(1, delayMs));
    raw->setEnabled(true);
    m_timers.push_back(std::move(timer));
}

// The first rule that fits and is not used up answers, and the search stops there. With a rule for
// "A" that counts once, followed by a negative-count rule for any bytes, the first "A" gets the
// reply of the former and the second "A" that of the latter.
void ScriptedPeer::written(const QString &bytes)
{
    heard << bytes;
    for (Rule &rule : m_rules) {
        if (rule.times == 0 || (!rule.what.isEmpty() && rule.what != bytes))
            continue;
        if (rule.times > 0)
            --rule.times;
        push(rule.reply, rule.delayMs);
        return;
    }
}

// Closes the circle around the framing: its sends pass through the sink to the transport, which
// tells the peer, whose delayed answer comes back through Received. Bytes that arrive before
// attach are dropped. The lambdas hold this object's address, so it must stay where it was built.
FramingRig::FramingRig(const QString &objName)
    : peer([this](const QString &bytes) {
          if (framing)
              framing->Received(bytes);
      })
{
    col.set(QStringLiteral("ObjName"), objName);
    col.set(QStringLiteral("ObjForm"), qor::Variant::object(&host));
    col.set(QStringLiteral("MonMask"), 0);
    sink.forward = [this](const QString &bytes, qint32 &result, const QString &mon) {
        transport.Send(bytes, result, mon);
    };
    transport.onWritten = [this](const QString &bytes) { peer.written(bytes); };
}

// The framing is not owned and would keep a pointer to the dying sink, so it is detached here. It
// must therefore still exist when the rig ends.
FramingRig::~FramingRig()
{
    if (framing)
        framing->SetProtEvt(nullptr);
}

void FramingRig::attach(qor::ProtMainClass *f)
{
    framing = f;
    framing->SetProtEvt(&sink);
}

void FramingRig::setProt(const QString &attrName, const QString &value)
{
    settings.set(protPath(), attrName, value);
}

void FramingRig::setFraming(const QString &layer2, const QString &attrName, const QString &value)
{
    settings.set(protPath() + QLatin1Char('/') + layer2, attrName, value);
}

// Worked out from col, so it depends on the ObjName that the constructor puts there.
QString FramingRig::protPath() const
{
    return qor::GetProtPath(col);
}

} // namespace qortest
