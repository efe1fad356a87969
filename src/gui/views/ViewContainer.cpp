/*
 * Builds and drives the panels that each hold one view of a canvas: a toolbar above a VTK window,
 * with the buttons and lists that the view's kind allows. A table of kinds decides the controls,
 * the colours, and which volume axis gives the pixel spacing and the thickest slab. The spacing
 * and extent of the volume come in through SetVolumeSpacing and SetVolumeExtent, are reduced to
 * one spacing and one maximum thickness, and refill the lists. A user's choice goes the other way:
 * it rises from the toolbar to OnButton or OnList, is stored in the container and is passed to the
 * toolbar handler. CreateViewContainer enters each new container in a registry shared by the whole
 * process, through which the free functions find containers by window or by parent canvas.
 */
#include "gui/views/ViewContainer.h"

#include <wx/artprov.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "appcore/params/ValueParams.h"
#include "appcore/params/VoruzoParamColors.h"
#include "appcore/params/VoruzoParamMPR.h"
#include "appcore/params/VoruzoParamUnits.h"
#include "appcore/params/VoruzoParamViewIntegration.h"
#include "appcore/params/VoruzoParamViewOrientation.h"
#include "appcore/text/Units.h"
#include "gui/canvas/VtkGLPanel.h"
#include "gui/views/ViewContainerToolBar.h"
#include "gui/views/ViewKinds.h"
#include "widgets/basics/BlackComboBox.h"
#include "widgets/basics/Button.h"
#include "gui/shell/Arts.h"

using ZenaraDental::VoruzoParamColors;

namespace {

// Passed with each control added to the toolbar.
const int kGap = 4;
// Between a view's stand-in text and the view's edges.
const int kPlaceholderMargin = 10;
// Holds no orientation bit, so a kind with these options gets no orientation buttons even when a
// creation record asks for them.
const int kOptions2D = kContainerSnapshot | kContainerMaximize | kContainerDualScreen |
                       kContainerSplit | kContainerSlab | kContainerSliceOffset;

// What tells the container kinds apart: where the pixel spacing and the thickest slab come from,
// the toolbar's colours and the controls offered.
enum class Axis { None, First, Second, Third, Largest };
// One row describes one view kind. A colour index of 0 or more wins over the fixed rgb, which
// UpdateColours uses when the index is -1. The options are the upper limit of what the kind may
// show, and a creation record can ask for fewer.
struct KindRow {
  int kind;
  Axis spacing;   // the voxel spacing that is the view's pixel spacing
  Axis extent;    // the dimension that is the thickest slab, in voxels
  bool limit50mm; // the thickest slab is 50 mm whatever the volume's dimensions
  int colour;     // a VoruzoParamColors index, or -1 for `rgb`
  unsigned char rgb[3];
  int options;
};
// A kind without a row here honours no options, has no pixel spacing and gets a black toolbar. The
// in-plane spacing and the depth may lie on different axes: a coronal view takes its spacing from
// the first axis and its thickest slab from the second.
const KindRow kKindRows[] = {
    {kViewKind3D, Axis::None, Axis::None, false, -1, {128, 128, 128}, 0x4B},
    {kViewKind3DCrop, Axis::None, Axis::None, false, -1, {128, 128, 128}, 0x4B},
    {kViewKind3DOrient, Axis::None, Axis::None, false, -1, {128, 128, 128}, 0x4B},
    {kViewKind3DPano, Axis::None, Axis::None, false, -1, {128, 128, 128}, 0x4B},
    {kViewKindAxial, Axis::Third, Axis::Third, false, VoruzoParamColors::Axial, {0, 0, 0}, kOptions2D},
    {kViewKindCoronal, Axis::First, Axis::Second, false, VoruzoParamColors::Coronal, {0, 0, 0}, kOptions2D},
    {kViewKindSagittal, Axis::Second, Axis::First, false, VoruzoParamColors::Sagittal, {0, 0, 0}, kOptions2D},
    {kViewKindPanoramic, Axis::First, Axis::First, true, -1, {255, 76, 76}, kOptions2D & ~kContainerSplit},
    {kViewKindOblique, Axis::First, Axis::First, true, -1, {64, 64, 128}, kOptions2D},
    {kViewKindCrop1, Axis::None, Axis::None, false, VoruzoParamColors::Crop1, {0, 0, 0}, 0x43},
    {kViewKindCrop2, Axis::None, Axis::None, false, VoruzoParamColors::Crop2, {0, 0, 0}, 0x43},
    {kViewKindCrop3, Axis::None, Axis::None, false, VoruzoParamColors::Crop3, {0, 0, 0}, 0x43},
    {kViewKindOrient1, Axis::First, Axis::Largest, false, VoruzoParamColors::Sagittal, {0, 0, 0}, kOptions2D},
    {kViewKindOrient2, Axis::First, Axis::Largest, false, VoruzoParamColors::Coronal, {0, 0, 0}, kOptions2D},
    {kViewKindOrient3, Axis::First, Axis::Largest, false, VoruzoParamColors::Axial, {0, 0, 0}, kOptions2D},
};

// Returns null for a kind that is not in the table, so callers test the result before they use it.
const KindRow* FindKindRow(int kind) {
  for (const KindRow& row : kKindRows)
    if (row.kind == kind) return &row;
  return nullptr;
}

// A null pointer counts as the missing value for its axis alone. With Largest and a missing value
// of 0, extents of 400, 300 and null give 400. None also gives the missing value, which is how a
// kind says that it has no such axis.
double AxisValue(Axis axis, const double* x, const double* y, const double* z, double missing) {
  const double a = x ? *x : missing, b = y ? *y : missing, c = z ? *z : missing;
  switch (axis) {
    case Axis::First: return a;
    case Axis::Second: return b;
    case Axis::Third: return c;
    case Axis::Largest: return std::max(a, std::max(b, c));
    default: return missing;
  }
}

// A layout of the split list: its label, its icon and the two counts in the order in which they
// are sent to the handler.
struct SplitEntry {
  const char* label;
  const char* art;
  int first, second;
};
// The 1x1 entry must stay first, because AddSplitLists selects index 0 as the unsplit state.
const SplitEntry kSplitEntries[] = {
    {"1x1", "wxART_VIEW1x1", 1, 1}, {"3x3", "wxART_VIEW3x3", 3, 3}, {"5x5", "wxART_VIEW5x5", 5, 5},
    {"1x3", "wxART_VIEW1x3", 1, 3}, {"3x1", "wxART_VIEW3x1", 3, 1}, {"1x5", "wxART_VIEW1x5", 1, 5},
    {"5x1", "wxART_VIEW5x1", 5, 1},
};

// Split spacings as multiples of the view's pixel spacing, not lengths. At 0.5 mm per pixel the
// step 10 stands for 5 mm.
const int kSpacingSteps[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 20, 25, 30};


// The containers in order of creation, not owned here. An entry becomes null when its container is
// destroyed, so each walk over the registry has to test for null.
std::vector<VoruzoViewContainer*>& Registry() {
  static std::vector<VoruzoViewContainer*> registry;
  return registry;
}

// A list takes the width of its widest entry (its entries change with the spacing and the unit).
void FitList(ZediduGUIFramework::Basics::BlackComboBox* list) {
  // The best size is cached by wxWidgets and would still be that of the old entries.
  list->InvalidateBestSize();
  // The old minimum is dropped before the new one is measured, so that a list whose entries became
  // shorter can shrink again.
  list->SetMinSize(wxDefaultSize);
  list->SetMinSize(list->GetBestSize());
  // The neighbours of the list have to move when its width changes, and setting a minimum size
  // does not lay out the toolbar by itself.
  if (wxWindow* bar = list->GetParent()) bar->Layout();
}

// The selected index of a list, 0 when none is.
int SelectionOrFirst(const ZediduGUIFramework::Basics::BlackComboBox* list) {
  const int selection = list->GetSelection();
  return selection == wxNOT_FOUND ? 0 : selection;
}

// A refilled list can be shorter than before, for instance after a change to a thinner volume. An
// index past the new end is then ignored and the list is left as it is.
void SelectIfPresent(ZediduGUIFramework::Basics::BlackComboBox* list, int index) {
  if (index >= 0 && index < static_cast<int>(list->GetCount())) list->SetSelection(index);
}

// Searches from the end, so of two equal values the later one is found. The comparison is exact,
// also for doubles. A value that is not listed gives wxNOT_FOUND, which the setters pass on to
// clear the selection.
template <typename T>
int LastIndexOf(const std::vector<T>& values, T value) {
  for (int i = static_cast<int>(values.size()) - 1; i >= 0; --i)
    if (values[i] == value) return i;
  return wxNOT_FOUND;
}

}  // namespace

