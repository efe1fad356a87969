// Implant catalogue timings: importing a manufacturer catalogue of 5,000 implants into a new
// keyed database, one filtered and ordered page of 50 out of 20,000 implants, the opening of a
// database of 20,000 implants with its integrity check, and the parametric 128-segment implant
// mesh.
#include <benchmark/benchmark.h>
#include <wx/log.h>

#include <vtkPolyData.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "dataaccess/xmlcodec/ImplantXmlDataAdapter.h"
#include "implants/DataBaseManager.h"
#include "implants/ImplantDataSet.h"
#include "implants/database/ImplantLibraryDataBase.h"
#include "implants/mesh/ImplantMeshes.h"

namespace {

using namespace ZenaraDental;
namespace fs = std::filesystem;

// BM_OpenChecked20000 fills its file and reopens it with this same text; the two must agree.
const char kKey[] = "x'00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff'";

std::string TempFolder() {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
  // pointer to a literal. The returned std::string copies the name before the array goes out of
  // scope.
  char pattern[] = "/tmp/zd-implants-bench-XXXXXX";
  const char* made = mkdtemp(pattern);
  return made != nullptr ? made : "/tmp";
}

// Builds the catalogue text in memory. Brand b takes the implants b, b + 10, b + 20 and so on, so
// each number appears exactly once; 5,000 implants give 500 per brand. Implant 23 falls in Brand 3
// with upper diameter 3 + 3 = 6 and length 6 + 1 = 7.
std::string Catalogue(int implants) {
  std::string text = "<?xml version=\"1.0\" ?><implantfile issystem=\"1\">"
                     "<manufacturer name=\"Acme\" version=\"3\">";
  for (int b = 0; b < 10; ++b) {
    text += "<brand name=\"Brand " + std::to_string(b) + "\" r=\"10\" g=\"20\" b=\"30\">";
    for (int i = b; i < implants; i += 10)
      text += "<implant name=\"Model " + std::to_string(i) + "\" upperdiameter=\"" +
              std::to_string(3 + i % 5) + "\" lowerdiameter=\"3\" lenght=\"" +
              std::to_string(6 + i % 11) + "\" version=\"1\"/>";
    text += "</brand>";
  }
  return text + "</manufacturer></implantfile>";
}

// Implants of 20 makers and 50 brands, in one transaction.
void AddGeneratedImplants(CImplantLibraryDataBase& database, int count) {
  database.BeginTransaction();
  for (int i = 0; i < count; ++i) {
    sImplant implant;
    implant.manufacturerName = "Maker " + std::to_string(i % 20);
    implant.brandName = "Brand " + std::to_string(i % 50);
    implant.modelName = "Model " + std::to_string(i);
    // Lengths cycle through 6 to 16 and diameters through 3 to 5 in halves. The length 10 that
    // BM_FilteredOrderedPage asks for occurs where i % 11 is 4, as in "Model 15".
    implant.length = 6 + i % 11;
    implant.diameter = 3 + (i % 5) * 0.5;
    implant.apicalDiameter = 3;
    implant.isSystem = true;
    database.AddImplant(implant);
  }
  database.EndTransaction();
}

void BM_ImportCatalogue5000(benchmark::State& state) {
  wxLog::EnableLogging(false);
  const std::string text = Catalogue(5000);
  for (auto _ : state) {
    // Each pass imports into a new, empty database, since a second import into the same one would
    // meet the first one's rows. Making the folder and connecting are not timed.
    state.PauseTiming();
    const std::string folder = TempFolder();
    CImplantLibraryDataBase database;
    database.Connect(folder + "/implantLibrary.db", "anonymous", "", kKey);
    CDataBaseManager manager;
    manager.SetDataBase(&database);
    state.ResumeTiming();
    // Timed from here: reading the XML into the data set and importing that set. The text itself
    // was made before the loop.
    DataModule::ImplantDataSet catalogue;
    DataModule::DataAdapterModule::XmlCodecModule::ImplantXmlDataAdapter adapter(text);
    adapter.Fill(catalogue);
    benchmark::DoNotOptimize(manager.ImportCatalogue(catalogue));
    state.PauseTiming();
    // The database is closed before its folder is deleted, both with the clock stopped. The pass's
    // local objects are destroyed after timing resumes, so that part is counted.
    database.Close();
    fs::remove_all(folder);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ImportCatalogue5000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FilteredOrderedPage(benchmark::State& state) {
  wxLog::EnableLogging(false);
  const std::string folder = TempFolder();
  CImplantLibraryDataBase database;
  database.Connect(folder + "/implantLibrary.db", "anonymous", "", kKey);
  CDataBaseManager manager;
  manager.SetDataBase(&database);
  AddGeneratedImplants(database, 20000);
  sImplantFilter filter(true);
  // Clearing an ignore flag makes the value beside it a condition; model and length are the two
  // conditions set here.
  filter.ignoreModel = false;
  filter.modelName = "1";
  filter.ignoreLength = false;
  filter.length = 10;
  filter.orderByManufacturer = filter.orderByModel = true;
  for (auto _ : state) {
    DataModule::ImplantDataSet* page = manager.SelectImplants(filter, 100, 50);
    // The loop does not delete the returned set; the row count is read afterwards through the
    // manager.
    benchmark::DoNotOptimize(page);
  }
  state.counters["rows"] = static_cast<double>(manager.GetDataSet()->ModelCount());
  database.Close();
  fs::remove_all(folder);
}
BENCHMARK(BM_FilteredOrderedPage)->Unit(benchmark::kMillisecond);

// Opening a keyed database of 20,000 implants, its integrity check of every page included.
void BM_OpenChecked20000(benchmark::State& state) {
  wxLog::EnableLogging(false);
  const std::string folder = TempFolder();
  const std::string file = folder + "/implantLibrary.db";
  {
    // The scope destroys the writing object before the first timed opening, so each pass connects
    // with an object of its own.
    CImplantLibraryDataBase database;
    database.Connect(file, "anonymous", "", kKey);
    AddGeneratedImplants(database, 20000);
  }
  for (auto _ : state) {
    CImplantLibraryDataBase database;
    benchmark::DoNotOptimize(database.Connect(file, "anonymous", "", kKey));
    database.Close();
  }
  // Divides by 1,048,576 bytes, and must read the size before the folder is removed.
  state.counters["MB"] = static_cast<double>(fs::file_size(file)) / (1 << 20);
  fs::remove_all(folder);
}
BENCHMARK(BM_OpenChecked20000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ParametricMesh128(benchmark::State& state) {
  ImplantMesh::ImplantModelParameters parameters;
  parameters.diameter = 4;
  parameters.apicalDiameter = 3;
  parameters.length = 10;
  for (auto _ : state) {
    vtkPolyData* mesh = ImplantMesh::BuildParametricMesh(parameters);
    benchmark::DoNotOptimize(mesh);
    // The caller owns the returned mesh; without Delete each pass would leak one. Its release is
    // part of the measured time.
    mesh->Delete();
  }
}
BENCHMARK(BM_ParametricMesh128)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
