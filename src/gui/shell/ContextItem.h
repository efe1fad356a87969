// One row of the start dialog's analyses list: an analysis (context) file of the volume with its
// title, date and comment, and a button that deletes it (hidden on the volume's default one).
#pragma once

#include <wx/datetime.h>
#include <wx/filename.h>

#include "widgets/advanced/PanelListItem.h"

class wxStaticText;
class wxWindow;

namespace Voruzo {

class ContextItem : public ZediduGUIFramework::Advanced::PanelListItem {
 public:
  explicit ContextItem(wxWindow* list);

  virtual void CreateLayout();

  void SetFile(const wxFileName& file) { m_file = file; }
  const wxFileName& GetFile() const { return m_file; }
  // The default analysis keeps its row: the remove button is hidden.
  void SetDefault(bool isDefault);
  bool IsDefault() const { return m_isDefault; }
  void SetTitle(const wxString& title);
  const wxString& GetTitle() const { return m_title; }
  void SetComment(const wxString& comment);
  const wxString& GetComment() const { return m_comment; }
  void SetDate(const wxDateTime& date);
  const wxDateTime& GetDate() const { return m_date; }
  wxWindow* GetRemoveButton() const { return m_remove; }
  // Deletes the analysis file and the row (no confirmation).
  void OnRemove();

 private:
  wxFileName m_file;
  bool m_isDefault = false;
  wxString m_title;
  wxString m_comment;
  wxDateTime m_date;
  wxStaticText* m_titleText = nullptr;
  wxStaticText* m_commentText = nullptr;
  wxStaticText* m_dateText = nullptr;
  wxWindow* m_remove = nullptr;
};

}  // namespace Voruzo
