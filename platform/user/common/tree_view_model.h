// What a tree view holds, apart from any window: its items, each under a parent (or at the
// root) in sibling order, with text, images, data, state and the children count its owner gave;
// the selected item (the caret); and the walks a tree is read by. Items are named by ids that a
// tree never gives twice, so a deleted item's id stays dead.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/types.h"

namespace platform::user {

using TreeId = std::uint32_t;
inline constexpr TreeId kNoItem = 0; // also the parent of the roots

struct TreeNode {
    TreeId parent = kNoItem;
    std::vector<TreeId> children;
    std::u16string text;
    int image = 0;
    int selectedImage = 0;
    UINT state = 0;
    LPARAM param = 0;
    // The children count the owner set; unset, an item counts its children itself.
    bool childrenSet = false;
    int childrenCount = 0;
};

enum class InsertPlace { First, Last, Sorted, After };

class TreeViewModel {
  public:
    bool valid(TreeId id) const;
    /// The node of a valid item.
    const TreeNode& node(TreeId id) const;
    TreeNode& node(TreeId id);
    int count() const { return static_cast<int>(m_nodes.size()) - m_free; }

    /// Inserts an item under parent (kNoItem: at the root): first, last, at its place among the
    /// siblings in text order ignoring case (after those equal to it), or after the sibling
    /// `after`. Returns the new item, or kNoItem when the parent or the sibling is not there.
    TreeId insert(TreeId parent, InsertPlace place, TreeId after, TreeNode node);
    /// The item and everything under it, each child's branch before its parent: the order in
    /// which they are deleted.
    std::vector<TreeId> branch(TreeId id) const;
    /// Removes a valid item and its branch; the caret goes when it was among them.
    void erase(TreeId id);
    void clear();

    const std::vector<TreeId>& children(TreeId parent) const;
    TreeId parentOf(TreeId id) const;
    TreeId firstChild(TreeId parent) const;
    TreeId nextSibling(TreeId id) const;
    TreeId previousSibling(TreeId id) const;
    /// How deep the item is: 0 for a root.
    int depth(TreeId id) const;
    bool isAncestor(TreeId ancestor, TreeId id) const;

    /// The children count as the owner reads it back: the one it set, else the children there are.
    int childrenCount(TreeId id) const;
    bool expanded(TreeId id) const;
    /// Whether every ancestor is expanded, so that the item has a row.
    bool shown(TreeId id) const;
    /// The rows: the roots and, under every expanded item, its children, in display order.
    std::vector<TreeId> rows() const;
    /// Every item, depth first in display order, expanded or not.
    std::vector<TreeId> all() const;

    TreeId caret() const { return m_caret; }
    /// Makes a valid item (or none) the selected one, moving the selected state with it.
    void setCaret(TreeId id);

  private:
    void collect(TreeId parent, bool onlyExpanded, std::vector<TreeId>& out) const;
    std::vector<TreeId>& siblingsOf(TreeId parent);

    // Slot n holds item n + 1; a deleted item's slot stays empty so its id is never given again.
    std::vector<std::unique_ptr<TreeNode>> m_nodes;
    int m_free = 0;
    std::vector<TreeId> m_roots;
    TreeId m_caret = kNoItem;
};

} // namespace platform::user
