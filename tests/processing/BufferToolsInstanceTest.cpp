/*
 * The first group of tests checks which variant the shared instance becomes for a requested type:
 * 0 is portable, 1 SSE, 2 the kit, and other values keep the current one. That instance outlives a
 * single test, so these tests request an explicit type before relying on its state. Messages sent
 * during selection pass through an observer into a static list that the fixture clears. The
 * remaining tests check the texts of the variants and the version rule of the kit, using fake
 * records planted in its function tables.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "processing/BufferTools.h"
#include "processing/BufferToolsDiagnostics.h"
#include "processing/BufferToolsGeneric.h"
#include "processing/BufferToolsIPP.h"
#include "processing/BufferToolsMMX.h"

namespace {

// The observer is a plain function pointer and cannot carry state, so the list it fills has static
// storage.
std::vector<std::pair<std::string, int32_t>>& Messages() {
  static std::vector<std::pair<std::string, int32_t>> messages;
  return messages;
}

void Record(const char* text, int32_t line) {
  Messages().emplace_back(text, line);
}

// Puts the previous observer back after each test, so recording does not leak into tests outside
// this fixture.
class BufferToolsInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Messages().clear();
    previous_ = buffertools::SetInstanceMessageObserver(&Record);
  }
  void TearDown() override { buffertools::SetInstanceMessageObserver(previous_); }
  buffertools::InstanceMessageObserver previous_ = nullptr;
};

TEST_F(BufferToolsInstanceTest, KitIsBoundSoTheBestInstanceIsTheKit) {
  ASSERT_TRUE(IsMmxAvailable());
  // Start from a known instance: the portable one.
  BufferTools* portable = BufferTools::CreateInstance(0, 0);
  ASSERT_NE(portable, nullptr);
  EXPECT_EQ(portable->GetType(), 0);
  // Drops whatever the setup request may have reported, so the later check for silence covers the
  // kit request alone.
  Messages().clear();

  // An explicit kit request replaces it, silently.
  BufferTools* tools = BufferTools::CreateInstance(2, 0);
  ASSERT_NE(tools, nullptr);
  EXPECT_EQ(tools->GetType(), 2);
  EXPECT_STREQ(tools->GetName(), "IPP");
  EXPECT_TRUE(Messages().empty());

  // Type 3 (and any other) keeps the current instance.
  uint8_t option = 0;
  // Pointer equality shows that the instance is kept, not rebuilt as another one of the same type.
  EXPECT_EQ(BufferTools::GetInstance(3, option), tools);
  EXPECT_EQ(BufferTools::CreateInstance(-5, 0), tools);
  EXPECT_TRUE(Messages().empty());

  // A request for the SSE variant replaces the kit; asking again keeps it.
  BufferTools* mmx = BufferTools::CreateInstance(1, 0);
  ASSERT_NE(mmx, nullptr);
  EXPECT_EQ(mmx->GetType(), 1);
  EXPECT_EQ(BufferTools::CreateInstance(1, 0), mmx);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(BufferToolsInstanceTest, AnOldKitIsRefusedWithTheDowngradeMessage) {
  BufferTools::CreateInstance(0, 0);
  Messages().clear();
  // Version 6.0 lies below the 6.1 that the kit variant requires. The record is static because the
  // override receives its address.
  static const KitVersionRecord old{6, 0, 1, 2, {}, "ZDKit", "6.0", "Jan 1"};
  const KitVersionRecord* previous = zdkit::SetVersionRecordOverride(&old);
  BufferTools* tools = BufferTools::CreateInstance(2, 0);
  // Restored before the assertions: a failing ASSERT returns at once and would otherwise leave the
  // old version in force for later tests.
  zdkit::SetVersionRecordOverride(previous);
  ASSERT_NE(tools, nullptr);
  // The fallback is the SSE variant, not the portable one.
  EXPECT_EQ(tools->GetType(), 1);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].first, "Downgrade to MMX BufferTools instance");
  EXPECT_EQ(Messages()[0].second, 84);

  // With the kit's own record again, the kit is chosen.
  Messages().clear();
  EXPECT_EQ(BufferTools::CreateInstance(2, 0)->GetType(), 2);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(BufferToolsInstanceTest, FirstRequestCreatesTheKitVariant) {
  // Whatever exists, a fresh best-instance request after a kit request stays on the kit.
  BufferTools* kit = BufferTools::CreateInstance(2, 0);
  ASSERT_NE(kit, nullptr);
  uint8_t option = 0;
  EXPECT_EQ(BufferTools::GetInstance(3, option), kit);
  EXPECT_EQ(BufferTools::GetInstance(3, option), kit);
}

TEST_F(BufferToolsInstanceTest, RequestForAnotherTypeReplacesTheInstance) {
  BufferTools* mmx = BufferTools::CreateInstance(1, 0);
  ASSERT_NE(mmx, nullptr);
  EXPECT_EQ(mmx->GetType(), 1);
  BufferTools* generic = BufferTools::CreateInstance(0, 0);
  ASSERT_NE(generic, nullptr);
  EXPECT_EQ(generic->GetType(), 0);
  EXPECT_EQ(BufferTools::CreateInstance(0, 0), generic);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(BufferToolsInstanceTest, ConcurrentRequestsShareOneInstance) {
  BufferTools::CreateInstance(0, 0);
  // The vector has its final size before the threads start, and each thread writes its own
  // element, so the results need no lock.
  std::vector<BufferTools*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&seen, i] {
      uint8_t option = 1;
      seen[i] = BufferTools::CreateInstance(1, option);
      // Type 3 asks for whatever exists and so must not disturb the instance the other threads are
      // receiving.
      BufferTools::GetInstance(3, option);
    });
  }
  // Joining comes first because it makes the threads' writes visible to the checks below.
  for (auto& t : threads) t.join();
  for (BufferTools* p : seen) {
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p, seen[0]);
  }
  EXPECT_EQ(seen[0]->GetType(), 1);
}

TEST(BufferToolsIdentity, TextsOfTheVariants) {
  BufferToolsGeneric generic(0);
  EXPECT_STREQ(generic.GetDescription(), "Generic C BufferTools library 0.1");
  EXPECT_STREQ(generic.GetName(), "Generic C");
  EXPECT_EQ(generic.GetType(), 0);
  EXPECT_STREQ(generic.GetLinkage(), "Static Lib");
  EXPECT_TRUE(generic.IsAvailable());

  BufferToolsMMX mmx(0);
  // The expected text depends on the processor the test runs on; DescriptionFor(false) covers the
  // other wording on any machine.
  EXPECT_STREQ(mmx.GetDescription(), IsSseAvailable()
                                         ? "MMX (with SSE extension) BufferTools library 0.1"
                                         : "MMX BufferTools library 0.1");
  EXPECT_STREQ(BufferToolsMMX::DescriptionFor(false), "MMX BufferTools library 0.1");
  EXPECT_STREQ(mmx.GetName(), "MMX");
  EXPECT_EQ(mmx.GetType(), 1);
  // This variant spells "lib" in lower case, unlike the other two, and the comparison is
  // case-sensitive.
  EXPECT_STREQ(mmx.GetLinkage(), "Static lib");

  BufferToolsIPP kit(0);
  EXPECT_STREQ(kit.GetName(), "IPP");
  EXPECT_EQ(kit.GetType(), 2);
  EXPECT_TRUE(kit.IsAvailable());
  EXPECT_STREQ(kit.GetLinkage(), "Static Lib");
  // One version text per domain, joined by ", ".
  const std::string description = kit.GetDescription();
  const std::string one = KitVersion::ToText(zdkit::KitVersionRecordOf());
  // All five domains report the same record, so the text is one version repeated five times.
  EXPECT_EQ(description, one + ", " + one + ", " + one + ", " + one + ", " + one);
  // rfind with start position 0 can only match at the beginning, which makes it a prefix test.
  EXPECT_EQ(one.rfind("ZDKit 7.0 ", 0), 0u) << one;
  EXPECT_GE(zdkit::KitVersionRecordOf()->major, 6);
  // The caller owns what NewImplementation returns, unlike the shared instance. Type 3 gives null
  // here because there is no current instance to keep.
  std::unique_ptr<BufferTools> created(BufferTools::NewImplementation(2, 0));
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->GetType(), 2);
  EXPECT_EQ(BufferTools::NewImplementation(3, 0), nullptr);
}

// Fake version records for the availability rule of the kit variant.
KitVersionRecord g_v60{6, 0, 1, 2, {}, "ippiv8", "6.0 build", "Jan 1"};
KitVersionRecord g_v61{6, 1, 3, 4, {}, "ippiv8", "6.1.3.4", "Feb 2"};
KitVersionRecord g_v70{7, 0, 0, 1, {}, "ippjv8", "7.0", "Mar 3"};
const KitVersionRecord* V60() {
  return &g_v60;
}
const KitVersionRecord* V61() {
  return &g_v61;
}
const KitVersionRecord* V70() {
  return &g_v70;
}

// Entry 0 of a table is its version query. The table stores all entries under one generic function
// type, hence the cast.
template <class Table>
void SetVersion(Table& table, KitVersionQuery query) {
  table.entry[0] = reinterpret_cast<KitEntry>(query);
}

TEST(BufferToolsKit, AvailabilityFollowsTheVersionsOfTheExistingTables) {
  API_IPPI ippi;
  API_IPPJ ippj;
  API_IPPS ipps;
  // Missing tables are skipped, but with none at all there is no version to accept.
  EXPECT_FALSE(BufferToolsIPP::TablesAcceptable(nullptr, nullptr, nullptr, nullptr, nullptr));
  SetVersion(ippi, &V60);
  EXPECT_FALSE(BufferToolsIPP::TablesAcceptable(&ippi, nullptr, nullptr, nullptr, nullptr));
  SetVersion(ippi, &V61);
  EXPECT_TRUE(BufferToolsIPP::TablesAcceptable(&ippi, nullptr, nullptr, nullptr, nullptr));
  SetVersion(ippi, &V70);
  EXPECT_TRUE(BufferToolsIPP::TablesAcceptable(&ippi, nullptr, nullptr, nullptr, nullptr));
  SetVersion(ipps, &V60);
  // One old table is enough for a refusal, even though the other is at 7.0.
  EXPECT_FALSE(BufferToolsIPP::TablesAcceptable(&ippi, nullptr, nullptr, nullptr, &ipps));
  // A table that exists without a version record fails too.
  EXPECT_FALSE(BufferToolsIPP::TablesAcceptable(&ippi, &ippj, nullptr, nullptr, nullptr));
  SetVersion(ippj, &V61);
  EXPECT_TRUE(BufferToolsIPP::TablesAcceptable(&ippi, &ippj, nullptr, nullptr, nullptr));

  // The text is the name, version and date of the record followed by its four numbers joined with
  // dots. Null tables add neither text nor a separator, which the next check confirms for a
  // missing first table.
  EXPECT_EQ(BufferToolsIPP::DescribeTables(&ippi, &ippj, nullptr, nullptr, nullptr),
            "ippjv8 7.0 Mar 3 7.0.0.1, ippiv8 6.1.3.4 Feb 2 6.1.3.4");
  EXPECT_EQ(BufferToolsIPP::DescribeTables(nullptr, &ippj, nullptr, nullptr, nullptr),
            "ippiv8 6.1.3.4 Feb 2 6.1.3.4");
  EXPECT_EQ(KitVersion::ToText(nullptr), "");
  EXPECT_STREQ(ippi.GetLinkage(), "Static Lib");
  EXPECT_STREQ(ippi.GetLibraryKind(), "Static Lib");
}

TEST(BufferToolsKit, TablesAreBoundOnceWithEveryEntryFilled) {
  API_IPPI* ippi = GetApiIppi();
  ASSERT_NE(ippi, nullptr);
  EXPECT_EQ(GetApiIppi(), ippi);
  // A generic lambda, because the five table types are unrelated. A null table fails before its
  // entries are read.
  auto allFilled = [](const auto* table) {
    if (table == nullptr) return false;
    for (KitEntry e : table->entry)
      if (e == nullptr) return false;
    return KitVersion::IsAtLeast(table->Version(), 6, 1);
  };
  EXPECT_TRUE(allFilled(ippi));
  EXPECT_TRUE(allFilled(GetApiIppj()));
  EXPECT_TRUE(allFilled(GetApiIppcv()));
  EXPECT_TRUE(allFilled(GetApiIppcc()));
  EXPECT_TRUE(allFilled(GetApiIpps()));
  // The tables are already bound at this point, so this also covers asking for the binding again.
  EXPECT_TRUE(InitKitDispatch());
}

}  // namespace
