// The TCP framing of devices that talk length-prefixed binary records:
// "LLC_VCT" (an 18-byte header with a command byte and a little-endian
// payload length; the frame goes up whole), "LLC_CAX" and "LLC_HPC" (a
// big-endian two-byte length; the payload goes up). No acknowledgement and no
// block check: a record is complete when its length says so.
#pragma once

#include "layers/ProtMainClass.h"

#include <QPointer>

namespace qor {

class TimerControl;

class ProtTCPClass : public ProtMainClass
{
    Q_OBJECT
public:
    explicit ProtTCPClass(QObject *parent = nullptr);
    ~ProtTCPClass() override;

    // Reads Layer2, RecBuffTimeOut, RecMaxLength and MaxStackCount of the
    // object's framing node; a missing or non-numeric one raises.
    bool Init(ObjPropertyCol &poComm) override;
    qint16 ReplyTimeOut() const override { return m_replyTimeOut; }
    void Received(const QString &psBuffer) override;
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

    // The frame of one record; raises when its length does not fit.
    QString BuildRec(const QString &record) const;

private:
    void readChar(QChar c);
    void readRec();
    void readCharTimeOut();
    qsizetype headerLength() const { return m_vct ? 18 : 2; }

    ObjPropertyCol *m_col = nullptr;
    QPointer<TimerControl> m_timer;
    qint64 m_recMaxLength = 0;
    qint32 m_recBuffMs = 0;
    qint16 m_replyTimeOut = 3;
    QString m_buffer;
    bool m_inProgress = false;
    QString m_layer2;
    bool m_vct = false;
    qint64 m_maxStackCount = 0;
    qint64 m_depth = 0;
};

} // namespace qor
