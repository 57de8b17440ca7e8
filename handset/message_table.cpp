/*
 * Translates window messages between name and number and decides whether their parameters may be
 * given as plain numbers. All answers come from one constant table: messageNumber searches it by
 * name, while messageName and pointerUse search it by number through find. pointerRefusal joins
 * the two, taking the rule from pointerUse and the wording from messageName. A number that is not
 * in the table counts as carrying no pointers, so a message that does carry one is refused only if
 * it has an entry here. The table does not change at run time, so the functions can be called in
 * any order.
 */
#include "handset/message_table.h"

#include <array>
#include <cstdio>

#include "platform/user.h"

namespace handset {

namespace {

// One row of the table. The name is a view of a string literal, so it stays valid for the whole
// run.
struct KnownMessage {
    std::string_view name;
    UINT number;
    PointerUse pointers;
};

// The messages of the window system that read or write memory through a parameter, and a few
// plain ones scripts name often. Numbers the public headers do not define are the platform's.
const std::array kMessages{
    KnownMessage{"WM_NULL", WM_NULL, PointerUse::None},
    KnownMessage{"WM_CREATE", WM_CREATE, PointerUse::LParam},
    KnownMessage{"WM_DESTROY", WM_DESTROY, PointerUse::None},
    KnownMessage{"WM_ACTIVATE", WM_ACTIVATE, PointerUse::None},
    KnownMessage{"WM_SETTEXT", WM_SETTEXT, PointerUse::LParam},
    KnownMessage{"WM_GETTEXT", WM_GETTEXT, PointerUse::LParam},
    KnownMessage{"WM_GETTEXTLENGTH", WM_GETTEXTLENGTH, PointerUse::None},
    KnownMessage{"WM_PAINT", WM_PAINT, PointerUse::None},
    KnownMessage{"WM_CLOSE", WM_CLOSE, PointerUse::None},
    KnownMessage{"WM_QUIT", WM_QUIT, PointerUse::None},
    KnownMessage{"WM_SETTINGCHANGE", WM_SETTINGCHANGE, PointerUse::LParamUnlessNull},
    KnownMessage{"WM_GETMINMAXINFO", 0x0024, PointerUse::LParam},
    KnownMessage{"WM_DRAWITEM", 0x002B, PointerUse::LParam},
    KnownMessage{"WM_MEASUREITEM", 0x002C, PointerUse::LParam},
    KnownMessage{"WM_DELETEITEM", 0x002D, PointerUse::LParam},
    KnownMessage{"WM_COMPAREITEM", 0x0039, PointerUse::LParam},
    KnownMessage{"WM_WINDOWPOSCHANGING", 0x0046, PointerUse::LParam},
    KnownMessage{"WM_WINDOWPOSCHANGED", WM_WINDOWPOSCHANGED, PointerUse::LParam},
    KnownMessage{"WM_COPYDATA", 0x004A, PointerUse::LParam},
    KnownMessage{"WM_NOTIFY", WM_NOTIFY, PointerUse::LParam},
    KnownMessage{"WM_HELP", 0x0053, PointerUse::LParam},
    KnownMessage{"WM_STYLECHANGING", 0x007C, PointerUse::LParam},
    KnownMessage{"WM_STYLECHANGED", 0x007D, PointerUse::LParam},
    KnownMessage{"WM_NCCREATE", 0x0081, PointerUse::LParam},
    KnownMessage{"WM_NCCALCSIZE", 0x0083, PointerUse::LParam},
    KnownMessage{"EM_GETSEL", EM_GETSEL, PointerUse::BothUnlessNull},
    KnownMessage{"EM_GETRECT", 0x00B2, PointerUse::LParam},
    KnownMessage{"EM_SETRECT", 0x00B3, PointerUse::LParam},
    KnownMessage{"EM_SETRECTNP", 0x00B4, PointerUse::LParam},
    KnownMessage{"EM_REPLACESEL", EM_REPLACESEL, PointerUse::LParam},
    KnownMessage{"EM_GETLINE", EM_GETLINE, PointerUse::LParam},
    KnownMessage{"WM_KEYDOWN", WM_KEYDOWN, PointerUse::None},
    KnownMessage{"WM_KEYUP", WM_KEYUP, PointerUse::None},
    KnownMessage{"WM_CHAR", WM_CHAR, PointerUse::None},
    KnownMessage{"WM_COMMAND", WM_COMMAND, PointerUse::None},
    KnownMessage{"WM_TIMER", WM_TIMER, PointerUse::None},
    KnownMessage{"CB_ADDSTRING", CB_ADDSTRING, PointerUse::LParam},
    KnownMessage{"CB_GETLBTEXT", CB_GETLBTEXT, PointerUse::LParam},
    KnownMessage{"CB_INSERTSTRING", CB_INSERTSTRING, PointerUse::LParam},
    KnownMessage{"CB_FINDSTRING", CB_FINDSTRING, PointerUse::LParam},
    KnownMessage{"CB_SELECTSTRING", CB_SELECTSTRING, PointerUse::LParam},
    KnownMessage{"CB_FINDSTRINGEXACT", CB_FINDSTRINGEXACT, PointerUse::LParam},
    KnownMessage{"LB_ADDSTRING", LB_ADDSTRING, PointerUse::LParam},
    KnownMessage{"LB_INSERTSTRING", LB_INSERTSTRING, PointerUse::LParam},
    KnownMessage{"LB_GETTEXT", LB_GETTEXT, PointerUse::LParam},
    KnownMessage{"LB_SELECTSTRING", LB_SELECTSTRING, PointerUse::LParam},
    KnownMessage{"LB_FINDSTRING", LB_FINDSTRING, PointerUse::LParam},
    KnownMessage{"LB_FINDSTRINGEXACT", LB_FINDSTRINGEXACT, PointerUse::LParam},
    KnownMessage{"WM_USER", WM_USER, PointerUse::None},
};

// Returns a pointer into the constant table, which callers need not free, or null for an unlisted
// number. The first match wins, so if two entries shared a number, the earlier one would give both
// the name and the pointer rule.
const KnownMessage* find(UINT message) {
    for (const KnownMessage& known : kMessages) {
        if (known.number == message) {
            return &known;
        }
    }
    return nullptr;
}

} // namespace

// The comparison is exact, including case: "WM_CLOSE" is found, "wm_close" gives nothing.
std::optional<UINT> messageNumber(std::string_view name) {
    for (const KnownMessage& known : kMessages) {
        if (known.name == name) {
            return known.number;
        }
    }
    return std::nullopt;
}

std::string messageName(UINT message) {
    if (const KnownMessage* known = find(message)) {
        return std::string(known->name);
    }
    char text[16];
    // Four digits are the minimum, not a limit: 0x401 becomes "0x0401" and 0x12345 keeps its five
    // digits. The longest 32-bit result, "0xFFFFFFFF", takes 11 bytes with its terminator, so 16
    // are enough.
    std::snprintf(text, sizeof text, "0x%04X", message);
    return text;
}

PointerUse pointerUse(UINT message) {
    const KnownMessage* known = find(message);
    // An unlisted message, such as one private to a program, is treated as having plain numbers.
    return known ? known->pointers : PointerUse::None;
}

std::optional<std::string> pointerRefusal(UINT message, WPARAM wParam, LPARAM lParam) {
    const std::string name = messageName(message);
    switch (pointerUse(message)) {
    case PointerUse::None:
        return std::nullopt;
    // Even 0 is refused here, unlike in the two cases below.
    case PointerUse::LParam:
        return name + " carries a pointer in LPARAM, which the console cannot pass as a number";
    case PointerUse::LParamUnlessNull:
        // WM_SETTINGCHANGE with lParam 0 passes whatever wParam is; with lParam 5 it is refused.
        if (lParam == 0) {
            return std::nullopt;
        }
        return name + " carries a pointer in LPARAM; only 0 can be passed as a number";
    case PointerUse::BothUnlessNull:
        // Both must be 0. EM_GETSEL with 0 and 0 passes, but with 0 and 5 it is refused, although
        // wParam alone would be fine.
        if (wParam == 0 && lParam == 0) {
            return std::nullopt;
        }
        return name + " carries pointers in WPARAM and LPARAM; only 0 can be passed as a number";
    }
    // Each enumerator returns above, so this is reached only by a value outside the enumeration. A
    // new enumerator needs its own case, or its messages would be let through here.
    return std::nullopt;
}

} // namespace handset
