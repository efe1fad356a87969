/*
 * Works out which shared libraries have to be copied beside the program, passing plain strings and
 * sets from step to step. MappedSharedObjects turns a memory map's text into library paths,
 * BaseSystemLibraryNames walks the dpkg database to the names a base system has, and
 * DiscCarriesLibrary weighs one path against that set, asking SharedObjectName for the ELF name
 * when the file name is not in it. No state is kept between calls. A file that cannot be read
 * raises no error: the result is empty, or falls back to the file name.
 */
#include "gui/printing/LoadedLibraries.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace VoruzoCore {
namespace {

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// "libfoo.so", "libfoo.so.1", "libfoo-1.2.so.0.3": a shared object by its name.
bool IsSharedObjectName(const std::string& name) {
  // The search goes on past a ".so" inside a word: "libx.sound.so" fails at the first hit, where
  // 'u' follows, and passes at the second, which ends the name.
  for (size_t at = name.find(".so"); at != std::string::npos; at = name.find(".so", at + 1)) {
    const size_t end = at + 3;
    if (end == name.size() || name[end] == '.') return true;
  }
  return false;
}

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// One package's stanza of the dpkg status file: the fields this reader needs.
struct PackageStanza {
  std::string architecture;
  bool installed = false;
  bool root = false;  // essential or of required priority
  std::vector<std::string> dependencies;
};

// "a (>= 1), b | c:any, d" -> a, b, c, d: every alternative counts, as any of them may be the
// one installed.
void AddDependencies(const std::string& field, std::vector<std::string>& out) {
  std::istringstream stream(field);
  for (std::string group; std::getline(stream, group, ',');) {
    std::istringstream alternatives(group);
    for (std::string alternative; std::getline(alternatives, alternative, '|');) {
      std::string name = Trim(alternative);
      name = name.substr(0, name.find_first_of(" (:"));
      if (!name.empty()) out.push_back(name);
    }
  }
}

std::map<std::string, PackageStanza> ReadStatus(const std::string& path) {
  std::map<std::string, PackageStanza> packages;
  std::ifstream in(path);
  std::string line, name, lastField;
  PackageStanza stanza;
  // Closes a stanza. Packages that are not installed are left out here, so finding a name in the
  // map later doubles as the test for being installed. The reset keeps fields from leaking into
  // the next package.
  auto flush = [&] {
    if (!name.empty() && stanza.installed) packages[name] = stanza;
    name.clear();
    stanza = PackageStanza();
  };
  while (std::getline(in, line)) {
    if (line.empty()) {
      flush();
      continue;
    }
    // A line that starts with a blank continues the field before it, which is why lastField
    // outlives one pass of the loop.
    if (line[0] == ' ' || line[0] == '\t') {
      if (lastField == "Depends" || lastField == "Pre-Depends") AddDependencies(line, stanza.dependencies);
      continue;
    }
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    lastField = line.substr(0, colon);
    const std::string value = Trim(line.substr(colon + 1));
    // "install ok installed" counts as installed, "deinstall ok config-files" does not. Essential
    // and Priority are joined with "or", so neither can undo the other, whichever comes first.
    if (lastField == "Package") name = value;
    else if (lastField == "Status") stanza.installed = value.find("ok installed") != std::string::npos;
    else if (lastField == "Architecture") stanza.architecture = value;
    else if (lastField == "Essential") stanza.root = stanza.root || value == "yes";
    else if (lastField == "Priority") stanza.root = stanza.root || value == "required";
    else if (lastField == "Depends" || lastField == "Pre-Depends") AddDependencies(value, stanza.dependencies);
  }
  // The last stanza may end with the file instead of a blank line, and its package would be lost
  // without this call. After a blank line the name is empty and nothing is added.
  flush();
  return packages;
}

template <typename T>
bool ReadAt(std::ifstream& in, uint64_t offset, T& value) {
  in.seekg(static_cast<std::streamoff>(offset));
  return static_cast<bool>(in.read(reinterpret_cast<char*>(&value), sizeof(value)));
}

}  // namespace

std::vector<std::string> MappedSharedObjects(const std::string& mapsText, const std::string& program) {
  std::vector<std::string> files;
  std::set<std::string> seen;
  std::istringstream stream(mapsText);
  for (std::string line; std::getline(stream, line);) {
    // address perms offset device inode path: the path is the rest, and may hold blanks.
    std::istringstream fields(line);
    std::string address, perms, offset, device, inode;
    if (!(fields >> address >> perms >> offset >> device >> inode)) continue;
    std::string path;
    std::getline(fields, path);
    path = Trim(path);
    if (path.empty() || path[0] != '/' || path == program) continue;
    if (path.size() > 10 && path.compare(path.size() - 10, 10, " (deleted)") == 0) continue;
    if (!IsSharedObjectName(BaseName(path))) continue;
    // A library usually has several mappings, one for each of its segments; the set lets the first
    // one through.
    if (seen.insert(path).second) files.push_back(path);
  }
  return files;
}

