/*
 * Supplies the XML description of each layout kind, from texts built here or from the user's
 * template files. Initialize fills the table in layers, each replacing the one before: built-in
 * texts, the four-view arrangement the user chose, then the template files that can be read.
 * GetLayoutDescription only looks up that table. The settings come from SettingsProvider when one
 * is set, otherwise from the stored configuration.
 */
#include "gui/layout/LayoutManager.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include "appcore/config/MachineSettings.h"
#include "appcore/params/VoruzoParamTemplates.h"
#include "common/WxXmlText.h"
#include "gui/views/ViewKinds.h"

namespace VoruzoCore {
namespace CanvasLayout {

namespace {

// kHead, kMiddle and kTail are joined around a layout type and then a view type; the one view
// covers the whole canvas, from 0.0 to 1.0 on both axes.
const char kHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><LayoutDescription version=\"1.000000\">"
    "<LayoutType type=\"";
const char kMiddle[] = "\"/><Group><View type=\"";
const char kTail[] =
    "\" posX=\"0.0\" posY=\"0.0\" sizeX=\"1.0\" sizeY=\"1.0\"/></Group></LayoutDescription>";

// The fixed multi-view texts. Texts 2 and 3 carry a blank before "?>" and before every "/>".
const char kThreeViews[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><LayoutDescription version=\"1.000000\">"
    "<LayoutType type=\"LYT_3DACS\"/><Group>"
    "<View type=\"PL_X\" posX=\"0.0\" posY=\"0.0\" sizeX=\"0.33\" sizeY=\"1.0\"/>"
    "<View type=\"PL_Y\" posX=\"0.33\" posY=\"0.0\" sizeX=\"0.33\" sizeY=\"1.0\"/>"
    "<View type=\"PL_Z\" posX=\"0.66\" posY=\"0.0\" sizeX=\"0.34\" sizeY=\"1.0\"/>"
    "</Group></LayoutDescription>";
// The panorama takes the upper half and the two other views share the lower half. Unlike in the
// three-view text, each view has a group of its own.
const char kPanoramic[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><LayoutDescription version=\"1.000000\">"
    "<LayoutType type=\"LYT_PANORAMIC\" />"
    "<Group><View type=\"PL_PANO\" posX=\"0.0\" posY=\"0.0\" sizeX=\"1.0\" sizeY=\"0.5\" /></Group>"
    "<Group><View type=\"PL_PATH\" posX=\"0.0\" posY=\"0.5\" sizeX=\"0.5\" sizeY=\"0.5\" /></Group>"
    "<Group><View type=\"PL_Z\" posX=\"0.5\" posY=\"0.5\" sizeX=\"0.5\" sizeY=\"0.5\" /></Group>"
    "</LayoutDescription>";
// Two columns of widths 0.3 and 0.7, each split at half height; the sizes must keep adding up to
// 1.0 on each axis.
const char kPanoramic3D[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><LayoutDescription version=\"1.000000\">"
    "<LayoutType type=\"LYT_PANORAMIC\" />"
    "<Group><View type=\"PL_Z\" posX=\"0.0\" posY=\"0.0\" sizeX=\"0.3\" sizeY=\"0.5\" /></Group>"
    "<Group><View type=\"PL_PANO\" posX=\"0.3\" posY=\"0.0\" sizeX=\"0.7\" sizeY=\"0.5\" /></Group>"
    "<Group><View type=\"PL_3D\" posX=\"0.0\" posY=\"0.5\" sizeX=\"0.3\" sizeY=\"0.5\" /></Group>"
    "<Group><View type=\"PL_PATH\" posX=\"0.3\" posY=\"0.5\" sizeX=\"0.7\" sizeY=\"0.5\" /></Group>"
    "</LayoutDescription>";

// One arrangement of four half-size views. The four positions of a row must be the four different
// quarters of the canvas, or two views would cover each other.
struct FourViewsRow {
  const char* x;  // posX, posY of PL_X, PL_Y, PL_Z and PL_3D
  const char* y;
  const char* z;
  const char* v3d;
};
// Positions as "posX=\"..\" posY=\"..\"" pieces, by corner of the 3D view.
const FourViewsRow kFourViews[4] = {
    {"posX=\"0.5\" posY=\"0.5\"", "posX=\"0.0\" posY=\"0.5\"", "posX=\"0.0\" posY=\"0.0\"",
     "posX=\"0.5\" posY=\"0.0\""},
    {"posX=\"0.5\" posY=\"0.5\"", "posX=\"0.0\" posY=\"0.5\"", "posX=\"0.5\" posY=\"0.0\"",
     "posX=\"0.0\" posY=\"0.0\""},
    {"posX=\"0.0\" posY=\"0.5\"", "posX=\"0.5\" posY=\"0.0\"", "posX=\"0.0\" posY=\"0.0\"",
     "posX=\"0.5\" posY=\"0.5\""},
    {"posX=\"0.5\" posY=\"0.5\"", "posX=\"0.5\" posY=\"0.0\"", "posX=\"0.0\" posY=\"0.0\"",
     "posX=\"0.0\" posY=\"0.5\""},
};

// The corner picks the quarter of the 3D view: 0 top right, 1 top left, 2 bottom right, 3 bottom
// left. A value outside 0 to 3 falls back to 0. The 3D view goes into a second group, apart from
// the three plane views. With corner 2, for example, PL_3D stands at 0.5, 0.5 and PL_X moves to
// 0.0, 0.5.
std::string FourViewsText(int corner, const char* layoutType) {
  const FourViewsRow& row = kFourViews[(corner >= 0 && corner < 4) ? corner : 0];
  auto view = [](const char* type, const char* pos) {
    return std::string("<View type=\"") + type + "\" " + pos +
           " sizeX=\"0.5\" sizeY=\"0.5\"/>";
  };
  return std::string(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?><LayoutDescription "
             "version=\"1.000000\"><LayoutType type=\"") +
         layoutType + "\"/><Group>" + view("PL_X", row.x) + view("PL_Y", row.y) +
         view("PL_Z", row.z) + "</Group><Group>" + view("PL_3D", row.v3d) +
         "</Group></LayoutDescription>";
}

// Which view fills the canvas for a single-view kind, and the layout type it is shown under.
struct SingleRow {
  int layout;
  const char* view;
  const char* layoutType;
};
// Several kinds share the same pair and so get identical text, for example kLayoutSingleCrop1 and
// kLayoutSingleOrient1; the text alone does not tell which kind was asked for.
const SingleRow kSingles[] = {
    {kLayoutSingle3D, "PL_3D", "LYT_3DACS"},          {kLayoutSingle3DCrop, "PL_3D", "LYT_ORIENTED"},
    {kLayoutSingle3DOrient, "PL_3D", "LYT_ORIENTED"}, {kLayoutSingle3DPano, "PL_3D", "LYT_PANORAMIC"},
    {kLayoutSingleAxial, "PL_Z", "LYT_3DACS"},        {kLayoutSingleCoronal, "PL_Y", "LYT_3DACS"},
    {kLayoutSingleSagittal, "PL_X", "LYT_3DACS"},     {kLayoutSinglePanoramic, "PL_PANO", "LYT_PANORAMIC"},
    {kLayoutSingleOblique, "PL_PATH", "LYT_PANORAMIC"}, {kLayoutSingleCrop1, "PL_X", "LYT_ORIENTED"},
    {kLayoutSingleCrop2, "PL_Y", "LYT_ORIENTED"},     {kLayoutSingleCrop3, "PL_Z", "LYT_ORIENTED"},
    {kLayoutSingleOrient1, "PL_X", "LYT_ORIENTED"},   {kLayoutSingleOrient2, "PL_Y", "LYT_ORIENTED"},
    {kLayoutSingleOrient3, "PL_Z", "LYT_ORIENTED"},
};

// Swaps the layout type in a copy of the three-view text. That text must keep containing
// LYT_3DACS: if the search found nothing, replace would throw std::out_of_range.
std::string ThreeViewsText(const char* layoutType) {
  std::string text = kThreeViews;
  const std::string from = "LYT_3DACS";
  text.replace(text.find(from), from.size(), layoutType);
  return text;
}

// The holder is made on first use and can be emptied and filled again, which is what
// DeleteInstance and GetInstance rely on.
std::unique_ptr<LayoutManager>& Instance() {
  static std::unique_ptr<LayoutManager> instance;
  return instance;
}

// The user's template settings and the installer's template folder.
LayoutTemplateSettings SettingsFromConfiguration() {
  LayoutTemplateSettings settings;
  ZenaraDental::VoruzoParamTemplates templates;
  templates.Load(wxString());
  settings.template4Views = templates.m_template4Views;
  for (const auto& entry : templates.m_visuTemplates)
    settings.visuTemplates[entry.first] = std::string(entry.second.GetFullPath().utf8_str());
  wxString folder;
  // Without this machine setting the template directory keeps its default value.
  if (ZenaraDental::ReadMachineSetting("Morvantis", "TemplateDir", &folder))
    settings.templateDirectory = std::string(folder.utf8_str());
  return settings;
}

}  // namespace

// Both names go into the XML as they are, without escaping, so they must not contain characters
// such as quotes or ampersands.
std::string BuildSingleViewLayout(const std::string& viewType, const std::string& layoutType) {
  return kHead + layoutType + kMiddle + viewType + kTail;
}

std::string BuildFourViewsLayout(int template4Views) {
  return FourViewsText(template4Views, "LYT_3DACS");
}

// The four-view kinds use corner 0 here; Initialize then puts the user's corner into
// kLayout4Views, while kLayoutOrient keeps corner 0. A kind found neither in the switch nor in the
// table gives an empty string.
std::string GetBuiltInLayoutDescription(int layoutKind) {
  switch (layoutKind) {
    case kLayout4Views: return FourViewsText(0, "LYT_3DACS");
    case kLayout3Views: return ThreeViewsText("LYT_3DACS");
    case kLayoutPanoramic: return kPanoramic;
    case kLayoutPanoramic3D: return kPanoramic3D;
    case kLayoutOrient: return FourViewsText(0, "LYT_ORIENTED");
    case kLayoutOrientNo3D: return ThreeViewsText("LYT_ORIENTED");
    default: break;
  }
  for (const SingleRow& row : kSingles)
    if (row.layout == layoutKind) return BuildSingleViewLayout(row.view, row.layoutType);
  return std::string();
}

// The file is parsed and written out again rather than copied, so a missing or malformed file
// gives an empty string, which callers take as having no template.
std::string ReadLayoutFile(const std::string& path) {
  wxXmlDocument document;
  {
    // Silences the log only within this block, so a missing or broken template shows no message;
    // anything logged while saving below still appears.
    wxLogNull quiet;
    if (!wxFileName::FileExists(wxString::FromUTF8(path)) ||
        !ZenaraDental::LoadWxXmlFile(document, wxString::FromUTF8(path)))
      return std::string();
  }
  wxStringOutputStream out;
  if (!ZenaraDental::SaveWxXmlStream(document, out)) return std::string();
  return std::string(out.GetString().utf8_str());
}

LayoutManager* LayoutManager::GetInstance() {
  if (!Instance()) Instance().reset(new LayoutManager());
  return Instance().get();
}

// Pointers obtained from GetInstance are invalid after this; the next GetInstance call builds a
// new object.
void LayoutManager::DeleteInstance() { Instance().reset(); }

// Returned by reference so that a caller can assign its own source of settings, which has to
// happen before Initialize to take effect. An empty function means the stored configuration.
std::function<LayoutTemplateSettings()>& LayoutManager::SettingsProvider() {
  static std::function<LayoutTemplateSettings()> provider;
  return provider;
}

// False means that the template folder could not be used, not that the table is empty: the
// built-in texts and the chosen four-view arrangement are already in place by then. A true result
// does not promise that every template was read.
bool LayoutManager::Initialize() {
  m_descriptions.clear();
  for (int kind = 0; kind < kLayoutKindCount; ++kind)
    m_descriptions[kind] = GetBuiltInLayoutDescription(kind);
  const std::function<LayoutTemplateSettings()>& provider = SettingsProvider();
  const LayoutTemplateSettings settings = provider ? provider() : SettingsFromConfiguration();
  // Must come after the loop, which stores the corner 0 text for this kind, and before the
  // templates, so that a file for this kind still wins.
  m_descriptions[kLayout4Views] = BuildFourViewsLayout(settings.template4Views);

  const wxString folder = wxString::FromUTF8(settings.templateDirectory);
  // Opening the folder as well as testing that it exists also turns away one that cannot be read.
  if (folder.empty() || !wxDir::Exists(folder) || !wxDir(folder).IsOpened()) return false;
  for (const auto& entry : settings.visuTemplates) {
    // Any folder part of the entry is ignored: templates live in the template folder.
    const wxFileName name(wxString::FromUTF8(entry.second));
    // An entry such as old/place/four.xml is therefore looked up as four.xml directly in the
    // template folder.
    const wxFileName path(folder, name.GetFullName());
    const std::string text = ReadLayoutFile(std::string(path.GetFullPath().utf8_str()));
    // An unreadable template leaves the earlier text for its kind in place, and the remaining
    // entries are still tried.
    if (!text.empty()) m_descriptions[entry.first] = text;
  }
  return true;
}

// Looks up without inserting, so an unknown kind adds nothing to the table and gives an empty
// string, just like a kind that has no text.
std::string LayoutManager::GetLayoutDescription(int layoutKind) const {
  const auto it = m_descriptions.find(layoutKind);
  return it == m_descriptions.end() ? std::string() : it->second;
}

}  // namespace CanvasLayout
}  // namespace VoruzoCore
