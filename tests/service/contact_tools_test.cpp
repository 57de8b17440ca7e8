// The owner's business card sent by infrared or Bluetooth, and a text message's sender saved into
// the contacts database from the Inbox, through a booted handset.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/image.h"
#include "device/programs/contacts.h"
#include "device/programs/programs.h"
#include "platform/host/machine.h"
#include "platform/host/popup_menu.h"
#include "platform/host/title_ok.h"
#include "platform/registry.h"
#include "platform/user.h"
#include "support/event_lines.h"
#include "support/resident_machine.h"

namespace {

// 2006-03-05 07:08:09 UTC.
constexpr std::int64_t CARD_DAY_MS = 1141542489000;
// Command ids posted to the program's main window as WM_COMMAND, in place of choosing the menu
// item.
const UINT CMD_CARD_INFRARED = 40008;
const UINT CMD_CARD_BLUETOOTH = 40009;
// The message the card's tray icon sends to the main window, with the mouse message in lParam.
const UINT MSG_TRAY_CARD = 3006;

// The owner's details as a case gives them. setOwner() packs the first five into one binary value
// and stores the notes as a string of their own; a field left empty stays zero in the block.
struct Owner {
    std::u16string name;
    std::u16string company;
    std::u16string address;
    std::u16string telephone;
    std::u16string email;
    std::u16string notes;
};

// Boots a handset with the program running, drives it by posted messages and stylus taps, and
// judges the result from outside: the files below the image folder, the event lines of the machine
// and the windows on screen. A card test runs boot(), setOwner() and command() in that order,
// because the owner is written to the registry of the running machine.
class ContactTools : public ::testing::Test {
  protected:
    // Prepares a new image, boots it with a fixed clock, makes sure the contacts database exists
    // and only then starts the program. The assertions leave this method, not the test, so
    // m_machine or m_mainWindow may be unset after a failure.
    void boot(device::ImageOptions options = {},
              std::string_view settings = testing_support::EVERY_OPTION_ON) {
        m_image = m_folder.path() / "image";
        ASSERT_TRUE(device::prepareImage(m_image, options).ok());
        platform::MachineConfig config;
        config.startUnixMs = CARD_DAY_MS;
        auto booted = testing_support::bootForResidentProgram(m_image, settings, config);
        ASSERT_TRUE(booted.ok()) << booted.error();
        m_machine = std::move(booted.value());
        m_machine->execute([] { device::programs::ensureContactsDatabase(); });
        auto pid = m_machine->launch(u"\\Windows\\norvplus.exe", u"");
        ASSERT_TRUE(pid.ok()) << pid.error();
        // Gives the program time to create the main window that the next line looks for.
        m_machine->runFor(500);
        m_mainWindow = m_machine->findWindow(u"__NORVPLUS__", std::nullopt);
        ASSERT_NE(m_mainWindow, nullptr);
    }

