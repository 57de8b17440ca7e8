// An image's registry store as the host opens it: seeded by text, served to the registry calls
// for one piece of work, then handed back.
#include "platform/host/registry_store.h"
#include "registry_store.h"

namespace registry_test {
namespace {

using RegistryImageTest = RegistryTest;

LONG openKey(const char16_t* path, HKEY& key) {
    return RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, &key);
}

TEST_F(RegistryImageTest, TheCallsReachTheImageOnlyForTheWorkAndWhatItWroteStays) {
    HKEY fixtureKey = create(HKEY_CURRENT_USER, u"Software\\Fixture");
    RegCloseKey(fixtureKey);
    LONG imageOpened = -1, fixtureOpened = -1, written = -1;
    DWORD value = 0, size = sizeof value;
    {
        auto image = platform::RegistryImage::open(m_folder / "image.db");
        ASSERT_TRUE(image.ok()) << image.error();
        ASSERT_TRUE(image->importText("key HKCU\\Software\\Image\nvalue \"A\" dword 7\n").ok());
        image->withRegistryCalls([&] {
            HKEY key = nullptr;
            imageOpened = openKey(u"Software\\Image", key);
            if (imageOpened == ERROR_SUCCESS) {
                RegQueryValueEx(key, u"A", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
                written = setText(key, u"B", u"from the work");
                RegCloseKey(key);
            }
            HKEY other = nullptr;
            fixtureOpened = openKey(u"Software\\Fixture", other);
        });
    }
    EXPECT_EQ(imageOpened, ERROR_SUCCESS);
    EXPECT_EQ(value, 7u);
    EXPECT_EQ(written, ERROR_SUCCESS);
    EXPECT_EQ(fixtureOpened, ERROR_FILE_NOT_FOUND);

    // Afterwards the calls reach the store they reached before.
    HKEY key = nullptr;
    EXPECT_EQ(openKey(u"Software\\Image", key), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(openKey(u"Software\\Fixture", key), ERROR_SUCCESS);
    RegCloseKey(key);

    // What the work wrote is in the file, now that the image is closed, when it is opened again.
    auto reopened = platform::RegistryImage::open(m_folder / "image.db");
    ASSERT_TRUE(reopened.ok()) << reopened.error();
    EXPECT_NE(
        reopened->exportText(HKEY_CURRENT_USER, u"Software\\Image").find("value \"B\" sz \"from the work\""),
        std::string::npos);
}

} // namespace
} // namespace registry_test
