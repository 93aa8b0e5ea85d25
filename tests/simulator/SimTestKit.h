// Test kit of the link simulator tests: recording sinks of the transport
// and the driver, and the configuration of a simulated object.
#pragma once

#include "support/LayerTestKit.h"

#include "layers/CommMainClass.h"
#include "layers/ParseMainClass.h"
#include "xml/XmlDocClass.h"

#include <QRegularExpression>

#include <vector>

namespace qortest {

class RecordingCommSink : public qor::CommMainEvents
{
public:
    struct Sent
    {
        QString buffer;
        qint32 result = 0;
        QString mon;
    };
    void ChangeCommState(qint16 piState) override { changes.append(piState); }
    void OnReceived(const QString &psBuffer) override { received.append(psBuffer); }
    void OnSend(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer) override
    {
        sent.push_back({psBuffer, piResult, psMonBuffer});
    }
    void OnError(qint32 piNumber, const QString &psSource, const QString &psDescr, const QString &,
                 qint32 piMsgBox) override
    {
        errors.push_back({piNumber, psSource, psDescr, piMsgBox});
    }
    void OnMonDisplay(qint32 piMessType, const qor::Variant &psBuffer) override
    {
        mon.push_back({piMessType, psBuffer});
    }
    // The monitor lines of one type, as text.
    QStringList monOf(qint32 type) const
    {
        QStringList lines;
        for (const MonLine &line : mon)
            if (line.type == type)
                lines.append(line.value.toString());
        return lines;
    }

    QList<qint16> changes;
    QStringList received;
    std::vector<Sent> sent;
    std::vector<ErrorLine> errors;
    std::vector<MonLine> mon;
};

// Records everything a driver raises; a received document is kept as text.
class RecordingDriverSink : public qor::ParseMainEvents
{
public:
    void OnSend(const QString &psBuffer, qint32 &, const QString &psMonBuffer) override
    {
        sent.append(psBuffer);
        sentMon.append(psMonBuffer);
    }
    void OnReceived(qor::XmlDocClass *poXmlIn) override
    {
        received.append(poXmlIn->Xml(false, true));
        if (onReceived)
            onReceived(poXmlIn);
    }
    void OnError(qint32 piNumber, const QString &psSource, const QString &psDescr, const QString &psAction,
                 qint32 piMsgBox) override
    {
        errors.push_back({piNumber, psSource, psDescr, piMsgBox});
        actions.append(psAction);
    }
    void OnMonDisplay(qint32 piMessType, const qor::Variant &psBuffer) override
    {
        mon.push_back({piMessType, psBuffer});
    }
    QStringList monOf(qint32 type) const
    {
        QStringList lines;
        for (const MonLine &line : mon)
            if (line.type == type)
                lines.append(line.value.toString());
        return lines;
    }
    // The root element names of the documents raised, in order.
    QStringList roots() const
    {
        static const QRegularExpression root(QStringLiteral("<([A-Za-z]\\w*)"));
        QStringList names;
        for (const QString &xml : received)
            names.append(root.match(xml).captured(1));
        return names;
    }
    void clear()
    {
        sent.clear();
        sentMon.clear();
        received.clear();
        errors.clear();
        actions.clear();
        mon.clear();
    }

    std::function<void(qor::XmlDocClass *)> onReceived;
    QStringList sent;
    QStringList sentMon;
    QStringList received;
    std::vector<ErrorLine> errors;
    QStringList actions;
    std::vector<MonLine> mon;
};

// The attribute value of the root of an XML text, or "<absent>".
inline QString RootAttr(const QString &xml, const QString &name)
{
    const QRegularExpression attr(QStringLiteral("^<\\w+[^>]*?\\s%1=\"([^\"]*)\"").arg(name));
    const QRegularExpressionMatch match = attr.match(xml);
    return match.hasMatch() ? match.captured(1) : QStringLiteral("<absent>");
}

// The attribute names of the root of an XML text, in order.
inline QStringList RootAttrNames(const QString &xml)
{
    const qsizetype end = xml.indexOf(QLatin1Char('>'));
    static const QRegularExpression attr(QStringLiteral("\\s([A-Za-z][\\w:]*)=\""));
    QStringList names;
    auto it = attr.globalMatch(xml.left(end));
    while (it.hasNext())
        names.append(it.next().captured(1));
    return names;
}

} // namespace qortest
