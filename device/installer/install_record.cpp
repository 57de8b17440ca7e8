/*
 * Installs and removes packages in steps, with a journal value in each package's registry record
 * telling which work is still open. An installation stages its files, commitInstall writes the
 * record with the journal "install", and finishInstall moves the files, writes the values and
 * clears the journal. A removal sets the journal to "remove"; finishRemoval then deletes what the
 * record lists and at last the record itself. recoverInstallations calls the matching finish step
 * for a journal that is still set, then clears the staging area. A record whose journal is empty
 * counts as installed.
 */
#include "device/installer/install_record.h"

#include <algorithm>
#include <optional>

#include "device/image_values.h"
#include "device/programs/device_file.h"
#include "platform/files.h"
#include "platform/host/utf.h"
#include "platform/registry.h"

namespace device::installer {

namespace {

constexpr const char16_t* kRecordsKey = u"Software\\Packages";
constexpr const char16_t* kStagingRoot = u"\\Temp\\Packages";
constexpr std::u16string_view kJournalInstall = u"install";
constexpr std::u16string_view kJournalRemove = u"remove";

std::u16string recordKey(const std::u16string& packageName) {
    return std::u16string(kRecordsKey) + u"\\" + packageName;
}

/// An open registry key, closed with its owner.
class Key {
  public:
    static std::optional<Key> open(HKEY root, const std::u16string& path) {
        HKEY key = nullptr;
        if (RegOpenKeyEx(root, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
            return std::nullopt;
        }
        return Key(key);
    }
    static std::optional<Key> create(HKEY root, const std::u16string& path) {
        HKEY key = nullptr;
        DWORD disposition = 0;
        if (RegCreateKeyEx(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition) !=
            ERROR_SUCCESS) {
            return std::nullopt;
        }
        return Key(key);
    }
    // The source is left null, so only one object closes the handle. Returning a Key inside an
    // optional needs this.
    Key(Key&& other) noexcept : m_key(std::exchange(other.m_key, nullptr)) {}
    Key& operator=(Key&&) = delete;
    ~Key() {
        if (m_key) {
            RegCloseKey(m_key);
        }
    }
    HKEY handle() const { return m_key; }

    // Asks for the size first, then reads into a buffer of that size. A missing value, another
    // type or a failed read gives an empty string. Trailing nulls are cut but inner ones stay,
    // which list() relies on: "A\0B\0\0" comes back as "A\0B".
    std::u16string text(const char16_t* name) const {
        DWORD size = 0;
        DWORD type = 0;
        if (RegQueryValueEx(m_key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
            (type != REG_SZ && type != REG_MULTI_SZ)) {
            return {};
        }
        std::u16string data(size / sizeof(char16_t), u'\0');
        if (RegQueryValueEx(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
            ERROR_SUCCESS) {
            return {};
        }
        data.resize(size / sizeof(char16_t));
        while (!data.empty() && data.back() == u'\0') {
            data.pop_back();
        }
        return data;
    }
    // Splits the text at its nulls and skips empty items. For "A\0B" the first null is at 1,
    // giving "A"; the search from 2 finds none, so the end becomes 3 and gives "B".
    std::vector<std::u16string> list(const char16_t* name) const {
        std::vector<std::u16string> items;
        std::u16string data = text(name);
        std::size_t start = 0;
        while (start < data.size()) {
            std::size_t end = data.find(u'\0', start);
            end = end == std::u16string::npos ? data.size() : end;
            if (end > start) {
                items.push_back(data.substr(start, end - start));
            }
            start = end + 1;
        }
        return items;
    }
    bool setText(const char16_t* name, std::u16string_view value) const {
        std::u16string data(value);
        return RegSetValueEx(m_key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                             static_cast<DWORD>((data.size() + 1) * sizeof(char16_t))) == ERROR_SUCCESS;
    }
    // Each item gets its own null and one more ends the list: {"A", "B"} is stored as "A\0B\0\0",
    // 5 units or 10 bytes. An empty list is a single null, which list() reads back as empty.
    bool setList(const char16_t* name, const std::vector<std::u16string>& items) const {
        std::u16string data;
        for (const std::u16string& item : items) {
            data += item;
            data += u'\0';
        }
        data += u'\0';
        return RegSetValueEx(m_key, name, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(data.data()),
                             static_cast<DWORD>(data.size() * sizeof(char16_t))) == ERROR_SUCCESS;
    }
    // Asks for the registry changes to be written to storage now; the journal steps depend on this
    // to survive a sudden stop.
    bool flush() const { return RegFlushKey(m_key) == ERROR_SUCCESS; }

  private:
    explicit Key(HKEY key) : m_key(key) {}
    HKEY m_key;
};

HKEY rootOf(std::u16string_view name) {
    return name == u"HKCU" ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

/// "ROOT\KEY" split into its root and the key below it.
std::pair<HKEY, std::u16string> splitKeyPath(const std::u16string& path) {
    // "HKCU\Software\A" gives HKEY_CURRENT_USER and "Software\A". Without a backslash the whole
    // string is taken as the root name and the key path is empty.
    std::size_t slash = path.find(u'\\');
    return {rootOf(std::u16string_view(path).substr(0, slash)),
            slash == std::u16string::npos ? std::u16string() : path.substr(slash + 1)};
}

bool keyExists(HKEY root, const std::u16string& path) {
    return Key::open(root, path).has_value();
}

/// The keys a value's key path passes through, from the top down ("A", "A\B", "A\B\C").
std::vector<std::u16string> keyLevels(const std::u16string& path) {
    std::vector<std::u16string> levels;
    for (std::size_t slash = path.find(u'\\'); slash != std::u16string::npos;
         slash = path.find(u'\\', slash + 1)) {
        levels.push_back(path.substr(0, slash));
    }
    levels.push_back(path);
    return levels;
}

std::u16string stagedPath(const std::u16string& packageName, std::string_view entry) {
    return stagingFolder(packageName) + u"\\" + platform::fromUtf8(entry);
}

/// The description kept in the staging folder; nothing when it is gone or unreadable.
std::optional<PackageDescription> stagedDescription(const std::u16string& packageName) {
    auto bytes = programs::readDeviceFile(stagedPath(packageName, kDescriptionEntry));
    if (!bytes) {
        return std::nullopt;
    }
    auto description =
        parseDescription(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    // A description that names another package is treated as missing, so its files and values are
    // not applied under this record.
    if (!description || description->name != packageName) {
        return std::nullopt;
    }
    return std::move(*description);
}

// Deletes the files directly in the folder, then the folder itself. Subfolders are not entered,
// and RemoveDirectory fails on a folder that is not empty.
void removeFolder(const std::u16string& folder) {
    WIN32_FIND_DATA found{};
    HANDLE search = FindFirstFile((folder + u"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            DeleteFile((folder + u"\\" + std::u16string(platform::view(found.cFileName))).c_str());
        } while (FindNextFile(search, &found));
        FindClose(search);
    }
    RemoveDirectory(folder.c_str());
}

// Collects the names before the caller acts on them, so deleting a record cannot shift the index
// of an enumeration still running.
std::vector<std::u16string> recordNames() {
    std::vector<std::u16string> names;
    std::optional<Key> records = Key::open(HKEY_LOCAL_MACHINE, kRecordsKey);
    if (!records) {
        return names;
    }
    for (DWORD index = 0;; ++index) {
        WCHAR name[MAX_PATH] = {};
        DWORD size = MAX_PATH;
        if (RegEnumKeyEx(records->handle(), index, name, &size, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        names.emplace_back(name, size);
    }
    return names;
}

} // namespace

std::u16string stagingFolder(const std::u16string& packageName) {
    return std::u16string(kStagingRoot) + u"\\" + packageName;
}

bool stagePackage(const Package& package) {
    const std::u16string& name = package.description.name;
    // Leftovers of an earlier attempt must go first, since CreateDirectory fails on a folder that
    // exists.
    removeStaging(name);
    // The result is not checked because the root may exist already; if it could not be made, the
    // next call fails.
    CreateDirectory(kStagingRoot, nullptr);
    if (!CreateDirectory(stagingFolder(name).c_str(), nullptr)) {
        return false;
    }
    // The description is staged with the files because finishInstall reads the paths and values
    // from it, which also lets it run after a restart.
    std::vector<std::string> entries{std::string(kDescriptionEntry)};
    for (const PackageFile& file : package.description.files) {
        entries.push_back(file.entry);
    }
    for (const std::string& entry : entries) {
        // The archive must hold every file the description lists: at() throws for an entry that is
        // not there.
        if (!programs::writeDeviceFile(stagedPath(name, entry), package.entries.at(entry))) {
            removeStaging(name);
            return false;
        }
    }
    return true;
}

void removeStaging(const std::u16string& packageName) {
    removeFolder(stagingFolder(packageName));
    RemoveDirectory(kStagingRoot); // only when no other package is staged
}

// Writes down everything a later removal needs before any file or value of the package is put in
// place. Needs no staged files itself, but finishInstall does.
bool commitInstall(const PackageDescription& description) {
    // Keys the package makes are known before it writes anything; an installation over an
    // earlier one keeps the keys that one made.
    std::vector<std::u16string> created;
    if (std::optional<Key> earlier = Key::open(HKEY_LOCAL_MACHINE, recordKey(description.name))) {
        created = earlier->list(u"CreatedKeys");
    }
    std::vector<std::u16string> values;
    for (const PackageValue& value : description.values) {
        for (const std::u16string& level : keyLevels(value.key)) {
            std::u16string path = value.rootName + u"\\" + level;
            // With only "Software" present, a value in "Software\A\B" records "Software\A" and
            // "Software\A\B", each with its root name in front. The search keeps a key shared by
            // several values from being listed twice.
            if (!keyExists(value.root, level) &&
                std::find(created.begin(), created.end(), path) == created.end()) {
                created.push_back(path);
            }
        }
        // Stored as root, key, tab, name, such as "HKLM\Software\A", a tab and "Size".
        // finishRemoval splits at the first tab.
        values.push_back(value.rootName + u"\\" + value.key + u"\t" + value.name);
    }
    // Deepest keys come first: "HKLM\Software\A\B" with 3 backslashes goes before
    // "HKLM\Software\A" with 2. finishRemoval deletes only empty keys, so a child has to go before
    // its parent is looked at.
    std::stable_sort(created.begin(), created.end(), [](const std::u16string& a, const std::u16string& b) {
        return std::count(a.begin(), a.end(), u'\\') > std::count(b.begin(), b.end(), u'\\');
    });
    std::vector<std::u16string> files;
    for (const PackageFile& file : description.files) {
        files.push_back(file.path);
    }
    std::optional<Key> record = Key::create(HKEY_LOCAL_MACHINE, recordKey(description.name));
    // The chain stops at the first failed write. The flush comes last, so that on success the
    // lists and the journal are stored before finishInstall changes anything.
    return record && record->setList(u"Files", files) && record->setList(u"Values", values) &&
           record->setList(u"CreatedKeys", created) && record->setText(u"Setup", description.setupPath()) &&
           record->setText(u"Journal", kJournalInstall) && record->flush();
}

// Needs both the record and the staged description. If moving a file or writing a value fails, it
// returns with the journal still set and the remaining files still staged.
bool finishInstall(const std::u16string& packageName) {
    std::optional<Key> record = Key::open(HKEY_LOCAL_MACHINE, recordKey(packageName));
    std::optional<PackageDescription> description = stagedDescription(packageName);
    if (!record || !description) {
        return false;
    }
    // A file already moved by an attempt that was cut short is no longer staged; it stays.
    for (const PackageFile& file : description->files) {
        std::u16string staged = stagedPath(packageName, file.entry);
        if (GetFileAttributes(staged.c_str()) == INVALID_FILE_ATTRIBUTES) {
            continue;
        }
        // MoveFile does not replace an existing file, so the old one is deleted first. The result
        // is ignored because there may be none.
        DeleteFile(file.path.c_str());
        if (!MoveFile(staged.c_str(), file.path.c_str())) {
            return false;
        }
    }
    std::vector<DefaultValue> values;
    for (const PackageValue& value : description->values) {
        // The key and name are pointers into description, which must outlive this table.
        values.push_back(
            {value.root, value.key.c_str(), value.name.c_str(), value.type, value.text, value.number});
    }
    if (writeDefaultValues(values) != ERROR_SUCCESS) {
        return false;
    }
    // The journal goes only after the files and values are in place, and the staging folder only
    // after the flush: while the journal is set, another attempt needs the staged description.
    RegDeleteValue(record->handle(), u"Journal");
    if (!record->flush()) {
        return false;
    }
    removeStaging(packageName);
    return true;
}

// Deletes nothing yet; it only marks the record. From here on isInstalled says false and
// recoverInstallations will carry on with the removal.
bool commitRemoval(const std::u16string& packageName) {
    std::optional<Key> record = Key::open(HKEY_LOCAL_MACHINE, recordKey(packageName));
    return record && record->setText(u"Journal", kJournalRemove) && record->flush();
}

// Failed deletions of files, values and keys are passed over, so a second run after an
// interruption gets past what is already gone. The inner block closes the record's handle before
// the record is deleted.
bool finishRemoval(const std::u16string& packageName) {
    {
        std::optional<Key> record = Key::open(HKEY_LOCAL_MACHINE, recordKey(packageName));
        if (!record) {
            return false;
        }
        for (const std::u16string& file : record->list(u"Files")) {
            DeleteFile(file.c_str());
        }
        for (const std::u16string& entry : record->list(u"Values")) {
            std::size_t tab = entry.find(u'\t');
            auto [root, path] = splitKeyPath(entry.substr(0, tab));
            // An entry without a tab names no value and is skipped.
            if (std::optional<Key> key = Key::open(root, path); key && tab != std::u16string::npos) {
                RegDeleteValue(key->handle(), entry.substr(tab + 1).c_str());
            }
        }
        // A key the package made goes only when nothing else has been put into it since.
        for (const std::u16string& created : record->list(u"CreatedKeys")) {
            auto [root, path] = splitKeyPath(created);
            std::optional<Key> key = Key::open(root, path);
            DWORD subKeys = 0;
            DWORD values = 0;
            if (key &&
                RegQueryInfoKey(key->handle(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values,
                                nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
                subKeys == 0 && values == 0) {
                // The handle is closed before the key is deleted. With this child gone, a parent
                // later in the list can be found empty in its turn.
                key.reset();
                RegDeleteKey(root, path.c_str());
            }
        }
    }
    std::optional<Key> records = Key::open(HKEY_LOCAL_MACHINE, kRecordsKey);
    // The record goes last because it holds the lists and the journal that a repeated removal
    // works from.
    if (!records || RegDeleteKey(records->handle(), packageName.c_str()) != ERROR_SUCCESS ||
        !records->flush()) {
        return false;
    }
    // The handle is closed so that the shared parent key can be deleted once the last package is
    // gone.
    records.reset();
    if (recordNames().empty()) {
        RegDeleteKey(HKEY_LOCAL_MACHINE, kRecordsKey);
    }
    return true;
}

std::vector<std::u16string> recoverInstallations() {
    std::vector<std::u16string> finished;
    for (const std::u16string& name : recordNames()) {
        std::optional<Key> record = Key::open(HKEY_LOCAL_MACHINE, recordKey(name));
        std::u16string journal = record ? record->text(u"Journal") : std::u16string();
        // Closed here because finishRemoval deletes this very key.
        record.reset();
        // "install" and "remove" each lead to their finish step. Any other text, including the
        // empty journal of an installed package, gives false, so the name is not reported; neither
        // is one whose finish step fails.
        if (journal == kJournalInstall ? finishInstall(name)
                                       : journal == kJournalRemove && finishRemoval(name)) {
            finished.push_back(name);
        }
    }
    // What is still staged never committed (or its commit was finished above): it goes.
    WIN32_FIND_DATA found{};
    HANDLE search = FindFirstFile((std::u16string(kStagingRoot) + u"\\*").c_str(), &found);
    // Names are gathered and the search closed before anything is removed, so the folder does not
    // change while it is being listed.
    std::vector<std::u16string> leftovers;
    if (search != INVALID_HANDLE_VALUE) {
        do {
            leftovers.emplace_back(platform::view(found.cFileName));
        } while (FindNextFile(search, &found));
        FindClose(search);
    }
    for (const std::u16string& leftover : leftovers) {
        removeStaging(leftover);
    }
    return finished;
}

std::vector<std::u16string> installedPackages() {
    std::vector<std::u16string> installed;
    for (const std::u16string& name : recordNames()) {
        if (isInstalled(name)) {
            installed.push_back(name);
        }
    }
    return installed;
}

// A record alone is not enough: one with a journal belongs to an installation or removal still
// under way.
bool isInstalled(const std::u16string& packageName) {
    std::optional<Key> record = Key::open(HKEY_LOCAL_MACHINE, recordKey(packageName));
    return record && record->text(u"Journal").empty();
}

// Gives an empty string for a package that is unknown, has its journal set, or has no setup path
// recorded.
std::u16string setupLibraryOf(const std::u16string& packageName) {
    std::optional<Key> record = Key::open(HKEY_LOCAL_MACHINE, recordKey(packageName));
    return record && record->text(u"Journal").empty() ? record->text(u"Setup") : std::u16string();
}

} // namespace device::installer