// --- value rules --------------------------------------------------------------------------------

int HonouredContainerOptions(int viewKind) {
  // The Add methods combine this mask with the options asked for, so a control appears when both
  // the creation record and the kind allow it. An unknown kind gives 0 and therefore no control.
  const KindRow* row = FindKindRow(viewKind);
  return row ? row->options : 0;
}

int ToNextOdd(double x) {
  const int whole = static_cast<int>(x);
  return whole % 2 != 0 ? whole : whole + 1;
}

// Gives a sorted list of odd thicknesses without duplicates. For a maximum of 100 in an ordinary
// view it is 1, 3, 5, 7, 11, 13, 15, 17, 21, 23, 25, 51 and 101. An even maximum is rounded up as
// well, so the last choice can exceed it by one.
std::vector<int> SlabThicknessChoices(int maxThickness, bool obliqueOrPanoramic) {
  const int n = maxThickness;
  std::vector<int> set;
  for (int t : {1, 3, 5, 7})
    if (n >= t) set.push_back(t);
  if (obliqueOrPanoramic) {
    // These views have their choices spread up to four fifths of the maximum. For 100 the fifth is
    // 20, and the factors add 3, 5, 7, 9, 11, 21, 31, 41, 61 and 81 before the maximum itself.
    const double m = n / 5.0;
    for (double f : {0.1, 0.2, 0.3, 0.4, 0.5, 1.0, 1.5, 2.0, 3.0, 4.0}) set.push_back(ToNextOdd(m * f));
  } else {
    // Ten even steps through the first quarter of the range, then one choice near the half: small
    // slabs are finely graded and thick ones coarsely.
    const double m = n / 4.0;
    for (int i = 1; i <= 10; ++i) set.push_back(ToNextOdd(m * i / 10.0));
    set.push_back(ToNextOdd(n * 0.5));
  }
  set.push_back(ToNextOdd(n));
  std::sort(set.begin(), set.end());
  // std::unique removes neighbouring duplicates and nothing else, so the sort has to come first.
  // Duplicates are common here: the fixed 1, 3, 5 and 7 often meet the computed values.
  set.erase(std::unique(set.begin(), set.end()), set.end());
  return set;
}

// The offsets are in millimetres: zero, one pixel, then the round values larger than a pixel. A
// spacing of 0.25 gives 0, 0.25, 0.3, 0.4, 0.5, 1 and 2.
std::vector<double> SliceOffsetChoices(double pixelSpacing) {
  std::vector<double> offsets;
  // Written as a negated comparison so that NaN is turned away too, along with zero and the -1
  // that marks an unknown spacing.
  if (!(pixelSpacing > 0)) return offsets;
  offsets.push_back(0.0);
  offsets.push_back(pixelSpacing);
  for (double d : {0.1, 0.2, 0.3, 0.4, 0.5, 1.0, 2.0})
    if (d > pixelSpacing) offsets.push_back(d);
  return offsets;
}

