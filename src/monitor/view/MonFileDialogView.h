// The file-save dialog of the monitor windows, put into an object's property
// collection under "CommonDialog".
#pragma once

#include "monitor/MonFileDialog.h"

class QWidget;

namespace qor {

class MonFileDialogView : public MonFileDialog
{
    Q_OBJECT
public:
    explicit MonFileDialogView(QWidget *owner = nullptr);

    bool showSave(SaveRequest &request) override;

    // "Description (*.ext)|*.ext|..." as the dialog's own filter list.
    static QString dialogFilter(const QString &filter);

private:
    QWidget *m_owner;
};

} // namespace qor
