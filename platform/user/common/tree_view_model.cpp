/*
 * Keeps the tree as nodes in numbered slots, linked by ids in both directions: each node names its
 * parent and lists its children, and the roots have a list of their own. insert and erase keep the
 * two directions in step, and the sibling searches rely on that. The walks go up through parentOf
 * or down through children, both of which accept a dead id and give nothing for it. The selection
 * is kept twice, as the caret and as a state bit in the node, so it has to be changed through
 * setCaret.
 */
#include "user/common/tree_view_model.h"

#include <algorithm>

#include "platform/commctrl.h"
#include "platform/host/utf.h"

namespace platform::user {

bool TreeViewModel::valid(TreeId id) const {
    return id != kNoItem && id <= m_nodes.size() && m_nodes[id - 1] != nullptr;
}

// There is no check here: the id must have passed valid, or an empty or absent slot is
// dereferenced.
const TreeNode& TreeViewModel::node(TreeId id) const {
    return *m_nodes[id - 1];
}

TreeNode& TreeViewModel::node(TreeId id) {
    return *m_nodes[id - 1];
}

std::vector<TreeId>& TreeViewModel::siblingsOf(TreeId parent) {
    return parent == kNoItem ? m_roots : node(parent).children;
}

const std::vector<TreeId>& TreeViewModel::children(TreeId parent) const {
    // A dead id still needs something to refer to, so it gets this shared empty list.
    static const std::vector<TreeId> none;
    if (parent == kNoItem) {
        return m_roots;
    }
    return valid(parent) ? node(parent).children : none;
}

// The parent and the sibling are checked before anything is changed, so a refused insert leaves
// the tree as it was.
TreeId TreeViewModel::insert(TreeId parent, InsertPlace place, TreeId after, TreeNode item) {
    if (parent != kNoItem && !valid(parent)) {
        return kNoItem;
    }
    std::vector<TreeId>& siblings = siblingsOf(parent);
    std::size_t at = siblings.size();
    switch (place) {
    case InsertPlace::First:
        at = 0;
        break;
    case InsertPlace::Last:
        break;
    case InsertPlace::Sorted: {
        std::u16string key = foldCase(item.text);
        at = 0;
        // The scan stops at the first greater text, which counts on the siblings being sorted
        // already. Among "apple", "Pear" and "zoo", a new "pear" passes two and lands at index 2.
        while (at < siblings.size() && foldCase(node(siblings[at]).text) <= key) {
            ++at;
        }
        break;
    }
    case InsertPlace::After: {
        auto found = std::find(siblings.begin(), siblings.end(), after);
        if (found == siblings.end()) {
            return kNoItem;
        }
        at = static_cast<std::size_t>(found - siblings.begin()) + 1;
        break;
    }
    }
    item.parent = parent;
    // A new item starts as an unselected leaf whatever the caller filled in; a selected bit let
    // through here would disagree with the caret.
    item.children.clear();
    item.state &= ~TVIS_SELECTED;
    // The siblings reference survives this push_back even if the slots move, because nodes are
    // held by pointer and their child lists stay where they are.
    m_nodes.push_back(std::make_unique<TreeNode>(std::move(item)));
    auto id = static_cast<TreeId>(m_nodes.size());
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(at), id);
    return id;
}

// For A with children B and D, where B holds C, the result is C, B, D, A.
std::vector<TreeId> TreeViewModel::branch(TreeId id) const {
    std::vector<TreeId> out;
    if (!valid(id)) {
        return out;
    }
    for (TreeId child : node(id).children) {
        std::vector<TreeId> under = branch(child);
        out.insert(out.end(), under.begin(), under.end());
    }
    out.push_back(id);
    return out;
}

