// One attribute of the configuration that the controller reads for every
// record: kept as it was read, and read again only when the configuration
// document changed since or the node asked for is another.
#pragma once

#include <QString>

namespace qor {

class CachedConfValue
{
public:
    // noError: an attribute that is not there reads as empty instead of
    // raising the configuration's error.
    explicit CachedConfValue(const QString &attrName, bool noError = false);

    const QString &text(const QString &path);
    // The text as a number (0 when it is none).
    double number(const QString &path);

private:
    void refresh(const QString &path);

    QString m_attr;
    bool m_noError;
    bool m_read = false;
    quint64 m_revision = 0;
    QString m_path;
    QString m_text;
    double m_number = 0;
};

} // namespace qor
