/*
 * Kind codes become concrete classes through two tables: kCopiers clones a given parameter for
 * Set, Add and the copy constructor, and kXmlMembers makes blank objects for ReadXml to fill. Both
 * routes end in m_members, a multimap that owns its entries, so one code may hold several. Load,
 * Save, RemoveFromConfig and WriteXml walk that map and pass the call on to each entry. ReadXml
 * starts from an empty set and skips elements whose name no row of kXmlMembers gives.
 */
#include "appcore/params/VoruzoParameters.h"

#include "appcore/params/ValueParams.h"
#include "appcore/params/VoruzoParam3DAdjustment.h"
#include "appcore/params/VoruzoParam3DFilter.h"
#include "appcore/params/VoruzoParam3DOpacity.h"
#include "appcore/params/VoruzoParamCutPlaneMode.h"
#include "appcore/params/VoruzoParamImageAdjustment.h"
#include "appcore/params/VoruzoParamImplant.h"
#include "appcore/params/VoruzoParamMeasure.h"
#include "appcore/params/VoruzoParamViewIntegration.h"
#include "appcore/params/VoruzoParamVisibilityFlag.h"
#include "appcore/params/VoruzoParamWorkingMode.h"

#include <wx/xml/xml.h>

namespace ZenaraDental {
namespace {

using Copier = std::unique_ptr<VoruzoParameter> (*)(const VoruzoParameter&);

// The copy is made by the class's constructor from a parameter; a parameter of another class
// adds nothing.
template <typename T>
std::unique_ptr<VoruzoParameter> CopyAs(const VoruzoParameter& p) {
  // An object of a class derived from T passes this test too, yet the result is a plain T.
  if (dynamic_cast<const T*>(&p) == nullptr) return nullptr;
  return std::make_unique<T>(p);
}

// The cast gives null for a parameter that is not a filter, and that null is passed on, so
// CloneFilterByKind has to answer it with null for nothing to be stored.
std::unique_ptr<VoruzoParameter> CopyFilter(const VoruzoParameter& p) {
  return CloneFilterByKind(dynamic_cast<const VoruzoParam3DFilter*>(&p));
}

// The class of each kind code, by position.
const Copier kCopiers[20] = {
    CopyAs<VoruzoParamImageAdjustment>, CopyAs<VoruzoParam3DAdjustment>,
    CopyAs<VoruzoParam3DClasses>,       CopyAs<VoruzoParamInteractionMode>,
    CopyAs<VoruzoParamMode3D>,          CopyAs<VoruzoParam3DOpacity>,
    CopyAs<VoruzoParam3DAngles>,        CopyAs<VoruzoParamVisibility>,
    CopyFilter,                         CopyAs<VoruzoParamLevels>,
    CopyAs<VoruzoParamShowPlanes>,      CopyAs<VoruzoParamViewSplit>,
    CopyAs<VoruzoParamMedicalObject>,   CopyAs<VoruzoParamWorkingMode>,
    CopyAs<VoruzoParamViewIntegration>, CopyAs<VoruzoParamMeasure>,
    CopyAs<VoruzoParamCutPlaneMode>,    CopyAs<VoruzoParamShowCropTool>,
    CopyAs<VoruzoParam3DTools>,         CopyAs<VoruzoParamImplant>};

// The members read back from XML, in the order their names are tried.
template <typename T>
std::unique_ptr<VoruzoParameter> Fresh() {
  return std::make_unique<T>();
}
struct XmlMember {
  int code;
  std::unique_ptr<VoruzoParameter> (*make)();
};
// A further kind is restored from XML by adding a row here; its class needs a default constructor,
// because Fresh calls it.
const XmlMember kXmlMembers[] = {
    {VoruzoParameters::ImageAdjustment, Fresh<VoruzoParamImageAdjustment>},
    {VoruzoParameters::Opacity3D, Fresh<VoruzoParam3DOpacity>},
    {VoruzoParameters::Levels, Fresh<VoruzoParamLevels>},
    {VoruzoParameters::Measure, Fresh<VoruzoParamMeasure>},
    {VoruzoParameters::Implant, Fresh<VoruzoParamImplant>}};

}  // namespace

VoruzoParameters::VoruzoParameters() : VoruzoParameter(wxString()) {}

// Each member is cloned through Add, so the two sets share no objects. Walking the map in order
// keeps entries with equal codes in their sequence.
VoruzoParameters::VoruzoParameters(const VoruzoParameters& other) : VoruzoParameter(other) {
  for (const auto& [code, member] : other.m_members) Add(code, *member);
}

VoruzoParameters::~VoruzoParameters() = default;

void VoruzoParameters::Set(int code, const VoruzoParameter& parameter, bool replace) {
  // The code indexes kCopiers directly, so this bound, the one in Add and the table's size must
  // change together.
  if (code < 0 || code >= 20) return;
  // Copied before anything is removed: the parameter may be the member it replaces.
  std::unique_ptr<VoruzoParameter> copy = kCopiers[code](parameter);
  // One entry at most is removed, not all those of the code, and emplace puts the copy behind the
  // ones that remain: with two entries under code 9, replacing leaves one old entry followed by
  // the new one. The removal does not depend on the copy having succeeded.
  if (replace) {
    const auto found = m_members.find(code);
    if (found != m_members.end()) m_members.erase(found);
  }
  if (copy != nullptr) m_members.emplace(code, std::move(copy));
}

void VoruzoParameters::Add(int code, const VoruzoParameter& parameter) {
  if (code < 0 || code >= 20) return;
  std::unique_ptr<VoruzoParameter> copy = kCopiers[code](parameter);
  if (copy != nullptr) m_members.emplace(code, std::move(copy));
}

// The pointer stays owned by the set. It dangles once the entry is removed, which Set with
// replace, SetDefaults and ReadXml can do.
VoruzoParameter* VoruzoParameters::Find(int code) const {
  const auto found = m_members.find(code);
  return found != m_members.end() ? found->second.get() : nullptr;
}

std::vector<VoruzoParameter*> VoruzoParameters::FindAll(int code) const {
  std::vector<VoruzoParameter*> all;
  const auto range = m_members.equal_range(code);
  for (auto it = range.first; it != range.second; ++it) all.push_back(it->second.get());
  return all;
}

bool VoruzoParameters::Load(const wxString& suffix) {
  bool ok = true;
  // The call stands to the left of && so that it runs even after an earlier failure; the other way
  // round, the first false would keep the remaining members from loading. Save and
  // RemoveFromConfig rely on the same order.
  for (auto& entry : m_members) ok = entry.second->Load(suffix) && ok;
  return ok;
}

bool VoruzoParameters::Save(const wxString& suffix) {
  bool ok = true;
  for (auto& entry : m_members) ok = entry.second->Save(suffix) && ok;
  return ok;
}

bool VoruzoParameters::RemoveFromConfig(const wxString& suffix) {
  bool ok = true;
  for (auto& entry : m_members) ok = entry.second->RemoveFromConfig(suffix) && ok;
  return ok;
}

void VoruzoParameters::SetDefaults() { m_members.clear(); }

void VoruzoParameters::ReadXml(const wxXmlNode* node) {
  // Emptied before the node is checked, so a null node or one of another name leaves an empty set,
  // not the previous state.
  SetDefaults();
  if (node == nullptr || node->GetName() != GetElementName()) return;
  for (const wxXmlNode* child = node->GetChildren(); child != nullptr;
       child = child->GetNext()) {
    if (child->GetType() != wxXML_ELEMENT_NODE) continue;
    for (const XmlMember& member : kXmlMembers) {
      // The name to compare comes from the object itself, so one is built for each try and thrown
      // away when it does not match.
      std::unique_ptr<VoruzoParameter> fresh = member.make();
      if (child->GetName() != fresh->GetName()) continue;
      fresh->ReadXml(child);
      // Repeated elements of one name each add an entry, in document order.
      m_members.emplace(member.code, std::move(fresh));
      break;
    }
  }
}

wxXmlNode* VoruzoParameters::WriteXml() {
  wxXmlNode* node = new wxXmlNode(wxXML_ELEMENT_NODE, GetElementName());
  for (auto& entry : m_members) {
    wxXmlNode* child = entry.second->WriteXml();
    if (child != nullptr) node->AddChild(child);
  }
  return node;
}

}  // namespace ZenaraDental
