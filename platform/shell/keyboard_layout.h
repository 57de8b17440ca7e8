// The on-screen keyboard of the soft input panel as a model without windows: its pages of keys,
// where each key lies on a panel of a given size, and what a key does. The panel window draws and
// hit-tests through this, and tests check the layout without a screen.
//
// Rules
// - Two pages: letters and symbols. Each page has four rows of equal height; a row's keys share
//   the panel's width by their widths in units (every row is twelve units wide), the last key of a
//   row taking what rounding leaves, so keys tile the panel without gaps or overlaps.
// - Shift is one-shot: it makes the next letter a capital and then lets go by itself. On the
//   symbols page it does nothing.
// - The page key switches between letters and symbols; switching lets shift go.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/types.h"

namespace platform::shell {

enum class KeyAction {
    Character, // types its character
    Backspace,
    Enter,
    Space,
    Shift,
    Page, // letters <-> symbols
};

struct KeyDefinition {
    KeyAction action;
    char16_t character; // for KeyAction::Character: the letter or symbol (letters in lower case)
    int widthUnits;
};

enum class KeyboardPage { Letters, Symbols };

/// A key as the panel shows it: its place in panel coordinates and the label it carries.
struct PlacedKey {
    KeyDefinition key;
    RECT rect;
    std::u16string label;
};

class KeyboardLayout {
  public:
    static constexpr int kRows = 4;
    static constexpr int kRowUnits = 12;

    KeyboardPage page() const { return m_page; }
    bool shifted() const { return m_shifted; }

    /// Every key of the current page, placed on a panel of that size (row by row, left to right).
    std::vector<PlacedKey> keys(int widthPx, int heightPx) const;
    /// The key at a point in panel coordinates, if one lies there.
    std::optional<PlacedKey> keyAt(POINT point, int widthPx, int heightPx) const;

    /// What pressing a key yields: the character to type (none for shift and the page key, which
    /// change the layout instead). Letters come out in capitals while shift is on, which it then
    /// no longer is.
    std::optional<KeyDefinition> press(const KeyDefinition& key);

  private:
    std::span<const std::vector<KeyDefinition>> rows() const;
    std::u16string labelOf(const KeyDefinition& key) const;

    KeyboardPage m_page = KeyboardPage::Letters;
    bool m_shifted = false;
};

} // namespace platform::shell
