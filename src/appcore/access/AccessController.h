// What the user interface offers in the easy and the advanced mode: which notebook pages exist,
// which tool panels each page shows and which features (buttons, sections) the panels may show.
// Filled once at start-up from the mode; asked by the main frame and the tool panels.
#pragma once

#include <map>
#include <vector>

namespace VoruzoCore {

// Notebook pages and tool panels named by the tables.
enum AccessPage : int { kPage4Views = 0, kPageCurvedSlicing = 1, kPageObliqueSlicing = 2 };
enum AccessPanel : int { kPanelAdjustment = 0, kPanelFunction = 1, kPanelExport = 2 };

// Feature ids of the panels.
enum AccessFeature : unsigned {
  kFeatureMouseBasic = 0,
  kFeatureMouseFull = 1,
  kFeatureMpr = 2,
  kFeature3DBasic = 3,
  kFeature3DFull = 4,
  kFeatureCutPlaneDisplay = 5,
  kFeaturePrint = 6,
  kFeatureMultiViewPrint = 7,
  kFeatureScreenShot = 8,
  kFeatureScreenShotFolder = 9,
  kFeatureSelect = 10,
  kFeatureArch = 11,
  kFeatureAutoArch = 12,
  kFeatureCanal = 13,
  kFeatureImplant = 14,
  kFeatureMeasure = 15,
  kFeatureMultipleMeasure = 16,
  kFeaturePolyline = 17,
  kFeatureMultiplePolyline = 18,
  kFeatureAngle = 19,
  kFeatureMultipleAngle = 20,
  kFeatureSegmentation = 21,
  kFeatureSlicingTool = 22,
  kFeatureBurnCd = 23,
};

enum AccessMode : int { kAccessEasy = 0, kAccessAdvanced = 1 };

class AccessController {
 public:
  // The instance, created empty on first use (nothing allowed until a mode is set).
  static AccessController* GetInstance();
  // Deletes the instance when there is one; the pointer is cleared in every case.
  static void DeleteInstance();

  AccessController(const AccessController&) = delete;
  AccessController& operator=(const AccessController&) = delete;
  virtual ~AccessController() = default;

  // 0 easy, 1 advanced (true); any other mode leaves the tables empty (false).
  bool SetMode(int mode);
  bool HasPage(int page) const;
  bool HasPanel(int page, int panel) const;
  // The page exists and one of its panel lists holds the id.
  bool IsAllowed(int page, unsigned id) const;
  bool IsAnyMeasureAllowed(int page) const;
  bool IsAnyArchAllowed(int page) const;

 private:
  AccessController() = default;
  std::map<int, std::map<int, std::vector<unsigned>>> m_pages;
};

// The shell sets the start-up mode from the easy-mode flag of VoruzoParamApplication (advanced
// when the settings cannot be read).

}  // namespace VoruzoCore
