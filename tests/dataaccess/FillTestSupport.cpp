/*
 * Gives tests two views of a DICOM file: the row that the data adapter fills into a data set, and
 * the top-level elements that the external dcmdump tool prints. Dcmdump output becomes a map from
 * tag to text, and the splitting helpers turn a multi-valued text into strings or numbers. No
 * state is kept between calls, and failures come back as null pointers or empty containers.
 * Dcmdump must be on the PATH, otherwise the map is empty.
 */
#include "FillTestSupport.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "dataaccess/adapters/AdapterFactory.h"

namespace zdtest {

using ZenaraDental::DataModule::DataAdapterModule::DataAdapter;
namespace Kind = ZenaraDental::DataModule::DataAdapterModule::DataAdapterKind;

std::unique_ptr<DicomFileDataAdapter> MakeOwnReader(const std::string& path) {
  std::unique_ptr<DataAdapter> adapter(DataAdapter::Create(Kind::ZediduFile, path));
  auto* file = dynamic_cast<DicomFileDataAdapter*>(adapter.get());
  if (file == nullptr) return nullptr;
  // Released only after the cast succeeds; on a failed cast the first pointer still owns the
  // adapter and deletes it.
  adapter.release();
  return std::unique_ptr<DicomFileDataAdapter>(file);
}

// With a given adapter, `path` is ignored and the caller keeps ownership; otherwise a reader is
// made for this one call. Null means no adapter, a failed Fill, or a row count other than one.
DataRow* FillFile(PatientDataSet& dataSet, const std::string& path, const FillOptions& options,
                  DicomFileDataAdapter* adapter) {
  std::unique_ptr<DicomFileDataAdapter> own;
  if (adapter == nullptr) {
    own = MakeOwnReader(path);
    adapter = own.get();
  }
  if (adapter == nullptr) return nullptr;
  DataRowCollection rows;
  if (!adapter->Fill(dataSet, rows, &options.a, &options.b, &options.c, &options.d,
                     &options.sopClass))
    return nullptr;
  return rows.Count() == 1 ? rows.First() : nullptr;
}

namespace {

// "31\2e\32": how dcmdump prints the bytes of an element whose file VR is UN.
bool IsHexBytes(const std::string& value) {
  // Each byte takes two digits plus a separator except the last, so n bytes give 3n-1 characters:
  // three bytes give 8, and 8 % 3 is 2.
  if (value.size() < 2 || value.size() % 3 != 2) return false;
  for (std::size_t i = 0; i < value.size(); ++i)
    if (i % 3 == 2 ? value[i] != '\\' : !std::isxdigit(static_cast<unsigned char>(value[i])))
      return false;
  return true;
}

// The bytes as text, without the padding of a text value.
std::string TextOfHexBytes(const std::string& value) {
  std::string text;
  for (std::size_t i = 0; i + 1 < value.size(); i += 3)
    text += static_cast<char>(std::stoi(value.substr(i, 2), nullptr, 16));
  // The explicit length 2 keeps the NUL in the set. If all is padding, npos + 1 wraps to 0 and the
  // text is emptied.
  text.erase(text.find_last_not_of(std::string(" \0", 2)) + 1);
  return text;
}

}  // namespace

// Keys look like "(0028,0030)"; if a tag repeats, the last line wins.
std::map<std::string, std::string> DcmdumpValues(const std::string& path, bool utf8) {
  std::map<std::string, std::string> values;
  const std::string command =
      std::string("dcmdump -q -Un +L ") + (utf8 ? "+U8 '" : "'") + path + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return values;
  std::string output;
  std::array<char, 4096> chunk{};
  for (std::size_t n; (n = fread(chunk.data(), 1, chunk.size(), pipe)) > 0;)
    output.append(chunk.data(), n);
  pclose(pipe);
  // "(0028,0030) DS [0.45\0.45]   #  24, 2 PixelSpacing" at the start of a line: top level only.
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    const std::string text = output.substr(start, end - start);
    start = end + 1;
    // Searching from the right keeps a " #" inside the value from cutting it short.
    const std::size_t hash = text.rfind(" #");
    if (text.size() < 16 || text[0] != '(' || text[10] != ')' || hash == std::string::npos ||
        hash < 15)
      continue;
    // The tag fills columns 0-10, the VR 12-13, and the value starts at 15, so the example yields
    // "[0.45\0.45]" and then loses its brackets below.
    std::string value = text.substr(15, hash - 15);
    value.erase(value.find_last_not_of(' ') + 1);
    const std::string vr = text.substr(12, 2);
    if (vr == "UN" && IsHexBytes(value))
      value = TextOfHexBytes(value);
    else if (value.size() >= 2 && value.front() == '[' && value.back() == ']')
      value = value.substr(1, value.size() - 2);
    else if (value.rfind("(no value", 0) == 0 || value.rfind("(Sequence", 0) == 0)
      value.clear();
    values[text.substr(0, 11)] = value;
  }
  return values;
}

// Empty text gives one empty part, and a trailing backslash adds one, so positions are preserved.
std::vector<std::string> SplitValues(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\\', start);
    parts.push_back(text.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

std::vector<double> NumberValues(const std::string& text) {
  std::vector<double> numbers;
  // Without this, the single empty part would be read as one 0.
  if (text.empty()) return numbers;
  for (const std::string& part : SplitValues(text))
    numbers.push_back(std::strtod(part.c_str(), nullptr));
  return numbers;
}

std::vector<std::string> DicomFilesIn(const std::string& folder) {
  std::vector<std::string> files;
  // With the error code, a folder that can't be opened gives an empty list instead of an
  // exception.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    if (name.rfind("LICENSE", 0) == 0 || name.rfind("README", 0) == 0 ||
        name.rfind("MANIFEST", 0) == 0)
      continue;
    files.push_back(entry.path().string());
  }
  // Directory order is unspecified; sorting makes runs repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

std::unique_ptr<DicomFileDataAdapter> MakeAdapter(int32_t kind, const std::string& path) {
  std::unique_ptr<DataAdapter> adapter(DataAdapter::Create(kind, path));
  auto* file = dynamic_cast<DicomFileDataAdapter*>(adapter.get());
  if (file == nullptr) return nullptr;
  adapter.release();
  return std::unique_ptr<DicomFileDataAdapter>(file);
}

}  // namespace zdtest
