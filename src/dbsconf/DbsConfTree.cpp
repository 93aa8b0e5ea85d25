// The tree of the editor.
#include "dbsconf/DbsConfTree.h"

namespace qor {

// Keeps the nodes in one hash by key and links them through the parent and children keys stored in
// each node, with the roots listed apart. A parent has to be added before its children. Removal
// works from the leaves up and moves the selection along, and changes to structure or text are
// announced through changed(), while expanding and selecting are silent.
const QString DbsConfTree::FolderClosed = QStringLiteral("FolderClosed");
const QString DbsConfTree::FolderLocked = QStringLiteral("FolderLocked");

void DbsConfTree::addNode(const QString &parent, const QString &key, const QString &text, const QString &tag,
                          const QString &image)
{
    auto it = m_nodes.find(key);
    if (it == m_nodes.end()) {
        // An unknown parent adds nothing and emits nothing, so no node hangs outside the tree.
        if (!parent.isEmpty() && !m_nodes.contains(parent))
            return;
        DbsConfNode node;
        node.key = key;
        node.text = text;
        node.parent = parent;
        it = m_nodes.insert(key, node);
        if (parent.isEmpty())
            m_roots.append(key);
        else
            m_nodes[parent].children.append(key);
    }
    // Reached by new and existing nodes alike. For an existing key the parent argument has no
    // effect, and its expanded state stays.
    it->tag = tag;
    it->image = image;
    removeChildren(key);
    emit changed();
}

void DbsConfTree::removeChildren(const QString &key)
{
    auto it = m_nodes.find(key);
    if (it == m_nodes.end())
        return;
    // A copy, because removeNode takes each child out of the stored list while this loop runs.
    const QStringList children = it->children;
    for (const QString &child : children)
        removeNode(child);
}

void DbsConfTree::removeNode(const QString &key)
{
    auto it = m_nodes.find(key);
    if (it == m_nodes.end())
        return;
    removeChildren(key);
    const QString parent = it->parent;
    if (parent.isEmpty())
        m_roots.removeAll(key);
    else if (m_nodes.contains(parent))
        m_nodes[parent].children.removeAll(key);
    m_nodes.remove(key);
    // The selection climbs one level with each removed node: with a grandchild selected, removing
    // its parent passes it to that parent and then one higher. Removing a selected root leaves it
    // empty.
    if (m_selected == key)
        m_selected = parent;
    emit changed();
}

const DbsConfNode *DbsConfTree::node(const QString &key) const
{
    auto it = m_nodes.constFind(key);
    return it == m_nodes.constEnd() ? nullptr : &*it;
}

QStringList DbsConfTree::children(const QString &key) const
{
    const DbsConfNode *n = node(key);
    return n ? n->children : QStringList();
}

void DbsConfTree::setText(const QString &key, const QString &text)
{
    auto it = m_nodes.find(key);
    if (it == m_nodes.end())
        return;
    it->text = text;
    emit changed();
}

void DbsConfTree::setExpanded(const QString &key, bool expanded)
{
    auto it = m_nodes.find(key);
    if (it != m_nodes.end())
        it->expanded = expanded;
}

void DbsConfTree::select(const QString &key)
{
    if (m_nodes.contains(key))
        m_selected = key;
}

QString DbsConfTree::outline() const
{
    QString out;
    for (const QString &root : m_roots)
        outlineOf(root, 0, out);
    return out;
}

void DbsConfTree::outlineOf(const QString &key, int depth, QString &out) const
{
    const DbsConfNode *n = node(key);
    // The node is used without a null check; this rests on the roots and children lists holding
    // only keys that are in m_nodes.
    out += QString(depth * 2, QLatin1Char(' ')) + n->key + QStringLiteral(" [") + n->text + QLatin1Char(']');
    if (n->image == FolderLocked)
        out += QStringLiteral(" locked");
    out += QLatin1Char('\n');
    for (const QString &child : n->children)
        outlineOf(child, depth + 1, out);
}

} // namespace qor
