// Counts the dialogs the application shows while it lives, for the tests
// that must know whether a dialog was put on the screen at all.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QObject>

namespace qortest {

class DialogShowCounter : public QObject
{
public:
    DialogShowCounter() { qApp->installEventFilter(this); }
    ~DialogShowCounter() override { qApp->removeEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QDialog *>(watched))
            ++shown;
        return false;
    }
};

} // namespace qortest