std::set<std::string> BaseSystemLibraryNames(const std::string& dpkgFolder) {
  const std::map<std::string, PackageStanza> packages = ReadStatus(dpkgFolder + "/status");
  std::set<std::string> closure;
  std::vector<std::string> pending;
  for (const auto& [name, stanza] : packages)
    if (stanza.root) pending.push_back(name);
  // Follows the dependencies of the root packages until none is pending. The insert fails for a
  // package already taken, which ends cycles such as a -> b -> a. Names that are not installed,
  // such as an unused alternative, are skipped.
  while (!pending.empty()) {
    const std::string name = pending.back();
    pending.pop_back();
    const auto found = packages.find(name);
    if (found == packages.end() || !closure.insert(name).second) continue;
    for (const std::string& dependency : found->second.dependencies) pending.push_back(dependency);
  }
  std::set<std::string> names;
  for (const std::string& name : closure) {
    // The lookup cannot throw, as the closure takes only names found in packages.
    const std::string& architecture = packages.at(name).architecture;
    std::ifstream list(dpkgFolder + "/info/" + name + ".list");
    if (!list) list.open(dpkgFolder + "/info/" + name + ":" + architecture + ".list");
    for (std::string file; std::getline(list, file);) {
      const std::string base = BaseName(file);
      if (IsSharedObjectName(base)) names.insert(base);
    }
  }
  return names;
}

std::string SharedObjectName(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  Elf64_Ehdr header{};
  // The offsets below are computed with the size of Elf64_Shdr, so a file with another entry size,
  // a 32-bit one or one that is not ELF gets its plain file name.
  if (!in || !ReadAt(in, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr))
    return BaseName(file);
  for (unsigned i = 0; i < header.e_shnum; ++i) {
    Elf64_Shdr section{};
    if (!ReadAt(in, header.e_shoff + uint64_t(i) * sizeof(Elf64_Shdr), section)) break;
    // The sh_link of a dynamic section is the index of its string table, so it must lie within the
    // section count.
    if (section.sh_type != SHT_DYNAMIC || section.sh_link >= header.e_shnum) continue;
    Elf64_Shdr strings{};
    if (!ReadAt(in, header.e_shoff + uint64_t(section.sh_link) * sizeof(Elf64_Shdr), strings)) break;
    for (uint64_t at = 0; at + sizeof(Elf64_Dyn) <= section.sh_size; at += sizeof(Elf64_Dyn)) {
      Elf64_Dyn entry{};
      if (!ReadAt(in, section.sh_offset + at, entry) || entry.d_tag == DT_NULL) break;
      // The value of DT_SONAME is an offset into the string table: with the table at 4096 and a
      // value of 26, the name starts at byte 4122 and runs to the next null byte.
      if (entry.d_tag != DT_SONAME || entry.d_un.d_val >= strings.sh_size) continue;
      in.seekg(static_cast<std::streamoff>(strings.sh_offset + entry.d_un.d_val));
      std::string name;
      std::getline(in, name, '\0');
      if (!name.empty() && name.find('/') == std::string::npos) return name;
    }
  }
  return BaseName(file);
}

bool DiscCarriesLibrary(const std::string& file, const std::set<std::string>& baseNames) {
  const std::string name = BaseName(file);
  // Both names are tried, as a file may be called "libfoo.so.1.2" while its ELF name is
  // "libfoo.so.1".
  if (baseNames.count(name) || baseNames.count(SharedObjectName(file))) return false;
  // The OpenGL dispatch, its vendor libraries and the drivers must match the machine's display
  // and kernel: the disc uses those of the machine it runs on.
  static const char* const kGraphicsStack[] = {"libGL.", "libGLX", "libGLdispatch", "libEGL", "libOpenGL",
                                               "libGLESv", "libgbm", "libdrm", "libglapi", "libLLVM",
                                               "libgallium", "libvulkan", "libxatracker"};
  // Matches by prefix: "libGL." with its dot takes "libGL.so.1" but not "libGLU.so.1", which can
  // still be carried.
  for (const char* prefix : kGraphicsStack)
    if (name.compare(0, std::strlen(prefix), prefix) == 0) return false;
  // The loader's folders: a library elsewhere under them is a plug-in its toolkit finds by its
  // own path (image loaders, input methods, drivers), which the machine provides.
  const std::string folder = FolderOf(file);
  for (const char* system : {"/usr/lib", "/lib", "/usr/lib64", "/lib64", "/usr/local/lib"}) {
    const std::string root(system);
    if (folder == root) return true;
    // "/usr/lib/x86_64-linux-gnu" leaves "x86_64-linux-gnu" and is carried; a folder below that
    // one leaves a slash and is not. The added slash keeps "/usr/lib64" from passing as a folder
    // under "/usr/lib".
    if (folder.compare(0, root.size() + 1, root + "/") == 0) {
      const std::string rest = folder.substr(root.size() + 1);
      return rest.find('/') == std::string::npos && rest.find("-linux-") != std::string::npos;
    }
  }
  return true;
}

}  // namespace VoruzoCore
