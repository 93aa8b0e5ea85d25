// The TCP framing.
#include "layers/ProtTCPClass.h"

#include "core/CodePage.h"
#include "core/TimerControl.h"
#include "xml/XmlConfigModule.h"
#include "layers/LayerSettings.h"
#include "layers/SendResult.h"
#include "monitor/Masking.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

namespace qor {

namespace {
constexpr char16_t VctHeader[] = {0x55, 0x55, 0x55, 0x55, 0xAA, 0xAA, 0xAA, 0xAA, 0x01, 0x00};
} // namespace

ProtTCPClass::ProtTCPClass(QObject *parent) : ProtMainClass(parent) {}

ProtTCPClass::~ProtTCPClass()
{
    if (m_timer)
        m_timer->setEnabled(false);
}

bool ProtTCPClass::Init(ObjPropertyCol &poComm)
{
    m_col = &poComm;
    const QString protPath = GetProtPath(poComm);
    m_layer2 = LayerSettings::read(protPath, QStringLiteral("Layer2"));
    m_recBuffMs = qint32(qBound<qint64>(0, LayerSettings::readNumber(protPath, QStringLiteral("RecBuffTimeOut")),
                                        qint64(65535)));
    m_recMaxLength = LayerSettings::readNumber(protPath, QStringLiteral("RecMaxLength"));
    m_maxStackCount = LayerSettings::readNumber(protPath, QStringLiteral("MaxStackCount"));
    m_vct = m_layer2 == QStringLiteral("LLC_VCT");

    if (!m_timer) {
        m_timer = GetLayerTimer(QStringLiteral("tim") + LayerObjName(poComm) + QStringLiteral("Prot"), poComm,
                                QStringLiteral("ProtTCPClass/Init/"));
        connect(m_timer, &TimerControl::tick, this, [this] { readCharTimeOut(); });
    }
    m_timer->setEnabled(false);
    m_replyTimeOut = m_layer2 == QStringLiteral("LLC_CAX") ? 10 : 3;
    m_buffer.clear();
    m_inProgress = false;
    m_depth = 0;
    OnMonDisplay(MonMessLvl3, QStringLiteral("Init ProtTCPClass-->done"));
    return true;
}

void ProtTCPClass::Received(const QString &psBuffer)
{
    BusyScope busy(this);
    for (QChar c : psBuffer)
        readChar(c);
}

void ProtTCPClass::readChar(QChar c)
{
    if (m_timer)
        m_timer->setEnabled(false);
    m_buffer.append(c);
    if (m_buffer.size() > m_recMaxLength) {
        if (!(m_col && IsMaskNeeded(*m_col, MonRecSend)))
            OnMonDisplay(MonRecSendRepeat, m_buffer);
        m_buffer.clear();
        m_inProgress = false;
        OnError(Prot_Frame, QStringLiteral("ProtTCPClass/ReadChar/"),
                QStringLiteral("Record not terminated or too long"));
        return;
    }
    readRec();
    if (m_inProgress && m_timer && m_recBuffMs > 0) {
        m_timer->setInterval(m_recBuffMs);
        m_timer->setEnabled(true);
    }
}

void ProtTCPClass::readRec()
{
    try {
        m_inProgress = true;
        const qsizetype h = headerLength();
        if (m_buffer.size() < h)
            return;
        // The length bytes arrive as characters of the device code page.
        const qsizetype length = m_vct ? qsizetype(ByteOfChar(m_buffer.at(14)))
                                             + 256 * qsizetype(ByteOfChar(m_buffer.at(15)))
                                       : 256 * qsizetype(ByteOfChar(m_buffer.at(0)))
                                             + qsizetype(ByteOfChar(m_buffer.at(1)));
        if (m_buffer.size() < h + length)
            return;
        const QString frame = m_buffer.left(h + length);
        m_buffer.remove(0, h + length);
        m_inProgress = !m_buffer.isEmpty();
        const QString record = m_vct ? frame : frame.mid(h);

        if (length > 0 && m_col && IsMaskNeeded(*m_col, MonRecSend))
            OnMonDisplay(MonRecSend, Variant::array({frame, record}));
        else
            OnMonDisplay(MonRecSend, frame);
        if (length < 1)
            return;
        if (m_depth < m_maxStackCount) {
            ++m_depth;
            struct Lower
            {
                qint64 &depth;
                ~Lower() { depth = qMax<qint64>(0, depth - 1); }
            } lower{m_depth};
            OnReceived(record, false);
        } else {
            OnError(Prot_Stack, QStringLiteral("ProtTCPClass/ReadRec"),
                    QStringLiteral("Internal stack overflow, record ignored"));
        }
    } catch (const RaisedError &e) {
        OnError(e.number(), QStringLiteral("ProtTCPClass/ReadRec/") + e.source(), e.description());
    }
}

void ProtTCPClass::readCharTimeOut()
{
    if (m_timer)
        m_timer->setEnabled(false);
    OnMonDisplay(MonRecSendRepeat, m_buffer);
    OnError(Prot_TimeOut, QStringLiteral("ReadChar/moReadCharTimer_Timer"),
            QStringLiteral("RecBuffTimeOut[%1ms] in Data-$").arg(m_recBuffMs));
    m_buffer.clear();
    m_inProgress = false;
}

QString ProtTCPClass::BuildRec(const QString &record) const
{
    const qsizetype payload = m_vct ? qMax<qsizetype>(0, record.size() - 1) : record.size();
    if (payload > 65535)
        throw RaisedError(System_Overflow, QString(),
                          QStringLiteral("Record of %1 characters is too long for its length field").arg(payload));
    QString frame;
    frame.reserve(payload + headerLength());
    if (m_vct) {
        frame.append(QStringView(VctHeader, std::size(VctHeader)));
        const QChar first = record.isEmpty() ? QChar() : record.at(0);
        frame.append(QChar(char16_t(first.isDigit() && first.unicode() < 128 ? first.unicode() - u'0' : 0)));
        frame.append(QString(3, QChar(0)));
        frame.append(CharOfByte(quint8(payload % 256)));
        frame.append(CharOfByte(quint8(payload / 256)));
        frame.append(QString(2, QChar(0)));
        frame.append(QStringView(record).mid(qMin<qsizetype>(1, record.size())));
    } else {
        // As characters of the device code page, so that every byte value
        // reaches the line unchanged.
        frame.append(CharOfByte(quint8(payload / 256)));
        frame.append(CharOfByte(quint8(payload % 256)));
        frame.append(record);
    }
    return frame;
}

bool ProtTCPClass::Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    BusyScope busy(this);
    if (Buffer.isEmpty())
        return true;
    WaitForRecordInProgress(m_inProgress, m_recBuffMs, qint64(qMax<qint16>(1, m_replyTimeOut)) * 1000,
                            [this] { readCharTimeOut(); });
    try {
        const QString frame = BuildRec(Buffer);
        const QString mon = psMonBuffer.isEmpty() ? frame : BuildRec(psMonBuffer);
        OnSend(frame, piResult, mon);
    } catch (const RaisedError &e) {
        piResult |= SendOtherError;
        OnError(e.number(), QStringLiteral("ProtTCPClass/Send/") + e.source(), e.description());
        return false;
    }
    return true;
}

} // namespace qor