    // Writes the owner to the registry key the card is made from. The key has to exist already, as
    // RegOpenKeyEx does not create one.
    void setOwner(const Owner& owner) {
        m_machine->execute([&] {
            // The texts lie at fixed byte offsets, two bytes a character. Name and company have 72
            // bytes each, or 35 characters and a terminator, the address 372, the telephone 50,
            // and the e-mail the last 74.
            BYTE block[640] = {};
            // Copies no terminator: the zeroed block supplies it, so a text has to be shorter than
            // its slot.
            auto put = [&](const std::u16string& text, int offset) {
                std::memcpy(block + offset, text.data(), text.size() * sizeof(char16_t));
            };
            put(owner.name, 0);
            put(owner.company, 72);
            put(owner.address, 144);
            put(owner.telephone, 516);
            put(owner.email, 566);
            HKEY key = nullptr;
            ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"ControlPanel\\Owner", 0, KEY_ALL_ACCESS, &key),
                      ERROR_SUCCESS);
            RegSetValueEx(key, u"Owner", 0, REG_BINARY, block, sizeof(block));
            // The size is in bytes and counts the terminator: "Hi" is (2 + 1) * 2 = 6 bytes.
            RegSetValueEx(key, u"Notes", 0, REG_SZ, reinterpret_cast<const BYTE*>(owner.notes.c_str()),
                          static_cast<DWORD>((owner.notes.size() + 1) * sizeof(char16_t)));
            RegCloseKey(key);
        });
    }

    // The card is stamped with the device clock, set to CARD_DAY_MS just before each command.
    void command(UINT id) {
        // Running the machine moves its clock on, so without this a later command would carry
        // another REV time than the one in TAIL.
        m_machine->setDeviceUnixMs(CARD_DAY_MS);
        m_machine->post(m_mainWindow, WM_COMMAND, id, 0);
        m_machine->runFor(1000);
    }

    // The path is relative to the device's root, with forward slashes. nullopt means the file
    // could not be opened, which an empty file does not give; binary mode keeps the line ends for
    // the byte-for-byte comparison.
    std::optional<std::string> hostFile(const std::string& devicePath) {
        std::ifstream file(m_image / "files" / devicePath, std::ios::binary);
        if (!file) {
            return std::nullopt;
        }
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    // Lines from earlier commands stay in the record, so a test that sends more than once has to
    // count from a number taken before.
    std::vector<std::string> events(const std::string& start) {
        return testing_support::eventsStartingWith(*m_machine, start);
    }

    /// Every file below the image's file system whose name ends with ".vcf".
    std::vector<std::filesystem::path> cardFiles() {
        std::vector<std::filesystem::path> found;
        // Searches the whole image, not just the Windows folder, so a card that landed in another
        // folder of it is found too.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_image)) {
            if (entry.path().extension() == ".vcf") {
                found.push_back(entry.path());
            }
        }
        return found;
    }

    // Declared before the machine and so destroyed after it: the folder outlives the machine that
    // runs on its files.
    testing_support::TemporaryFolder m_folder;
    std::filesystem::path m_image;
    std::unique_ptr<platform::Machine> m_machine;
    HWND m_mainWindow = nullptr;
};

// Ends right after the colon of the N property, so a case goes on with the name itself.
const std::string HEAD = "BEGIN:VCARD\r\nVERSION:2.1\r\nN;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:";
// Begins with the line end of the property before it and has none after END:VCARD. The REV time is
// CARD_DAY_MS in UTC.
const std::string TAIL = "\r\nREV:20060305T070809Z\r\nEND:VCARD";

// One owner with the file name and the exact bytes expected for it.
struct CardCase {
    const char* what;
    Owner owner;
    std::string file; // below \Windows
    std::string card;
};

