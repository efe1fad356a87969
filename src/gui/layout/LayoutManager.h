// The single store of layout description texts: for every layout kind the XML text that tells
// the view pipelines which views a canvas shows and where. Filled from built-in texts, with the
// four-view layout following the corner chosen for its 3D view, and replaced by template files.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

struct GuiTestAccess;

namespace VoruzoCore {
namespace CanvasLayout {

// What the template settings tell the manager: the corner of the 3D view in the four-view
// layout (0 top right, 1 top left, 2 bottom right, 3 bottom left), the template folder (empty
// when none is installed) and the template file of each layout kind.
struct LayoutTemplateSettings {
  int template4Views = 0;
  std::string templateDirectory;
  std::map<int, std::string> visuTemplates;
};

class LayoutManager {
 public:
  virtual ~LayoutManager() = default;

  static LayoutManager* GetInstance();
  // Deleted last by the application's shut-down; a later GetInstance makes a fresh one.
  static void DeleteInstance();

  // Rebuilds the whole map from the configuration ("Template4Views" and "VisuTemplates" of the
  // user's template settings, "TemplateDir" of the machine settings); true when the template
  // folder could be read.
  bool Initialize();
  // A copy of the stored text, empty when the index has no entry.
  std::string GetLayoutDescription(int layoutKind) const;

 private:
  // The tests hand Initialize their settings in place of the configuration's.
  friend struct ::GuiTestAccess;
  static std::function<LayoutTemplateSettings()>& SettingsProvider();

  std::map<int, std::string> m_descriptions;
};

// The layout text of one view filling the canvas.
std::string BuildSingleViewLayout(const std::string& viewType, const std::string& layoutType);
// The four-view layout with its 3D view in the given corner (any other value: top right).
std::string BuildFourViewsLayout(int template4Views);
// The built-in text of a layout kind (the four-view one with its 3D view top right).
std::string GetBuiltInLayoutDescription(int layoutKind);
// Loads an XML file and writes it back as UTF-8 text; empty when it cannot be loaded.
std::string ReadLayoutFile(const std::string& path);

}  // namespace CanvasLayout
}  // namespace VoruzoCore
