/*
 * Routes the visualisation library's callbacks along three ways. Progress, cursor values and
 * refusals are turned into text and posted through the message dispatcher; the palette question is
 * answered on the spot from the rendering manager; the rest is handed to the registered listeners.
 * A forwarded event goes through ToAll, which tells each listener, or through ToFirst, which tells
 * the one registered earliest, so the order of AddListener calls decides who answers questions
 * such as StoreObject3D. On the way, integer flags become booleans and some null pointers are
 * dropped.
 */
#include "appcore/bridge/VoruzoVisuNotifier.h"

#include "appcore/bridge/VoruzoVisuHandlerInterface.h"
#include "appcore/messages/VoruzoMessage.h"
#include "appcore/messages/VoruzoMessageDispatcher.h"
#include "presets/VoruzoRenderingManager.h"
#include "visu/core/CVisuInterface.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/objects/GraphicObject.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/objects/ObjectContainers.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <cmath>

namespace ZenaraDental {

namespace {

VoruzoVisuNotifier* g_notifier = nullptr;

struct ProcessText {
  int kind;
  const char* text;
};

// The texts stay untranslated here and are translated at lookup in OnProgress, so they follow the
// language in force at that moment.
constexpr ProcessText kProcessTexts[] = {
    {1, "Processing Filter"},
    {4, "Processing Gaussian Filter"},
    {6, "Processing Gradients"},
    {7, "Processing Gradients"},
    {8, "Processing rendering"},
    {9, "Processing AutoArch Computation"},
    {10, "Processing Segmentation"},
    {11, "Processing Reformat"},
    {12, "Extracting images"},
};

// A value of -1.0 marks a message that carries no progress fraction.
void Post(int kind, const wxString& text, double value) {
  VoruzoMessage message(kind, text, value);
  VoruzoMessageDispatcher::GetInstance()->Dispatch(message);
}

// The type row of a graphic object of the displayed volume, 0 when there is no such object.
int ObjectKindOfId(int objectId) {
  // Each link of the chain may be missing, for example while no volume is displayed, so each is
  // tested before the next is asked.
  CVisuVolume* volume = GetCurrentVisuVolume();
  CVisuManager* manager = volume ? volume->GetManager() : nullptr;
  CGraphicObjectsLists* lists = manager ? manager->GetGraphicObjectsLists() : nullptr;
  const CGraphicObject* object = lists ? lists->FindObject(objectId, 0) : nullptr;
  return object ? object->GetType() : 0;
}

}  // namespace

// After Release the next call builds a new notifier with an empty listener list, so listeners have
// to be added again.
VoruzoVisuNotifier* VoruzoVisuNotifier::GetInstance() {
  if (!g_notifier) g_notifier = new VoruzoVisuNotifier();
  return g_notifier;
}

// Null before the first GetInstance and after Release; unlike GetInstance it creates nothing,
// which suits teardown code.
VoruzoVisuNotifier* VoruzoVisuNotifier::GetExistingInstance() { return g_notifier; }

void VoruzoVisuNotifier::Release() {
  delete g_notifier;
  g_notifier = nullptr;
}

VoruzoVisuNotifier::VoruzoVisuNotifier() { CVisuInterface::SetNotificationHandler(this); }

VoruzoVisuNotifier::~VoruzoVisuNotifier() {
  // The library holds a plain pointer to this object, so it is cleared before the object goes.
  CVisuInterface::SetNotificationHandler(nullptr);
  if (g_notifier == this) g_notifier = nullptr;
}

// No check for duplicates: a listener added twice is told twice by ToAll.
void VoruzoVisuNotifier::AddListener(VoruzoVisuHandlerInterface* listener) {
  m_listeners.push_back(listener);
}

// Drops every entry of the listener, and does nothing for an unknown one. The list holds raw
// pointers, so a listener must be removed before it is destroyed. When the front one leaves, the
// next in order takes over the ToFirst events.
void VoruzoVisuNotifier::RemoveListener(VoruzoVisuHandlerInterface* listener) {
  m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener),
                    m_listeners.end());
}

