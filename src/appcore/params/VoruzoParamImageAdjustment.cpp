/*
 * Moves a brightness and contrast pair between memory, the configuration and XML attributes. Load
 * needs both numbers or resets both, whereas ReadXml accepts either one alone. Save writes the
 * pair only when it differs from what a temporary loads.
 */
#include "appcore/params/VoruzoParamImageAdjustment.h"

#include "appcore/config/VoruzoConfig.h"
#include "appcore/keywords/Keywords.h"
#include "appcore/text/StringHelpers.h"

#include <wx/xml/xml.h>

namespace ZenaraDental {

using namespace Keywords::ImageAdjustment;

// The name is also the XML element name that ReadXml compares and WriteXml emits, so changing its
// spelling would make existing elements go unrecognised.
VoruzoParamImageAdjustment::VoruzoParamImageAdjustment()
    : VoruzoParameter(wxS("ImageAdjustement")) {}
VoruzoParamImageAdjustment::VoruzoParamImageAdjustment(const double& brightness,
                                                       const double& contrast)
    : VoruzoParameter(wxS("ImageAdjustement")), m_brightness(brightness), m_contrast(contrast) {}
VoruzoParamImageAdjustment::VoruzoParamImageAdjustment(const VoruzoParameter& other)
    : VoruzoParameter(wxS("ImageAdjustement")) {
  if (const auto* o = dynamic_cast<const VoruzoParamImageAdjustment*>(&other)) *this = *o;
}

void VoruzoParamImageAdjustment::SetDefaults() { m_brightness = m_contrast = 0.5; }

bool VoruzoParamImageAdjustment::Load(const wxString& suffix) {
  if (OpenGroup(suffix) != nullptr) {
    // Both reads run and write directly into the members. With brightness 0.7 stored and contrast
    // missing, SetDefaults puts brightness back to 0.5.
    const bool a = ReadNumber(Brightness, &m_brightness);
    const bool b = ReadNumber(Contrast, &m_contrast);
    if (a && b) return true;
  }
  SetDefaults();
  return false;
}

bool VoruzoParamImageAdjustment::Save(const wxString& suffix) {
  if (OpenGroup(suffix) == nullptr) return false;
  VoruzoParamImageAdjustment stored;
  stored.Load(suffix);
  // A group that cannot be loaded in full compares as 0.5 and 0.5, so those values are not written
  // over it.
  if (!(stored != *this)) return false;
  OpenGroup(suffix);
  const bool a = WriteNumber(Brightness, m_brightness);
  const bool b = WriteNumber(Contrast, m_contrast);
  return a && b;
}

wxString VoruzoParamImageAdjustment::ToString() {
  return Line(Brightness, FormatShortNumber(m_brightness)) + wxS("\n") +
         Line(Contrast, FormatShortNumber(m_contrast)) + wxS("\n");
}

void VoruzoParamImageAdjustment::ReadXml(const wxXmlNode* node) {
  SetDefaults();
  if (node == nullptr || node->GetName() != GetName()) return;
  double value = m_brightness;
  if (ReadXmlNumber(node, Brightness.GetKey(), &value, true)) m_brightness = value;
  // The variable is set again so that it does not carry the brightness into the contrast read.
  value = m_contrast;
  if (ReadXmlNumber(node, Contrast.GetKey(), &value, true)) m_contrast = value;
}

wxXmlNode* VoruzoParamImageAdjustment::WriteXml() {
  // The caller receives a node without a parent and is responsible for it.
  wxXmlNode* node = new wxXmlNode(wxXML_ELEMENT_NODE, GetName());
  WriteXmlNumber(node, Brightness.GetKey(), m_brightness, true);
  WriteXmlNumber(node, Contrast.GetKey(), m_contrast, true);
  return node;
}

}  // namespace ZenaraDental
