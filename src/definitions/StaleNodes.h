// Removal of the child nodes of a layer node that belong to a layer no
// longer configured: a child survives when it is the editor's "CONFIG"
// node, when it bears the configured name, or when it holds a "CONFIG" child
// of its own (every node declared in the current run holds one).
#pragma once

#include <QString>

namespace qor {

// Removes the stale children of the node at path; returns their number.
int RemoveStaleChildNodes(const QString &path, const QString &configuredName);

} // namespace qor
