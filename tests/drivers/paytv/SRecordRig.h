// The stage of the S-record pay-TV drivers' tests: the driver rig with the
// link start, the schema names and texts it announces, and the records the
// driver put into the controller's send road, with a few record builders.
#pragma once

#include "drivers/common/DriverRig.h"

#include "drivers/paytv/PayTvDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

#include <gtest/gtest.h>

namespace qortest {

inline QString Pad(const QString &text, qint32 width)
{
    return text.leftJustified(width, u' ', true);
}

inline QString Pad(const char *text, qint32 width)
{
    return Pad(QString::fromUtf8(text), width);
}

class SRecordRig : public DriverRig
{
protected:
    void startAs(const QString &fktLogo, const QString &typeAttrs = QString())
    {
        driver.reset();
        host.queued.clear();
        start(fktLogo, qor::RegisterPayTvDrivers, typeAttrs);
    }
    QString rightsPath() const { return QStringLiteral("./QOR5/QOR1/PARSE/TVRights"); }
    // The schema names a link start announces; records gets what it sent.
    QStringList linkStart(QStringList *records = nullptr)
    {
        host.linkState = qor::LinkStartReq;
        const QStringList sent = send(QStringLiteral("<LinkStart/>"));
        if (records)
            *records = sent;
        QStringList names;
        for (const QString &xml : sink.received) {
            static const QRegularExpression name(QStringLiteral("<Schema name=\"(\\w+)\""));
            const QRegularExpressionMatch m = name.match(xml);
            if (m.hasMatch())
                names.append(m.captured(1));
        }
        host.linkState = qor::LinkAlive;
        return names;
    }
    QString schemaText(const QString &name) const
    {
        for (const QString &xml : sink.received)
            if (xml.contains(QStringLiteral("<Schema name=\"") + name + u'"'))
                return xml;
        return QString();
    }
    // The answers queued for the record, the queue emptied first.
    QStringList answersTo(const QString &record, QStringList *actions = nullptr)
    {
        host.queued.clear();
        const QStringList raised = receive(record);
        if (actions)
            *actions = raised;
        return queued();
    }
    bool hasMonText(qint32 type, const QString &part) const
    {
        for (const MonLine &line : sink.mon)
            if (line.type == type && line.value.toString().contains(part))
                return true;
        return false;
    }
};

// A PostList answer document with its items.
inline QString PostListDoc(const QString &postNum, const QString &items)
{
    return OutDoc(QStringLiteral("<PostList PostNum=\"%1\">%2</PostList>").arg(postNum, items));
}

// The 12-character header of the records.
inline QStringList Headers(const QStringList &records)
{
    QStringList heads;
    for (const QString &r : records)
        heads.append(r.left(12));
    return heads;
}

} // namespace qortest
