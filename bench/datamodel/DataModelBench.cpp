// Reading and writing person names and text in Latin-1, UTF-8 and ISO 2022 (Japanese), a
// converter kept open against one opened per conversion, and building typed values with their
// generated UIDs.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "common/StringConversionUtils.h"
#include "common/TextConverter.h"
#include "datamodel/DateTimeDataType.h"
#include "datamodel/PersonNameDataType.h"
#include "datamodel/UIDGenerator.h"

using namespace ZenaraDental;
using namespace ZenaraDental::DataModule;

namespace {

struct Sample {
  const char* term;
  std::string raw;   // a person name as stored in a file of that set
  std::string utf8;  // the same name in UTF-8
  int32_t encoding;  // of a plain text stretch
  std::string text;  // a plain text stretch in that encoding
};

const std::string kEsc = "\x1B";

const Sample& SampleOf(int index) {
  static const Sample samples[] = {
      {"ISO_IR 100", "Buc^J\xE9r\xF4me", "Buc^J\xC3\xA9r\xC3\xB4me", TextEncoding::IsoIr100,
       "Panoramique d\xE9ntaire, m\xE2" "choire inf\xE9rieure"},
      {"ISO_IR 192", "Wang^XiaoDong=\xE7\x8E\x8B^\xE5\xB0\x8F\xE6\x9D\xB1",
       "Wang^XiaoDong=\xE7\x8E\x8B^\xE5\xB0\x8F\xE6\x9D\xB1", TextEncoding::Utf8,
       "Panoramique d\xC3\xA9ntaire, m\xC3\xA2" "choire inf\xC3\xA9rieure"},
      {"\\ISO 2022 IR 87",
       "Yamada^Tarou=" + kEsc + "$B;3ED" + kEsc + "(B^" + kEsc + "$BB@O:" + kEsc + "(B=" + kEsc +
           "$B$d$^$@" + kEsc + "(B^" + kEsc + "$B$?$m$&" + kEsc + "(B",
       "Yamada^Tarou=\xE5\xB1\xB1\xE7\x94\xB0^\xE5\xA4\xAA\xE9\x83\x8E="
       "\xE3\x82\x84\xE3\x81\xBE\xE3\x81\xA0^\xE3\x81\x9F\xE3\x82\x8D\xE3\x81\x86",
       TextEncoding::JisX0208, "$d$^$@$?$m$&;3EDB@O:"},
  };
  return samples[index];
}

const char* const kNames[] = {"Latin1", "Utf8", "Iso2022"};

MultiCharSetDataType SetOf(const Sample& sample) {
  MultiCharSetDataType set;
  set.SetCode(sample.term, "\\");
  return set;
}

void BM_DecodePersonName(benchmark::State& state) {
  const Sample& sample = SampleOf(static_cast<int>(state.range(0)));
  const MultiCharSetDataType set = SetOf(sample);
  state.SetLabel(kNames[state.range(0)]);
  for (auto _ : state) {
    PersonNameDataType name;
    name.SetDicomValue(set, sample.raw);
    benchmark::DoNotOptimize(name.ToString("^", "=", TextEncoding::Utf8));
  }
}
BENCHMARK(BM_DecodePersonName)->DenseRange(0, 2);

void BM_EncodePersonName(benchmark::State& state) {
  const Sample& sample = SampleOf(static_cast<int>(state.range(0)));
  const MultiCharSetDataType set = SetOf(sample);
  PersonNameDataType name;
  name.SetDicomValue(MultiCharSetDataType(CharSet::IsoIr192), sample.utf8);
  state.SetLabel(kNames[state.range(0)]);
  std::string out;
  for (auto _ : state) {
    if (!name.TryGetDicomValue(set, out)) state.SkipWithError("name not written");
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_EncodePersonName)->DenseRange(0, 2);

// A text stretch to UTF-8 and back, through the per-thread converters of the data model.
void BM_TextRoundTrip(benchmark::State& state) {
  const Sample& sample = SampleOf(static_cast<int>(state.range(0)));
  state.SetLabel(kNames[state.range(0)]);
  std::string utf8;
  std::string back;
  for (auto _ : state) {
    EncodingString(TextEncoding::Utf8, utf8, sample.text, sample.encoding);
    EncodingString(sample.encoding, back, utf8, TextEncoding::Utf8);
    benchmark::DoNotOptimize(back);
  }
}
BENCHMARK(BM_TextRoundTrip)->DenseRange(0, 2);

// The same conversion with one converter kept open, or one opened and closed per text.
void BM_ConvertToUtf8(benchmark::State& state) {
  const Sample& sample = SampleOf(static_cast<int>(state.range(0)));
  const bool cached = state.range(1) != 0;
  const char* from = GetTextEncodingName(sample.encoding);
  state.SetLabel(std::string(kNames[state.range(0)]) + (cached ? " cached" : " per call"));
  TextConverter kept(from, "UTF-8");
  std::string out;
  for (auto _ : state) {
    if (cached) {
      kept.Convert(sample.text, out);
    } else {
      TextConverter once(from, "UTF-8");
      once.Convert(sample.text, out);
    }
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_ConvertToUtf8)->ArgsProduct({{0, 1, 2}, {1, 0}});

// Rows hold a few UIDs beside their other values; each UID value generates one on creation.
struct InstanceValues {
  UIDDataType sopInstanceUid{2, ""};
  UIDDataType seriesInstanceUid{3, ""};
  StringDataType description{"Panoramic"};
  DateTimeDataType contentDate{date_time(2024, 5, 6, 7, 8, 9)};
  NumberDataType<int> instanceNumber{1};
};

void BM_Create10000ValuesWithUids(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<InstanceValues> values(10000);
    benchmark::DoNotOptimize(values.data());
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Create10000ValuesWithUids)->Unit(benchmark::kMillisecond);

void BM_Generate10000Uids(benchmark::State& state) {
  for (auto _ : state)
    for (int i = 0; i < 10000; ++i) benchmark::DoNotOptimize(GenerateUID(2, ""));
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Generate10000Uids)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
