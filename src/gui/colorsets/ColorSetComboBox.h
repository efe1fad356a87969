// The default-colour-set combo of the library page (it only keeps its master), and the client
// object of each of its items: a copy of the item's colour set.
#pragma once

#include <wx/clntdata.h>

#include "gui/colorsets/Adjustement3dInterfaces.h"
#include "presets/VoruzoRenderingManager.h"
#include "widgets/basics/BlackComboBox.h"

namespace Voruzo {

class ClientData : public wxClientData {
 public:
  explicit ClientData(const ColorSetData& colorSet) : m_colorSet(colorSet) {}
  const ColorSetData& GetColorSet() const { return m_colorSet; }

 private:
  ColorSetData m_colorSet;
};

class ColorSetComboBox : public ZediduGUIFramework::Basics::BlackComboBox, public ISlave {
 public:
  ColorSetComboBox(wxWindow* parent, wxWindowID id)
      : ZediduGUIFramework::Basics::BlackComboBox(parent, id) {}
  void SetMaster(IMaster* master) override { m_master = master; }
  IMaster* GetMaster() const { return m_master; }

 private:
  IMaster* m_master = nullptr;
};

}  // namespace Voruzo
