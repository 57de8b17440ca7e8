// The console's registry commands on a booted machine. Every call goes through the platform's
// public registry API and runs on the device's side (Machine::execute), as a program's call would.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "handset/reg_value.h"
#include "handset/registry_path.h"
#include "platform/host/machine.h"
#include "platform/host/result.h"

namespace handset {

struct NamedValue {
    std::u16string name;
    RegValue value;
};

struct KeyListing {
    std::vector<std::u16string> subKeys; // in the registry's order
    std::vector<NamedValue> values;
};

enum class Deletion { Deleted, Absent };

class RegistryAccess {
  public:
    explicit RegistryAccess(platform::Machine& machine) : m_machine(machine) {}

    /// The value, or nothing when the key or the value does not exist.
    platform::Result<std::optional<RegValue>> get(const RegistryPath& path, const std::u16string& name);
    /// Writes the value, creating the key and its missing parents, then commits and syncs the
    /// store: on success the value survives a kill of the handset. A write the store refuses (a
    /// full storage) or a commit that fails is an error naming the call and the reason.
    platform::Status set(const RegistryPath& path, const std::u16string& name, const RegValue& value);
    /// Deletes the value, then commits and syncs the store as set does.
    platform::Result<Deletion> deleteValue(const RegistryPath& path, const std::u16string& name);
    /// Deletes the key with its subkeys and values, then commits and syncs the store; a root
    /// cannot be deleted.
    platform::Result<Deletion> deleteKey(const RegistryPath& path);
    /// The key's subkeys and values, or nothing when the key does not exist.
    platform::Result<std::optional<KeyListing>> list(const RegistryPath& path);

  private:
    platform::Machine& m_machine;
};

} // namespace handset
