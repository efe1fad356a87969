// The page dialog of the skin: a title, a row of icon toggle buttons selecting a page, the page
// area and Apply, Cancel and OK. Subclasses add pages and override the four hooks.
#pragma once

#include "widgets/advanced/ModalDialog.h"
#include "widgets/managers/ToggleGroup.h"

class wxBoxSizer;
class wxPanel;

namespace ZediduGUIFramework {
namespace Basics {
class StaticText;
}

namespace Advanced {

class SettingsDialog : public ModalDialog
{
public:
    SettingsDialog();
    SettingsDialog(wxWindow* parent, const wxString& title, const wxString& name = "SettingsDialog");
    ~SettingsDialog() override;

    bool Create(wxWindow* parent, const wxString& title, const wxString& name = "SettingsDialog");

    // Answers the new page's index, or -1 for a null page.
    int AddPage(const wxString& label, wxWindow* page, const wxString& artId);
    bool SelectPage(const int& index);
    unsigned GetPageCount() const;
    int GetCurrentPage() const { return m_currentPage; }
    wxPanel* GetSelectorPanel() const { return m_selectorPanel; }

protected:
    virtual void OnPageChanged(const int& currentPage, const int& clickedPage);
    virtual void OnOK();
    virtual void OnApply();
    virtual void OnCancel();

private:
    void OnOkButton(wxCommandEvent& event);
    void OnApplyButton(wxCommandEvent& event);
    void OnCancelButton(wxCommandEvent& event);
    void OnPageButton(wxCommandEvent& event);

    wxBoxSizer* m_pagesSizer = nullptr;
    wxPanel* m_selectorPanel = nullptr;
    wxBoxSizer* m_selectorSizer = nullptr;
    int m_currentPage = -1;
    Managers::ToggleGroup m_pageGroup;

    wxDECLARE_DYNAMIC_CLASS(SettingsDialog);
};

}  // namespace Advanced
}  // namespace ZediduGUIFramework
