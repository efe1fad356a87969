// Where the 3D view's longer actions end: printing through the film composer or the system
// printer, the implant library's dialog, the slicing tool, the colour-set manager and the
// reformat of the volume. Those belong to windows and helpers outside the views; until they are
// in the program, the default answers log that the action is not available and do nothing (the
// slicing tool, the colour-set manager and the reformat are done here). A test installs its own
// object in their place.
#pragma once

#include <wx/string.h>

#include <functional>
#include <string>

struct GuiTestAccess;
class VoruzoCanvas3D;
class VoruzoView3D;
class wxWindow;
namespace ZenaraDental {
class VoruzoParam3DAdjustment;
class VoruzoParamPrint;
class VoruzoParamReformat;
class VoruzoParameters;
}  // namespace ZenaraDental

class VoruzoViewActions {
 public:
  // What the implant library's dialog ended with.
  struct ImplantChoice {
    int result = 0;              // the dialog's return code (wxID_OK, wxID_CANCEL ...)
    bool updateAsked = false;    // the user asked for the library update instead
    bool hasImplant = false;     // an implant of the catalogue was chosen
    std::string model;           // the text naming its model
    double length = 0.0;         // millimetres
    double radius1 = 0.0;        // half the catalogue's first diameter
    double radius2 = 0.0;        // half its second diameter
    double colour[3] = {1.0, 1.0, 1.0};  // components 0-1
  };

  virtual ~VoruzoViewActions() = default;

  // The process's actions; never null (the defaults until one is installed).
  static VoruzoViewActions* Get();

  // The implant library's windows live in a library above the views: the program hands them
  // in here, and the default dialog actions open them (empty functions: not available).
  struct ImplantLibraryWindows {
    std::function<ImplantChoice(wxWindow* parent)> showLibrary;
    std::function<bool(wxWindow* parent)> showWizard;
  };
  static void SetImplantLibraryWindows(ImplantLibraryWindows windows);

  // --- printing ---
  // Whether the external film composer is installed.
  virtual bool IsFilmComposerAvailable();
  // One view exported as a DICOM screenshot with its overlay side-car into the request's
  // folder, registered, and copied to the export folder when the user asked for that.
  virtual void PrintAnImage(const ZenaraDental::VoruzoParamPrint& request, VoruzoCanvas3D* canvas);
  // The views of the layout exported with the print template of the layout name (sliced
  // images too when asked) and handed to the film composer; false when that failed.
  virtual bool PrintViews(const ZenaraDental::VoruzoParamPrint& request, const wxString& layoutName,
                          VoruzoCanvas3D* canvas, bool slicedImages);
  // The composer's template file of a layout: the templates' print choice for the layout name
  // in the composer's template folder, ".rpt" before ".xml"; empty (with a warning) when none.
  static wxString FindPrintTemplate(const wxString& layoutName);
  // The templates' print choice for a layout name ("A4 black - 1to1 - 4views"); empty for none.
  static wxString PrintTemplateName(const wxString& layoutName);
  // The layout name the view prints under: "Single View" for a single view, else its layout's.
  static wxString PrintLayoutName(const VoruzoView3D* view);
  // The internal print job on the system printer, on the paper of the view's print template.
  virtual void PrintOnPrinter(VoruzoView3D* view, const ZenaraDental::VoruzoParamPrint& request,
                              VoruzoCanvas3D* canvas, const double voxelSpacing[3]);

  // --- dialogs ---
  // The implant library dialog, modal on the parent.
  virtual ImplantChoice ShowImplantLibrary(wxWindow* parent);
  // The implant library's management wizard, modal on the parent; true when it ended with OK.
  virtual bool ShowImplantLibraryWizard(wxWindow* parent);
  // The slicing tool with the views it shows, modal.
  virtual void ShowSlicingTool(const ZenaraDental::VoruzoParameters& views,
                               const ZenaraDental::VoruzoParamPrint* request);
  // The colour-set manager with its 3D view and the adjustment in force, modal.
  virtual void ShowColorSetManager(const ZenaraDental::VoruzoParameters& views,
                                   const ZenaraDental::VoruzoParam3DAdjustment& adjustment);

  // --- volume ---
  // The volume reformatted to the request's voxel size along its oriented planes and written as
  // a new DICOM series beside the source's folder; a message box tells a failure.
  virtual void ReformatVolume(const ZenaraDental::VoruzoParamReformat& request,
                              VoruzoCanvas3D* canvas);

 private:
  // The window tests install actions of their own (not owned; null restores the defaults).
  friend struct ::GuiTestAccess;
  static VoruzoViewActions* s_installed;
};
