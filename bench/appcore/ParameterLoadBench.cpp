// Start-up load of every parameter family from a user configuration file of 500 values: the
// file is read afresh (a new configuration instance) and each family loads itself once.
#include "appcore/config/VoruzoConfig.h"
#include "appcore/params/ValueParams.h"
#include "appcore/params/VoruzoParam3DFilter.h"
#include "appcore/params/VoruzoParam3DOpacity.h"
#include "appcore/params/VoruzoParam3DScene.h"
#include "appcore/params/VoruzoParamAdvance.h"
#include "appcore/params/VoruzoParamApplication.h"
#include "appcore/params/VoruzoParamColors.h"
#include "appcore/params/VoruzoParamContext.h"
#include "appcore/params/VoruzoParamCutPlaneMode.h"
#include "appcore/params/VoruzoParamExport.h"
#include "appcore/params/VoruzoParamImageAdjustment.h"
#include "appcore/params/VoruzoParamImplant.h"
#include "appcore/params/VoruzoParamMPR.h"
#include "appcore/params/VoruzoParamMeasure.h"
#include "appcore/params/VoruzoParamMouseMode.h"
#include "appcore/params/VoruzoParamTemplates.h"
#include "appcore/params/VoruzoParamUnits.h"
#include "appcore/params/VoruzoParamViewIntegration.h"
#include "appcore/params/VoruzoParamViewOrientation.h"
#include "appcore/params/VoruzoParamVisibilityFlag.h"
#include "appcore/params/VoruzoParamVisuExtensions.h"
#include "appcore/params/VoruzoParamWnd.h"
#include "appcore/params/VoruzoParamWorkingMode.h"

#include <benchmark/benchmark.h>
#include <wx/init.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include "../support/BenchOutput.h"

using namespace ZenaraDental;

