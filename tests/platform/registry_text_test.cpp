// Export and import of registry keys as text.
#include <string>
#include <vector>

#include "platform/host/utf.h"
#include "registry_store.h"

namespace registry_test {
namespace {

// Checks the text form of registry keys in both directions, using one set of awkward values.
// sampleValues() supplies them, writeSample() stores them through the registry calls, and the
// tests export them, look for exact lines, or delete the keys and import the text again. The last
// two tests feed hand-written text to the import, to see what it accepts and merges and what it
// refuses. StoredValue keeps raw bytes beside the type, so values that do not fit their type can
// be described too.
struct StoredValue {
    const char16_t* name;
    DWORD type;
    std::vector<BYTE> data;
};

// The order counts: the round trip test compares the values by index and so expects them
// enumerated in the order they were written, also after an import.
std::vector<StoredValue> sampleValues() {
    auto text = [](std::u16string_view t) {
        std::vector<BYTE> bytes;
        for (char16_t c : t) {
            // Low byte first, as the registry stores UTF-16: U+4E2D becomes 2D 4E.
            bytes.push_back(static_cast<BYTE>(c & 0xff));
            bytes.push_back(static_cast<BYTE>(c >> 8));
        }
        return bytes;
    };
    // Terminators are spelled out because some values lack them on purpose. Texts with inner NULs
    // need an explicit length, or they would end at the first one: first, second and three NULs
    // make 5 + 6 + 3 = 14. Several entries break their type's usual shape, such as a dword of two
    // bytes, and must still keep their exact bytes.
    return {
        {u"Settings", REG_SZ, text(std::u16string(u"1010000000000001") + u'\0')},
        {u"", REG_DWORD, {0x1f, 0, 0, 0}},
        {u"say \"hi\"", REG_SZ, text(std::u16string(u"\"quoted\" \u00C4 \u4E2D") + u'\0')},
        {u"Path", REG_EXPAND_SZ, text(std::u16string(u"\\Windows\\%name%") + u'\0')},
        {u"Names", REG_MULTI_SZ, text(std::u16string(u"first\0second\0\0", 14))},
        {u"NoNames", REG_MULTI_SZ, text(std::u16string(1, u'\0'))},
        {u"Bytes", REG_BINARY, {0x00, 0x7f, 0xff}},
        {u"NoBytes", REG_BINARY, {}},
        {u"Marker", REG_NONE, {}},
        {u"No terminator", REG_SZ, text(u"abc")},
        {u"Odd size", REG_SZ, {0x41, 0x00, 0x42}},
        {u"Line break", REG_SZ, text(std::u16string(u"a\nb") + u'\0')},
        {u"Short dword", REG_DWORD, {1, 2}},
        {u"Quad", 11, {1, 2, 3, 4, 5, 6, 7, 8}},
        {u"Empty list item", REG_MULTI_SZ, text(std::u16string(u"a\0\0b\0\0", 6))},
    };
}

class RegistryText : public RegistryTest {
  protected:
    void writeSample() {
        HKEY key = create(HKEY_CURRENT_USER, u"Software\\Norv\\NorvPlus");
        for (const StoredValue& value : sampleValues()) {
            ASSERT_EQ(RegSetValueEx(key, value.name, 0, value.type, value.data.data(),
                                    static_cast<DWORD>(value.data.size())),
                      ERROR_SUCCESS);
        }
        RegCloseKey(create(key, u"P0"));
        RegCloseKey(key);
        // Shares the beginning of its name with Norv but is a sibling, so an export of Norv that
        // only compared the start of the path would wrongly include it.
        RegCloseKey(create(HKEY_CURRENT_USER, u"Software\\Norv Plus"));
    }
};

TEST_F(RegistryText, AnExportImportsBackToTheSameKeysAndBytes) {
    writeSample();
    std::string exported = store().exportText(HKEY_CURRENT_USER, u"Software");
    ASSERT_EQ(RegDeleteKey(HKEY_CURRENT_USER, u"Software"), ERROR_SUCCESS);
    // An empty export shows that the keys are gone, so whatever is found after the import came
    // from the text.
    ASSERT_EQ(store().exportText(HKEY_CURRENT_USER, u"Software"), "");

    platform::Status imported = store().importText(exported);
    ASSERT_TRUE(imported.ok()) << imported.error();
    // Equal texts alone would not notice a detail that the export drops both times, so the values
    // are also compared byte by byte below.
    EXPECT_EQ(store().exportText(HKEY_CURRENT_USER, u"Software"), exported);

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Norv\\NorvPlus", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD index = 0;
    for (const StoredValue& value : sampleValues()) {
        SCOPED_TRACE(platform::toUtf8(value.name));
        std::array<WCHAR, 64> name{};
        // Set anew for each value because the call replaces the buffer's capacity with the name's
        // length, without the NUL. The same goes for dataSize.
        DWORD nameSize = name.size();
        DWORD type = 0;
        std::vector<BYTE> data(64);
        DWORD dataSize = static_cast<DWORD>(data.size());
        ASSERT_EQ(RegEnumValue(key, index++, name.data(), &nameSize, nullptr, &type, data.data(), &dataSize),
                  ERROR_SUCCESS);
        EXPECT_EQ(std::u16string(name.data(), nameSize), value.name);
        EXPECT_EQ(type, value.type);
        data.resize(dataSize);
        EXPECT_EQ(data, value.data);
    }
    RegCloseKey(key);
}

TEST_F(RegistryText, ExportWritesTheTypedFormsOfTheConsole) {
    writeSample();
    // The path is given in lower case with a leading backslash, while the expected lines carry the
    // spelling the keys were created with.
    std::string exported = store().exportText(HKEY_CURRENT_USER, u"\\software\\norv");
    // Quotes inside a text are doubled, and @ stands for the value with the empty name. Bytes that
    // do not fit their type are written as raw with the type's number: three bytes cannot be whole
    // UTF-16 units, so Odd size becomes raw 1 (REG_SZ) 41 00 42.
    for (const char* line : {
             "key HKCU\\Software\\Norv\n",
             "key HKCU\\Software\\Norv\\NorvPlus\n",
             "value \"Settings\" sz \"1010000000000001\"\n",
             "value @ dword 0x0000001F\n",
             "value \"say \"\"hi\"\"\" sz \"\"\"quoted\"\" \xC3\x84 \xE4\xB8\xAD\"\n",
             "value \"Path\" expand_sz \"\\Windows\\%name%\"\n",
             "value \"Names\" multi_sz \"first\" \"second\"\n",
             "value \"NoNames\" multi_sz\n",
             "value \"Bytes\" binary 00 7f ff\n",
             "value \"Marker\" none\n",
             "value \"Odd size\" raw 1 41 00 42\n",
             "value \"Short dword\" raw 4 01 02\n",
             "key HKCU\\Software\\Norv\\NorvPlus\\P0\n",
         }) {
        EXPECT_NE(exported.find(line), std::string::npos) << "missing: " << line << "in:\n" << exported;
    }
    EXPECT_EQ(exported.find("Norv Plus"), std::string::npos) << "only the subtree asked for";
}

TEST_F(RegistryText, ImportAcceptsTheLongRootNamesAndMerges) {
    HKEY key = create(HKEY_LOCAL_MACHINE, u"Software\\Keep");
    ASSERT_EQ(setDword(key, u"Old", 1), ERROR_SUCCESS);
    RegCloseKey(key);
    // Mixes CRLF and LF endings, an indented line, a blank line, a comment and both long and short
    // root names. The dword -1 is taken as its 32-bit pattern, 0xFFFFFFFF.
    platform::Status imported = store().importText("key HKEY_LOCAL_MACHINE\\Software\\Keep\r\n"
                                                   "  value \"New\" dword -1\r\n"
                                                   "\r\n"
                                                   "# comment\r\n"
                                                   "key hkcr\\.txt\n"
                                                   "value @ sz \"txtfile\"\n");
    ASSERT_TRUE(imported.ok()) << imported.error();
    std::string exported = store().exportText(HKEY_LOCAL_MACHINE, u"Software\\Keep");
    // Old is not in the imported text, so finding it shows that an import adds to an existing key
    // and does not replace it.
    EXPECT_NE(exported.find("value \"Old\" dword 0x00000001\n"), std::string::npos) << exported;
    EXPECT_NE(exported.find("value \"New\" dword 0xFFFFFFFF\n"), std::string::npos) << exported;
    EXPECT_NE(store().exportText(HKEY_CLASSES_ROOT, u".TXT").find("value @ sz \"txtfile\""),
              std::string::npos);
}

TEST_F(RegistryText, AMalformedTextIsRefusedWithItsLineAndWritesNothing) {
    const std::pair<const char*, const char*> cases[] = {
        {"value \"x\" dword 1\n", "line 1"},
        {"key HKXX\\Software\n", "line 1"},
        {"key HKCU\\A\\\\B\n", "line 1"},
        {"key HKCU\\A\nvalue \"x\" dword 4294967296\n", "line 2"},
        {"key HKCU\\A\nvalue \"x\" dword 12abc\n", "line 2"},
        {"key HKCU\\A\nvalue \"x sz \"t\"\n", "line 2"},
        {"key HKCU\\A\nvalue x sz \"t\"\n", "line 2"},
        {"key HKCU\\A\nvalue \"x\" sz \"open\n", "line 2"},
        {"key HKCU\\A\nvalue \"x\" sz \"a\" \"b\"\n", "line 2"},
        {"key HKCU\\A\nvalue \"x\" binary 1g\n", "line 2"},
        {"key HKCU\\A\nvalue \"x\" binary 123\n", "line 2"},
        {"key HKCU\\A\nvalue \"x\" qword 1\n", "line 2"},
        {"key HKCU\\A\nvalue \"x\" dword 1\nkey HKCU\\B\nvalue \"y\" raw\n", "line 4"},
        {"key HKCU\\A\nset \"x\" dword 1\n", "line 2"},
    };
    for (const auto& [text, where] : cases) {
        SCOPED_TRACE(text);
        platform::Status imported = store().importText(text);
        ASSERT_FALSE(imported.ok());
        EXPECT_NE(imported.error().find(where), std::string::npos) << imported.error();
        HKEY key = nullptr;
        // The cases share one store, so a key A left behind by one of them would also fail this
        // check in those that follow.
        EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"A", 0, 0, &key), ERROR_FILE_NOT_FOUND);
    }
}

} // namespace
} // namespace registry_test
