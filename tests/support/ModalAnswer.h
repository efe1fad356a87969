// Answers the program's modal dialogs in a test, as the toolkit's modal-dialog hook lets a
// program do: while the object lives, a dialog the check picks is not shown; the answer fills it
// in and its ShowModal returns the answer's result. Other dialogs show as usual.
#pragma once

#include <wx/colordlg.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>

#include <functional>

namespace zdtest {

class ModalAnswer : public wxModalDialogHook {
 public:
  // `answer` fills the dialog in and gives the ShowModal result; it may look at the dialog and
  // give wxID_NONE to let it show.
  explicit ModalAnswer(std::function<int(wxDialog&)> answer) : m_answer(std::move(answer)) {
    Register();
  }
  ~ModalAnswer() override { Unregister(); }
  ModalAnswer(const ModalAnswer&) = delete;
  ModalAnswer& operator=(const ModalAnswer&) = delete;

  // How many dialogs were answered.
  int Count() const { return m_count; }

 protected:
  int Enter(wxDialog* dialog) override {
    const int result = m_answer(*dialog);
    if (result != wxID_NONE) ++m_count;
    return result;
  }
  void Exit(wxDialog*) override {}

 private:
  std::function<int(wxDialog&)> m_answer;
  int m_count = 0;
};

}  // namespace zdtest
