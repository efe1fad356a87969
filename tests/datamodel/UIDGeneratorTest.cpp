// Generated UIDs: their layout under the organisation root, the counter, the 64-character
// limit, and the UID value whose default is a fresh UID.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "datamodel/DateTimeDataType.h"
#include "datamodel/OrganisationUID.h"
#include "datamodel/StringUtils.h"
#include "datamodel/UIDGenerator.h"
#include "image/ZDDicomUid.h"

using namespace ZenaraDental::DataModule;

namespace {

uint32_t LastComponent(const std::string& uid) {
  return static_cast<uint32_t>(std::stoul(uid.substr(uid.rfind('.') + 1)));
}

TEST(UIDGenerator, GeneratedUidLayout) {
  const std::string root = GetOrganisationUIDRoot();
  const std::string serial =
      GetSystemVolumeSerial() != 0 ? UIntToString(GetSystemVolumeSerial()) + "\\." : "";
  const std::regex layout("^" + std::regex_replace(root, std::regex("\\."), "\\.") + "\\.4\\." +
                          serial + "(\\d{14})\\." + std::to_string(getpid()) + "\\.(\\d+)$");
  const std::string first = GenerateUID(4, "");
  const std::string second = GenerateUID(4, "");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(first, match, layout)) << first;
  EXPECT_TRUE(DateTimeDataType().Parse(match[1].str(), DateTimeKind::DateTime)) << first;
  ASSERT_TRUE(std::regex_match(second, layout)) << second;
  EXPECT_EQ(LastComponent(second), LastComponent(first) + 1);
  EXPECT_TRUE(IsValidDicomUid(first)) << first;
  EXPECT_LE(first.size(), kMaxUIDLength);
}

TEST(UIDGenerator, SuffixedUidsNeitherStampNorCount) {
  const int32_t before = GetNextUIDCounter();
  EXPECT_EQ(GenerateUID(50, "7.0.0.0"), GetOrganisationUIDRoot() + ".50.7.0.0.0");
  EXPECT_EQ(UIDGenerator::GetInstance().GenerateUID(1000, "12"),
            GetOrganisationUIDRoot() + ".1000.12");
  EXPECT_EQ(GetNextUIDCounter(), before + 1);
}

TEST(UIDGenerator, NeverLongerThanSixtyFourCharacters) {
  const UIDGenerator& generator = UIDGenerator::GetInstance();
  struct Case {
    std::string root;
    int32_t type;
    std::string suffix;
    std::string expectedStart;
  };
  const std::string root20 = "1.2.840.99999.123456";
  // Even the shortest tail (14 date and time digits, a one-digit process number, no counter:
  // 17 characters) does not fit after this root and its type, whatever the clock and counter.
  const std::string root48 = root20 + "." + std::string(27, '1');
  const Case cases[] = {
      {root20, 1002, "", root20 + ".1002."},
      // A root that leaves no room for date, time and counter: a UUID-derived UID.
      {root48, 2, "", "2.25."},
      // A suffix that does not fit: a generated UID instead.
      {root20, 2, std::string(50, '1'), root20 + ".2."},
      {root20, 2, "1.2", root20 + ".2.1.2"},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 3; ++i) {
      const std::string uid = generator.Generate(c.root, c.type, c.suffix);
      EXPECT_LE(uid.size(), kMaxUIDLength) << uid;
      EXPECT_TRUE(IsValidDicomUid(uid)) << uid;
      EXPECT_TRUE(StartsWith(uid, c.expectedStart)) << uid;
    }
  }

  // A root that leaves room for everything but the machine number.
  const uint32_t serial = GetSystemVolumeSerial();
  if (serial == 0) return;
  const std::string machine = UIntToString(serial);
  const std::string sample = generator.Generate(root20, 2, "");
  const std::size_t tail = sample.size() - (root20.size() + 3) - (machine.size() + 1);
  std::string root = "1.2.";
  root += std::string(kMaxUIDLength - 3 - tail - 1 - root.size(), '7');  // one digit to spare
  const std::string uid = generator.Generate(root, 2, "");
  EXPECT_LE(uid.size(), kMaxUIDLength) << uid;
  EXPECT_TRUE(StartsWith(uid, root + ".2.")) << uid;
  EXPECT_EQ(uid.find("." + machine + "."), std::string::npos) << uid;
}

TEST(UIDGenerator, MachineNumberComesFromTheMachineId) {
  std::ifstream in("/etc/machine-id");
  std::string id;
  if (!(in >> id) || id.size() < 8) GTEST_SKIP() << "no machine id";
  EXPECT_EQ(GetSystemVolumeSerial(), static_cast<uint32_t>(std::stoul(id.substr(0, 8), nullptr, 16)));
}

TEST(UIDGenerator, CounterValuesAreUniqueAcrossThreads) {
  std::vector<std::vector<int32_t>> taken(8);
  std::vector<std::thread> threads;
  for (auto& values : taken)
    threads.emplace_back([&values] {
      for (int i = 0; i < 1000; ++i) values.push_back(GetNextUIDCounter());
    });
  for (auto& thread : threads) thread.join();
  std::set<int32_t> all;
  for (const auto& values : taken) all.insert(values.begin(), values.end());
  EXPECT_EQ(all.size(), 8000u);
}

TEST(UIDDataType, TheGeneratedUidIsTheDefaultNotAValue) {
  UIDDataType uid;
  EXPECT_TRUE(uid.IsUnset());
  EXPECT_FALSE(uid.IsPresent());
  EXPECT_TRUE(StartsWith(uid.ToString(), GetOrganisationUIDRoot() + ".1."));
  EXPECT_EQ(uid.GetLength(), uid.ToString().size());
  const std::string generated = uid.ToString();

  uid = "1.2.3";
  EXPECT_FALSE(uid.IsUnset());
  uid.Reset();
  EXPECT_TRUE(uid.IsUnset());
  EXPECT_EQ(uid.ToString(), generated);
  uid.AssignDefault();
  EXPECT_FALSE(uid.IsUnset());
  EXPECT_EQ(uid.ToString(), generated);

  uid.Generate(3, "");
  EXPECT_TRUE(uid.IsUnset());
  EXPECT_TRUE(StartsWith(uid.ToString(), GetOrganisationUIDRoot() + ".3."));

  const int32_t before = GetNextUIDCounter();
  const UIDDataType read("1.2.840.10008.1.2");
  EXPECT_EQ(GetNextUIDCounter(), before + 2);  // the text still costs one generated UID
  EXPECT_FALSE(read.IsUnset());
  EXPECT_EQ(read.ToString(), "1.2.840.10008.1.2");

  const UIDDataType typed(2, "9.9");
  EXPECT_EQ(typed.ToString(), GetOrganisationUIDRoot() + ".2.9.9");
  // A copy keeps the value and flags, not the generated default.
  UIDDataType copy(typed);
  EXPECT_TRUE(copy.IsUnset());
  EXPECT_EQ(copy.GetLength(), 0u);
}

}  // namespace
