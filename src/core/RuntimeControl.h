// A named child object that a layer creates at run time on its object's
// window: a timer, a serial port, a socket. The window keeps its controls by
// name; the same name yields the same control while it lives.
#pragma once

#include <QObject>
#include <QString>

namespace qor {

class RuntimeControl : public QObject
{
    Q_OBJECT
public:
    RuntimeControl(const QString &name, const QString &classId, QObject *parent = nullptr);

    const QString &name() const { return m_name; }
    const QString &classId() const { return m_classId; }

private:
    QString m_name;
    QString m_classId;
};

} // namespace qor