namespace {

// Builds a throwaway configuration on disk and times how long the parameter families take to load
// from it. The constructor points the configuration at a temporary directory, saves through the
// families themselves and then pads the file; Env() does this once, for whichever benchmark asks
// first. Both benchmarks share that file and the VoruzoConfig singleton: dropping the instance
// before each pass gives the cold figure, dropping it once before the loop gives the warm one.
struct Environment {
  std::string root;
  int keys = 0;
  Environment() {
    // A writable array, because mkdtemp replaces the six X characters in place.
    char pattern[] = "/tmp/zd_bench_appcoreXXXXXX";
    root = mkdtemp(pattern);
    // Both variables are set before the first save below, and the final 1 overrides any value
    // inherited from the shell, so the user's own settings are not the ones used.
    setenv("XDG_CONFIG_HOME", (root + "/user").c_str(), 1);
    setenv("ZD_MACHINE_CONFIG_DIR", (root + "/machine").c_str(), 1);
    // Every family saves a changed value once, then filler groups bring the file to 500 keys.
    VoruzoParamUnits units;
    units.SetUnit(1);
    units.Save(wxString());
    VoruzoParamColors colours;
    colours.Set(VoruzoParamColors::Crop1, wxColour(1, 2, 3));
    colours.Save(wxString());
    VoruzoParamAdvance advance;
    advance.Set(VoruzoParamAdvance::DraftMode, true);
    advance.Save(wxString());
    VoruzoParamApplication application;
    application.SetEasyMode(false);
    application.Save(wxString());
    VoruzoParamViewOrientation orientation;
    orientation.SetHeadToFeet(true);
    orientation.Save(wxString());
    VoruzoParamContext(wxFileName(wxS("/data/a.ctx"))).Save(wxString());
    // The name is part of what is saved: LoadEveryFamily must ask for the same "Frame".
    VoruzoParamWnd(1, 2, 3, 4, false).Save(wxS("Frame"));
    VoruzoParamViewIntegration(4, 3).Save(wxString());
    VoruzoParam3DTools(false).Save(wxString());
    VoruzoParamVisuExtensions ext;
    ext.m_values.autoLOD = true;
    ext.Save(wxString());
    VoruzoParamImageAdjustment(0.3, 0.6).Save(wxString());
    VoruzoParamShowCropTool(false).Save(wxString());
    VoruzoParamCutPlaneMode(1).SaveMode(wxString());
    VoruzoParamMouseMode(0, 256, 16).SaveButtons(wxString());
    VoruzoParamWorkingMode(1).Save(wxString());
    VoruzoParam3DOpacity(0.1, 0.9, 0.5).Save(wxString());
    VoruzoParamLevels(10, 20).Save(wxString());
    VoruzoParam3DFilterGauss gauss;
    gauss.m_standardDeviation = 2;
    gauss.Save(wxString());
    VoruzoParamExport exporter;
    exporter.m_useDirectory = true;
    exporter.Save(wxString());
    VoruzoParamMPR mpr;
    mpr.m_spacing = 500;
    mpr.Save(wxString());
    VoruzoParam3DScene scene;
    scene.m_quality = 2;
    scene.Save(wxString());
    VoruzoParamTemplates templates;
    templates.m_template4Views = 2;
    templates.Save(wxString());
    VoruzoParamMeasure measure(1, 7, 4, 12.5, wxColour(0, 255, 0), true, wxS("m"));
    // Ten points make this a longer entry than the scalar families write; the last one, i = 9, is
    // (13.5, 18, -4.5).
    for (int i = 0; i < 10; ++i) measure.m_points.push_back({i * 1.5, i * 2.0, -i * 0.5});
    measure.Save(wxString());
    VoruzoParamImplant implant;
    implant.m_id = 3;
    implant.m_position.assign(16, 0.25);
    implant.Save(wxString());
    // The instance is dropped before the file is read and rewritten behind its back, so the next
    // use of the configuration starts from the padded file.
    VoruzoConfig::DeleteInstance();
    std::ifstream in(VoruzoConfig::UserFile());
    std::string line, text;
    while (std::getline(in, line)) {
      // Any non-empty line that does not open a group counts as one key.
      if (!line.empty() && line[0] != '[') ++keys;
      // Adding the line end again makes sure the text closes with one, so the first filler header
      // starts on its own line.
      text += line + "\n";
    }
    in.close();
    // Opening for output empties the file, which is why its whole text was collected first.
    std::ofstream out(VoruzoConfig::UserFile());
    out << text;
    // Fills up in groups of at most 20 keys. From 130 keys, 370 are missing: 18 full groups and a
    // last one of 10. A file that already has 500 gets no filler.
    for (int group = 0; keys < 500; ++group) {
      out << "[Filler" << group << "]\n";
      for (int i = 0; i < 20 && keys < 500; ++i, ++keys) out << "value" << i << "=" << i * 0.1 << "\n";
    }
  }
  // Runs when the static in Env() is destroyed, after main has returned and so after the last
  // configuration instance was dropped.
  ~Environment() { std::system(("rm -rf '" + root + "'").c_str()); }
};

// Each family is a temporary that is built, loaded and discarded, so construction is part of the
// time and only the configuration instance carries over between calls. A family added to the
// constructor above needs its line here too.
void LoadEveryFamily() {
  VoruzoParamUnits().Load(wxString());
  VoruzoParamColors().Load(wxString());
  VoruzoParamAdvance().Load(wxString());
  VoruzoParamApplication().Load(wxString());
  VoruzoParamViewOrientation().Load(wxString());
  VoruzoParamContext().Load(wxString());
  VoruzoParamWnd().Load(wxS("Frame"));
  VoruzoParamViewIntegration().Load(wxString());
  VoruzoParam3DTools().Load(wxString());
  VoruzoParamVisuExtensions().Load(wxString());
  VoruzoParamImageAdjustment().Load(wxString());
  VoruzoParamShowCropTool().Load(wxString());
  VoruzoParamCutPlaneMode().Load(wxString());
  VoruzoParamMouseMode().Load(wxString());
  VoruzoParamWorkingMode().Load(wxString());
  VoruzoParam3DOpacity().Load(wxString());
  VoruzoParamLevels().Load(wxString());
  VoruzoParam3DFilterGauss().Load(wxString());
  VoruzoParamExport().Load(wxString());
  VoruzoParamMPR().Load(wxString());
  VoruzoParam3DScene().Load(wxString());
  VoruzoParamTemplates().Load(wxString());
  VoruzoParamMeasure().Load(wxString());
  VoruzoParamImplant().Load(wxString());
}

// Built on the first call rather than at program start, so wxWidgets is already initialised and a
// run that selects neither benchmark writes no files.
Environment& Env() {
  static Environment environment;
  return environment;
}

void BM_StartupLoadEveryFamily(benchmark::State& state) {
  Environment& environment = Env();
  // Read after padding, so it reports the size of the file actually loaded.
  state.counters["keys"] = environment.keys;
  for (auto _ : state) {
    VoruzoConfig::DeleteInstance();  // a new run reads the file again
    LoadEveryFamily();
  }
}
BENCHMARK(BM_StartupLoadEveryFamily)->Unit(benchmark::kMillisecond);

void BM_LoadEveryFamilyWarm(benchmark::State& state) {
  // Called only for its effect: this benchmark may be selected alone, and the file must exist
  // before the loop.
  Env();
  // The first pass after this still reads the file; its cost is spread over all the passes of the
  // loop.
  VoruzoConfig::DeleteInstance();
  for (auto _ : state) LoadEveryFamily();
}
BENCHMARK(BM_LoadEveryFamilyWarm)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchsupport::PrintFiguresAsTheyCome();
  // Must precede the benchmarks, which use wxWidgets types, and lives to the end of main, so the
  // configuration instance is dropped below while the library is still up.
  wxInitializer wx;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  VoruzoConfig::DeleteInstance();
  benchmark::Shutdown();
  return 0;
}
