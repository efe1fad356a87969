// The implant database's per-installation key: random, kept in a key file of the library
// folder that only its owner may read, created on first use.
#pragma once

#include <string>

namespace ZenaraDental {
namespace ImplantDatabaseKey {

// The key file's name inside the library folder.
extern const char* const kKeyFileName;

// What the folder's key file is.
enum class KeyFile {
  Missing,   // there is none
  Empty,     // a plain file of its own that holds no key (nothing, or only line ends)
  Unusable,  // not read as a key file: a symbolic link, no plain file, one that cannot be
             // read, or one larger than any key file
  Key,       // it holds a key
};
KeyFile Inspect(const std::string& folder);

// Reads the folder's key file, or creates it with a new random key (permissions 0600). False,
// with `key` untouched, when the file is not a plain file of its own (a symbolic link is
// refused), cannot be read or written, or holds no key.
bool LoadOrCreate(const std::string& folder, std::string& key);

// Writes a new random key into the folder's key file where that holds no key (or reads the
// key another copy of the program wrote there first). Only for a key file no data base depends
// on: the file is written in place. False, with `key` untouched, when the file is missing, not
// a plain file of its own, or cannot be written.
bool FillEmpty(const std::string& folder, std::string& key);

// The key as the database takes it: a random key of hexadecimal digits is handed over raw
// (x'...'), so no passphrase derivation is spent on it at every open.
std::string DatabaseKeyText(const std::string& key);

}  // namespace ImplantDatabaseKey
}  // namespace ZenaraDental