// The last word of the name goes first in N, so "Mary Ann Smith" becomes Smith;Mary;Ann, while FN
// keeps it whole. An empty field writes no property. Encoded texts turn "=", line breaks and
// non-ASCII bytes into =XX, so a line break becomes =0D=0A. Telephone and e-mail are written
// plain, with control characters dropped.
TEST_F(ContactTools, TheCardFileHoldsTheOwnerInformationByteForByte) {
    // In the last case the character above 16 bits takes two units in the owner's name but must
    // come out as one four-byte UTF-8 sequence, F0 9F 98 80, in the file name and in the card.
    const CardCase cases[] = {
        {"one word",
         {u"Jane", {}, {}, {}, {}, {}},
         "Jane.vcf",
         HEAD + "Jane;;;\r\nFN;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:Jane" + TAIL},
        {"two words and a telephone",
         {u"Jane Doe", {}, {}, u"+44 1234", {}, {}},
         "Jane Doe.vcf",
         HEAD +
             "Doe;Jane;;\r\nFN;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:Jane Doe\r\nTEL;WORK;VOICE:+44 1234" +
             TAIL},
        {"three words, company, address, notes and e-mail",
         {u"Mary Ann Smith", u"Caf\u00e9 = Bar", u"1 High St\r\nTown", {}, u"m@x.org", u"Hi"},
         "Mary Ann Smith.vcf",
         HEAD +
             "Smith;Mary;Ann;\r\nFN;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:Mary Ann Smith"
             "\r\nORG;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:Caf=C3=A9 =3D Bar"
             "\r\nNOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:Hi"
             "\r\nADR;WORK;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:;;1 High St=0D=0ATown;;;;;"
             "\r\nEMAIL;PREF;INTERNET:m@x.org" +
             TAIL},
        // A line break in them would start a property of its own in the card.
        {"control characters in the telephone",
         {u"Jane", {}, {}, u"+44\r\n1234", {}, {}},
         "Jane.vcf",
         HEAD + "Jane;;;\r\nFN;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:Jane\r\nTEL;WORK;VOICE:+441234" +
             TAIL},
        {"control characters in the e-mail",
         {u"Jane", {}, {}, {}, u"j@x.org\r\nX-TRICK:\t1", {}},
         "Jane.vcf",
         HEAD +
             "Jane;;;\r\nFN;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:Jane\r\nEMAIL;PREF;INTERNET:j@x.orgX-"
             "TRICK:1" +
             TAIL},
        {"a character outside the 16-bit range and one above 0x800",
         {u"A\U0001F600\u20ac", {}, {}, {}, {}, {}},
         "A\xF0\x9F\x98\x80\xE2\x82\xAC.vcf",
         HEAD +
             "A=F0=9F=98=80=E2=82=AC;;;\r\nFN;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:A=F0=9F=98=80=E2=82="
             "AC" +
             TAIL},
    };
    boot();
    for (const CardCase& c : cases) {
        SCOPED_TRACE(c.what);
        setOwner(c.owner);
        // The cases share one boot, so each counts from what the earlier ones left behind.
        std::size_t before = events("beam ").size();
        command(CMD_CARD_INFRARED);
        EXPECT_EQ(hostFile("Windows/" + c.file), c.card);
        EXPECT_EQ(hostFile("Temp/Beam/" + c.file), c.card) << "what Beam sent";
        std::vector<std::string> beamed = events("beam ");
        ASSERT_EQ(beamed.size(), before + 1);
        // The size is that of the encoded card in bytes: 157 for the case with the name Jane
        // alone.
        EXPECT_EQ(beamed.back(),
                  "beam \"\\Windows\\" + c.file + "\" " + std::to_string(c.card.size()) + " bytes");
    }
}

TEST_F(ContactTools, LongEncodedNotesAreWrittenWholeAndASecondSendReplacesTheFile) {
    boot();
    // 193 units of three UTF-8 bytes each: 1737 encoded bytes, more than a 1024-byte buffer.
    std::u16string notes(193, u'\u4e2d');
    setOwner({u"Jane", {}, {}, {}, {}, notes});
    command(CMD_CARD_INFRARED);
    std::string encoded;
    // The character is E4 B8 AD in UTF-8, so each turn adds nine characters.
    for (int i = 0; i < 193; ++i) {
        encoded += "=E4=B8=AD";
    }
    std::string longCard = HEAD + "Jane;;;\r\nFN;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:Jane" +
                           "\r\nNOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:" + encoded + TAIL;
    // The encoded notes stand on a single line, without soft line breaks.
    EXPECT_EQ(hostFile("Windows/Jane.vcf"), longCard);

    setOwner({u"Jane", {}, {}, {}, {}, {}});
    command(CMD_CARD_INFRARED);
    // The second card is much shorter than the first, so any bytes left from the old file would
    // show after END:VCARD.
    EXPECT_EQ(hostFile("Windows/Jane.vcf"),
              HEAD + "Jane;;;\r\nFN;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:Jane" + TAIL);
    EXPECT_EQ(events("beam ").size(), 2u);
}

