// An XDR schema text under edit: the schemas that a Kova peer declares, the
// direction schemas derived from them and the schemas announced back are
// all built and changed through this one class (declare or remove an
// attribute, a numbered family, an element type, an item reference).
#pragma once

#include <QString>
#include <QStringList>

#include <pugixml.hpp>

#include <functional>

namespace qor {

class KovaSchemaText
{
public:
    // An empty schema of that name in the XDR namespace.
    static KovaSchemaText create(const QString &name);
    // Parses a schema text; Xml_Parse when it does not parse or has no
    // Schema root.
    explicit KovaSchemaText(const QString &xml);
    KovaSchemaText(const KovaSchemaText &other);
    KovaSchemaText &operator=(const KovaSchemaText &other);

    QString name() const;
    void setName(const QString &name);
    // The text on one line, without XML declaration.
    QString text() const;

    QStringList elementTypeNames() const;
    bool hasElementType(const QString &name) const;
    void addElementType(const QString &name, const QString &model = QStringLiteral("closed"));
    void removeElementType(const QString &name);
    // The attribute types (in attribute order) and item element types of an
    // element type; an empty name is the first element type.
    QStringList attributes(const QString &elementType = QString()) const;
    QStringList items(const QString &elementType = QString()) const;

    // True when an AttributeType of that name lies in any element type.
    bool declares(const QString &attr) const;
    // Appends AttributeType and attribute to the element type (empty: the
    // first) unless it declares the attribute already; true when added.
    bool declare(const QString &attr, const QString &elementType = QString(), bool required = false);
    // Removes the attribute's declarations and references from every
    // element type, or from the one named.
    void remove(const QString &attr, const QString &elementType = QString());
    // Removes every attribute named stem + digits (DefRef0, DefRef12...).
    void removeFamily(const QString &stem);
    void addItemRef(const QString &elementType, const QString &itemType);
    void removeItemRefs(const QString &itemType);
    // Copies the first element type of that name from source, deletes the
    // element types of that name here and appends the copy as the last.
    void moveElementType(const KovaSchemaText &source, const QString &name);
    // The XML text of one element type; empty when there is none.
    QString elementTypeXml(const QString &name) const;
    // Appends a copy of an element type given as text.
    void appendElementTypeXml(const QString &xml);
    // The union with another schema: its element types that this one
    // lacks are added (with their name only), and each of their children
    // that this one lacks is added with its first attribute only.
    void addMissingFrom(const KovaSchemaText &other);

private:
    KovaSchemaText() = default;
    pugi::xml_node root() const;
    pugi::xml_node elementType(const QString &name) const;
    void removeWhere(const std::function<bool(const QString &)> &matches, const QString &elementType = QString());

    pugi::xml_document m_doc;
};

} // namespace qor