template <class Call>
void VoruzoVisuNotifier::ToAll(Call call) {
  // A listener may go away while being told: walk a copy.
  const std::vector<VoruzoVisuHandlerInterface*> listeners = m_listeners;
  // A listener added during this round is not in the copy and hears only later events.
  for (VoruzoVisuHandlerInterface* listener : listeners)
    if (listener) call(*listener);
}

// With no listener the call is dropped, and any output argument of the event keeps what the
// library put there.
template <class Call>
void VoruzoVisuNotifier::ToFirst(Call call) {
  if (!m_listeners.empty() && m_listeners.front()) call(*m_listeners.front());
}

void VoruzoVisuNotifier::OnProgress(double fraction, int processKind) {
  wxString text = wxGetTranslation("Ready");
  double value = -1.0;
  if (fraction < 1.0) {  // also false for a NaN: the process is over
    value = fraction;
    for (const ProcessText& row : kProcessTexts)
      if (row.kind == processKind) text = wxGetTranslation(row.text);
  }
  Post(kMessageStatus, text, value);
}

void VoruzoVisuNotifier::OnPointValue(double* value, bool* valid) {
  wxString text;
  // The range test comes before the cast because converting a double that does not fit an int is
  // undefined. Fractions are cut towards zero, so -12.7 shows as "-12"; an invalid or missing
  // value posts an empty text, which replaces the previous reading.
  if (valid && *valid && value && std::isfinite(*value) && std::fabs(*value) < 2147483647.0)
    text = wxString::Format("%d", static_cast<int>(std::trunc(*value)));
  Post(kMessagePixelValue, text, -1.0);
}

void VoruzoVisuNotifier::OnPanoramicOffsetBound(int) {
  Post(kMessageStatus,
       wxGetTranslation("The panoramic slice goes no further: the curve would fold on itself."),
       -1.0);
}

void VoruzoVisuNotifier::OnVolume3DRefused(int bitsPerVoxel) {
  Post(kMessageStatus,
       wxString::Format(wxGetTranslation("The 3D views cannot show this volume: its voxels have %d bits, "
                                         "the 3D views render 8 or 16."),
                        bitsPerVoxel),
       -1.0);
}

// The key only reaches the log: the same default colour set is returned whatever is asked for.
void VoruzoVisuNotifier::GetColorSetXml(std::string key, std::string* out) {
  if (!out) return;
  *out = VoruzoRenderingManager::GetInstance()->GetDefaultColorSetData();
  wxLogInfo("Loading palette xml for %s %s", wxString::FromUTF8(key.c_str()),
            out->empty() ? "(xml is empty)" : "(xml contains things)");
}

void VoruzoVisuNotifier::OnIntNotification(int value) {
  ToAll([&](VoruzoVisuHandlerInterface& l) { l.OnReserved(value); });
}

void VoruzoVisuNotifier::OnObjectCreation(int event, CGraphicObjectContainer* record,
                                          int status) {
  ToAll([&](VoruzoVisuHandlerInterface& l) { l.OnObjectCreation(event, record, status != 0); });
}

void VoruzoVisuNotifier::OnSplitView(CPipelineWnd* view, int split) {
  ToAll([&](VoruzoVisuHandlerInterface& l) { l.OnSplitView(view, split); });
}

void VoruzoVisuNotifier::OnThickness(CPipelineWnd* view, int factor) {
  ToAll([&](VoruzoVisuHandlerInterface& l) {
    // A negative factor is raised to 0 first, since casting -1 directly would give 4294967295.
    l.OnThickness(view, static_cast<unsigned int>(std::max(factor, 0)));
  });
}

void VoruzoVisuNotifier::OnPipelineViewStep(int pipelineTypeRow, int step) {
  ToAll([&](VoruzoVisuHandlerInterface& l) { l.OnPipelineViewStep(pipelineTypeRow, step); });
}

void VoruzoVisuNotifier::On2DPlanesVisibility(int flag) {
  ToAll([&](VoruzoVisuHandlerInterface& l) { l.On2DPlanesVisibility(flag != 0); });
}

void VoruzoVisuNotifier::OnCropToolState(int enabled) {
  ToAll([&](VoruzoVisuHandlerInterface& l) { l.OnCropToolState(enabled != 0); });
}

