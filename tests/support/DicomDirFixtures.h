// DICOMDIR files made byte by byte for the directory tests and benchmarks: a part-10 header
// naming the directory class, then records in one sequence linked by their file offsets.
#pragma once

#include <cstdint>
#include <string>

namespace dicomdirfixture {

inline std::string Le16(uint16_t v) {
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}
inline std::string Le32(uint32_t v) {
  return Le16(static_cast<uint16_t>(v)) + Le16(static_cast<uint16_t>(v >> 16));
}

// An explicit VR little endian element with a 2-byte length (the short VRs used here).
inline std::string Short(uint16_t group, uint16_t element, const char* vr, const std::string& v) {
  return Le16(group) + Le16(element) + std::string(vr, 2) + Le16(static_cast<uint16_t>(v.size())) +
         v;
}

// The patient ID of record `i`: 8 digits, so every record has the same size.
inline std::string PatientId(int i) {
  std::string digits = std::to_string(i);
  return std::string(8 - digits.size(), '0') + digits;
}

// A DICOMDIR of `count` patient records at the root, each the next of the one before; record
// i has the patient ID PatientId(i).
inline std::string SiblingPatientsDirectory(int count) {
  const std::string sopClass("1.2.840.10008.1.3.10", 20);
  std::string meta =
      std::string("\x02\x00\x01\x00OB\0\0", 8) + Le32(2) + std::string("\0\1", 2) +
      Short(0x0002, 0x0002, "UI", sopClass) +
      Short(0x0002, 0x0003, "UI", std::string("1.2.826.0.1.3680043.2.1143.62.7\0", 32)) +
      Short(0x0002, 0x0010, "UI", std::string("1.2.840.10008.1.2.1\0", 20));
  std::string header = std::string(128, '\0') + "DICM" +
                       Short(0x0002, 0x0000, "UL", Le32(static_cast<uint32_t>(meta.size()))) + meta;
  const std::string fileSet = Short(0x0004, 0x1130, "CS", "SIBLINGS");
  // Before the records: the file-set ID, two offsets (12 bytes each), the consistency flag
  // (10) and the sequence's own header (12).
  const uint32_t first = static_cast<uint32_t>(header.size() + fileSet.size() + 12 + 12 + 10 + 12);
  const auto body = [](uint32_t next, int i) {
    return Short(0x0004, 0x1400, "UL", Le32(next)) + Short(0x0004, 0x1410, "US", Le16(0xFFFF)) +
           Short(0x0004, 0x1420, "UL", Le32(0)) + Short(0x0004, 0x1430, "CS", "PATIENT ") +
           Short(0x0010, 0x0010, "PN", "SIBLING ") + Short(0x0010, 0x0020, "LO", PatientId(i));
  };
  const uint32_t recordBytes = static_cast<uint32_t>(8 + body(0, 0).size());
  const uint32_t last = first + static_cast<uint32_t>(count - 1) * recordBytes;
  std::string records;
  records.reserve(static_cast<std::size_t>(count) * recordBytes);
  for (int i = 0; i < count; ++i) {
    const uint32_t next = i + 1 < count ? first + static_cast<uint32_t>(i + 1) * recordBytes : 0;
    const std::string record = body(next, i);
    records += Le16(0xFFFE) + Le16(0xE000) + Le32(static_cast<uint32_t>(record.size())) + record;
  }
  const std::string dataSet = fileSet + Short(0x0004, 0x1200, "UL", Le32(count > 0 ? first : 0)) +
                              Short(0x0004, 0x1202, "UL", Le32(count > 0 ? last : 0)) +
                              Short(0x0004, 0x1212, "US", Le16(0)) + Le16(0x0004) + Le16(0x1220) +
                              std::string("SQ\0\0", 4) +
                              Le32(static_cast<uint32_t>(records.size())) + records;
  return header + dataSet;
}

}  // namespace dicomdirfixture
