// The shared part of the block framings.
#include "layers/ProtBlockClass.h"

#include "core/TimerControl.h"
#include "layers/LayerSettings.h"

namespace qor {

ProtBlockClass::ProtBlockClass(QObject *parent) : ProtMainClass(parent) {}

ProtBlockClass::~ProtBlockClass() = default;

FramingBasics ProtBlockClass::BeginInit(ObjPropertyCol &poComm, const QString &timerSuffix, const QString &initSource)
{
    m_col = &poComm;
    const QString prot = LayerProtPath(poComm);
    m_readCharTimer = FramingTimer(poComm, timerSuffix, this, initSource, [this] { moReadCharTimer_Timer(); });
    return ReadBasics(prot);
}

FramingBasics ProtBlockClass::ReadBasics(const QString &protPath)
{
    const FramingBasics basics = ReadFramingBasics(protPath);
    m_checkName = basics.checkName;
    m_n = basics.checkLen;
    m_maxRecLen = basics.maxRecLen;
    m_maxDepth = basics.maxDepth;
    return basics;
}

void ProtBlockClass::FeedReceived(const QString &psBuffer)
{
    BusyScope busy(this);
    m_input.feed(psBuffer, [this](QChar c) { ReadChar(c); });
}

bool ProtBlockClass::readUnread(const std::function<bool()> &stop)
{
    return m_input.readUntil(stop, [this](QChar c) { ReadChar(c); });
}

} // namespace qor
