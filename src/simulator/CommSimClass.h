// The transport of simulated links ("SIM"): it connects to nothing. What the
// link controller sends through it ends at the object's monitor; it never
// produces received data, and its comm state follows at once whatever state
// the controller allows. Simulated input enters at the driver instead.
#pragma once

#include "layers/CommMainClass.h"

namespace qor {

class CommSimClass : public CommMainClass
{
    Q_OBJECT
public:
    explicit CommSimClass(QObject *parent = nullptr);
    ~CommSimClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    bool CommAllow(qint16 piState) override;
    // Brings the comm state to the allowed one (Sync when that is not below
    // 0) and returns it.
    qint16 State() const override;
    bool Send(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

private:
    void SetCommState(qint16 piState) const;

    mutable qint16 m_commState = CommOff;
    // True once the monitor has been shown the state since Init: State()
    // repeats no notice for a state that has not moved.
    mutable bool m_stateShown = false;
    qint16 m_allowedState = CommOff;
    ObjPropertyCol *m_col = nullptr;
};

} // namespace qor
