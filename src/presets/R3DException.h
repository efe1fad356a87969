// The one exception of the rendering model: class limits that cannot be applied. Its text is
// the message followed by ": in file ", the source path, " line " and the line number.
#pragma once

#include <exception>
#include <string>

namespace R3D {

class Exception : public std::exception {
 public:
  Exception(const std::string& message, const char* file, int line);
  ~Exception() override = default;
  const char* what() const noexcept override { return m_text.c_str(); }

 private:
  std::string m_text;
};

}  // namespace R3D