// Turns the configured spacing in micrometres into a whole number of pixels and picks the nearest
// choice. With 1000 micrometres and 0.25 mm per pixel the target is 4. A target of 12 between the
// choices 10 and 15 gives 10, and on a tie the earlier choice stays.
int DefaultSplitSpacing(const std::vector<int>& spacings, int mprSpacingMicrometres,
                        double pixelSpacing) {
  if (spacings.empty()) return 1;
  const int target = static_cast<int>(mprSpacingMicrometres / 1000.0 / pixelSpacing + 0.5);
  int best = spacings.front();
  for (int value : spacings)
    if (std::abs(value - target) < std::abs(best - target)) best = value;
  return best;
}

// --- the base -----------------------------------------------------------------------------------

VoruzoViewContainer::VoruzoViewContainer(const ViewContainerCreationRecord& record)
    : wxPanel(record.parent, record.windowId, wxDefaultPosition, wxDefaultSize,
              wxTAB_TRAVERSAL | wxNO_BORDER,
              wxString("panel") + wxString::FromUTF8(GetViewKindKeyword(record.viewKind))),
      m_toolBarHandler(record.toolBarHandler),
      m_integratedToolsHandler(record.integratedToolsHandler),
      m_viewKind(record.viewKind),
      m_layoutKind(record.layoutKind) {
  // The toolbar and the view have this panel as their parent, so wxWidgets destroys them together
  // with it. The two handlers taken from the record are not deleted by the destructor.
  m_toolBar = new VoruzoViewContainerToolBar(this, wxID_ANY, wxDefaultPosition, wxSize(-1, 24),
                                             wxTAB_TRAVERSAL, "VoruzoViewContainerToolBar");
  m_view = new VtkGLPanel(this, wxID_ANY, "panel");
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  // With a proportion of 0 the toolbar keeps its own height, and the view, with 1, takes the rest
  // of the panel.
  sizer->Add(m_toolBar, 0, wxALL | wxEXPAND | wxFIXED_MINSIZE, 0);
  sizer->Add(m_view, 1, wxALL | wxEXPAND, 0);
  SetSizer(sizer);
  SetBackgroundColour(*wxBLACK);
  m_view->SetBackgroundColour(*wxBLACK);
  // The controls are children of the toolbar: their events rise to the container.
  Bind(wxEVT_BUTTON, &VoruzoViewContainer::OnButton, this);
  Bind(wxEVT_COMBOBOX, &VoruzoViewContainer::OnList, this);
}

// The entry is set to null and not erased, so the registry neither shrinks nor moves while a loop
// over it may be running. RemoveViewContainers later drops the null entries.
VoruzoViewContainer::~VoruzoViewContainer() {
  auto& registry = Registry();
  std::replace(registry.begin(), registry.end(), this, static_cast<VoruzoViewContainer*>(nullptr));
}

// The native handle is the key by which FindViewContainerByWindow recognises a container. It is
// the handle of the inner VTK panel, not of this container.
void* VoruzoViewContainer::GetViewWindowHandle() const {
  return m_view ? reinterpret_cast<void*>(m_view->GetHandle()) : nullptr;
}

// The calls to AddControl set the order on the toolbar: snapshot, then maximize or minimize, then
// dual screen. The snapshot button is kept in a member because 2D views switch it on and off with
// the pixel spacing.
void VoruzoViewContainer::AddSnapshotMaximizeDualScreen(int options) {
  const int honoured = options & HonouredContainerOptions(m_viewKind);
  if (honoured & kContainerSnapshot) {
    m_snapshot = CreateToolBarButton(m_toolBar, kToolSnapshot, "wxART_SNAPSHOTN", "wxART_SNAPSHOTH",
                                     "wxART_SNAPSHOTD", _("View snapshot"));
    m_toolBar->AddControl(m_snapshot, kGap);
  }
  if (honoured & kContainerMaximize) {
    // Layout kinds below kLayoutSingle3D offer to maximize the view. From that value on the view
    // is taken as already shown alone, and the button leads back to the layout.
    if (m_layoutKind < kLayoutSingle3D)
      m_toolBar->AddControl(CreateToolBarButton(m_toolBar, kToolMaximize, "wxART_MAXIMIZE",
                                                "wxART_MAXIMIZEH", "wxART_MAXIMIZE", _("Maximize")),
                            kGap);
    else
      m_toolBar->AddControl(CreateToolBarButton(m_toolBar, kToolMinimize, "wxART_MINIMIZE",
                                                "wxART_MINIMIZEH", "wxART_MINIMIZE",
                                                _("Minimize view")),
                            kGap);
  }
  if (honoured & kContainerDualScreen)
    m_toolBar->AddControl(CreateToolBarButton(m_toolBar, kToolDualScreen, "wxART_MULTISCREENN",
                                              "wxART_MULTISCREENH", "wxART_MULTISCREENN",
                                              _("Dual Screen")),
                          kGap);
}

void VoruzoViewContainer::AddOrientationButtons(int options) {
  if (!(options & HonouredContainerOptions(m_viewKind) & kContainerOrientation)) return;
  const struct {
    int id;
    const char* art;
    const char* tip;
  } buttons[] = {
      {kToolSagittalOrientation, "wxART_ORIENTATIONX", "Sagittal orientation"},
      {kToolCoronalOrientation, "wxART_ORIENTATIONY", "Coronal orientation"},
      {kToolAxialOrientation, "wxART_ORIENTATIONZ", "Axial orientation"},
      {kToolPerspectiveOrientation, "wxART_ORIENTATIONO", "Perspective orientation"},
  };
  // The hover picture has the name of the normal one with an H added, so new art for this table
  // must follow that naming. The tips are plain literals in the table and are translated here,
  // when the button is made.
  for (const auto& b : buttons)
    m_toolBar->AddControl(CreateToolBarButton(m_toolBar, b.id, b.art, wxString(b.art) + "H", b.art,
                                              wxGetTranslation(b.tip)),
                          kGap);
}

