// The implant database's per-installation key: random, kept in a key file of the library
// folder that only its owner may read, created on first use.
#pragma once

#include <string>

namespace ZenaraDental {
namespace ImplantDatabaseKey {

// The key file's name inside the library folder.
extern const char* const kKeyFileName;

// Reads the folder's key file, or creates it with a new random key (permissions 0600). False,
// with `key` untouched, when the file is not a plain file of its own (a symbolic link is
// refused), cannot be read or written, or holds no key.
bool LoadOrCreate(const std::string& folder, std::string& key);

// Whether the folder holds a key file (of any kind: a link counts, and is refused on reading).
bool Exists(const std::string& folder);

// The key as the database takes it: a random key of hexadecimal digits is handed over raw
// (x'...'), so no passphrase derivation is spent on it at every open.
std::string DatabaseKeyText(const std::string& key);

}  // namespace ImplantDatabaseKey
}  // namespace ZenaraDental
