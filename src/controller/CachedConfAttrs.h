// Attributes of one configuration node whose names the records make (the
// routing's "<RouteBy><value>"): each is read once and kept until the
// configuration document changes or another node is asked for, so that the
// road does not walk the configuration for every record.
#pragma once

#include <QHash>
#include <QString>

namespace qor {

class CachedConfAttrs
{
public:
    // The attribute's text; empty when the node lacks it. Errors of the read
    // (a node that is not there) are raised as the read raises them, and
    // nothing is kept of them.
    const QString &text(const QString &path, const QString &attrName);

    // At most this many names are kept: the values come from records, and
    // a peer that sends ever new ones does not make the table grow.
    static constexpr qsizetype MaxKept = 256;

private:
    quint64 m_revision = 0;
    bool m_valid = false;
    QString m_path;
    QHash<QString, QString> m_texts;
};

} // namespace qor