TEST_F(ContactTools, WithoutAnOwnerNameTheOwnerPageOpensAndNothingIsSent) {
    // A fresh image's owner is empty, so the first send asks for it.
    boot();
    command(CMD_CARD_INFRARED);
    EXPECT_EQ(events("start \\Windows\\ctlpnl.exe \"cplmain.cpl,2\"").size(), 1u);
    EXPECT_NE(m_machine->findWindow(u"Dialog", u"Owner Information"), nullptr);
    EXPECT_EQ(events("messagebox \"Norv Plus for Palk\" \"Please enter owner information first.\"").size(),
              1u);
    // Both the events and the image are checked, so a card that was written but not sent would
    // fail too.
    EXPECT_TRUE(events("beam ").empty());
    EXPECT_TRUE(cardFiles().empty());
}

TEST_F(ContactTools, AnOwnerNameThatNamesAnotherFolderWritesNoFileAndSendsNothing) {
    boot();
    // The owner's name becomes the file name, so a separator, a drive colon or dots in it could
    // lead out of the Windows folder: "..\evil" would point to the folder above.
    for (const char16_t* name : {u"..\\evil", u"a\\b", u"..", u"x/y", u"C:evil"}) {
        setOwner({name, {}, {}, {}, {}, {}});
        command(CMD_CARD_INFRARED);
    }
    EXPECT_TRUE(cardFiles().empty());
    EXPECT_TRUE(events("beam ").empty());
    // Beam must not even be started, which is more than having sent nothing.
    EXPECT_TRUE(events("start Beam").empty());
}

TEST_F(ContactTools, TheCardMenuOffersBluetoothOnlyWhenItsSenderIsThere) {
    boot();
    setOwner({u"Jane", {}, {}, {}, {}, {}});
    // Without the Bluetooth sender the tray tap sends by infrared at once.
    m_machine->post(m_mainWindow, MSG_TRAY_CARD, 0, WM_LBUTTONDOWN);
    m_machine->runFor(1000);
    EXPECT_EQ(events("beam ").size(), 1u);
    // Starts as true, so the check passes only if the call below has really set it.
    bool menuOpen = true;
    m_machine->execute([&] { menuOpen = platform::user::popupMenuOpen(); });
    EXPECT_FALSE(menuOpen);
}

TEST_F(ContactTools, WithTheBluetoothSenderTheMenuOffersBothAndBluetoothStartsIt) {
    // This image has the Bluetooth sender on it, the one difference from the test above.
    boot(device::ImageOptions{.bluetoothCardSender = true});
    m_machine->post(m_mainWindow, MSG_TRAY_CARD, 0, WM_LBUTTONDOWN);
    m_machine->runFor(300);
    std::vector<std::u16string> items;
    m_machine->execute([&] {
        // Collected in menu order, so the comparison also fixes infrared as the first entry.
        for (const auto& item : platform::user::openPopupMenuItems()) {
            items.push_back(item.text);
        }
    });
    EXPECT_EQ(items, (std::vector<std::u16string>{u"Send Business Card by IrDA",
                                                  u"Send Business Card by Bluetooth"}));
    std::optional<platform::user::OpenMenuItem> bluetooth;
    m_machine->execute(
        [&] { bluetooth = platform::user::findOpenPopupMenuItem(u"Send Business Card by Bluetooth"); });
    // The rectangle is read through the optional next, so the test must stop here if the item is
    // missing.
    ASSERT_TRUE(bluetooth.has_value());
    // The rectangle is in screen coordinates, as the stylus takes them; its middle is sure to be
    // inside the item.
    int x = (bluetooth->screenRect.left + bluetooth->screenRect.right) / 2;
    int y = (bluetooth->screenRect.top + bluetooth->screenRect.bottom) / 2;
    m_machine->stylus(platform::StylusAction::Down, x, y);
    m_machine->stylus(platform::StylusAction::Up, x, y);
    m_machine->runFor(500);
    EXPECT_EQ(events("start \\Windows\\BTBusinessCard.exe").size(), 1u);
    EXPECT_EQ(events("bluetooth business card sent").size(), 1u);
    // Choosing Bluetooth must not send the card by infrared as well.
    EXPECT_TRUE(events("beam ").empty());
}

