#include "gui/shell/Arts.h"

#include <memory>

namespace VoruzoDesign {

namespace {
std::unique_ptr<Arts>& Instance() {
  static std::unique_ptr<Arts> instance;
  return instance;
}
}  // namespace

Arts* Arts::GetInstance() {
  if (!Instance()) Instance().reset(new Arts());
  return Instance().get();
}

void Arts::DeleteInstance() { Instance().reset(); }

Arts::Arts()
    : m_font(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD),
      m_textColour(*wxWHITE),
      m_panelColour(28, 28, 28),
      m_background3D(32, 32, 32) {
  m_planes[0] = wxColour(1, 255, 192);   // Sagittal
  m_planes[1] = wxColour(192, 1, 255);   // Coronal
  m_planes[2] = wxColour(255, 192, 1);   // Axial
}

}  // namespace VoruzoDesign
