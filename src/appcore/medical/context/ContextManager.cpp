/*
 * Reads, makes and rewrites the small XML record that names a volume's default analysis by its
 * "Uid". Load comes first: it leaves m_root pointing into the tree m_document owns, and the
 * getter, the setter and Save work on that tree. SetDefaultContext changes memory only and sets
 * m_changed, without which Save writes nothing. No lock is taken here.
 */
#include "appcore/medical/context/ContextManager.h"

#include <wx/log.h>
#include <wx/xml/xml.h>

#include "appcore/medical/context/ContextIO.h"
#include "appcore/medical/context/VoruzoContext.h"
#include "common/WxXmlText.h"
#include "datamodel/UIDGenerator.h"

namespace VoruzoCore {

namespace {
// AddAttribute appends without looking for the name, so the old value goes first; otherwise the
// node would hold the attribute twice.
void ReplaceAttribute(wxXmlNode* node, const wxString& name, const wxString& value) {
  node->DeleteAttribute(name);
  node->AddAttribute(name, value);
}
}  // namespace

ContextManager::ContextManager() : m_document(std::make_unique<wxXmlDocument>()) {}
ContextManager::~ContextManager() = default;

wxFileName ContextManager::GetManagerFilename(const wxFileName& volumeFile) {
  // Each volume has its own file: a raw volume's name stands where a series has its UID.
  const wxFileName path(ContextFolder(volumeFile), ManagerName(ContextBaseName(volumeFile)));
  wxLogMessage("GetManagerFilename return : %s", path.GetFullPath());
  return path;
}

// A base of "1.2.3" gives "ctxtmng1.2.3.xml".
wxString ContextManager::ManagerName(const wxString& base) {
  return wxString::Format("%s%s", "ctxtmng", base) + ".xml";
}

bool ContextManager::CreateNewFile(const wxString& reference, const wxFileName& path) {
  wxXmlDocument document;
  document.SetVersion("1.0");
  document.SetFileEncoding("UTF-8");
  auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "VoruzoContextManager");
  root->AddAttribute("Version", "1.0");
  root->AddAttribute("DateTime", "");
  root->AddAttribute("Uid",
                     wxString::FromUTF8(ZenaraDental::DataModule::GenerateUID(1, std::string()).c_str()));
  auto* defaultContext = new wxXmlNode(wxXML_ELEMENT_NODE, "DefaultContext");
  // Empty until a default is recorded; the element itself must exist, as SetDefaultContext fails
  // without it.
  defaultContext->AddAttribute("Uid", "");
  root->AddChild(defaultContext);
  auto* referenceNode = new wxXmlNode(wxXML_ELEMENT_NODE, "Reference");
  referenceNode->AddAttribute("Uid", reference);
  root->AddChild(referenceNode);
  document.SetRoot(root);
  return ZenaraDental::SaveWxXmlFile(document, path.GetFullPath());
}

bool ContextManager::Load(const wxFileName& volumeFile, bool create,
                          const std::optional<wxString>& reference) {
  // Cleared before anything can fail: m_root would otherwise dangle once m_document is replaced,
  // and Save could write the previous volume's record.
  m_root = nullptr;
  m_changed = false;
  const wxFileName managerFile = GetManagerFilename(volumeFile);
  // A given reference is used even when empty; the volume is read only when none is given and the
  // file must be made.
  if (!managerFile.FileExists() && create)
    CreateNewFile(reference ? *reference : GetReferenceFromDicom(volumeFile), managerFile);
  // Also catches a creation that left no file, since its result is not checked above.
  if (!managerFile.FileExists()) return false;
  wxLogNull quiet;
  m_document = std::make_unique<wxXmlDocument>();
  if (!ZenaraDental::LoadWxXmlFile(*m_document, managerFile.GetFullPath())) return false;
  m_managerFile = managerFile;
  m_root = m_document->GetRoot();
  return m_root != nullptr;
}

void ContextManager::GetDefaultContextUid(wxString& uid) const {
  uid.clear();
  if (wxXmlNode* child = FindChild(m_root, "DefaultContext")) uid = child->GetAttribute("Uid");
}

bool ContextManager::SetDefaultContext(const wxString& uid) {
  wxXmlNode* child = FindChild(m_root, "DefaultContext");
  if (!child) return false;
  // GetAttribute gives an empty text for a missing attribute too, hence the separate test.
  if (!child->HasAttribute("Uid") || child->GetAttribute("Uid") != uid) {
    ReplaceAttribute(child, "Uid", uid);
    m_changed = true;
  }
  return true;
}

bool ContextManager::Save() {
  if (!m_root) return false;
  // The record changes only with the default it records: opening the default analysis again
  // leaves it (and its date) as it is.
  if (!m_changed) return true;
  ReplaceAttribute(m_root, "DateTime", VoruzoContext::NowUtcText());
  ReplaceAttribute(m_root, "Version", "1.0");
  // On failure m_changed stays set, so a later Save tries again.
  if (!ZenaraDental::SaveWxXmlFile(*m_document, m_managerFile.GetFullPath())) return false;
  m_changed = false;
  return true;
}

}  // namespace VoruzoCore
