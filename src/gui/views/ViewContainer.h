// A view container frames one view of a canvas layout: a 24-pixel toolbar above the black view
// window in which the view is rendered. Its buttons and lists (snapshot, maximise, dual screen,
// 3D orientations, split, split spacing, slab thickness, slice offset) turn the user's choices
// into requests of the view's toolbar handler; the canvas pushes changes made elsewhere back.
// The factory makes the container of a view kind and keeps every container in one registry.
#pragma once

#include <wx/panel.h>

#include <vector>

#include "gui/tools/IntegratedTools.h"

struct GuiTestAccess;
class VtkGLPanel;
class VoruzoViewContainerToolBar;
namespace ZediduGUIFramework {
namespace Basics {
class BlackComboBox;
class Button;
}  // namespace Basics
}  // namespace ZediduGUIFramework
namespace ZenaraDental {
class VoruzoParam3DAngles;
class VoruzoParamViewIntegration;
class VoruzoParamViewSlicing;
class VoruzoParamViewSplit;
class VoruzoParameter;
}  // namespace ZenaraDental

// The container toolbars' requests, implemented by the 3D view.
class VoruzoViewToolBarNotificationHandler {
 public:
  virtual ~VoruzoViewToolBarNotificationHandler() = default;
  virtual void OnViewToolBarSingleView(int viewKind) = 0;
  virtual void OnViewToolBarRestoreLayout(int viewKind) = 0;
  virtual void OnViewToolBarSplit(const ZenaraDental::VoruzoParamViewSplit& split) = 0;
  virtual void OnViewToolBarIntegration(const ZenaraDental::VoruzoParamViewIntegration& slab) = 0;
  virtual void OnViewToolBarSlicing(const ZenaraDental::VoruzoParamViewSlicing& slicing) = 0;
  virtual void OnViewToolBarRotate(const ZenaraDental::VoruzoParam3DAngles& angles) = 0;
  virtual void OnViewToolBarDetach(int viewKind, int firstCount, int secondCount, int spacing,
                                   int thickness) = 0;
  virtual void OnViewToolBarSnapshot(int viewKind) = 0;
};

// What the layout callback hands to the factory.
struct ViewContainerCreationRecord {
  int viewKind = 0;
  int layoutKind = 22;
  VoruzoViewToolBarNotificationHandler* toolBarHandler = nullptr;
  VoruzoCore::IIntegratedToolsCreator* integratedToolsCreator = nullptr;
  VoruzoCore::IIntegratedToolsNotificationHanlder* integratedToolsHandler = nullptr;
  wxWindow* parent = nullptr;
  int windowId = -1;
  int x = -1, y = -1, width = -1, height = -1;
  int containerOptions = 0x5F;
};

// Option bits choosing the toolbar controls; the main window's views get 0x5F, a floating
// frame's 0x5C.
enum ViewContainerOption : int {
  kContainerMaximize = 0x01, kContainerDualScreen = 0x02, kContainerSplit = 0x04,
  kContainerOrientation = 0x08, kContainerSlab = 0x10, kContainerSliceOffset = 0x20,
  kContainerSnapshot = 0x40,
};

// Window ids of the toolbar controls (their events reach the container by these ids).
enum ViewToolBarId : int {
  kToolMaximize = 0, kToolMinimize = 1, kToolSplit = 2, kToolSplitSpacing = 3,
  kToolSagittalOrientation = 4, kToolCoronalOrientation = 5, kToolAxialOrientation = 6,
  kToolPerspectiveOrientation = 7, kToolDualScreen = 8, kToolSlab = 9, kToolSliceOffset = 10,
  kToolSnapshot = 11,
};

// The option bits a container of the view kind honours.
int HonouredContainerOptions(int viewKind);
// x itself when its integer part is odd, else the next odd integer above it.
int ToNextOdd(double x);
// The odd slab thicknesses (voxels) offered up to `maxThickness`; the oblique and panoramic
// kinds follow their own steps.
std::vector<int> SlabThicknessChoices(int maxThickness, bool obliqueOrPanoramic);
// The slice offsets (mm) offered for a pixel spacing: 0 ("---"), the spacing itself, then
// 0.1, 0.2, 0.3, 0.4, 0.5, 1 and 2 when above it. Empty for a spacing not above 0.
std::vector<double> SliceOffsetChoices(double pixelSpacing);
// The split spacing (slices) nearest to the MPR spacing (micrometres) at a pixel spacing, the
// smaller one on a tie.
int DefaultSplitSpacing(const std::vector<int>& spacings, int mprSpacingMicrometres,
                        double pixelSpacing);

