// The error the 2D interaction code raises where a result cannot be reported by a return value
// (a point the angle measure cannot take); the callbacks catch it.
#pragma once

#include <exception>
#include <string>

namespace VisuUtils {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : m_message(std::move(message)) {}
  Exception(const Exception&) = default;
  const char* what() const noexcept override { return m_message.c_str(); }

 private:
  std::string m_message;
};

}  // namespace VisuUtils
