// An environment variable set (or removed) for a scope, then put back as it was.
#pragma once

#include <cstdlib>
#include <string>

namespace zdtest {

class ScopedEnv {
 public:
  // `value` null removes the variable.
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    if (const char* previous = std::getenv(name)) {
      m_previous = previous;
      m_hadPrevious = true;
    }
    if (value != nullptr)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (m_hadPrevious)
      ::setenv(m_name.c_str(), m_previous.c_str(), 1);
    else
      ::unsetenv(m_name.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string m_name;
  std::string m_previous;
  bool m_hadPrevious = false;
};

}  // namespace zdtest
