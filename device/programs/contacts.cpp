// The contacts database and the Contacts program that lists it.
#include "device/programs/contacts.h"

#include <optional>
#include <string>

#include "device/programs/program_support.h"
#include "device/programs/programs.h"
#include "platform/database.h"
#include "platform/gdi.h"
#include "platform/host/utf.h"
#include "platform/kernel.h"
#include "platform/registry.h"
#include "platform/user.h"

namespace device::programs {

namespace {

constexpr const char16_t* kDatabaseKey = u"Explorer\\Database";
// The Contacts window's class, named after it like the Calendar and Tasks windows.
constexpr const char16_t* kContactsClass = u"Contacts";

/// The database's name from the registry, or the factory name when the value is missing.
std::u16string contactsDatabaseName() {
    HKEY key = nullptr;
    WCHAR name[128] = {};
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kDatabaseKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        // Holding back one WCHAR keeps the zeroed array terminated even if the stored string is
        // not: at most 127 of the 128 characters can be filled.
        DWORD size = sizeof(name) - sizeof(WCHAR);
        DWORD type = 0;
        if (RegQueryValueEx(key, u"ContactsDatabase", nullptr, &type, reinterpret_cast<BYTE*>(name), &size) !=
                ERROR_SUCCESS ||
            type != REG_SZ) {
            // A failed read or a value of another type may have left bytes in the array; emptying
            // it selects the factory name below.
            name[0] = 0;
        }
        RegCloseKey(key);
    }
    return name[0] != 0 ? std::u16string(name) : std::u16string(kContactsDatabaseName);
}

/// The open contacts database, closed with the value.
class OpenContacts {
  public:
    OpenContacts() {
        std::u16string name = contactsDatabaseName();
        // An object id of zero makes CeOpenDatabase look the database up by name. Opening with the
        // file-as property gives the records in that sort order, and CEDB_AUTOINCREMENT moves on
        // to the next record after each read, which the loop in readContacts depends on.
        CEOID oid = 0;
        m_handle = CeOpenDatabase(&oid, name.data(), kFileAsProperty, CEDB_AUTOINCREMENT, nullptr);
    }
    ~OpenContacts() {
        // A failed open leaves INVALID_HANDLE_VALUE, which must not be closed.
        if (ok()) {
            CloseHandle(m_handle);
        }
    }
    OpenContacts(const OpenContacts&) = delete;
    OpenContacts& operator=(const OpenContacts&) = delete;

    bool ok() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE handle() const { return m_handle; }

  private:
    HANDLE m_handle = INVALID_HANDLE_VALUE;
};

// The type is part of the property id. Text is copied, so the result outlives the record buffer; a
// blob is shown by its size alone, such as "12 bytes", and other types as the decimal of their
// ulVal member.
std::u16string textOfValue(const CEPROPVAL& value) {
    switch (TypeFromPropID(value.propid)) {
    case CEVT_LPWSTR:
        return value.val.lpwstr ? std::u16string(value.val.lpwstr) : std::u16string();
    case CEVT_BLOB:
        return platform::fromUtf8(std::to_string(value.val.blob.dwCount) + " bytes");
    default:
        return platform::fromUtf8(std::to_string(value.val.ulVal));
    }
}

// Paints from a copy of all records taken when the window is made and again on each WM_ACTIVATE,
// so a change to the database shows up at the next activation and painting does not touch the
// database.
class ContactsWindow {
  public:
    explicit ContactsWindow(HWND) : m_records(readContacts()) {}

