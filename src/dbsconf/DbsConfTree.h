// The tree of the editor: the interface list and the tables of the chosen
// interface. Adding a key that is there resets that node (new tag and
// image, no children) and keeps its place and text; removing takes the
// subtree; children keep the order in which they were first added.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

namespace qor {

struct DbsConfNode
{
    QString key;
    QString text;
    QString tag;
    QString image;
    QString parent;
    QStringList children;
    bool expanded = false;
};

class DbsConfTree : public QObject
{
    Q_OBJECT
public:
    static const QString FolderClosed;
    static const QString FolderLocked;

    // An empty parent makes a root.
    void addNode(const QString &parent, const QString &key, const QString &text, const QString &tag,
                 const QString &image = FolderClosed);
    void removeNode(const QString &key);
    void removeChildren(const QString &key);
    const DbsConfNode *node(const QString &key) const;
    bool contains(const QString &key) const { return m_nodes.contains(key); }
    QStringList children(const QString &key) const;
    QStringList roots() const { return m_roots; }
    void setText(const QString &key, const QString &text);
    void setExpanded(const QString &key, bool expanded);

    QString selected() const { return m_selected; }
    void select(const QString &key);

    // The tree as indented lines "key [text]", for messages and tests.
    QString outline() const;

signals:
    void changed();

private:
    void outlineOf(const QString &key, int depth, QString &out) const;

    QHash<QString, DbsConfNode> m_nodes;
    QStringList m_roots;
    QString m_selected;
};

} // namespace qor