void VoruzoViewContainer::AddSplitLists(int options) {
  if (!(options & HonouredContainerOptions(m_viewKind) & kContainerSplit)) return;
  m_splitList = CreateToolBarCombo(m_toolBar, kToolSplit, false, false, wxNullBitmap, wxNullBitmap,
                                   wxNullBitmap, wxNullBitmap);
  m_splitList->SetToolTip(_("Split view"));
  // The two value vectors run parallel to the list entries. OnList and SetSplit turn an index into
  // counts and back through them, so an entry must be added to the list and to both vectors
  // together.
  for (const SplitEntry& entry : kSplitEntries) {
    m_splitList->Append(entry.label, VoruzoDesign::OtherArt(entry.art));
    m_splitFirstValues.push_back(entry.first);
    m_splitSecondValues.push_back(entry.second);
  }
  m_splitList->SetSelection(0);
  m_toolBar->AddControl(m_splitList, kGap);
  FitList(m_splitList);
  m_spacingList = CreateToolBarCombo(m_toolBar, kToolSplitSpacing, true, true,
                                     VoruzoDesign::OtherArt("wxART_SLICESPACINGN"), VoruzoDesign::OtherArt("wxART_SLICESPACINGH"),
                                     VoruzoDesign::OtherArt("wxART_SLICESPACINGH"), VoruzoDesign::OtherArt("wxART_SLICESPACINGD"));
  m_spacingList->SetToolTip(_("Set split spacing"));
  m_toolBar->AddControl(m_spacingList, kGap);
  // The list must exist before this call, which does nothing without it. UpdateControls then greys
  // the spacing list out while the view is unsplit.
  RefreshSpacingChoices();
  UpdateControls();
}

void VoruzoViewContainer::AddSlabList(int options) {
  if (!(options & HonouredContainerOptions(m_viewKind) & kContainerSlab)) return;
  m_slabList = CreateToolBarCombo(m_toolBar, kToolSlab, true, true, VoruzoDesign::OtherArt("wxART_SLABTHICKNESSN"),
                                  VoruzoDesign::OtherArt("wxART_SLABTHICKNESSH"), VoruzoDesign::OtherArt("wxART_SLABTHICKNESSH"),
                                  VoruzoDesign::OtherArt("wxART_SLABTHICKNESSD"));
  m_slabList->SetToolTip(_("Set Integration"));
  m_toolBar->AddControl(m_slabList, kGap);
  // Leaves the list empty as long as the maximum thickness is 0. SetMaxThickness fills it once the
  // volume's extent is known.
  RefreshIntegrationChoices();
  UpdateControls();
}

void VoruzoViewContainer::AddSliceOffsetList(int options) {
  if (!(options & HonouredContainerOptions(m_viewKind) & kContainerSliceOffset)) return;
  m_offsetList = CreateToolBarCombo(m_toolBar, kToolSliceOffset, true, true,
                                    VoruzoDesign::OtherArt("wxART_SLICEOFFSETN"), VoruzoDesign::OtherArt("wxART_SLICEOFFSETH"),
                                    VoruzoDesign::OtherArt("wxART_SLICEOFFSETH"), VoruzoDesign::OtherArt("wxART_SLICEOFFSETD"));
  m_offsetList->SetToolTip(_("Set slices offset"));
  m_toolBar->AddControl(m_offsetList, kGap);
  // Stays empty until a positive pixel spacing is known, and SetPixelSpacing refills it then.
  RefreshSliceOffsetChoices();
}

// Turns a click into one call on the handler. Without a handler the event ends here and is not
// passed further up. Buttons with an unknown id are skipped, so that a parent window can still
// handle them.
void VoruzoViewContainer::OnButton(wxCommandEvent& event) {
  if (!m_toolBarHandler) return;
  using ZenaraDental::VoruzoParam3DAngles;
  switch (event.GetId()) {
    case kToolMaximize: m_toolBarHandler->OnViewToolBarSingleView(m_viewKind); break;
    case kToolMinimize: m_toolBarHandler->OnViewToolBarRestoreLayout(m_viewKind); break;
    case kToolSagittalOrientation:
      m_toolBarHandler->OnViewToolBarRotate(VoruzoParam3DAngles(0, 90, -90));
      break;
    // The orientation setting is loaded at each click, so a change of the setting takes effect
    // without building the toolbar again.
    case kToolCoronalOrientation: {
      ZenaraDental::VoruzoParamViewOrientation orientation;
      orientation.Load(wxString());
      m_toolBarHandler->OnViewToolBarRotate(orientation.IsFrontToBack()
                                                ? VoruzoParam3DAngles(-90, 0, 0)
                                                : VoruzoParam3DAngles(90, 180, 0));
      break;
    }
    case kToolAxialOrientation: {
      ZenaraDental::VoruzoParamViewOrientation orientation;
      orientation.Load(wxString());
      // Two settings give four cases: the second angle turns the view by 180 degrees when it is
      // not head to feet. The third angle is 0 or 180 depending on both settings, so the two
      // cannot be treated separately.
      const bool headToFeet = orientation.IsHeadToFeet(), frontToBack = orientation.IsFrontToBack();
      const VoruzoParam3DAngles angles = headToFeet ? (frontToBack ? VoruzoParam3DAngles(0, 0, 0)
                                                                   : VoruzoParam3DAngles(0, 0, 180))
                                                    : (frontToBack ? VoruzoParam3DAngles(0, 180, 180)
                                                                   : VoruzoParam3DAngles(0, 180, 0));
      m_toolBarHandler->OnViewToolBarRotate(angles);
      break;
    }
    case kToolPerspectiveOrientation:
      m_toolBarHandler->OnViewToolBarRotate(VoruzoParam3DAngles(-40, 60, 290));
      break;
    case kToolDualScreen:
      // The detached view receives the current split, spacing and thickness along with the kind,
      // so it can start in the state of this one.
      m_toolBarHandler->OnViewToolBarDetach(m_viewKind, m_splitFirst, m_splitSecond,
                                            m_splitSpacing, m_thickness);
      break;
    case kToolSnapshot: m_toolBarHandler->OnViewToolBarSnapshot(m_viewKind); break;
    default: event.Skip(); break;
  }
}

