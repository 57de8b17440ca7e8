// The calculator: a display and a keypad of digits, the four operations, equals and clear. Keys
// are tapped or typed.
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "device/programs/program_support.h"
#include "device/programs/programs.h"
#include "platform/gdi.h"
#include "platform/host/utf.h"
#include "platform/user.h"

namespace device::programs {

namespace {

constexpr const char16_t* kCalculatorClass = u"Calculator";
constexpr int kDisplayHeight = 40;
constexpr int kColumns = 4;
// The keys run row by row, left to right, and keyRect derives a key's place from its index, so
// reordering the array moves the buttons. Each character is also what press takes, which lets a
// tap and a typed key share one path.
constexpr std::array<char16_t, 16> kKeys{u'7', u'8', u'9', u'/', u'4', u'5', u'6', u'*',
                                         u'1', u'2', u'3', u'-', u'C', u'0', u'=', u'+'};

// Between key presses, accumulator holds the left operand or the last result, and a pending of 0
// means no operation is waiting.
struct CalculatorState {
    double accumulator = 0;
    double entry = 0;
    char16_t pending = 0; // the operation waiting for its second operand
    bool typing = false;  // digits are going into entry
    bool failed = false;  // division by zero: the display shows an error until cleared
};

// Sets failed on a division by zero but does not reset it otherwise; the caller's flag is cleared
// only by replacing the whole state.
double apply(char16_t operation, double left, double right, bool& failed) {
    switch (operation) {
    case u'+':
        return left + right;
    case u'-':
        return left - right;
    case u'*':
        return left * right;
    case u'/':
        if (right == 0) {
            failed = true;
            return 0;
        }
        return left / right;
    default:
        return right;
    }
}

// Works strictly left to right, without precedence: 2 + 3 * 4 = stores 2, makes 5 when * is
// pressed, and shows 20 after the equals.
void press(CalculatorState& state, char16_t key) {
    // Clearing is tested before the failed check, since it is the one way out of the error. 27 is
    // the Escape character.
    if (key == u'C' || key == u'c' || key == 27) {
        state = CalculatorState{};
        return;
    }
    if (state.failed) {
        return;
    }
    if (key >= u'0' && key <= u'9') {
        double digit = key - u'0';
        // The first digit after an operation replaces entry, which then still holds the copied
        // result; later digits shift it left, so 4 then 2 gives 4 * 10 + 2 = 42.
        state.entry = state.typing && std::fabs(state.entry) < 1e14 ? state.entry * 10 + digit : digit;
        state.typing = true;
        return;
    }
    if (key == u'+' || key == u'-' || key == u'*' || key == u'/' || key == u'=' || key == u'\r') {
        // An operation pressed straight after another one skips the calculation and just replaces
        // the pending one: 5 + * 3 = gives 15.
        if (state.typing || state.pending == 0) {
            state.accumulator = state.pending
                                    ? apply(state.pending, state.accumulator, state.entry, state.failed)
                                    : state.entry;
        }
        state.pending = (key == u'=' || key == u'\r') ? 0 : key;
        // With the result copied into entry, an operation pressed after equals takes it as its
        // left operand: 2 + 3 = * 4 = gives 20.
        state.entry = state.accumulator;
        state.typing = false;
    }
}

std::u16string displayText(const CalculatorState& state) {
    if (state.failed) {
        return u"Error";
    }
    char text[40];
    // Shows at most 12 significant digits, so 1 / 3 reads 0.333333333333. After an operation key
    // the running result stays visible until the next digit.
    std::snprintf(text, sizeof text, "%.12g", state.typing ? state.entry : state.accumulator);
    return platform::fromUtf8(text);
}

// Painting and hit testing both use this, so they agree on where a key is. In a 240 by 280 client
// each key is 60 by 60, and index 6 (the 6) is column 2, row 1: left 120, top 100. Pixels left
// over by the integer divisions belong to no key.
RECT keyRect(const RECT& client, std::size_t index) {
    int rows = static_cast<int>(kKeys.size()) / kColumns;
    int width = client.right / kColumns;
    int height = (client.bottom - kDisplayHeight) / rows;
    int column = static_cast<int>(index) % kColumns;
    int row = static_cast<int>(index) / kColumns;
    return RECT{column * width, kDisplayHeight + row * height, (column + 1) * width,
                kDisplayHeight + (row + 1) * height};
}

void paintCalculator(const PaintSession& paint, const CalculatorState& state) {
    HDC dc = paint.dc();
    const RECT& client = paint.client();
    fillColor(dc, client, GetSysColor(COLOR_BTNFACE));
    fillColor(dc, RECT{4, 4, client.right - 4, kDisplayHeight - 4}, GetSysColor(COLOR_WINDOW));
    HFONT font = createFont(16, FW_BOLD);
    drawTextLine(dc, displayText(state), RECT{8, 4, client.right - 8, kDisplayHeight - 4}, font,
                 GetSysColor(COLOR_WINDOWTEXT), DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        RECT key = keyRect(client, i);
        // The 2 pixel inset is only visual; a tap in the gap still counts for the key around it.
        fillColor(dc, RECT{key.left + 2, key.top + 2, key.right - 2, key.bottom - 2},
                  GetSysColor(COLOR_WINDOW));
        drawTextLine(dc, std::u16string(1, kKeys[i]), key, font, GetSysColor(COLOR_BTNTEXT),
                     DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    DeleteObject(font);
}

/// The calculator's window: its state, pressed by taps on the keypad and by typed keys.
class CalculatorWindow {
  public:
    explicit CalculatorWindow(HWND window) { SetWindowText(window, u"Calculator"); }

    void paint(const PaintSession& paint) const { paintCalculator(paint, m_state); }

    std::optional<LRESULT> onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        switch (message) {
        case WM_LBUTTONDOWN:
            // The cast to short keeps the sign of coordinates left of or above the client area.
            onTap(window, POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
            return 0;
        case WM_CHAR:
            onKey(window, static_cast<char16_t>(wParam));
            return 0;
        default:
            return std::nullopt;
        }
    }

  private:
    void onTap(HWND window, POINT point) {
        RECT client{};
        GetClientRect(window, &client);
        for (std::size_t i = 0; i < kKeys.size(); ++i) {
            RECT key = keyRect(client, i);
            // Right and bottom edges are excluded, so a tap on a shared border presses one key,
            // not two.
            if (point.x >= key.left && point.x < key.right && point.y >= key.top && point.y < key.bottom) {
                onKey(window, kKeys[i]);
                return;
            }
        }
    }

    void onKey(HWND window, char16_t key) {
        press(m_state, key);
        InvalidateRect(window, nullptr, TRUE);
    }

    CalculatorState m_state;
};

} // namespace

int calculatorMain(HINSTANCE instance, LPCWSTR) {
    return runProgram(instance, {kCalculatorClass, u"Calculator", programProcedure<CalculatorWindow>});
}

} // namespace device::programs
