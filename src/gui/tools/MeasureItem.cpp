#include "gui/tools/MeasureItem.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "gui/shell/Arts.h"

namespace Voruzo {

MeasureItem::MeasureItem(wxWindow* parent, ZenaraDental::VoruzoNotificationHandler* requestHandler,
                         const wxString& name)
    : ListItem(parent, requestHandler, name) {
  BuildMeasureRow();
}

bool MeasureItem::BuildRow() { return BuildMeasureRow(); }

bool MeasureItem::BuildMeasureRow() {
  m_value = -1.0;
  m_measureType = 5;
  m_valueLabel = new wxStaticText(this, wxID_ANY, "?", wxDefaultPosition, wxDefaultSize,
                                  wxALIGN_CENTRE_HORIZONTAL, "staticText");
  const VoruzoDesign::Arts* arts = VoruzoDesign::Arts::GetInstance();
  m_valueLabel->SetFont(arts->GetFont());
  m_valueLabel->SetForegroundColour(arts->GetTextColour());
  AttachChild(m_valueLabel);
  // No border beside the value: the kind icon and the remove button keep theirs, which part
  // them from it, and the value needs the width ("123.4 mm" lost its unit in a row beside the
  // list's scroll bar).
  ReplaceSpacer(m_valueLabel, wxTOP | wxBOTTOM | wxALIGN_CENTER_VERTICAL);
  return true;
}

}  // namespace Voruzo
