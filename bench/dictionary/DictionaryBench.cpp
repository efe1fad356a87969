// Look-up by tag of every element of a real CT slice, in the program's dictionary and in
// DCMTK's data dictionary.
#include <benchmark/benchmark.h>
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdict.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcstack.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "dataaccess/dictionary/DicomDictionary.h"

namespace {

using ZenaraDental::DataModule::DataAdapterModule::DicomCodecModule::DicomDictionary;

// The shared CT series' slice, or pydicom's small CT file where the shared data is absent.
std::string SampleFile() {
  const std::string candidates[] = {std::string(ZD_TESTDATA_DIR) + "/ct-head-phantom-28/I10",
                                    std::string(ZD_PYDICOM_TESTFILES_DIR) + "/CT_small.dcm"};
  for (const std::string& path : candidates)
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
      std::fclose(f);
      return path;
    }
  return std::string();
}

// Every tag of the file, meta header and nested items included, in file order.
const std::vector<std::uint32_t>& SampleTags() {
  static const std::vector<std::uint32_t> tags = [] {
    std::vector<std::uint32_t> result;
    DcmFileFormat file;
    const std::string path = SampleFile();
    if (path.empty() || file.loadFile(path.c_str()).bad()) return result;
    for (DcmItem* item :
         {static_cast<DcmItem*>(file.getMetaInfo()), static_cast<DcmItem*>(file.getDataset())}) {
      DcmStack stack;
      while (item->nextObject(stack, OFTrue).good()) {
        const DcmTagKey key = stack.top()->getTag();
        result.push_back(static_cast<std::uint32_t>(key.getGroup()) << 16 | key.getElement());
      }
    }
    return result;
  }();
  return tags;
}

void OwnPass(const std::vector<std::uint32_t>& tags) {
  for (std::uint32_t tag : tags) benchmark::DoNotOptimize(&DicomDictionary::GetAttributeByTag(tag));
}

// DCMTK's cheapest way: one read lock for the whole pass.
void DcmtkPass(const std::vector<std::uint32_t>& tags) {
  const DcmDataDictionary& dictionary = dcmDataDict.rdlock();
  for (std::uint32_t tag : tags)
    benchmark::DoNotOptimize(dictionary.findEntry(DcmTagKey(tag >> 16, tag & 0xFFFF), nullptr));
  dcmDataDict.rdunlock();
}

// As DCMTK's own parser looks tags up: a read lock for each look-up.
void DcmtkLockedPass(const std::vector<std::uint32_t>& tags) {
  for (std::uint32_t tag : tags) {
    const DcmDataDictionary& dictionary = dcmDataDict.rdlock();
    benchmark::DoNotOptimize(dictionary.findEntry(DcmTagKey(tag >> 16, tag & 0xFFFF), nullptr));
    dcmDataDict.rdunlock();
  }
}

double SecondsFor(void (*pass)(const std::vector<std::uint32_t>&), int passes) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < passes; ++i) pass(SampleTags());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <void (*Pass)(const std::vector<std::uint32_t>&)>
void BM_LookUpByTag(benchmark::State& state) {
  const std::vector<std::uint32_t>& tags = SampleTags();
  if (tags.empty()) {
    state.SkipWithError("no sample CT file found");
    return;
  }
  DicomDictionary::GetInstance();  // the one-time fill stays out of the figures
  for (auto _ : state) Pass(tags);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * tags.size()));
  state.counters["tags"] = static_cast<double>(tags.size());
  if (Pass == &OwnPass) {
    // How many times longer DCMTK's pass takes than ours, measured back to back here.
    const int passes = 2000;
    state.counters["dcmtk_over_ours"] =
        SecondsFor(&DcmtkPass, passes) / SecondsFor(&OwnPass, passes);
  }
}

BENCHMARK_TEMPLATE(BM_LookUpByTag, OwnPass)->Name("DicomDictionary_GetAttributeByTag");
BENCHMARK_TEMPLATE(BM_LookUpByTag, DcmtkPass)->Name("Dcmtk_findEntry");
BENCHMARK_TEMPLATE(BM_LookUpByTag, DcmtkLockedPass)->Name("Dcmtk_findEntry_lockEach");

}  // namespace

BENCHMARK_MAIN();
