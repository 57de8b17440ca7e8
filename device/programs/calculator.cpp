// The calculator: a display and a keypad of digits, the four operations, equals and clear. Keys
// are tapped or typed.
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "device/programs/program_support.h"
#include "device/programs/programs.h"
#include "platform/gdi.h"
#include "platform/host/utf.h"
#include "platform/resources.h"
#include "platform/user.h"

namespace device::programs {

namespace {

constexpr const char16_t* kCalculatorClass = u"Calculator";
constexpr int kDisplayHeight = 40;
constexpr int kColumns = 4;
constexpr std::array<char16_t, 16> kKeys{u'7', u'8', u'9', u'/', u'4', u'5', u'6', u'*',
                                         u'1', u'2', u'3', u'-', u'C', u'0', u'=', u'+'};

struct CalculatorState {
    double accumulator = 0;
    double entry = 0;
    char16_t pending = 0; // the operation waiting for its second operand
    bool typing = false;  // digits are going into entry
    bool failed = false;  // division by zero: the display shows an error until cleared
};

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

void press(CalculatorState& state, char16_t key) {
    if (key == u'C' || key == u'c' || key == 27) {
        state = CalculatorState{};
        return;
    }
    if (state.failed) {
        return;
    }
    if (key >= u'0' && key <= u'9') {
        double digit = key - u'0';
        state.entry = state.typing && std::fabs(state.entry) < 1e14 ? state.entry * 10 + digit : digit;
        state.typing = true;
        return;
    }
    if (key == u'+' || key == u'-' || key == u'*' || key == u'/' || key == u'=' || key == u'\r') {
        if (state.typing || state.pending == 0) {
            state.accumulator = state.pending
                                    ? apply(state.pending, state.accumulator, state.entry, state.failed)
                                    : state.entry;
        }
        state.pending = (key == u'=' || key == u'\r') ? 0 : key;
        state.entry = state.accumulator;
        state.typing = false;
    }
}

std::u16string displayText(const CalculatorState& state) {
    if (state.failed) {
        return u"Error";
    }
    char text[40];
    std::snprintf(text, sizeof text, "%.12g", state.typing ? state.entry : state.accumulator);
    return platform::fromUtf8(text);
}

RECT keyRect(const RECT& client, std::size_t index) {
    int rows = static_cast<int>(kKeys.size()) / kColumns;
    int width = client.right / kColumns;
    int height = (client.bottom - kDisplayHeight) / rows;
    int column = static_cast<int>(index) % kColumns;
    int row = static_cast<int>(index) / kColumns;
    return RECT{column * width, kDisplayHeight + row * height, (column + 1) * width,
                kDisplayHeight + (row + 1) * height};
}

void paintCalculator(HWND window, const CalculatorState& state) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    RECT client{};
    GetClientRect(window, &client);
    fillColor(dc, client, GetSysColor(COLOR_BTNFACE));
    fillColor(dc, RECT{4, 4, client.right - 4, kDisplayHeight - 4}, GetSysColor(COLOR_WINDOW));
    HFONT font = createFont(16, FW_BOLD);
    drawTextLine(dc, displayText(state), RECT{8, 4, client.right - 8, kDisplayHeight - 4}, font,
                 GetSysColor(COLOR_WINDOWTEXT), DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        RECT key = keyRect(client, i);
        fillColor(dc, RECT{key.left + 2, key.top + 2, key.right - 2, key.bottom - 2},
                  GetSysColor(COLOR_WINDOW));
        drawTextLine(dc, std::u16string(1, kKeys[i]), key, font, GetSysColor(COLOR_BTNTEXT),
                     DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    DeleteObject(font);
    EndPaint(window, &paint);
}

LRESULT calculatorProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CalculatorState* state = stateOf<CalculatorState>(window);
    switch (message) {
    case WM_CREATE:
        attachState(window, std::make_unique<CalculatorState>());
        SetWindowText(window, u"Calculator");
        return 0;
    case WM_LBUTTONDOWN: {
        if (!state) {
            return 0;
        }
        RECT client{};
        GetClientRect(window, &client);
        POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        for (std::size_t i = 0; i < kKeys.size(); ++i) {
            RECT key = keyRect(client, i);
            if (point.x >= key.left && point.x < key.right && point.y >= key.top && point.y < key.bottom) {
                press(*state, kKeys[i]);
                InvalidateRect(window, nullptr, TRUE);
                break;
            }
        }
        return 0;
    }
    case WM_CHAR:
        if (state) {
            press(*state, static_cast<char16_t>(wParam));
            InvalidateRect(window, nullptr, TRUE);
        }
        return 0;
    case WM_PAINT:
        if (state) {
            paintCalculator(window, *state);
            return 0;
        }
        break;
    case WM_DESTROY:
        detachState<CalculatorState>(window);
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

} // namespace

int calculatorMain(HINSTANCE instance, LPCWSTR) {
    if (bringExistingForward(kCalculatorClass)) {
        return 0;
    }
    if (!registerProgramClass(instance, kCalculatorClass, calculatorProcedure, nullptr,
                              LoadIcon(instance, MAKEINTRESOURCE(kProgramIconId)))) {
        return 1;
    }
    RECT area = workArea();
    HWND window =
        CreateWindowEx(0, kCalculatorClass, u"Calculator", WS_POPUP | WS_VISIBLE, area.left, area.top,
                       area.right - area.left, area.bottom - area.top, nullptr, nullptr, instance, nullptr);
    if (!window) {
        return 1;
    }
    SetForegroundWindow(window);
    UpdateWindow(window);
    return runMessageLoop();
}

} // namespace device::programs
