// Writing the small files the file-access tests read back.
#pragma once

#include <fstream>
#include <string>

namespace zdtest {

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

}  // namespace zdtest
