// The simulation's user input with windows: the record-entry window for a
// sample record and the shared small dialog for a card swipe.
#pragma once

#include "layers/SimUserInput.h"
#include "simulator/view/RecForm.h"

#include <QPointer>

namespace qor {

class SimUserInputView : public SimUserInput
{
public:
    SimUserInputView();
    ~SimUserInputView() override;

    QString EditRecord(const QString &text) override;
    bool ShowSwipe(const QString &caption) override;
    QString SwipeTrack() const override;
    void ClearSwipeTrack() override;
    void SetSwipeProgress(int value) override;
    void HideSwipe() override;

    // The record-entry window while a record is edited (tests drive it).
    RecForm *recForm() const { return m_recForm; }

private:
    QPointer<RecForm> m_recForm;
    bool m_swipeShown = false;
};

} // namespace qor
