// The multi-page wizard of the skin: a title, a stack of pages of which one is visible and the
// buttons "< Previous", "Next >", Cancel and OK enabled by the visible page's position.
#pragma once

#include "widgets/advanced/ModalDialog.h"

#include <string>

class wxBoxSizer;
class wxPanel;

namespace ZediduGUIFramework {
namespace Basics {
class Button2;
}

namespace Advanced {

// The integer read from the start of the text, or the default when none can be read.
int StringToInt(const std::string& text, int defaultValue);

class WizardDialog : public ModalDialog
{
public:
    WizardDialog() = default;
    WizardDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                 long style = 0, const wxString& name = "WizardDialog");
    ~WizardDialog() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& title,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = 0, const wxString& name = "WizardDialog");

    int AddPage(wxWindow* page);
    void SetPage(unsigned index);
    wxPanel* GetPage(unsigned index) const;
    unsigned GetCurrentPage() const { return m_currentPage; }
    unsigned GetPageCount() const;

    Basics::Button2* GetPreviousButton() const { return m_previous; }
    Basics::Button2* GetNextButton() const { return m_next; }
    Basics::Button2* GetOkButton() const { return m_ok; }
    Basics::Button2* GetCancelButton() const { return m_cancel; }

protected:
    virtual void OnFinish();
    virtual bool OnNext();
    virtual bool OnPrevious();
    virtual void OnCancel();

private:
    void OnOkButton(wxCommandEvent& event);
    void OnNextButton(wxCommandEvent& event);
    void OnPreviousButton(wxCommandEvent& event);
    void OnCancelButton(wxCommandEvent& event);

    wxBoxSizer* m_pagesSizer = nullptr;
    Basics::Button2* m_previous = nullptr;
    Basics::Button2* m_next = nullptr;
    Basics::Button2* m_ok = nullptr;
    Basics::Button2* m_cancel = nullptr;
    unsigned m_currentPage = 0;

    wxDECLARE_DYNAMIC_CLASS(WizardDialog);
};

}  // namespace Advanced
}  // namespace ZediduGUIFramework
