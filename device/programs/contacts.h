// The contacts database of the device: its name in the registry, the records as a program or the
// console reads them, and the Contacts program that lists them.
#pragma once

#include <string>
#include <vector>

#include "platform/database.h"

namespace device::programs {

/// The database's name, kept under HKLM\Explorer\Database "ContactsDatabase".
inline constexpr const char16_t* kContactsDatabaseName = u"Contacts Database";

/// Property tags of a contact.
inline constexpr CEPROPID kGivenNameProperty = 0x3A06001F;
inline constexpr CEPROPID kSurnameProperty = 0x3A11001F;
inline constexpr CEPROPID kFileAsProperty = 0x4013001F;
inline constexpr CEPROPID kMobileProperty = 0x3A1C001F;

/// One property of a contact as read back; text for strings, the number for the rest.
struct ContactProperty {
    CEPROPID id = 0;
    std::u16string text;
};

struct ContactRecord {
    CEOID oid = 0;
    std::vector<ContactProperty> properties; // in the order they were written
    /// The text of a property, or empty when the record has none.
    std::u16string textOf(CEPROPID id) const;
};

/// Writes the registry's name of the contacts database (part of a new image's registry).
LONG writeContactsDefaults();
/// Creates the contacts database when it does not exist yet; called when the shell starts.
void ensureContactsDatabase();
/// Every record of the contacts database, in the order of their filing names; empty when there is
/// no database.
std::vector<ContactRecord> readContacts();
/// The filing name of the contact whose mobile number is exactly `number`; empty when none is.
std::u16string contactNameForNumber(std::u16string_view number);

/// The Contacts window of the personal information manager (\\Windows\\poutlook.exe): lists the
/// contacts by their filing names and numbers.
int contactsMain(HINSTANCE instance, LPCWSTR commandLine);

} // namespace device::programs
