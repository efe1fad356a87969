// DICOMDIR files made byte by byte for the directory tests and benchmarks: a part-10 header
// naming the directory class, then records in one sequence linked by their file offsets.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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

// The preamble and file meta information of a directory file.
inline std::string DirectoryHeader() {
  const std::string sopClass("1.2.840.10008.1.3.10", 20);
  std::string meta =
      std::string("\x02\x00\x01\x00OB\0\0", 8) + Le32(2) + std::string("\0\1", 2) +
      Short(0x0002, 0x0002, "UI", sopClass) +
      Short(0x0002, 0x0003, "UI", std::string("1.2.826.0.1.3680043.2.1143.62.7\0", 32)) +
      Short(0x0002, 0x0010, "UI", std::string("1.2.840.10008.1.2.1\0", 20));
  return std::string(128, '\0') + "DICM" +
         Short(0x0002, 0x0000, "UL", Le32(static_cast<uint32_t>(meta.size()))) + meta;
}

// A value padded to an even length with `pad`.
inline std::string Even(std::string value, char pad) {
  if (value.size() % 2 != 0) value += pad;
  return value;
}

// A DICOMDIR of one patient, one study and one series whose image records reference `fileIds`
// (each as stored, its components separated by "\"), one after the other; image i has the SOP
// Instance UID 1.2.3.<i + 1> and the instance number i + 1. `next`, when given, tells the offset
// image i names as its next record, from the offsets of every record (`records[0]` the patient's,
// 1 the study's, 2 the series', 3 + i image i's, and past the last one the end of the records);
// by default the record after it, none after the last.
using NextImageOffset = std::function<uint32_t(std::size_t i, const std::vector<uint32_t>& records)>;
inline std::string ImageRecordsDirectory(const std::vector<std::string>& fileIds,
                                         const NextImageOffset& next = nullptr) {
  const std::string header = DirectoryHeader();
  const std::string fileSet = Short(0x0004, 0x1130, "CS", "IMAGES  ");
  const uint32_t first = static_cast<uint32_t>(header.size() + fileSet.size() + 12 + 12 + 10 + 12);
  const auto links = [](uint32_t next, uint32_t lower, const char* type) {
    return Short(0x0004, 0x1400, "UL", Le32(next)) + Short(0x0004, 0x1410, "US", Le16(0xFFFF)) +
           Short(0x0004, 0x1420, "UL", Le32(lower)) + Short(0x0004, 0x1430, "CS", type);
  };
  // The record bodies with their links at offsets found once every record's size is known.
  const auto body = [&](std::size_t k, uint32_t next, uint32_t lower) {
    if (k == 0)
      return links(next, lower, "PATIENT ") + Short(0x0010, 0x0010, "PN", "IMAGES^ONE ") +
             Short(0x0010, 0x0020, "LO", "P1");
    if (k == 1)
      return links(next, lower, "STUDY ") + Short(0x0008, 0x0020, "DA", "20240102") +
             Short(0x0008, 0x0030, "TM", "101010") + Short(0x0020, 0x000D, "UI", "1.2.3.7.1");
    if (k == 2)
      return links(next, lower, "SERIES") + Short(0x0008, 0x0060, "CS", "CT") +
             Short(0x0020, 0x000E, "UI", "1.2.3.8.1") + Short(0x0020, 0x0011, "IS", "1 ");
    const std::string number = std::to_string(k - 2);
    return links(next, lower, "IMAGE ") + Short(0x0004, 0x1500, "CS", Even(fileIds[k - 3], ' ')) +
           Short(0x0004, 0x1510, "UI", Even("1.2.840.10008.5.1.4.1.1.2", '\0')) +
           Short(0x0004, 0x1511, "UI", Even("1.2.3." + number, '\0')) +
           Short(0x0004, 0x1512, "UI", Even("1.2.840.10008.1.2.1", '\0')) +
           Short(0x0020, 0x0013, "IS", Even(number, ' '));
  };
  const std::size_t count = 3 + fileIds.size();
  std::vector<uint32_t> at(count + 1, first);
  for (std::size_t k = 0; k < count; ++k)
    at[k + 1] = at[k] + 8 + static_cast<uint32_t>(body(k, 0, 0).size());
  std::string records;
  for (std::size_t k = 0; k < count; ++k) {
    uint32_t following = k >= 3 && k + 1 < count ? at[k + 1] : 0;
    if (k >= 3 && next) following = next(k - 3, at);
    const uint32_t lower = k < 3 && k + 1 < count ? at[k + 1] : 0;
    const std::string record = body(k, following, lower);
    records += Le16(0xFFFE) + Le16(0xE000) + Le32(static_cast<uint32_t>(record.size())) + record;
  }
  return header + fileSet + Short(0x0004, 0x1200, "UL", Le32(first)) +
         Short(0x0004, 0x1202, "UL", Le32(first)) + Short(0x0004, 0x1212, "US", Le16(0)) +
         Le16(0x0004) + Le16(0x1220) + std::string("SQ\0\0", 4) +
         Le32(static_cast<uint32_t>(records.size())) + records;
}

// A DICOMDIR of `count` patient records at the root, each the next of the one before; record
// i has the patient ID PatientId(i).
inline std::string SiblingPatientsDirectory(int count) {
  std::string header = DirectoryHeader();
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