// Each list has a vector of values parallel to its entries, and the index is checked against it
// because a list without a selection reports -1. The new value is stored before the handler is
// called.
void VoruzoViewContainer::OnList(wxCommandEvent& event) {
  const int index = event.GetSelection();
  switch (event.GetId()) {
    case kToolSplit:
      if (index < 0 || index >= static_cast<int>(m_splitFirstValues.size())) return;
      m_splitFirst = m_splitFirstValues[index];
      m_splitSecond = m_splitSecondValues[index];
      // A split view shows single slices.
      if (m_splitFirst != 1 || m_splitSecond != 1) m_thickness = 1;
      // The handler is told about the split alone. The thickness that was just reset to 1 is not
      // sent as an integration change of its own.
      SendSplit();
      UpdateControls();
      break;
    case kToolSplitSpacing:
      if (index < 0 || index >= static_cast<int>(m_spacingValues.size())) return;
      m_splitSpacing = m_spacingValues[index];
      SendSplit();
      break;
    case kToolSlab:
      if (index < 0 || index >= static_cast<int>(m_thicknessValues.size())) return;
      m_thickness = m_thicknessValues[index];
      if (m_toolBarHandler)
        m_toolBarHandler->OnViewToolBarIntegration(
            ZenaraDental::VoruzoParamViewIntegration(m_viewKind, m_thickness));
      break;
    case kToolSliceOffset:
      if (index < 0 || index >= static_cast<int>(m_offsetValues.size())) return;
      m_sliceOffset = m_offsetValues[index];
      if (m_toolBarHandler)
        m_toolBarHandler->OnViewToolBarSlicing(
            ZenaraDental::VoruzoParamViewSlicing(m_viewKind, m_sliceOffset));
      break;
    default: event.Skip(); break;
  }
}

// A split message always carries both counts and the spacing, so a change of either list sends the
// complete state.
void VoruzoViewContainer::SendSplit() {
  if (m_toolBarHandler)
    m_toolBarHandler->OnViewToolBarSplit(
        ZenaraDental::VoruzoParamViewSplit(m_viewKind, m_splitFirst, m_splitSecond, m_splitSpacing));
}

// The length of one pixel in the user's unit, by which the lists multiply their pixel counts. When
// the spacing is unknown the factor is 1, so the counts stay as they are and FormatValue writes
// them as pixels.
double VoruzoViewContainer::DisplayFactor() const {
  if (!m_pixelSpacingKnown) return 1.0;
  ZenaraDental::VoruzoParamUnits units;
  units.Load(wxString());
  return ZenaraDental::MillimetresToUnit(units.GetUnit(), m_pixelSpacing);
}

// Expects a value already converted to the user's unit and adds no conversion of its own. With an
// unknown spacing a step of 5 reads "5 pxl".
wxString VoruzoViewContainer::FormatValue(double value) const {
  if (!m_pixelSpacingKnown) return wxString::Format("%d pxl", static_cast<int>(value));
  ZenaraDental::VoruzoParamUnits units;
  units.Load(wxString());
  return ZenaraDental::FormatLength(units.GetUnit(), value);
}

void VoruzoViewContainer::RefreshSpacingChoices() {
  if (!m_spacingList) return;
  // Clearing the list loses the selection, so the index is saved first. The steps are the same at
  // each refill, so the same index still means the same number of pixels and just its label
  // changes.
  const int selected = SelectionOrFirst(m_spacingList);
  m_spacingValues.clear();
  m_spacingList->Clear();
  const double factor = DisplayFactor();
  for (int v : kSpacingSteps) {
    m_spacingList->Append(FormatValue(v * factor));
    m_spacingValues.push_back(v);
  }
  SelectIfPresent(m_spacingList, selected);
  FitList(m_spacingList);
}

void VoruzoViewContainer::RefreshIntegrationChoices() {
  // A maximum of 0 means that no extent is known, and the list then keeps what it had.
  if (!m_slabList || m_maxThickness == 0) return;
  const int selected = SelectionOrFirst(m_slabList);
  m_thicknessValues.clear();
  m_slabList->Clear();
  const double factor = DisplayFactor();
  const bool oblique = m_viewKind == kViewKindOblique || m_viewKind == kViewKindPanoramic;
  // The choices depend on the maximum, so here the position in the list is carried over and not
  // the thickness. Labels and values are added in step because OnList reads the value by index.
  for (int t : SlabThicknessChoices(m_maxThickness, oblique)) {
    m_slabList->Append(FormatValue(t * factor));
    m_thicknessValues.push_back(t);
  }
  SelectIfPresent(m_slabList, selected);
  FitList(m_slabList);
}

void VoruzoViewContainer::RefreshSliceOffsetChoices() {
  // The spacing itself is one of the choices, so without a positive one there is nothing to offer.
  if (!m_offsetList || !(m_pixelSpacing > 0)) return;
  const int selected = SelectionOrFirst(m_offsetList);
  m_offsetValues.clear();
  m_offsetList->Clear();
  ZenaraDental::VoruzoParamUnits units;
  units.Load(wxString());
  for (double offset : SliceOffsetChoices(m_pixelSpacing)) {
    // Offsets are already in millimetres and are converted directly, not multiplied by
    // DisplayFactor as pixel counts are. The zero comes from a literal in SliceOffsetChoices, so
    // the exact comparison holds, and it is shown as dashes.
    m_offsetList->Append(offset == 0.0
                             ? wxString("---")
                             : FormatValue(ZenaraDental::MillimetresToUnit(units.GetUnit(), offset)));
    m_offsetValues.push_back(offset);
  }
  SelectIfPresent(m_offsetList, selected);
  FitList(m_offsetList);
}

