// The hand-over between the two sides: a record that one side received goes
// to the named object of the other side, or to all of them.
#include "app/MainController.h"

#include "core/ValueTests.h"
#include "controller/QOR5Form.h"
#include "monitor/LinkStateNames.h"
#include "monitor/QorErrorClass.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "xml/XmlDocClass.h"

#include <QPointer>

namespace qor {

qint32 MainController::ObjLinkState(const QString &psObjName) const
{
    for (const auto *forms : {&m_qorForms, &m_pmsForms}) {
        for (const auto &form : *forms) {
            if (form && form->ObjName().compare(psObjName, Qt::CaseInsensitive) == 0)
                return form->LinkState();
        }
    }
    return -8;
}

namespace {

// The number at the end of an object's name ("QOR12" is 12); 0 for a name
// of another form.
qint32 positionOfName(const QString &name)
{
    bool ok = false;
    const qint32 n = QStringView(name).mid(3).toInt(&ok);
    return ok ? n : 0;
}

} // namespace

void MainController::handOver(std::vector<std::unique_ptr<QOR5Form>> &forms, XmlDocClass &poXml,
                              const Variant &pvDest, bool pbToPms)
{
    const QString dest = HasValue(pvDest) ? pvDest.toString() : QString();
    const qint32 count = qint32(forms.size());
    // A named destination is found by its number instead of a walk over
    // every object of the side: an object is named by its side and its
    // position ("PMS2" is the second), and names are unique.
    qint32 first = 1;
    if (!dest.isEmpty() && count > 0) {
        const qint32 at = positionOfName(dest);
        first = at >= 1 && at <= count && forms[at - 1] && forms[at - 1]->ObjName() == dest ? at : 1;
    }
    for (qint32 i = first; i <= count; ++i) {
        for (;;) {
            QPointer<QOR5Form> form(forms[i - 1].get());
            qint32 number = 0;
            QString descr;
            try {
                if (dest.isEmpty() || form->ObjName() == dest) {
                    form->Send(poXml, 0);
                    if (!dest.isEmpty())
                        return;
                } else if (i == count) {
                    number = Config_Global;
                    descr = QStringLiteral("Invalid destination:\"") + dest + QStringLiteral("\"");
                }
            } catch (const RaisedError &e) {
                number = e.number();
                descr = e.description();
            }
            if (number == 0)
                break;
            // The record's text is written only for the report.
            const QString action = pbToPms ? QStringLiteral("Unable to send Record to PMS%1 object: \"%2\"")
                                                 .arg(i)
                                                 .arg(poXml.Xml(false, true))
                                           : QStringLiteral("Unable to send Record to QOR%1 object").arg(i);
            const bool alive = form && form->LinkState() == LinkAlive;
            qint32 box = alive ? 50 : -1;
            const QString source = QStringLiteral("QOR5MDIForm/")
                + (pbToPms ? QStringLiteral("QorOnComm") : QStringLiteral("PmsOnComm"));
            reportError(number, source, descr, action, box);
            if (box == 4 && number != Config_Global)
                continue; // Retry
            if (box == 5 || (box == -1 && dest.isEmpty()))
                break; // Ignore; an object not alive does not hold back the others of a broadcast
            return;
        }
        if (!dest.isEmpty() && forms[i - 1] && forms[i - 1]->ObjName() == dest)
            return;
    }
}

void MainController::PmsOnComm(XmlDocClass &poXml, const Variant &pvDest)
{
    handOver(m_qorForms, poXml, pvDest, false);
}

void MainController::QorOnComm(XmlDocClass &poXml, const Variant &pvDest)
{
    poXml.SelectRootElement();
    if (poXml.GetElementName() == QStringLiteral("LinkDescription"))
        m_linkSchemaCache = poXml.SchemaCache();
    handOver(m_pmsForms, poXml, pvDest, true);
}

} // namespace qor
