// A built-in program whose body each test supplies, on a booted machine, with what such tests
// read back: the exit codes of ended processes, a trace of events stamped with the tick count, and
// the names of windows as plain text.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "support/booted_machine.h"

namespace testing_support {

/// What the programs of a test recorded, in order; the fixture empties it before each test.
inline std::vector<std::string> g_trace;

/// Records a line with the tick count at which it happened ("line @1500").
inline void trace(const std::string& line) {
    g_trace.push_back(line + " @" + std::to_string(GetTickCount()));
}

/// A window's class name, as narrow text.
inline std::string classOf(HWND window) {
    WCHAR name[64] = {};
    GetClassName(window, name, 64);
    std::string out;
    for (WCHAR* c = name; *c; ++c) {
        out.push_back(static_cast<char>(*c));
    }
    return out;
}

/// A window's title, as narrow text.
inline std::string nameOf(HWND window) {
    WCHAR text[64] = {};
    GetWindowText(window, text, 64);
    std::string out;
    for (WCHAR* c = text; *c; ++c) {
        out.push_back(static_cast<char>(*c));
    }
    return out;
}

/// Registers a program, \Windows\test.exe unless the fixture names another, whose main thread runs
/// the body the test gives to start().
class TestProgramFixture : public ::testing::Test {
  protected:
    explicit TestProgramFixture(std::u16string name = u"test") : m_name(std::move(name)) {}

    void SetUp() override {
        g_trace.clear();
        machine->registerBuiltin(u"\\Windows\\" + m_name + u".exe", entry);
    }

    /// Starts the program with the body on its main thread; the body's result is the exit code.
    platform::Result<DWORD> start(std::function<int(LPCWSTR)> body, std::u16string_view commandLine = u"") {
        currentBody() = std::move(body);
        return machine->launch(m_name, commandLine);
    }

    /// The same for a body that has no exit code of its own: the program ends with 0.
    platform::Result<DWORD> start(std::function<void()> body) {
        return start([body = std::move(body)](LPCWSTR) {
            body();
            return 0;
        });
    }

    std::optional<DWORD> exitCodeOf(DWORD pid) { return testing_support::exitCodeOf(*machine, pid); }

    BootedMachine machine;

  private:
    static std::function<int(LPCWSTR)>& currentBody() {
        static std::function<int(LPCWSTR)> body;
        return body;
    }
    static int entry(HINSTANCE, LPCWSTR commandLine) { return currentBody()(commandLine); }

    std::u16string m_name;
};

} // namespace testing_support