// Needs the values filled by RefreshSpacingChoices. Where the toolbar has no spacing list the
// vector is empty and the split spacing is left alone.
void VoruzoViewContainer::PickDefaultSpacing() {
  if (m_spacingValues.empty()) return;
  ZenaraDental::VoruzoParamMPR mpr;
  mpr.Load(wxString());
  m_splitSpacing = DefaultSplitSpacing(m_spacingValues, mpr.m_spacing, m_pixelSpacing);
}

// Splitting and slab integration exclude each other: the spacing list is usable in a split view,
// the slab list in an unsplit one.
void VoruzoViewContainer::UpdateControls() {
  const bool unsplit = m_splitFirst == 1 && m_splitSecond == 1;
  if (m_spacingList) {
    m_spacingList->Enable(!unsplit);
    m_spacingList->Refresh();
  }
  if (m_slabList) {
    m_slabList->Enable(unsplit);
    // OnList resets the thickness to 1 when the view is split. Back at 1x1 the list must show
    // that, and the first entry is the thickness 1 because the choices are sorted.
    if (unsplit && m_thickness == 1 && m_slabList->GetCount() > 0) m_slabList->SetSelection(0);
    m_slabList->Refresh();
  }
}

// The base class takes no notice of the volume or the colours. The 3D and 2D classes override
// these three methods.
void VoruzoViewContainer::SetVolumeSpacing(const double*, const double*, const double*) {}
void VoruzoViewContainer::SetVolumeExtent(const double*, const double*, const double*) {}
void VoruzoViewContainer::UpdateColours() {}

// Returns false and changes nothing when there are no tools, no parent, no sizer or a null
// argument.
bool VoruzoViewContainer::ShowIntegratedTools(const bool* show) {
  wxWindow* parent = GetParent();
  wxSizer* sizer = m_integratedTools ? m_integratedTools->GetContainingSizer() : nullptr;
  if (!m_integratedTools || !parent || !sizer || !show) return false;
  m_integratedTools->Show(*show);
  sizer->Layout();
  // Showing or hiding a child does not change the parent's size, so wxWidgets sends no size event
  // for it. One with the unchanged size is processed here at once, so that the parent arranges its
  // children before this method returns.
  wxSizeEvent size(parent->GetClientSize(), parent->GetId());
  size.SetEventObject(parent);
  parent->GetEventHandler()->ProcessEvent(size);
  return true;
}

// Takes fractions and keeps them as whole percents, rounded by adding a half: 0.333 becomes 33,
// and GetRectPercent gives back 0.33. A null pointer stores 0 for that side.
void VoruzoViewContainer::SetRectPercent(const double* left, const double* top,
                                         const double* width, const double* height) {
  const double* values[4] = {left, top, width, height};
  for (int i = 0; i < 4; ++i) m_rect[i] = values[i] ? static_cast<int>(*values[i] * 100.0 + 0.5) : 0;
}

void VoruzoViewContainer::GetRectPercent(double* left, double* top, double* width,
                                         double* height) const {
  // Callers may pass null for the values they do not need.
  double* out[4] = {left, top, width, height};
  for (int i = 0; i < 4; ++i)
    if (out[i]) *out[i] = m_rect[i] / 100.0;
}

void VoruzoViewContainer::SetPixelSpacing(const double* spacing) {
  if (!spacing) return;
  m_pixelSpacing = *spacing;
  // The value -1 marks an unknown spacing. The flag has to be set before the refreshes below,
  // since DisplayFactor and FormatValue read it for the labels.
  m_pixelSpacingKnown = *spacing != -1.0;
  RefreshSpacingChoices();
  RefreshIntegrationChoices();
  RefreshSliceOffsetChoices();
  // Comes last because it chooses among the spacing values that were just refilled.
  PickDefaultSpacing();
}

// The maximum is a count of pixels, not a length. Null leaves the previous one in force, while 0
// is stored but does not empty the list.
void VoruzoViewContainer::SetMaxThickness(const int* pixels) {
  if (!pixels) return;
  m_maxThickness = *pixels;
  RefreshIntegrationChoices();
}

// Sets the state from the program and does not call the handler, unlike a choice made in the list.
// Counts without an entry, such as 2 by 2, clear the selection but are still stored.
void VoruzoViewContainer::SetSplit(int firstCount, int secondCount) {
  if (!m_splitList) return;
  int found = wxNOT_FOUND;
  for (int i = static_cast<int>(m_splitFirstValues.size()) - 1; i >= 0 && found == wxNOT_FOUND; --i)
    if (m_splitFirstValues[i] == firstCount && m_splitSecondValues[i] == secondCount) found = i;
  m_splitList->SetSelection(found);
  m_splitFirst = firstCount;
  m_splitSecond = secondCount;
  UpdateControls();
}

// Like the next two setters, this does nothing when the toolbar lacks the list, and it stores a
// value that is not listed while showing no selection.
void VoruzoViewContainer::SetSpacing(int spacing) {
  if (!m_spacingList) return;
  m_spacingList->SetSelection(LastIndexOf(m_spacingValues, spacing));
  m_splitSpacing = spacing;
}

void VoruzoViewContainer::SetIntegration(int thickness) {
  if (!m_slabList) return;
  m_slabList->SetSelection(LastIndexOf(m_thicknessValues, thickness));
  m_thickness = thickness;
}

// Offsets are matched exactly, so a caller should pass a value that the list itself supplied. With
// a pixel spacing of 0.25 the list has no 0.2, and that offset would show no selection.
void VoruzoViewContainer::SetSliceOffset(double offset) {
  if (!m_offsetList) return;
  m_offsetList->SetSelection(LastIndexOf(m_offsetValues, offset));
  m_sliceOffset = offset;
}

