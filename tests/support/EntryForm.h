// The record-entry form of the simulation entries in a test: it records
// what it offers and sends what the test says (the offered text when the
// test says nothing, an empty one for Cancel).
#pragma once

#include "layers/SimUserInput.h"
#include "xml/XmlDocClass.h"

#include <QStringList>
#include <functional>

namespace qortest {

class EntryForm : public qor::SimUserInput
{
public:
    EntryForm() : m_previous(install(this)) {}
    ~EntryForm() override { install(m_previous); }
    QString EditRecord(const QString &text) override
    {
        offered.append(text);
        return edit ? edit(text) : text;
    }

    // The record number of the simulation entry of the named schema in the
    // document's cache (from 1); 0 when it has no such schema.
    static qint16 SchemaNumber(qor::XmlDocClass &doc, const QString &name)
    {
        for (qint32 i = 0; i < doc.SchemaItemNum(); ++i)
            if (doc.GetSchemaName(i) == name)
                return qint16(i + 1);
        return 0;
    }

    QStringList offered;
    std::function<QString(const QString &)> edit;

private:
    qor::SimUserInput *m_previous;
};

} // namespace qortest
