// The numbered error that the program's routines raise. A routine that
// catches one and raises it again keeps number and description and puts its
// own label ("Module/Procedure/") in front of the source, so the source reads
// as the chain of calls, outermost first.
#pragma once

#include <QString>
#include <exception>

namespace qor {

class RaisedError : public std::exception
{
public:
    RaisedError(qint32 number, QString source, QString description);

    qint32 number() const { return m_number; }
    const QString &source() const { return m_source; }
    const QString &description() const { return m_description; }

    // Puts the caller's label in front of the source: label + source.
    void prependSource(const QString &label);
    // The same error with the label in front, for "catch, label, throw".
    RaisedError withSource(const QString &label) const;

    const char *what() const noexcept override;

private:
    qint32 m_number;
    QString m_source;
    QString m_description;
    mutable QByteArray m_what;
};

} // namespace qor
