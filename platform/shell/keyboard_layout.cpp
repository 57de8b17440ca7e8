/*
 * Holds two fixed tables of key rows, letters and symbols, and turns the current one into placed,
 * labelled keys for a panel of a given size. Hit-testing shares its geometry with drawing, because
 * keyAt searches the result of keys. A pressed key goes through press, which either hands back
 * what to type or changes the page and shift; placed keys taken before that are then out of date,
 * since rows and labels depend on both.
 */
#include "shell/keyboard_layout.h"

#include "platform/host/rect.h"

namespace platform::shell {

namespace {

constexpr KeyDefinition character(char16_t c) {
    return KeyDefinition{KeyAction::Character, c, 1};
}
constexpr KeyDefinition special(KeyAction action, int widthUnits) {
    return KeyDefinition{action, 0, widthUnits};
}

std::vector<KeyDefinition> charactersOf(std::u16string_view text) {
    std::vector<KeyDefinition> keys;
    for (char16_t c : text) {
        keys.push_back(character(c));
    }
    return keys;
}

// Joins the parts in the order given. Widths are not checked here: the parts must add up to
// kRowUnits, as ten letters and a Backspace of 2 make 12.
std::vector<KeyDefinition> row(std::initializer_list<std::vector<KeyDefinition>> parts) {
    std::vector<KeyDefinition> keys;
    for (const auto& part : parts) {
        keys.insert(keys.end(), part.begin(), part.end());
    }
    return keys;
}

const std::vector<std::vector<KeyDefinition>>& letterRows() {
    static const std::vector<std::vector<KeyDefinition>> rows = {
        row({charactersOf(u"qwertyuiop"), {special(KeyAction::Backspace, 2)}}),
        row({charactersOf(u"asdfghjkl"), {special(KeyAction::Enter, 3)}}),
        row({{special(KeyAction::Shift, 2)}, charactersOf(u"zxcvbnm,.?")}),
        row({{special(KeyAction::Page, 2)}, {special(KeyAction::Space, 8)}, charactersOf(u"-'")}),
    };
    return rows;
}

const std::vector<std::vector<KeyDefinition>>& symbolRows() {
    static const std::vector<std::vector<KeyDefinition>> rows = {
        row({charactersOf(u"1234567890"), {special(KeyAction::Backspace, 2)}}),
        row({charactersOf(u"-/:;()$&@"), {special(KeyAction::Enter, 3)}}),
        row({{special(KeyAction::Shift, 2)}, charactersOf(u"!?#%*+=,.\"")}),
        row({{special(KeyAction::Page, 2)}, {special(KeyAction::Space, 8)}, charactersOf(u"_\\")}),
    };
    return rows;
}

char16_t capital(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

} // namespace

// The span views a static table, so it stays valid after a page change.
std::span<const std::vector<KeyDefinition>> KeyboardLayout::rows() const {
    return m_page == KeyboardPage::Letters ? letterRows() : symbolRows();
}

std::u16string KeyboardLayout::labelOf(const KeyDefinition& key) const {
    switch (key.action) {
    case KeyAction::Character:
        return std::u16string(1, m_shifted && m_page == KeyboardPage::Letters ? capital(key.character)
                                                                              : key.character);
    case KeyAction::Backspace:
        return u"\u2190";
    case KeyAction::Enter:
        return u"Enter";
    case KeyAction::Space:
        return u"";
    case KeyAction::Shift:
        return u"Shift";
    case KeyAction::Page:
        return m_page == KeyboardPage::Letters ? u"123" : u"abc";
    }
    return u"";
}

std::vector<PlacedKey> KeyboardLayout::keys(int widthPx, int heightPx) const {
    std::vector<PlacedKey> placed;
    auto pageRows = rows();
    for (int r = 0; r < kRows; ++r) {
        int top = heightPx * r / kRows;
        int bottom = heightPx * (r + 1) / kRows;
        int units = 0;
        for (const KeyDefinition& key : pageRows[static_cast<std::size_t>(r)]) {
            // Both edges come from the running total of units, so a key starts exactly where its
            // neighbour ended and rounding does not pile up. On a panel 100 px wide the first
            // three letters lie at 0-8, 8-16 and 16-25.
            int left = widthPx * units / kRowUnits;
            units += key.widthUnits;
            int right = widthPx * units / kRowUnits;
            placed.push_back(PlacedKey{key, RECT{left, top, right, bottom}, labelOf(key)});
        }
    }
    return placed;
}

std::optional<PlacedKey> KeyboardLayout::keyAt(POINT point, int widthPx, int heightPx) const {
    for (PlacedKey& key : keys(widthPx, heightPx)) {
        if (contains(key.rect, point)) {
            return key;
        }
    }
    return std::nullopt;
}

std::optional<KeyDefinition> KeyboardLayout::press(const KeyDefinition& key) {
    switch (key.action) {
    case KeyAction::Shift:
        // On the symbols page this comes out false, so a press there cannot leave shift on for the
        // letters page.
        m_shifted = m_page == KeyboardPage::Letters && !m_shifted;
        return std::nullopt;
    case KeyAction::Page:
        m_page = m_page == KeyboardPage::Letters ? KeyboardPage::Symbols : KeyboardPage::Letters;
        m_shifted = false;
        return std::nullopt;
    case KeyAction::Character: {
        KeyDefinition typed = key;
        // A character without a capital uses shift up too: a comma pressed after Shift is typed as
        // a comma and shift is off again. Backspace, Enter and Space leave it on.
        if (m_shifted) {
            typed.character = capital(key.character);
            m_shifted = false;
        }
        return typed;
    }
    default:
        return key;
    }
}

} // namespace platform::shell
