// The file-save dialog of a monitor, kept in the object's property collection
// under "CommonDialog". The window library gives the real dialog; without one
// the monitor offers no "save as".
#pragma once

#include <QObject>
#include <QString>

namespace qor {

class MonFileDialog : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    struct SaveRequest
    {
        QString title;
        QString initialFolder;
        // Preset name; the chosen one afterwards.
        QString fileName;
        // "Description (*.ext)|*.ext"
        QString filter;
        // Ask before a file is overwritten.
        bool overwritePrompt = true;
    };

    // Shows the dialog. A cancelled dialog leaves the preset name; false
    // only when the dialog could not be shown.
    virtual bool showSave(SaveRequest &request) = 0;
};

} // namespace qor
