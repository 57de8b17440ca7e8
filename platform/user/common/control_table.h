// The live controls of one class, each an object tied to its window from WM_CREATE to WM_DESTROY.
#pragma once

#include <memory>
#include <unordered_map>

#include "platform/user.h"

namespace platform::user {

template <typename Control> class ControlTable {
  public:
    /// The window's control, or null when the window has none (not created yet, or destroyed).
    std::shared_ptr<Control> find(HWND handle) const {
        auto found = m_controls.find(handle);
        return found == m_controls.end() ? nullptr : found->second;
    }

    /// Hands a message to the window's control, made from the window at WM_CREATE and forgotten
    /// after WM_DESTROY (told first through destroyed(), where the control has one). Windows
    /// without a control get DefWindowProc.
    LRESULT dispatch(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_CREATE) {
            // A handle can come back after its window is gone; a new window starts afresh.
            m_controls[handle] = std::make_shared<Control>(handle);
        }
        // Held here so that the control outlives its erasure below.
        std::shared_ptr<Control> control = find(handle);
        if (!control) {
            return DefWindowProc(handle, message, wParam, lParam);
        }
        LRESULT result = control->handle(message, wParam, lParam);
        if (message == WM_DESTROY) {
            if constexpr (requires { control->destroyed(); }) {
                control->destroyed();
            }
            m_controls.erase(handle);
        }
        return result;
    }

  private:
    std::unordered_map<HWND, std::shared_ptr<Control>> m_controls;
};

} // namespace platform::user