class VoruzoViewContainer : public wxPanel {
 public:
  explicit VoruzoViewContainer(const ViewContainerCreationRecord& record);
  ~VoruzoViewContainer() override;

  int GetViewKind() const { return m_viewKind; }
  VtkGLPanel* GetViewWindow() const { return m_view; }
  VoruzoViewContainerToolBar* GetToolBar() const { return m_toolBar; }
  // Native handle of the view window (0 without one).
  void* GetViewWindowHandle() const;

  virtual void SetVolumeSpacing(const double* x, const double* y, const double* z);
  virtual void SetVolumeExtent(const double* x, const double* y, const double* z);
  virtual void UpdateColours();
  // Shows or hides the integrated-tools panel; false when there is none to show.
  virtual bool ShowIntegratedTools(const bool* show);
  // Stored as whole hundredths: the value times 100 plus 0.5, truncated.
  virtual void SetRectPercent(const double* left, const double* top, const double* width,
                              const double* height);
  virtual void GetRectPercent(double* left, double* top, double* width, double* height) const;
  virtual void SetPixelSpacing(const double* spacing);
  virtual void SetMaxThickness(const int* pixels);

  // The canvas reflects a change made elsewhere: the list selects the last entry of the value
  // (none when absent) and the value is kept; nothing is sent.
  void SetSplit(int firstCount, int secondCount);
  void SetSpacing(int spacing);
  void SetIntegration(int thickness);
  void SetSliceOffset(double offset);
  // The split-spacing, slab and offset lists rebuilt (after a change of unit).
  void RefreshChoices();
  void ForwardToIntegratedTools(const ZenaraDental::VoruzoParameter& parameter);

  void SetToolBarHandler(VoruzoViewToolBarNotificationHandler* handler) { m_toolBarHandler = handler; }
  void RefreshView();
  void EnableToolBar(bool enable);
  double GetPixelSpacing() const { return m_pixelSpacing; }
  bool IsPixelSpacingKnown() const { return m_pixelSpacingKnown; }
  int GetMaxThickness() const { return m_maxThickness; }
  int GetSplitSpacing() const { return m_splitSpacing; }
  int GetThickness() const { return m_thickness; }
  double GetSliceOffset() const { return m_sliceOffset; }
  ZediduGUIFramework::Basics::BlackComboBox* GetSplitList() const { return m_splitList; }
  ZediduGUIFramework::Basics::BlackComboBox* GetSpacingList() const { return m_spacingList; }
  ZediduGUIFramework::Basics::BlackComboBox* GetSlabList() const { return m_slabList; }
  ZediduGUIFramework::Basics::BlackComboBox* GetSliceOffsetList() const { return m_offsetList; }
  ZediduGUIFramework::Basics::Button* GetSnapshotButton() const { return m_snapshot; }
  const std::vector<int>& GetSpacingValues() const { return m_spacingValues; }
  const std::vector<int>& GetThicknessValues() const { return m_thicknessValues; }
  const std::vector<double>& GetOffsetValues() const { return m_offsetValues; }
  wxWindow* GetIntegratedToolsPanel() const { return m_integratedTools; }
  // The view the integrated tools report to (null: none).
  VoruzoCore::IIntegratedToolsNotificationHanlder* GetIntegratedToolsHandler() const { return m_integratedToolsHandler; }
  // Shows a line of text over the black view when no view can be shown there.
  void ShowPlaceholder(const wxString& text);
  // The view again in place of the text.
  void HidePlaceholder();
  bool HasPlaceholder() const { return m_placeholder != nullptr; }
  // The panel that stands in for the view while a text is shown; null otherwise.
  wxWindow* GetPlaceholder() const { return m_placeholder; }

 protected:
  // The toolbar's controls; each added only when the option bit is honoured and given.
  void AddSnapshotMaximizeDualScreen(int options);
  void AddOrientationButtons(int options);
  void AddSplitLists(int options);
  void AddSlabList(int options);
  void AddSliceOffsetList(int options);
  void SetToolBarColours(const wxColour& frame, const wxColour& background);
  void UpdateControls();

  VoruzoViewToolBarNotificationHandler* m_toolBarHandler;
  VoruzoCore::IIntegratedToolsNotificationHanlder* m_integratedToolsHandler;
  VoruzoViewContainerToolBar* m_toolBar = nullptr;
  VtkGLPanel* m_view = nullptr;
  wxWindow* m_integratedTools = nullptr;
  wxWindow* m_placeholder = nullptr;
  int m_viewKind;
  int m_layoutKind;