// Adds the Inbox side. receive() brings up a message, openMenu() opens the menu of its window,
// addSender() goes through the dialog behind the item, and contacts() reads what was saved.
// receive() has to come first, since the item is there only after the window watch has hooked the
// message window.
class AddSender : public ContactTools {
  protected:
    /// A text message arrives and the Inbox shows it; the window watch (running from 8 s after the
    /// resident program's start, every 800 ms) hooks the message window.
    void receive(const std::u16string& from) {
        // Nine seconds take the program past the 8 s at which its watch starts.
        m_machine->runFor(9000);
        m_machine->execute([&] { device::programs::storeTextMessage(from, u"Hello"); });
        ASSERT_TRUE(m_machine->launch(device::programs::kInboxProgram, u"-open").ok());
        // Longer than the 800 ms between two looks of the watch, so at least one falls after the
        // Inbox has opened.
        m_machine->runFor(1000);
        ASSERT_NE(m_machine->findWindow(u"Dialog", u"Inbox"), nullptr);
    }

    /// Opens the message window's menu; the add sender item as shown, if the menu holds it.
    std::optional<platform::user::OpenMenuItem> openMenu() {
        // An ASSERT cannot be used in a function that returns a value. The menu stays open on
        // return, so that addSender() can tap the item.
        EXPECT_TRUE(m_machine->clickButton(u"Menu").ok());
        std::optional<platform::user::OpenMenuItem> item;
        m_machine->execute([&] { item = platform::user::findOpenPopupMenuItem(u"Add Sender to Contact"); });
        return item;
    }

    void tap(const RECT& rect) {
        int x = (rect.left + rect.right) / 2;
        int y = (rect.top + rect.bottom) / 2;
        m_machine->stylus(platform::StylusAction::Down, x, y);
        m_machine->stylus(platform::StylusAction::Up, x, y);
    }

    /// Chooses the item, types the names into dialog 129 and taps its ok.
    void addSender(const std::u16string& first, const std::u16string& last) {
        std::optional<platform::user::OpenMenuItem> item = openMenu();
        ASSERT_TRUE(item.has_value());
        // A gray item would not open the dialog, so the tap is made only on an active one.
        ASSERT_FALSE(item->grayed);
        tap(item->screenRect);
        m_machine->runFor(200);
        HWND dialog = m_machine->findWindow(u"Dialog", u"Add sender to contact");
        ASSERT_NE(dialog, nullptr);
        m_machine->execute([&] {
            // The dialog opens with the cursor in the first name field, control 1034; the last
            // name is control 1035.
            EXPECT_EQ(GetDlgCtrlID(GetFocus()), 1034);
            SetDlgItemText(dialog, 1034, first.c_str());
            SetDlgItemText(dialog, 1035, last.c_str());
            platform::shell::pressTitleOkButton(dialog);
        });
        m_machine->runFor(200);
        // The dialog closes on ok even when both names were left empty.
        EXPECT_EQ(m_machine->findWindow(u"Dialog", u"Add sender to contact"), nullptr);
    }

    std::vector<device::programs::ContactRecord> contacts() {
        std::vector<device::programs::ContactRecord> records;
        m_machine->execute([&] { records = device::programs::readContacts(); });
        return records;
    }
};

using Properties = std::vector<std::pair<CEPROPID, std::u16string>>;

// The sender as the message carries it, the names typed, and the properties expected in the
// record, in their order.
struct SenderCase {
    const char* what;
    std::u16string sender;
    std::u16string first;
    std::u16string last;
    Properties written; // empty: no record
};

