// File-system functions on UTF-8 path texts, for the files the data model's users test, create
// and delete (XML stores, data-error logs, zip packages). Both "/" and "\" separate path parts,
// since paths written by Windows systems reach the program inside the files it reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ZenaraDental {
namespace DataModule {

bool IsPathSeparator(char c);
// Length of the root: 0 for a relative path, "C:" 2, "C:\" and "C:/" 3, "/" 1, "//" 2, and
// for a network path "\\server\share" the position of the separator before the share (npos
// without one).
std::size_t GetRootLength(const std::string& path);
bool EndsWithSeparator(const std::string& path);
// Without trailing separators; a lone separator and a drive root such as "C:\" stay.
std::string StripTrailingSeparators(const std::string& path);
// The folder the path lies in: "/data/a.xml" gives "/data", "/data/" gives "/data" as well,
// "/a.xml" gives "/", and a bare file name "" (no folder was named).
std::string GetParentPath(const std::string& path);

// Whether the path (trailing separators ignored) names a folder (`directory`) or anything else.
bool PathExists(const std::string& path, bool directory);
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);

namespace FileAccessRights {
enum Enum : uint32_t { Read = 1, Write = 2 };
}  // namespace FileAccessRights

// Whether the existing file or folder can be opened with the given rights (FileAccessRights
// bits) by this process. For a folder, write access means files can be created in it.
bool CanOpen(const std::string& path, uint32_t access);
bool IsWritable(const std::string& path);
// Deletes a file (never a folder); false when it could not be deleted.
bool RemoveFile(const std::string& path);

namespace OSPlatform {
enum Enum : int32_t { Unknown = 0, Linux = 1 };
}  // namespace OSPlatform

// The platform, with the major and minor kernel version written where pointers are given;
// Unknown, and nothing written, when the system does not say.
int32_t GetOSVersion(int32_t* major = nullptr, int32_t* minor = nullptr);

}  // namespace DataModule
}  // namespace ZenaraDental
