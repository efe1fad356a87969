// A measure's row: the objects-list row with the measure's value in place of the spacer.
#pragma once

#include "gui/tools/ListItem.h"

class wxStaticText;

namespace Voruzo {

class MeasureItem : public ListItem {
 public:
  MeasureItem(wxWindow* parent, ZenaraDental::VoruzoNotificationHandler* requestHandler,
              const wxString& name);
  bool BuildRow() override;

  wxStaticText* m_valueLabel = nullptr;
  double m_value = -1.0;
  int m_measureType = 5;

 private:
  bool BuildMeasureRow();
};

}  // namespace Voruzo