void VoruzoVisuNotifier::OnCropToolVisibility(int visible) {
  ToAll([&](VoruzoVisuHandlerInterface& l) { l.OnCropToolVisibility(visible != 0); });
}

void VoruzoVisuNotifier::On3DPlanesMode(int mode) {
  ToAll([&](VoruzoVisuHandlerInterface& l) { l.On3DPlanesMode(mode); });
}

void VoruzoVisuNotifier::OnGraphicObjectsVisibility(int familyRow, int visible) {
  ToAll([&](VoruzoVisuHandlerInterface& l) {
    l.OnGraphicObjectsVisibility(familyRow, visible != 0);
  });
}

void VoruzoVisuNotifier::OnObjectSelection(bool selected, int objectId) {
  // The library names only the object; its listeners learn which object was selected, and of
  // which kind, so a deselection has nothing to tell them.
  if (!selected) return;
  // Looked up once, before the round, so all listeners get the same kind. An object that is not
  // found is still announced, with kind 0.
  const int kind = ObjectKindOfId(objectId);
  ToAll([&](VoruzoVisuHandlerInterface& l) {
    l.OnObjectSelection(kind, static_cast<unsigned int>(objectId));
  });
}

void VoruzoVisuNotifier::OnMeasure(int objectTypeRow, int objectId, double value) {
  ToFirst([&](VoruzoVisuHandlerInterface& l) { l.OnMeasure(objectTypeRow, objectId, value); });
}

void VoruzoVisuNotifier::OnImplant(CImplantObjectContainer* record) {
  // The implicit conversion to the listener's CGraphicObjectContainer pointer needs the full class
  // definitions from ObjectContainers.h.
  ToFirst([&](VoruzoVisuHandlerInterface& l) { l.OnImplant(record); });
}

void VoruzoVisuNotifier::OnLut2D(double* brightnessContrast) {
  if (!brightnessContrast) return;
  ToFirst([&](VoruzoVisuHandlerInterface& l) { l.OnLut2D(brightnessContrast); });
}

void VoruzoVisuNotifier::OnLut3DOpacity(double* values3) {
  if (!values3) return;
  ToFirst([&](VoruzoVisuHandlerInterface& l) { l.OnLut3DOpacity(values3); });
}

void VoruzoVisuNotifier::OnLut3DColor(void* values) {
  if (!values) return;
  ToFirst([&](VoruzoVisuHandlerInterface& l) {
    // The library passes an untyped pointer; it must point to doubles, and no count travels with
    // it.
    l.OnLut3DColor(static_cast<const double*>(values));
  });
}

void VoruzoVisuNotifier::On3DPlanesVisibility(int visible) {
  ToFirst([&](VoruzoVisuHandlerInterface& l) { l.On3DPlanesVisibility(visible != 0); });
}

void VoruzoVisuNotifier::On3DAdjustment(R3D::Container::Rendering* rendering) {
  ToFirst([&](VoruzoVisuHandlerInterface& l) { l.On3DAdjustment(rendering); });
}

// Storing has a single result, so one listener handles it; telling several would store the object
// repeatedly and overwrite the name. The XML is passed by reference, hence the null test, while
// the output pointer is forwarded unchecked.
void VoruzoVisuNotifier::StoreObject3D(std::string* object3DXml, std::string* outName) {
  if (!object3DXml) return;
  ToFirst([&](VoruzoVisuHandlerInterface& l) { l.OnSaveObjectData(*object3DXml, outName); });
}

void VoruzoVisuNotifier::LoadObject3D(std::string* name, std::string* outObject3DXml) {
  if (!name) return;
  ToFirst([&](VoruzoVisuHandlerInterface& l) { l.OnLoadObjectData(*name, outObject3DXml); });
}

void VoruzoVisuNotifier::GetImplantModelFile(std::string* implantReference, double height,
                                             double topRadius, double bottomRadius,
                                             std::string* outModel) {
  ToFirst([&](VoruzoVisuHandlerInterface& l) {
    l.OnGetImplantModelFile(implantReference, height, topRadius, bottomRadius, outModel);
  });
}

}  // namespace ZenaraDental