// FormatValue loads the unit setting anew, so this call is enough to show a changed unit in the
// three lists.
void VoruzoViewContainer::RefreshChoices() {
  RefreshSpacingChoices();
  RefreshIntegrationChoices();
  RefreshSliceOffsetChoices();
  if (m_toolBar) m_toolBar->Layout();
}

void VoruzoViewContainer::ForwardToIntegratedTools(const ZenaraDental::VoruzoParameter& parameter) {
  if (!m_integratedTools) return;
  const wxWindowList& children = m_integratedTools->GetChildren();
  if (children.empty()) return;
  // The tools must be the first child of the panel and implement this interface. With another
  // first child the parameter is dropped silently.
  if (auto* tools = dynamic_cast<VoruzoCore::IIntegratedToolsBase*>(children.front()))
    tools->SetParameter(parameter);
}

void VoruzoViewContainer::RefreshView() {
  if (m_view) m_view->Refresh(true);
}

void VoruzoViewContainer::EnableToolBar(bool enable) {
  if (m_toolBar) m_toolBar->Enable(enable);
}

void VoruzoViewContainer::SetToolBarColours(const wxColour& frame, const wxColour& background) {
  if (m_toolBar) m_toolBar->SetColours(frame, background);
}

void VoruzoViewContainer::ShowPlaceholder(const wxString& text) {
  // A second call while a text is showing is ignored, so the first text stays until
  // HidePlaceholder.
  if (m_placeholder) return;
  // The VTK panel is hidden and not destroyed, so its native handle remains valid and the
  // container can still be found by it.
  m_view->Hide();
  auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER, "panel");
  panel->SetBackgroundColour(*wxBLACK);
  auto* label = new wxStaticText(panel, wxID_ANY, text, wxDefaultPosition, wxDefaultSize,
                                 wxALIGN_CENTRE_HORIZONTAL, "staticText");
  label->SetForegroundColour(wxColour(160, 160, 160));
  // Written in lines as wide as the view, read whole in a narrow cell (the curved page's 3D
  // cell cut it in the middle of a word).
  panel->Bind(wxEVT_SIZE, [panel, label, text](wxSizeEvent& event) {
    // Skipping lets the default handling run as well, which lays out the panel's sizer.
    event.Skip();
    const int width = panel->GetClientSize().x - 2 * kPlaceholderMargin;
    if (width <= 0) return;
    // Wrap puts line breaks into the label itself. Starting again from the whole text lets the
    // lines grow longer when the view becomes wider.
    label->SetLabel(text);
    label->Wrap(width);
  });
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->AddStretchSpacer(1);
  sizer->Add(label, 0, wxALIGN_CENTER | wxALL, kPlaceholderMargin);
  sizer->AddStretchSpacer(1);
  panel->SetSizer(sizer);
  // The panel takes over the view's place in the sizer with its proportion and flags, and
  // HidePlaceholder reverses the exchange.
  GetSizer()->Replace(m_view, panel);
  m_placeholder = panel;
  Layout();
}

void VoruzoViewContainer::HidePlaceholder() {
  if (!m_placeholder) return;
  // The exchange must come before the panel is destroyed: the panel marks the place in the sizer
  // to which the view returns.
  GetSizer()->Replace(m_placeholder, m_view);
  m_placeholder->Destroy();
  m_placeholder = nullptr;
  m_view->Show();
  Layout();
  m_view->Refresh();
}

// --- the 3D kinds ---------------------------------------------------------------------------------

Voruzo3DViewContainer::Voruzo3DViewContainer(const ViewContainerCreationRecord& record)
    : VoruzoViewContainer(record) {
  if (record.integratedToolsCreator && !m_integratedTools) {
    m_integratedTools = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                    wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    // The tools start hidden, and ShowIntegratedTools reveals them.
    m_integratedTools->Hide();
    record.integratedToolsCreator->CreateIntegratedTools(m_integratedTools, m_viewKind);
    GetSizer()->Add(m_integratedTools, 0, wxEXPAND | wxBOTTOM, 5);
  }
  m_toolBar->SetCorner(false);
  // Runs after the tools panel is made, because the panel receives the background colour as well.
  UpdateColours();
  AddSnapshotMaximizeDualScreen(record.containerOptions);
  AddOrientationButtons(record.containerOptions);
}

void Voruzo3DViewContainer::SetVolumeSpacing(const double*, const double*, const double*) {
  // A 3D view has no single pixel spacing, so whatever the volume says it is marked as unknown.
  const double unset = -1.0;
  SetPixelSpacing(&unset);
}

void Voruzo3DViewContainer::SetVolumeExtent(const double*, const double*, const double*) {
  // A 3D view has no slab, so its maximum thickness stays at 0.
  const int none = 0;
  SetMaxThickness(&none);
}

void Voruzo3DViewContainer::UpdateColours() {
  VoruzoParamColors colours;
  colours.Load(wxString());
  const wxColour background = colours.Get(VoruzoParamColors::Background3D);
  SetToolBarColours(wxColour(128, 128, 128), background);
  if (m_integratedTools) m_integratedTools->SetBackgroundColour(background);
}

// --- the 2D kinds ---------------------------------------------------------------------------------

Voruzo2DViewContainer::Voruzo2DViewContainer(const ViewContainerCreationRecord& record)
    : VoruzoViewContainer(record) {
  AddSnapshotMaximizeDualScreen(record.containerOptions);
  // The crop kinds stay black until the canvas gives them their colours.
  const KindRow* row = FindKindRow(m_viewKind);
  // Kinds without a slab list, which in the table are the three crop kinds among the 2D ones, end
  // here with the shared buttons and get none of the lists.
  if (!row || (row->options & kContainerSlab) == 0) return;
  UpdateColours();
  // The calls set the order of the lists on the toolbar: split and its spacing, then slab, then
  // slice offset.
  AddSplitLists(record.containerOptions);
  AddSlabList(record.containerOptions);
  AddSliceOffsetList(record.containerOptions);
}

