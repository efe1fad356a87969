// Whole-entry access to zip archives (the patient packages) and a few file operations on UTF-8
// paths. Each zip function opens the archive, does one thing and closes it again, so no
// archive stays open between calls.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ZenaraDental {
namespace DataModule {

// The names of the archive's entries in archive order (`names` is cleared first). False when
// the archive cannot be opened or an entry cannot be read; `names` then holds those read.
bool ListZipEntries(const std::string& zipPath, std::vector<std::string>& names);
// The uncompressed size of the entry. Entry names are matched exactly, or else without
// regard to letter case, since archives made on Windows may spell them differently.
bool GetZipEntrySize(const std::string& zipPath, const std::string& entryName, uint64_t& size);
// Reads the whole entry into `buffer`; false when it does not fit `capacity` bytes, when a
// read fails or when the entry's checksum does not match. Size the buffer with
// GetZipEntrySize.
bool ReadZipEntry(const std::string& zipPath, const std::string& entryName,
                  unsigned char* buffer, uint64_t capacity);
// Every entry of the archive in archive order, from one opening and one walk of its directory.
// Refused before any entry is read (false, `error` says why) when an entry declares more than
// `maxEntryBytes`, when the entries together declare more than `maxTotalBytes`, or when two
// entries share their stored bytes (one deflated stream named many times makes a small file
// expand without end), or when an entry's name is refused by NormaliseZipEntryName; entries are
// handed over under their normalised names. Also false when an entry cannot be read whole or `onEntry` refuses one;
// the entries handed over before stay with the caller.
bool ReadZipArchive(const std::string& zipPath, uint64_t maxEntryBytes, uint64_t maxTotalBytes,
                    const std::function<bool(const std::string& name, std::string&& content)>& onEntry,
                    std::string& error);
// The one rule for entry names, reading and writing alike: "\\" separates folders as "/" does
// and is written as "/", empty and "." parts are dropped; a name that is absolute ("/x", "\\x",
// "C:x"), climbs out of the archive's folder through a ".." part, holds a control character or
// is left empty is refused (false). `normalised` takes the name to use.
bool NormaliseZipEntryName(const std::string& name, std::string& normalised);

// Adds a stored (uncompressed) entry under its normalised name, creating the archive when
// nothing (or an empty file) exists at its path; false for a name NormaliseZipEntryName refuses.
bool WriteZipEntry(const std::string& zipPath, const unsigned char* content, uint64_t length,
                   const std::string& entryName);

// Both report whether the file system did what was asked.
bool RemoveFileUtf8(const std::string& path);
bool RenameFileUtf8(const std::string& oldPath, const std::string& newPath);

// Without its trailing "\" characters; a text of them only becomes empty.
std::string StripTrailingBackslashes(const std::string& path);
// A file or folder exists at the path with its trailing "\" characters removed.
bool FileOrFolderExists(const std::string& path);

}  // namespace DataModule
}  // namespace ZenaraDental