 private:
  // The window tests read the split the lists stand at.
  friend struct ::GuiTestAccess;
  void OnButton(wxCommandEvent& event);
  void OnList(wxCommandEvent& event);
  void SendSplit();
  double DisplayFactor() const;
  wxString FormatValue(double value) const;
  void RefreshSpacingChoices();
  void RefreshIntegrationChoices();
  void RefreshSliceOffsetChoices();
  void PickDefaultSpacing();

  int m_splitFirst = 1, m_splitSecond = 1;
  int m_splitSpacing = 1;
  int m_thickness = 1;
  double m_sliceOffset = 0.0;
  double m_pixelSpacing = -1.0;
  bool m_pixelSpacingKnown = false;
  int m_maxThickness = 0;
  ZediduGUIFramework::Basics::BlackComboBox* m_splitList = nullptr;
  ZediduGUIFramework::Basics::BlackComboBox* m_spacingList = nullptr;
  ZediduGUIFramework::Basics::BlackComboBox* m_slabList = nullptr;
  ZediduGUIFramework::Basics::BlackComboBox* m_offsetList = nullptr;
  std::vector<int> m_spacingValues;
  std::vector<int> m_splitFirstValues, m_splitSecondValues;
  std::vector<int> m_thicknessValues;
  std::vector<double> m_offsetValues;
  ZediduGUIFramework::Basics::Button* m_snapshot = nullptr;
  int m_rect[4] = {0, 0, 0, 0};
};

// The 3D kinds (3D, 3D crop, 3D oriented, 3D panoramic): a grey toolbar on the 3D background,
// the four orientation buttons, and the integrated-tools panel under the view.
class Voruzo3DViewContainer : public VoruzoViewContainer {
 public:
  explicit Voruzo3DViewContainer(const ViewContainerCreationRecord& record);
  void SetVolumeSpacing(const double*, const double*, const double*) override;
  void SetVolumeExtent(const double*, const double*, const double*) override;
  void UpdateColours() override;
};

// The 2D kinds: black toolbars with the view's colour in the corner, the split, slab and
// slice-offset lists their kind offers, and the snapshot button enabled once the pixel spacing
// is known.
class Voruzo2DViewContainer : public VoruzoViewContainer {
 public:
  explicit Voruzo2DViewContainer(const ViewContainerCreationRecord& record);
  void SetVolumeSpacing(const double* x, const double* y, const double* z) override;
  void SetVolumeExtent(const double* x, const double* y, const double* z) override;
  void UpdateColours() override;
  void SetPixelSpacing(const double* spacing) override;
};

// One 2D class per view kind; what differs between them is in the rows of ViewContainer.cpp.
template <int Kind>
class Voruzo2DKindContainer : public Voruzo2DViewContainer {
 public:
  explicit Voruzo2DKindContainer(const ViewContainerCreationRecord& record)
      : Voruzo2DViewContainer(record) {}
};
using VoruzoAxialContainer = Voruzo2DKindContainer<4>;
using VoruzoCoronalContainer = Voruzo2DKindContainer<8>;
using VoruzoSagittalContainer = Voruzo2DKindContainer<16>;
using VoruzoPanoramicContainer = Voruzo2DKindContainer<32>;
using VoruzoOblicContainer = Voruzo2DKindContainer<64>;
using VoruzoCrop1Container = Voruzo2DKindContainer<128>;
using VoruzoCrop2Container = Voruzo2DKindContainer<256>;
using VoruzoCrop3Container = Voruzo2DKindContainer<512>;
using VoruzoOrient1Container = Voruzo2DKindContainer<1024>;
using VoruzoOrient2Container = Voruzo2DKindContainer<2048>;
using VoruzoOrient3Container = Voruzo2DKindContainer<4096>;

// --- the view-container registry -----------------------------------------------------------

VoruzoViewContainer* CreateViewContainer(const ViewContainerCreationRecord& record);
VoruzoViewContainer* FindViewContainerByWindow(void* nativeHandle);
void SetViewContainersToolBarHandler(wxWindow* canvas, VoruzoViewToolBarNotificationHandler* handler);
int RefreshViewContainers(wxWindow* canvas, int mask);
std::vector<VoruzoViewContainer*> GetViewContainers(wxWindow* canvas);
void RemoveViewContainers(wxWindow* canvas, bool destroy);
