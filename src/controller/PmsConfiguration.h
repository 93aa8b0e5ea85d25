// The PMS configurations a link controller keeps: the "LinkPmsConf" record
// of each PMS path (kept per path number and handed to the driver while the
// link is starting or up), the request time-outs of payment (Eft) and
// door-lock (Dls) requests that may be a percentage of the PMS's own, the
// PMS printers offered, and on a device object serving several PMS objects
// the transfer tables learnt from those records: which payment methods and
// sales outlets, and which extension numbers, belong to a path number, and
// which PMS object serves it (the object node attribute "PathId<n>"). The
// routing reads the tables.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace qor {

class ControllerPartOwner;
class XmlDocClass;

class PmsConfiguration
{
public:
    explicit PmsConfiguration(ControllerPartOwner &owner);

    // A new start: no record kept, the printers the machine offers (at most
    // seven).
    void Reset(qint16 printers);
    // The object node and the driver option node the settings are read from
    // and written to.
    void SetPaths(const QString &objPath, const QString &drvOptPath);
    // Reads EFT_RequestTimeout and DLS_RequestTimeout of the driver option
    // node: seconds, or a percentage of the PMS's time-out (the time-out is
    // then -1 until the PMS gives it).
    void ReadRequestTimeOuts();

    // A LinkPmsConf going to the driver (record is the send road's
    // document): kept for its path; True when the driver gets it, the
    // record then holds what the driver takes (its time-outs, printers, no
    // cryptogram). linkStarted: the link is starting or up.
    bool PrepareForDriver(XmlDocClass &record, bool linkStarted, bool device);
    // Before a device's LinkAlive: time-outs still without the PMS's value
    // become 90 seconds; True when the driver still waits for a LinkPmsConf.
    bool BeforeLinkAlive();
    // A LinkPmsConf the PMS sent: its versions, path id and printers go into
    // the object's collection.
    void Received(XmlDocClass &record);
    // The records of the link's sequence are to be sent again.
    void MarkUnsent();
    // The kept record of a path number not yet handed to the driver; empty
    // when there is none.
    QString Unsent(qint32 pathNum) const;
    qint32 PathCount() const { return qint32(m_records.size()); }

    // The request time-out in seconds for a request answered by answerName;
    // 0 for none.
    qint32 RequestTimeOutFor(const QString &answerName) const;
    qint32 EftReqTimeOut() const { return m_eft.seconds; }
    QString EftReqTimeOutPct() const { return m_eft.pct; }
    qint32 DlsReqTimeOut() const { return m_dls.seconds; }
    QString DlsReqTimeOutPct() const { return m_dls.pct; }
    qint16 PrnCount() const { return m_printers; }

    // The transfer tables learnt from a device's LinkPmsConf.
    void SetPmsTrTab(XmlDocClass &poXml);
    // By path number (index 0 unused): "|" payment methods routed to the
    // path; "|" sales outlets, "*" for all, or empty; the extension numbers;
    // the payment-method table as sent; "," room payment methods.
    const QVector<QString> &PayMethods() const { return m_payMethods; }
    const QVector<QString> &SalesOutlets() const { return m_salesOutlets; }
    const QVector<QStringList> &Extensions() const { return m_extensions; }
    const QVector<std::optional<QStringList>> &PayMethodTables() const { return m_payMethodTables; }
    const QVector<QString> &RoomPayMethods() const { return m_roomPayMethods; }

private:
    struct Kept
    {
        QString Xml;
        bool Done = false;
    };
    struct RequestTimeOut
    {
        qint32 seconds = 0;
        QString pct;
        bool set = false; // given to the driver
    };

    qint32 driverFlags() const;
    bool keep(XmlDocClass &record, bool linkStarted);
    void takePmsTimeOuts(XmlDocClass &record);
    void defaultTimeOut(RequestTimeOut &kind, const QString &attr, const QString &tag);
    void passTimeOuts(XmlDocClass &record, qint32 flags);
    void addPrinters(XmlDocClass &record);
    bool countPmsPrinters(const QString &defRef9);

    bool learnPayMethods(XmlDocClass &poXml, qint32 n, const QString &roomPayMethod);
    QString pathOwner(qint32 n);
    void notePathObject(qint32 n, const QString &owner, bool changed);
    void learnExtensions(XmlDocClass &poXml, qint32 n);
    void learnPayMethodTable(XmlDocClass &poXml, qint32 n);

    ControllerPartOwner &m_owner;
    QString m_objPath;
    QString m_drvOptPath;
    QVector<Kept> m_records; // index 0 unused: path ids count from 1
    RequestTimeOut m_eft;
    RequestTimeOut m_dls;
    qint16 m_printers = 0;

    QVector<QString> m_payMethods;
    QVector<QString> m_salesOutlets;
    QVector<QStringList> m_extensions;
    QVector<std::optional<QStringList>> m_payMethodTables;
    QVector<QString> m_roomPayMethods;
};

} // namespace qor
