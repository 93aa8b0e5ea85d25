// The steps shared by every definition routine.
#include "definitions/DefinitionRun.h"

#include "xml/XmlConfigModule.h"
#include "definitions/ConfRepairSink.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "xml/XmlDocClass.h"

#include <exception>

namespace qor {

namespace {

const QList<Variant> FolderImages = {Variant(QStringLiteral("FolderClosed")), Variant(QStringLiteral("FolderOpen"))};

} // namespace

DefinitionRun::DefinitionRun(ConfDeclarer &declarer, QString &errDesc, bool raise, const QString &objName)
    : m_declarer(declarer), m_errDesc(errDesc), m_raise(raise), m_objName(objName)
{
}

qint32 DefinitionRun::folder(const QString &name, const QString &path, const QString &help, ResultUse use)
{
    const qint32 result =
        m_declarer.AddConfNode(FolderImages, name, path, ConfFolder, m_errDesc, help, QString(), Variant(), Variant(),
                               false);
    settle(result, path, QString(), use, false);
    return result;
}

qint32 DefinitionRun::item(const QList<Variant> &values, const QString &name, const QString &path, qint32 kind,
                           const QString &help, const Variant &defaultVal, const Variant &minVal,
                           const Variant &maxVal, bool onlyThese, ResultUse use, ConfValueKind valueKind)
{
    const qint32 result = m_declarer.AddConfNode(values, name, path, kind, m_errDesc, help, defaultVal, minVal,
                                                 maxVal, onlyThese, valueKind);
    settle(result, path, name, use, valueKind != ConfValueKind::Plain);
    return result;
}

void DefinitionRun::settle(qint32 result, const QString &path, const QString &name, ResultUse use, bool secret)
{
    if (result == 0 || use == ResultUse::Deferred)
        return;
    if (m_raise && use == ResultUse::Examined)
        throw RaisedError(result, QString(), m_errDesc);
    ConfRepair repair;
    repair.objName = m_objName;
    repair.path = path;
    repair.item = name;
    repair.number = result;
    repair.description = m_errDesc;
    if (!name.isEmpty())
        repair.value = secret ? ConfDeclarer::MaskedValue() : ReadConf(path, name, true);
    ReportConfRepair(repair);
}

void DefinitionRun::corrected(const QString &path, const QString &name, const QString &value)
{
    ConfRepair repair;
    repair.objName = m_objName;
    repair.path = path;
    repair.item = name;
    repair.value = value;
    ReportConfRepair(repair);
}

void DefinitionRun::rethrow(const QString &routine) const
{
    const QString source = QStringLiteral("DefObjCol/") + routine;
    try {
        throw;
    } catch (const RaisedError &error) {
        if (m_errDesc.isEmpty())
            m_errDesc = error.description();
        throw RaisedError(error.number(), source, m_errDesc);
    } catch (const std::exception &error) {
        if (m_errDesc.isEmpty())
            m_errDesc = QString::fromLocal8Bit(error.what());
        throw RaisedError(Config_Global, source, m_errDesc);
    }
}

namespace {

QStringList selectedNames(const QString &query)
{
    XmlDocClass &doc = GetConfDoc();
    QStringList names;
    doc.SelectRootElement();
    if (!doc.SelectItemList(query))
        return names;
    const qint32 count = doc.GetItemCount();
    for (qint32 i = 0; i < count; ++i)
        names.append(doc.GetItemName(i));
    return names;
}

} // namespace

QStringList NodeAttributeNames(const QString &path)
{
    return selectedNames(path + QStringLiteral("/@*"));
}

QStringList NodeChildNames(const QString &path)
{
    return selectedNames(path + QStringLiteral("/*"));
}

QList<Variant> TextValues(const QStringList &texts)
{
    QList<Variant> values;
    values.reserve(texts.size());
    for (const QString &text : texts)
        values.append(Variant(text));
    return values;
}

QList<Variant> NumberValues(std::initializer_list<int> numbers)
{
    QList<Variant> values;
    for (int number : numbers)
        values.append(Variant(number));
    return values;
}

} // namespace qor
