// One run of a definition routine: the declarer, the shared error text and
// the raise flag, with the two steps every routine repeats: declare a folder
// or an item, then raise a failed declaration when the flag asks for it, or
// else write the repair to the monitor sink. Routines catch what leaves their
// body with Rethrow, which gives the error the routine's source.
#pragma once

#include "definitions/ConfDeclarer.h"

#include <QList>
#include <QString>

namespace qor {

class RaisedError;

// Whether the routine examines a declaration's result: at once, never (a
// failure is only reported as a repair), or later through settle().
enum class ResultUse { Examined, Ignored, Deferred };

class DefinitionRun
{
public:
    DefinitionRun(ConfDeclarer &declarer, QString &errDesc, bool raise, const QString &objName);

    ConfDeclarer &declarer() const { return m_declarer; }
    bool raises() const { return m_raise; }
    QString &errDesc() const { return m_errDesc; }
    const QString &objName() const { return m_objName; }

    // A folder with the standard images; its result is ignored unless told.
    qint32 folder(const QString &name, const QString &path, const QString &help,
                  ResultUse use = ResultUse::Ignored);
    // An item; a nonzero result is raised (examined, raise flag on) or
    // reported as a repair.
    qint32 item(const QList<Variant> &values, const QString &name, const QString &path, qint32 kind,
                const QString &help, const Variant &defaultVal, const Variant &minVal = Variant(),
                const Variant &maxVal = Variant(), bool onlyThese = false, ResultUse use = ResultUse::Examined,
                ConfValueKind valueKind = ConfValueKind::Plain);
    // A value corrected without an error number, for the monitor.
    void corrected(const QString &path, const QString &name, const QString &value);

    // Raises or reports a deferred result as an examined one.
    void settle(qint32 result, const QString &path, const QString &name, bool secret = false)
    {
        settle(result, path, name, ResultUse::Examined, secret);
    }

    // The error of a routine's body, raised on with the routine's source
    // ("DefObjCol/" + routine): the error text takes the error's own
    // description when it is still empty.
    [[noreturn]] void rethrow(const QString &routine) const;

private:
    void settle(qint32 result, const QString &path, const QString &name, ResultUse use, bool secret);

    ConfDeclarer &m_declarer;
    QString &m_errDesc;
    bool m_raise;
    QString m_objName;
};

// The attribute names of a node, and the names of its child elements, in
// document order; empty when the node is missing.
QStringList NodeAttributeNames(const QString &path);
QStringList NodeChildNames(const QString &path);

// Texts of the lists that declarations take.
QList<Variant> TextValues(const QStringList &texts);
QList<Variant> NumberValues(std::initializer_list<int> numbers);

} // namespace qor
