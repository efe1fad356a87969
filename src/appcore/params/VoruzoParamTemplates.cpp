/*
 * Stores the template choices as one keyword and two lists separated by '|', and reads them back.
 * Load starts from the built-in defaults and takes the values in a fixed order. Save compares the
 * object with a freshly loaded one, writes all three values when needed and then calls a handler
 * that the whole program shares.
 */
#include "appcore/params/VoruzoParamTemplates.h"

#include "appcore/config/VoruzoConfig.h"
#include "appcore/keywords/Keywords.h"

namespace ZenaraDental {
namespace {

std::function<void()>& SavedHandler() {
  // Being local to the function, the handler is constructed on first use, so it can be set during
  // static initialisation too.
  static std::function<void()> handler;
  return handler;
}

// Load and Save pass these two keys straight to the configuration, so both must use the same
// constants.
const wxChar* const kPrintTemplates = wxS("PrintTemplates");
const wxChar* const kVisuTemplates = wxS("VisuTemplates");

// Splits at '|': empty pieces between separators count, a trailing separator ends the list.
wxArrayString SplitPipes(const wxString& text) {
  // The '\0' turns off wxSplit's escape character; with the default one, a backslash before a '|'
  // in a path would hide the separator.
  wxArrayString pieces = wxSplit(text, '|', '\0');
  if (!pieces.empty() && pieces.Last().empty()) pieces.RemoveAt(pieces.size() - 1);
  return pieces;
}

bool SameFile(const wxFileName& a, const wxFileName& b) {
  // Only the path texts are compared, so two spellings of one file count as different.
  return a.GetFullPath() == b.GetFullPath();
}

}  // namespace

VoruzoParamTemplates::VoruzoParamTemplates() : VoruzoParameter(wxS("Templates")) {
  SetDefaults();
}

void VoruzoParamTemplates::SetTemplatesSavedHandler(std::function<void()> handler) {
  SavedHandler() = std::move(handler);
}

void VoruzoParamTemplates::SetDefaults() {
  m_template4Views = 0;
  m_printTemplates.clear();
  m_printTemplates[wxS("4 Views")] = wxS("A4 black - 1to1 - 4views");
  m_printTemplates[wxS("Oblique Slicing")] = wxS("A4 black - 1to1 - Curved");
  m_printTemplates[wxS("Implants")] = wxS("A4 black - 1to1 - 4views");
  m_printTemplates[wxS("Single View")] = wxS("A4 black - 1to1 - Single View");
  m_printTemplates[wxS("Slicing Tool")] = wxS("A4 black - 1to1 - Curved");
  m_visuTemplates.clear();
}

bool VoruzoParamTemplates::operator==(const VoruzoParamTemplates& o) const {
  if (m_template4Views != o.m_template4Views || m_printTemplates != o.m_printTemplates ||
      m_visuTemplates.size() != o.m_visuTemplates.size())
    return false;
  // Both maps iterate in key order and their sizes are equal by now, so the two iterators stay in
  // step and neither runs past its end.
  auto a = m_visuTemplates.begin();
  for (auto b = o.m_visuTemplates.begin(); b != o.m_visuTemplates.end(); ++a, ++b)
    if (a->first != b->first || !SameFile(a->second, b->second)) return false;
  return true;
}

wxString VoruzoParamTemplates::TemplateNameOf(const wxString& text) {
  // The case of the extension does not matter: "Plan.XML" gives "Plan", and ".xml" alone gives an
  // empty name.
  if (text.length() >= 4 && text.Right(4).Lower() == wxS(".xml"))
    return text.Left(text.length() - 4);
  return text;
}

wxString VoruzoParamTemplates::PrintTemplatesText() const {
  wxString text;
  for (const auto& [layout, name] : m_printTemplates) text += layout + wxS("|") + name + wxS("|");
  return text;
}

wxString VoruzoParamTemplates::VisuTemplatesText() const {
  wxString text;
  for (const auto& [kind, file] : m_visuTemplates)
    text += GetLayoutKeyword(kind) + wxS("|") + file.GetFullPath() + wxS("|");
  return text;
}

bool VoruzoParamTemplates::Load(const wxString& suffix) {
  SetDefaults();
  VoruzoConfig* config = OpenGroup(suffix);
  if (config == nullptr) return false;
  wxString text;
  bool ok = ReadText(Keywords::Templates::Template4Views, &text);
  if (ok) m_template4Views = ParseTemplate3DPositionKeyword(text);
  text.clear();
  ok = config->ReadString(kPrintTemplates, &text) && ok;
  // The flag carries over from the value before: if the corner is missing, both lists stay at
  // their defaults even when they are stored.
  if (ok) {
    const wxArrayString pieces = SplitPipes(text);
    // Pairs are laid over the default layouts, so one not listed keeps its default template. A
    // last layout without a partner gets an empty name, and of two entries for one layout the
    // later wins.
    for (size_t i = 0; i < pieces.size(); i += 2)
      m_printTemplates[pieces[i]] = i + 1 < pieces.size() ? TemplateNameOf(pieces[i + 1])
                                                          : wxString();
  }
  text.clear();
  ok = config->ReadString(kVisuTemplates, &text) && ok;
  if (ok) {
    const wxArrayString pieces = SplitPipes(text);
    // This map starts empty, so it ends up with just the listed kinds.
    for (size_t i = 0; i < pieces.size(); i += 2)
      m_visuTemplates[ParseLayoutKeyword(pieces[i])] =
          wxFileName(i + 1 < pieces.size() ? pieces[i + 1] : wxString());
  }
  return ok;
}

bool VoruzoParamTemplates::Save(const wxString& suffix) {
  if (OpenGroup(suffix) == nullptr) return false;
  VoruzoParamTemplates stored;
  // Equality alone is not enough: after an incomplete load the object may match the defaults, and
  // the values still have to be written.
  if (stored.Load(suffix) && stored == *this) return false;
  VoruzoConfig* config = OpenGroup(suffix);
  bool ok = WriteText(Keywords::Templates::Template4Views,
                      GetTemplate3DPositionKeyword(m_template4Views));
  ok = config->WriteString(kPrintTemplates, PrintTemplatesText()) && ok;
  ok = config->WriteString(kVisuTemplates, VisuTemplatesText()) && ok;
  // The handler runs before Save returns, and only after all three writes succeeded. The test is
  // needed because calling an empty std::function throws.
  if (ok && SavedHandler()) SavedHandler()();
  return ok;
}

wxString VoruzoParamTemplates::ToString() {
  return Line(Keywords::Templates::Template4Views,
              GetTemplate3DPositionKeyword(m_template4Views));
}

}  // namespace ZenaraDental