TEST_F(AddSender, TheNamesTypedAndTheSendersNumberMakeOneRecordInTheirOrder) {
    // The ids are, in the order written, first name, last name, the name shown and the number. An
    // empty name is left out; the shown name is "Doe, Jane" for both and the single name
    // otherwise. Of several senders the number up to the first semicolon is kept, so "0123; 0456;
    // 0789;" gives 0123.
    const SenderCase cases[] = {
        {"first name only",
         u"+441234567890",
         u"Jane",
         u"",
         {{0x3A06001F, u"Jane"}, {0x4013001F, u"Jane"}, {0x3A1C001F, u"+441234567890"}}},
        {"last name only",
         u"+441234567890",
         u"",
         u"Doe",
         {{0x3A11001F, u"Doe"}, {0x4013001F, u"Doe"}, {0x3A1C001F, u"+441234567890"}}},
        {"both names",
         u"+441234567890",
         u"Jane",
         u"Doe",
         {{0x3A06001F, u"Jane"},
          {0x3A11001F, u"Doe"},
          {0x4013001F, u"Doe, Jane"},
          {0x3A1C001F, u"+441234567890"}}},
        {"a trailing semicolon",
         u"0123;",
         u"Ann",
         u"",
         {{0x3A06001F, u"Ann"}, {0x4013001F, u"Ann"}, {0x3A1C001F, u"0123"}}},
        {"several numbers",
         u"0123; 0456; 0789;",
         u"Bob",
         u"",
         {{0x3A06001F, u"Bob"}, {0x4013001F, u"Bob"}, {0x3A1C001F, u"0123"}}},
        {"no name", u"+441234567890", u"", u"", {}},
    };
    for (const SenderCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case boots its own image, so a contact saved by an earlier case cannot be counted
        // in this one.
        boot();
        receive(c.sender);
        addSender(c.first, c.last);
        std::vector<device::programs::ContactRecord> records = contacts();
        if (c.written.empty()) {
            EXPECT_TRUE(records.empty());
        } else {
            // Must hold before records[0] is read.
            ASSERT_EQ(records.size(), 1u);
            Properties found;
            for (const auto& property : records[0].properties) {
                found.emplace_back(property.id, property.text);
            }
            // The lists are compared in order, so the right properties in another order would
            // fail.
            EXPECT_EQ(found, c.written);
        }
        // The machine goes before the files it runs on, and the next boot() prepares its image in
        // the same place.
        m_machine.reset();
        std::filesystem::remove_all(m_image);
    }
}

TEST_F(AddSender, ASenderShownByNameGraysTheItemAndTheContactsNameIsShown) {
    boot();
    receive(u"+441234567890");
    // Saves the number as a contact, which is what changes the outcome of the second message.
    addSender(u"Jane", u"Doe");
    // The same number again now shows the contact's name, and the item is there but gray.
    receive(u"+441234567890");
    WCHAR shown[64] = {};
    // Control 33085 of the Inbox window shows the sender; it now holds the name shown from the
    // record instead of the number.
    m_machine->execute([&] { GetDlgItemText(m_machine->findWindow(u"Dialog", u"Inbox"), 33085, shown, 64); });
    EXPECT_EQ(std::u16string(shown), u"Doe, Jane");
    std::optional<platform::user::OpenMenuItem> item = openMenu();
    ASSERT_TRUE(item.has_value());
    // The number has a contact already, so there is nothing to add.
    EXPECT_TRUE(item->grayed);
}

TEST_F(AddSender, WithTheOptionOffTheMessageWindowIsNotHooked) {
    // These settings replace the default that turns every option on: one of the sixteen digits is
    // 0.
    boot({}, "key HKCU\\Software\\Norv\\NorvPlus\nvalue \"Settings\" sz \"1111111111101111\"\n");
    receive(u"+441234567890");
    // The menu itself still opens, as openMenu() checks; it is the added item that must be
    // missing.
    EXPECT_FALSE(openMenu().has_value());
}

} // namespace
