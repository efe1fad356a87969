/*
 * Builds the exception's text once, at construction, treating a null file as empty.
 */
#include "presets/R3DException.h"

namespace R3D {

Exception::Exception(const std::string& message, const char* file, int line)
    : m_text(message + ": in file " + (file ? file : "") + " line " + std::to_string(line)) {}

}  // namespace R3D
