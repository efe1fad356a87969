// The library management wizard: add manufacturers from the update server, remove installed
// ones, import or export the personal library. It reads the manager's lists, lets the user
// build one task and hands it whole to the implant manager, then shows its progress.
#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "widgets/advanced/WizardDialog.h"

class AddManufacturerPanel;
class ExportPanel;
class ImportPanel;
class OptionsPanel;
class ProgressPanel;
class RemoveManufacturerPanel;
namespace ZenaraDental {
class InterfaceManager;
struct LibraryWizardContext;
}  // namespace ZenaraDental

class wxImplantLibraryWizardDialog : public ZediduGUIFramework::Advanced::WizardDialog {
 public:
  wxImplantLibraryWizardDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                               const wxPoint& pos = wxDefaultPosition,
                               const wxSize& size = wxDefaultSize,
                               const wxString& name = "WizardDialog");
  ~wxImplantLibraryWizardDialog() override;

  // Once, before showing; the manager must not be null. The update server is asked on a worker
  // thread; the options page shows that it waits and "Next >" stays off until the answer.
  void SetImplantManager(ZenaraDental::InterfaceManager* manager);
  void SetWorkRunning();
  void SetWorkFinished(bool finished);
  void OnWorkStarted();

  bool IsAskingServer() const { return m_askingServer; }
  ZenaraDental::LibraryWizardContext& GetContext() { return *m_context; }
  OptionsPanel* GetOptionsPage() const { return m_options; }
  AddManufacturerPanel* GetAddPage() const { return m_add; }
  RemoveManufacturerPanel* GetRemovePage() const { return m_remove; }
  ImportPanel* GetImportPage() const { return m_import; }
  ExportPanel* GetExportPage() const { return m_export; }
  ProgressPanel* GetProgressPage() const { return m_progress; }

 protected:
  bool OnNext() override;
  bool OnPrevious() override;
  void OnCancel() override;

 private:
  void HandOver();
  void ShowPage(int index);
  void ServerAnswered();
  void OnOptionChosen(wxCommandEvent& event);

  ZenaraDental::InterfaceManager* m_manager = nullptr;
  std::unique_ptr<ZenaraDental::LibraryWizardContext> m_context;
  OptionsPanel* m_options = nullptr;
  AddManufacturerPanel* m_add = nullptr;
  RemoveManufacturerPanel* m_remove = nullptr;
  ProgressPanel* m_progress = nullptr;
  ImportPanel* m_import = nullptr;
  ExportPanel* m_export = nullptr;
  int m_optionsIndex = 0, m_addIndex = 0, m_removeIndex = 0, m_importIndex = 0,
      m_exportIndex = 0, m_progressIndex = 0;
  std::string m_installSource;
  std::thread m_serverQuery;
  // Set when the wizard closes: the server query gives up.
  std::atomic<bool> m_cancelQuery{false};
  bool m_askingServer = false;
  // Whether the user chose an option while the server was asked.
  bool m_choseWhileAsking = false;
  bool m_registered = false;
};