void TreeViewModel::erase(TreeId id) {
    // The branch is gathered first, while the nodes still hold the links it is read from. Only the
    // top item has to leave a sibling list; the lists below go with their nodes.
    std::vector<TreeId> gone = branch(id);
    std::vector<TreeId>& siblings = siblingsOf(node(id).parent);
    siblings.erase(std::find(siblings.begin(), siblings.end(), id));
    for (TreeId each : gone) {
        if (each == m_caret) {
            m_caret = kNoItem;
        }
        m_nodes[each - 1].reset();
        ++m_free;
    }
}

void TreeViewModel::clear() {
    // Walks a copy, since erase takes each root out of m_roots. The emptied slots remain, so ids
    // go on counting up after a clear.
    for (TreeId root : std::vector<TreeId>(m_roots)) {
        erase(root);
    }
}

TreeId TreeViewModel::parentOf(TreeId id) const {
    return valid(id) ? node(id).parent : kNoItem;
}

TreeId TreeViewModel::firstChild(TreeId parent) const {
    const std::vector<TreeId>& under = children(parent);
    return under.empty() ? kNoItem : under.front();
}

TreeId TreeViewModel::nextSibling(TreeId id) const {
    if (!valid(id)) {
        return kNoItem;
    }
    const std::vector<TreeId>& siblings = children(node(id).parent);
    auto found = std::find(siblings.begin(), siblings.end(), id);
    return found + 1 == siblings.end() ? kNoItem : *(found + 1);
}

TreeId TreeViewModel::previousSibling(TreeId id) const {
    if (!valid(id)) {
        return kNoItem;
    }
    const std::vector<TreeId>& siblings = children(node(id).parent);
    auto found = std::find(siblings.begin(), siblings.end(), id);
    return found == siblings.begin() ? kNoItem : *(found - 1);
}

int TreeViewModel::depth(TreeId id) const {
    int levels = 0;
    for (TreeId up = parentOf(id); up != kNoItem; up = parentOf(up)) {
        ++levels;
    }
    return levels;
}

bool TreeViewModel::isAncestor(TreeId ancestor, TreeId id) const {
    for (TreeId up = parentOf(id); up != kNoItem; up = parentOf(up)) {
        if (up == ancestor) {
            return true;
        }
    }
    return false;
}

int TreeViewModel::childrenCount(TreeId id) const {
    if (!valid(id)) {
        return 0;
    }
    const TreeNode& item = node(id);
    // Without an owner's count this is a yes or no: three children read back as 1. An owner's
    // count wins even when no children have been inserted yet.
    return item.childrenSet ? item.childrenCount : (item.children.empty() ? 0 : 1);
}

bool TreeViewModel::expanded(TreeId id) const {
    return valid(id) && (node(id).state & TVIS_EXPANDED) != 0;
}

bool TreeViewModel::shown(TreeId id) const {
    if (!valid(id)) {
        return false;
    }
    for (TreeId up = parentOf(id); up != kNoItem; up = parentOf(up)) {
        if (!expanded(up)) {
            return false;
        }
    }
    return true;
}

// Each item comes before its children. With onlyExpanded, a closed item hides its whole branch,
// including items in it that are still marked expanded.
void TreeViewModel::collect(TreeId parent, bool onlyExpanded, std::vector<TreeId>& out) const {
    for (TreeId child : children(parent)) {
        out.push_back(child);
        if (!onlyExpanded || expanded(child)) {
            collect(child, onlyExpanded, out);
        }
    }
}

std::vector<TreeId> TreeViewModel::rows() const {
    std::vector<TreeId> out;
    collect(kNoItem, true, out);
    return out;
}

std::vector<TreeId> TreeViewModel::all() const {
    std::vector<TreeId> out;
    collect(kNoItem, false, out);
    return out;
}

// The old item loses its bit before the new one gains it, so choosing the same item again leaves
// it selected. A dead id clears the selection.
void TreeViewModel::setCaret(TreeId id) {
    if (valid(m_caret)) {
        node(m_caret).state &= ~TVIS_SELECTED;
    }
    m_caret = valid(id) ? id : kNoItem;
    if (valid(m_caret)) {
        node(m_caret).state |= TVIS_SELECTED;
    }
}

} // namespace platform::user
