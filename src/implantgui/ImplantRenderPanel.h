// The implant preview: a small 3D view of one implant, whose surface the implant manager builds
// from a shape template, three dimensions and a colour. A left drag turns it; left presses,
// releases and double clicks are posted to the preview window for its holder.
#pragma once

#include <wx/panel.h>

#include <memory>
#include <vector>

#include "datamodel/CoreDataType.h"

namespace ZenaraDental {
class InterfaceManager;
}

// An implant's dimensions (millimetres) and colour, each with its unset flag.
struct ImplantModelValues {
  ZenaraDental::DataModule::NumberDataType<double> diameter, apicalDiameter, length;
  ZenaraDental::DataModule::NumberDataType<unsigned char> red, green, blue;
};

// Told of the clicks the preview's interactor sees (event positions).
class callbackLibraryGDI3DEx {
 public:
  virtual void OnLeftButtonUp(int x, int y) = 0;
  virtual void OnLeftButtonDown(int x, int y) = 0;
  virtual void OnLeftButtonDoubleClick(int x, int y) = 0;
  virtual ~callbackLibraryGDI3DEx() = default;
};

class wxImplantRenderPanel : public wxPanel {
 public:
  wxImplantRenderPanel(wxWindow* parent, const wxSize& size, const wxString& name);

  using ColourByte = ZenaraDental::DataModule::NumberDataType<unsigned char>;
  virtual void SetColour(const ColourByte& red, const ColourByte& green, const ColourByte& blue);
  virtual void SetModel(const ImplantModelValues& values);
  virtual void SetTemplate(const wxString& name);
  virtual wxString GetTemplate() const { return m_template; }
  virtual void UpdateModel() = 0;
  virtual void Clear() {}
  virtual void SetManager(ZenaraDental::InterfaceManager* manager) { m_manager = manager; }

  const ImplantModelValues& GetValues() const { return m_values; }

 protected:
  ImplantModelValues m_values;
  wxString m_template;
  ZenaraDental::InterfaceManager* m_manager = nullptr;
};

class wxImplantRenderGDI3d : public wxImplantRenderPanel {
 public:
  wxImplantRenderGDI3d(wxWindow* parent, const wxSize& size = wxDefaultSize,
                       const wxString& name = "panel");
  ~wxImplantRenderGDI3d() override;

  void SetColour(const ColourByte& red, const ColourByte& green, const ColourByte& blue) override;
  void SetModel(const ImplantModelValues& values) override;
  void SetTemplate(const wxString& name) override;
  void UpdateModel() override;
  void Clear() override;

  // Template rows draw head and body as one surface; the library's own previews in parts.
  void SetBuildFlag(bool separateParts) { m_buildFlag = separateParts; }
  bool GetBuildFlag() const { return m_buildFlag; }
  // Marks the dimensions changed (a row sets its dimensions directly).
  void SetDimensionsChanged() { m_dimensionsChanged = true; }
  ImplantModelValues& Values() { return m_values; }

  // How many surfaces the manager built.
  int GetRebuildCount() const { return m_rebuilds; }

  class callbackRender : public callbackLibraryGDI3DEx {
   public:
    explicit callbackRender(wxWindow* owner) : m_owner(owner) {}
    void OnLeftButtonUp(int x, int y) override;
    void OnLeftButtonDown(int x, int y) override;
    void OnLeftButtonDoubleClick(int x, int y) override;
    int m_x = 0, m_y = 0;

   private:
    void Post(wxEventType type, int x, int y);
    wxWindow* m_owner;
  };

 private:
  void OnSize(wxSizeEvent& event);
  void Rebuild();
  void ApplyColour();

  struct Engine;
  bool m_templateChanged = true;
  bool m_dimensionsChanged = true;
  bool m_colourChanged = true;
  bool m_buildFlag = true;
  int m_rebuilds = 0;
  callbackRender m_forwarder;
  std::unique_ptr<Engine> m_engine;
};
