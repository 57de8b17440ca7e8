/*
 * Writes device settings into the registry: a flag for each clock alarm, and a marker value that
 * stands for saved messenger credentials. Each function opens or creates its key through a scoped
 * holder, makes its change and returns the registry's error code, so the key is closed on every
 * way out. Removing a marker that is not there counts as success.
 */
#include "platform/host/device_settings.h"

#include <array>
#include <string>

#include "platform/registry.h"

namespace platform::hardware {

namespace {

constexpr const char16_t* kMessengerKey = u"Software\\Microsoft\\MessengerService";
constexpr const char16_t* kMessengerValue = u"PasswordMSN Messenger Service";
// Not a credential of any kind: a marker whose presence is all that counts.
constexpr std::array<BYTE, 16> kCredentialMarker{'s', 'i', 'm', '-', 'n', 'o', '-', 's',
                                                 'e', 'c', 'r', 'e', 't', '-', '0', '1'};

// Adds the index as a single digit, which works for 0 to 9 only; setClockAlarm checks its range
// before calling.
std::u16string alarmKey(int index) {
    return u"Software\\Microsoft\\Clock\\" + std::u16string(1, u'0' + index);
}

/// A key held open for one call.
class ScopedKey {
  public:
    ScopedKey() = default;
    // A copy would close the same handle a second time, so copying is ruled out.
    ScopedKey(const ScopedKey&) = delete;
    ScopedKey& operator=(const ScopedKey&) = delete;
    ~ScopedKey() {
        if (m_key != nullptr) {
            RegCloseKey(m_key);
        }
    }
    // Creates the key or opens it if it exists. Use one create or open per object, because a
    // second would overwrite the handle and leave the first unclosed.
    LONG create(HKEY root, const std::u16string& path) {
        DWORD disposition = 0;
        return RegCreateKeyEx(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &m_key, &disposition);
    }
    LONG open(HKEY root, const std::u16string& path) {
        return RegOpenKeyEx(root, path.c_str(), 0, KEY_ALL_ACCESS, &m_key);
    }
    HKEY get() const { return m_key; }

  private:
    HKEY m_key = nullptr;
};

} // namespace

LONG setClockAlarm(int index, bool on) {
    if (index < 0 || index >= kClockAlarmCount) {
        return ERROR_INVALID_PARAMETER;
    }
    ScopedKey key;
    if (LONG created = key.create(HKEY_LOCAL_MACHINE, alarmKey(index)); created != ERROR_SUCCESS) {
        return created;
    }
    // Switching an alarm off stores 0 and keeps the value in place, so the key exists after either
    // call.
    const DWORD flags = on ? 1 : 0;
    return RegSetValueEx(key.get(), u"AlarmFlags", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&flags),
                         sizeof(flags));
}

LONG setMessengerCredentials(bool saved) {
    ScopedKey key;
    // Removal opens the key instead of creating it, so clearing credentials never leaves a new
    // empty key behind.
    if (!saved) {
        const LONG opened = key.open(HKEY_CURRENT_USER, kMessengerKey);
        if (opened == ERROR_FILE_NOT_FOUND) {
            return ERROR_SUCCESS;
        }
        if (opened != ERROR_SUCCESS) {
            return opened;
        }
        const LONG deleted = RegDeleteValue(key.get(), kMessengerValue);
        // The key can exist without the value, and then the wanted state is already reached.
        return deleted == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : deleted;
    }
    if (LONG created = key.create(HKEY_CURRENT_USER, kMessengerKey); created != ERROR_SUCCESS) {
        return created;
    }
    return RegSetValueEx(key.get(), kMessengerValue, 0, REG_BINARY, kCredentialMarker.data(),
                         static_cast<DWORD>(kCredentialMarker.size()));
}

} // namespace platform::hardware