    void paint(const PaintSession& paint) const {
        HDC dc = paint.dc();
        const RECT& client = paint.client();
        fillColor(dc, client, GetSysColor(COLOR_WINDOW));
        HFONT font = createFont(11, FW_NORMAL);
        if (m_records.empty()) {
            drawTextLine(dc, u"No contacts.", RECT{8, 8, client.right - 8, 26}, font,
                         GetSysColor(COLOR_WINDOWTEXT), DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        }
        int top = 4;
        // Each record takes an 18 pixel row, with the name in the left half and the mobile number
        // right-aligned in the other.
        for (const ContactRecord& record : m_records) {
            drawTextLine(dc, record.textOf(kFileAsProperty), RECT{8, top, client.right / 2, top + 18}, font,
                         GetSysColor(COLOR_WINDOWTEXT), DT_LEFT | DT_VCENTER | DT_SINGLELINE);
            drawTextLine(dc, record.textOf(kMobileProperty),
                         RECT{client.right / 2, top, client.right - 8, top + 18}, font,
                         GetSysColor(COLOR_WINDOWTEXT), DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
            top += 18;
        }
        DeleteObject(font);
    }

    std::optional<LRESULT> onMessage(HWND window, UINT message, WPARAM, LPARAM) {
        if (message == WM_ACTIVATE) {
            m_records = readContacts();
            InvalidateRect(window, nullptr, TRUE);
        }
        return std::nullopt;
    }

  private:
    std::vector<ContactRecord> m_records;
};

} // namespace

// Returns the first property with this id. A missing property and an empty one both give empty
// text, so callers cannot tell them apart.
std::u16string ContactRecord::textOf(CEPROPID id) const {
    for (const ContactProperty& property : properties) {
        if (property.id == id) {
            return property.text;
        }
    }
    return {};
}

// Creates the Explorer key and then its Database subkey, stops at the first error and returns that
// code. An existing name value is overwritten.
LONG writeContactsDefaults() {
    HKEY key = nullptr;
    DWORD disposition = 0;
    LONG result = RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"Explorer", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                 &key, &disposition);
    if (result != ERROR_SUCCESS) {
        return result;
    }
    RegCloseKey(key);
    result = RegCreateKeyEx(HKEY_LOCAL_MACHINE, kDatabaseKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            &disposition);
    if (result != ERROR_SUCCESS) {
        return result;
    }
    std::u16string name = kContactsDatabaseName;
    // The size of a REG_SZ value is in bytes and includes the terminator, hence the extra
    // character.
    result = RegSetValueEx(key, u"ContactsDatabase", 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                           static_cast<DWORD>((name.size() + 1) * sizeof(WCHAR)));
    RegCloseKey(key);
    return result;
}

// Does nothing when the database opens already, so it can be called repeatedly. The probing object
// is destroyed as soon as the condition is evaluated, before anything is created.
void ensureContactsDatabase() {
    if (OpenContacts().ok()) {
        return;
    }
    std::u16string name = contactsDatabaseName();
    // The database needs this sort order because OpenContacts asks for it when opening; without it
    // the open would fail.
    SORTORDERSPEC order{kFileAsProperty, 0};
    CeCreateDatabase(name.data(), 0, 1, &order);
}

// A database that cannot be opened and one without records both give an empty list.
std::vector<ContactRecord> readContacts() {
    std::vector<ContactRecord> records;
    OpenContacts contacts;
    if (!contacts.ok() || CeSeekDatabase(contacts.handle(), CEDB_SEEK_BEGINNING, 0, nullptr) == 0) {
        return records;
    }
    LPBYTE buffer = nullptr;
    DWORD size = 0;
    for (;;) {
        WORD count = 0;
        // Passing no property list asks for all properties. The buffer starts null and
        // CEDB_ALLOWREALLOC lets the call allocate and enlarge it, so one buffer serves all the
        // reads and is freed once after the loop.
        CEOID oid = CeReadRecordProps(contacts.handle(), CEDB_ALLOWREALLOC, &count, nullptr, &buffer, &size);
        if (oid == 0) {
            break;
        }
        ContactRecord record{oid, {}};
        const auto* values = reinterpret_cast<const CEPROPVAL*>(buffer);
        for (WORD i = 0; i < count; ++i) {
            // The values and their strings lie in the shared buffer that the next read overwrites,
            // so they are copied here.
            record.properties.push_back(ContactProperty{values[i].propid, textOfValue(values[i])});
        }
        records.push_back(std::move(record));
    }
    if (buffer != nullptr) {
        LocalFree(buffer);
    }
    return records;
}

std::u16string contactNameForNumber(std::u16string_view number) {
    // Without this check an empty number would match the first contact that has no mobile number.
    if (number.empty()) {
        return {};
    }
    for (const ContactRecord& record : readContacts()) {
        // The comparison is exact, with no normalizing: "+4412345" does not find a contact stored
        // as "4412345". Of several matches the first in file-as order wins, and each lookup reads
        // the whole database again.
        if (record.textOf(kMobileProperty) == number) {
            return record.textOf(kFileAsProperty);
        }
    }
    return {};
}

// Also reached through outlookMain, for any argument other than calendar or tasks.
int contactsMain(HINSTANCE instance, LPCWSTR) {
    return runProgram(instance,
                      {kContactsClass, u"Contacts", programProcedure<ContactsWindow>, ProgramIcon::None});
}

} // namespace device::programs