void Voruzo2DViewContainer::SetVolumeSpacing(const double* x, const double* y, const double* z) {
  const KindRow* row = FindKindRow(m_viewKind);
  // A missing axis pointer, or a kind without a spacing axis, gives -1, which SetPixelSpacing
  // takes as unknown.
  const double spacing = row ? AxisValue(row->spacing, x, y, z, -1.0) : -1.0;
  SetPixelSpacing(&spacing);
  if (row && row->limit50mm && spacing > 0) {
    // The thickest slab of these views is 50 mm.
    const int thickness = static_cast<int>(50.0 / spacing);
    SetMaxThickness(&thickness);
  }
}

void Voruzo2DViewContainer::SetVolumeExtent(const double* x, const double* y, const double* z) {
  const KindRow* row = FindKindRow(m_viewKind);
  // For the orientation views the largest dimension counts, since their planes can be turned: a
  // volume of 400 by 300 by 500 voxels allows 500. A missing dimension counts as 0.
  const int thickness = row ? static_cast<int>(AxisValue(row->extent, x, y, z, 0.0)) : 0;
  SetMaxThickness(&thickness);
}

void Voruzo2DViewContainer::UpdateColours() {
  const KindRow* row = FindKindRow(m_viewKind);
  if (!row) {
    SetToolBarColours(*wxBLACK, *wxBLACK);
    return;
  }
  wxColour frame(row->rgb[0], row->rgb[1], row->rgb[2]);
  // An index of 0 or more takes the colour from the user's colour settings. With -1, as for the
  // panoramic view, the fixed colour of the row stays.
  if (row->colour >= 0) {
    VoruzoParamColors colours;
    colours.Load(wxString());
    frame = colours.Get(static_cast<VoruzoParamColors::Index>(row->colour));
  }
  SetToolBarColours(frame, *wxBLACK);
}

void Voruzo2DViewContainer::SetPixelSpacing(const double* spacing) {
  // The base call must come first, because it sets the flag that IsPixelSpacingKnown reports for
  // the snapshot button.
  VoruzoViewContainer::SetPixelSpacing(spacing);
  // A snapshot needs the view's pixel size.
  if (spacing && GetSnapshotButton()) GetSnapshotButton()->Enable(IsPixelSpacingKnown());
}

// --- the registry ---------------------------------------------------------------------------------

VoruzoViewContainer* CreateViewContainer(const ViewContainerCreationRecord& record) {
  // Returns null for an unknown kind and registers nothing. Otherwise the container is a child
  // window of the record's parent, and the registry keeps a plain pointer that the destructor
  // clears.
  VoruzoViewContainer* container = nullptr;
  switch (record.viewKind) {
    case kViewKind3D: case kViewKind3DCrop: case kViewKind3DOrient: case kViewKind3DPano:
      container = new Voruzo3DViewContainer(record);
      break;
    case kViewKindAxial: container = new VoruzoAxialContainer(record); break;
    case kViewKindCoronal: container = new VoruzoCoronalContainer(record); break;
    case kViewKindSagittal: container = new VoruzoSagittalContainer(record); break;
    case kViewKindPanoramic: container = new VoruzoPanoramicContainer(record); break;
    case kViewKindOblique: container = new VoruzoOblicContainer(record); break;
    case kViewKindCrop1: container = new VoruzoCrop1Container(record); break;
    case kViewKindCrop2: container = new VoruzoCrop2Container(record); break;
    case kViewKindCrop3: container = new VoruzoCrop3Container(record); break;
    case kViewKindOrient1: container = new VoruzoOrient1Container(record); break;
    case kViewKindOrient2: container = new VoruzoOrient2Container(record); break;
    case kViewKindOrient3: container = new VoruzoOrient3Container(record); break;
    default: return nullptr;
  }
  Registry().push_back(container);
  return container;
}

VoruzoViewContainer* FindViewContainerByWindow(void* nativeHandle) {
  for (VoruzoViewContainer* c : Registry())
    if (c && c->GetViewWindowHandle() == nativeHandle) return c;
  return nullptr;
}

void SetViewContainersToolBarHandler(wxWindow* canvas, VoruzoViewToolBarNotificationHandler* handler) {
  for (VoruzoViewContainer* c : Registry())
    if (c && c->GetParent() == canvas) c->SetToolBarHandler(handler);
}

// The mask selects the view kinds. The result is the number of containers that were asked to
// redraw.
int RefreshViewContainers(wxWindow* canvas, int mask) {
  int count = 0;
  for (VoruzoViewContainer* c : Registry()) {
    if (c && c->GetParent() == canvas && ViewKindInMask(c->GetViewKind(), mask)) {
      c->RefreshView();
      ++count;
    }
  }
  return count;
}

// Returns a copy in order of creation. The pointers are not owned, and the copy is not updated
// when a container is destroyed later.
std::vector<VoruzoViewContainer*> GetViewContainers(wxWindow* canvas) {
  std::vector<VoruzoViewContainer*> out;
  for (VoruzoViewContainer* c : Registry())
    if (c && c->GetParent() == canvas) out.push_back(c);
  return out;
}

// Takes the canvas's containers out of the registry and, when asked, destroys them. Without
// destroy the windows live on, but the lookup functions no longer find them.
void RemoveViewContainers(wxWindow* canvas, bool destroy) {
  std::vector<VoruzoViewContainer*> copy;
  // The registry is emptied first and the containers of other canvases are put back in their old
  // order. A destructor that runs during the loop searches the registry and not this copy, so the
  // sequence being walked does not change.
  copy.swap(Registry());
  for (VoruzoViewContainer* c : copy) {
    if (!c) continue;
    if (c->GetParent() != canvas) {
      Registry().push_back(c);
    } else if (destroy) {
      c->Destroy();
    }
  }
}
