#include "appcore/medical/context/VoruzoContext.h"

#include <algorithm>
#include <type_traits>
#include <vector>

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include "appcore/medical/context/ContextIO.h"
#include "appcore/params/VoruzoParameters.h"
#include "common/WxXmlText.h"
#include "datamodel/UIDGenerator.h"

namespace {

const char* const kRootName = "VoruzoContext";
const char* const kVersion = "5.0.0.0";
const char* const kTimeFormat = "%Y-%m-%d %H:%M:%S +0000";

wxString PartIdentifier(const wxString& group, const wxString& layout) {
  return group + " - " + layout;
}

void ReplaceAttribute(wxXmlNode* node, const wxString& name, const wxString& value) {
  node->DeleteAttribute(name);
  node->AddAttribute(name, value);
}

// The part's text as an XML reader reads it: the TinyXML writer of the views' parts writes a
// control character of a name as a character reference ("&#x1B;") and an "&" before "#x" as it
// stands, which no XML reader reads, so the whole part was dropped from the save. A reference to
// a character XML cannot hold, and such a character itself, become U+FFFD; an "&" that starts no
// reference becomes "&amp;".
wxString ReadableXmlText(const wxString& xml) {
  using ZenaraDental::wxxmldetail::IsXmlChar;
  const wxUniChar replacement(ZenaraDental::wxxmldetail::kXmlReplacementChar);
  wxString out;
  out.reserve(xml.length());
  for (size_t at = 0; at < xml.length(); ++at) {
    const wxUniChar c = xml[at];
    if (c != '&') {
      out += IsXmlChar(static_cast<wxUint32>(c.GetValue())) ? c : replacement;
      continue;
    }
    // A reference is short: its ";" is looked for a few characters on only.
    size_t end = at + 1;
    while (end < xml.length() && end - at <= 12 && xml[end] != ';') ++end;
    const wxString name = end < xml.length() && xml[end] == ';' ? xml.substr(at + 1, end - at - 1)
                                                                : wxString();
    unsigned long code = 0;
    const bool hex = name.StartsWith("#x");
    const wxString digits = hex ? name.Mid(2) : name.StartsWith("#") ? name.Mid(1) : wxString();
    bool numeric = !digits.empty();
    for (wxUniChar d : digits)
      numeric = numeric && (hex ? wxIsxdigit(d) : wxIsdigit(d));
    if (numeric && digits.ToULong(&code, hex ? 16 : 10)) {
      out += IsXmlChar(static_cast<wxUint32>(code)) ? xml.substr(at, end - at + 1)
                                                    : wxString("&#xFFFD;");
      at = end;
    } else if (name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos") {
      out += xml.substr(at, end - at + 1);
      at = end;
    } else {
      out += "&amp;";
    }
  }
  return out;
}

// Parses XML text; null when it does not parse or passes the readers' limits.
std::unique_ptr<wxXmlDocument> ParseText(const wxString& xml) {
  auto document = std::make_unique<wxXmlDocument>();
  wxLogNull quiet;
  if (!ZenaraDental::LoadWxXmlText(*document, xml.utf8_string()) || !document->GetRoot())
    return nullptr;
  return document;
}

struct ObjectCounts {
  std::size_t objects = 0;
  std::size_t implants = 0;
  std::size_t points = 0;        // every "Point" element of the file
  std::size_t objectPoints = 0;  // the most "Point" elements of one element
  std::size_t canalPoints = 0;   // the "Point" elements of the visual part's canals
};

// The objects of the visual part (each element of a family, "Measures", "Implants", ..., under
// "GraphicObjects" but the family's "Global" settings), and the points of the whole file: those
// of the visual part's objects and those of the measures of older view parts.
ObjectCounts CountGraphicObjects(const wxXmlNode* root) {
  ObjectCounts counts;
  const wxXmlNode* visual = FindChild(root, "VisuVolume");
  const wxXmlNode* volume = visual ? visual->GetChildren() : nullptr;
  while (volume && volume->GetType() != wxXML_ELEMENT_NODE) volume = volume->GetNext();
  const wxXmlNode* objects = FindChild(volume, "GraphicObjects");
  for (const wxXmlNode* family = objects ? objects->GetChildren() : nullptr; family; family = family->GetNext())
    for (const wxXmlNode* object = family->GetChildren(); object; object = object->GetNext())
      if (object->GetType() == wxXML_ELEMENT_NODE && object->GetName() != "Global") {
        ++counts.objects;
        if (family->GetName() == "Implants") ++counts.implants;
        if (family->GetName() == "Canals")
          for (const wxXmlNode* child = object->GetChildren(); child; child = child->GetNext())
            if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == "Point")
              ++counts.canalPoints;
      }
  ZenaraDental::ForEachWxXmlNode(root, [&](const wxXmlNode* node, std::size_t) {
    std::size_t points = 0;
    for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
      if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == "Point") ++points;
    counts.points += points;
    counts.objectPoints = std::max(counts.objectPoints, points);
  });
  return counts;
}

// Why the program does not open an analysis of these objects, in words for the user; empty when
// it does.
wxString ObjectsRefusal(const ObjectCounts& counts) {
  if (counts.objects > kMaxAnalysisObjects)
    return wxString::Format(_("it holds %zu objects, more than the %zu the program shows"),
                            counts.objects, kMaxAnalysisObjects);
  if (counts.implants > kMaxAnalysisImplants)
    return wxString::Format(_("it holds %zu implants, more than the %zu the program shows"),
                            counts.implants, kMaxAnalysisImplants);
  if (counts.objectPoints > kMaxObjectPoints)
    return wxString::Format(
        _("an object of it has %zu points, more than the %zu the program shows in one object"),
        counts.objectPoints, kMaxObjectPoints);
  if (counts.points > kMaxAnalysisPoints)
    return wxString::Format(_("its objects have %zu points, more than the %zu the program shows"),
                            counts.points, kMaxAnalysisPoints);
  if (counts.canalPoints > kMaxAnalysisCanalPoints)
    return wxString::Format(
        _("its canals have %zu points, more than the %zu the program shows in canals"),
        counts.canalPoints, kMaxAnalysisCanalPoints);
  return wxString();
}

}  // namespace

wxXmlNode* FindChild(const wxXmlNode* element, const wxString& name) {
  if (!element) return nullptr;
  for (wxXmlNode* child = element->GetChildren(); child; child = child->GetNext())
    if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == name) return child;
  return nullptr;
}

VoruzoContext::VoruzoContext() : m_document(std::make_unique<wxXmlDocument>()) {}
VoruzoContext::~VoruzoContext() = default;

wxString VoruzoContext::NowUtcText() {
  return wxDateTime::Now().Format(kTimeFormat, wxDateTime::UTC);
}

wxString VoruzoContext::FileCreationUtcText(const wxFileName& path) {
  wxDateTime accessed, modified, created;
  if (!path.GetTimes(&accessed, &modified, &created)) return wxString();
  // Most Linux file systems give no creation time through this call: the last change stands in.
  const wxDateTime& when = created.IsValid() ? created : modified;
  return when.IsValid() ? when.Format(kTimeFormat, wxDateTime::UTC) : wxString();
}

wxXmlNode* VoruzoContext::CreateRootNode() {
  auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, kRootName);
  root->AddAttribute("Version", kVersion);
  root->AddAttribute("DateTime", "");
  root->AddAttribute("CreationDateTime", NowUtcText());
  root->AddAttribute("Uid", "");
  root->AddChild(CreateHeaderNode());
  return root;
}

wxXmlNode* VoruzoContext::CreateHeaderNode() {
  auto* header = new wxXmlNode(wxXML_ELEMENT_NODE, "Header");
  // AddChild keeps the order Name, Comment, Reference.
  header->AddChild(new wxXmlNode(wxXML_ELEMENT_NODE, "Name"));
  header->AddChild(new wxXmlNode(wxXML_ELEMENT_NODE, "Comment"));
  header->AddChild(new wxXmlNode(wxXML_ELEMENT_NODE, "Reference"));
  return header;
}

std::unique_ptr<wxXmlDocument> VoruzoContext::NewDocument() {
  auto document = std::make_unique<wxXmlDocument>();
  document->SetVersion("1.0");
  document->SetFileEncoding("UTF-8");
  document->SetRoot(CreateRootNode());
  return document;
}

bool VoruzoContext::CreateNewFile(const wxFileName& path) {
  return ZenaraDental::SaveWxXmlFile(*NewDocument(), path.GetFullPath());
}

void VoruzoContext::New(const wxFileName& contextFile, const wxFileName& volumeFile,
                        std::optional<wxString> reference) {
  m_contextFile = contextFile;
  m_refusal.clear();
  m_readDigest.reset();
  m_document = NewDocument();
  m_root = m_document->GetRoot();
  if (reference && !reference->empty()) SetReference(*reference);
  FillHeader(contextFile, volumeFile, reference);
}

bool VoruzoContext::Write(wxString* why) const {
  // Only a file the next open reads is written: one past the readers' limits (a comment of
  // 20 KB) is refused here, the old file kept, rather than written and refused at every open.
  return ZenaraDental::SaveWxXmlFile(*m_document, m_contextFile.GetFullPath(), 1, true, why);
}

wxString VoruzoContext::HeaderTextRefusal(const wxString& text) {
  // Measured as it is written: the line ends stand as markers, and the markup characters take
  // their references.
  wxXmlDocument document;
  document.SetVersion("1.0");
  document.SetFileEncoding("UTF-8");
  auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "Header");
  root->AddChild(new wxXmlNode(wxXML_TEXT_NODE, wxString(), StoredHeaderText(text)));
  document.SetRoot(root);
  std::string written;
  if (!ZenaraDental::SaveWxXmlUtf8(document, written) ||
      !ZenaraDental::WxXmlTextRefusal(written).empty())
    return wxString::Format(_("it is longer than %d KB once written, the most an analysis keeps"),
                            static_cast<int>(ZenaraDental::kMaxWxXmlTextBytes >> 10));
  return wxString();
}

bool VoruzoContext::FillHeader(const wxFileName& contextFile, const wxFileName& volumeFile,
                               std::optional<wxString>& volumeReference) {
  bool repaired = false;
  // A file without its header (another version's, or mended by hand) gets one once: without it
  // nothing of the header could be placed, and the file was written again at every open.
  if (!FindChild(m_root, "Header")) {
    if (m_root->GetChildren())
      m_root->InsertChild(CreateHeaderNode(), m_root->GetChildren());
    else
      m_root->AddChild(CreateHeaderNode());
    repaired = true;
  }
  wxString name;
  if (GetName(name) && name.empty()) {
    SetName(_("Analysis"));
    repaired = true;
  }
  if (m_root->GetAttribute("Uid", wxString()).empty()) {
    wxString uid;
    GetUid(uid);
    repaired = true;
  }
  wxString reference;
  GetHeaderText("Reference", reference);
  if (reference.empty() && (volumeReference || volumeFile.FileExists())) {
    if (!volumeReference) volumeReference = GetReferenceFromDicom(volumeFile);
    const wxString found = *volumeReference;
    if (!found.empty() || !FindChild(FindChild(m_root, "Header"), "Reference")) {
      SetReference(found);
      repaired = true;
    }
  }
  wxDateTime created;
  if (!GetCreationDateTime(created)) {
    SetCreationDateTime(FileCreationUtcText(contextFile));
    repaired = true;
  }
  return repaired;
}

bool VoruzoContext::Load(const wxFileName& contextFile, const wxFileName& volumeFile) {
  // A read that writes nothing takes no lock. One that writes (the file made, or an older one
  // brought up to date) reads the file again under the lock of the analyses, as a save does, and
  // writes what that read gives: mended from a read made before another program's save and
  // written after it, the file would lose that save.
  // The series' reference a header lacks is read from the volume once, and before the lock: a
  // read of a large series (or one on a slow share) under it kept another program's save
  // waiting, and past the wait beside, with no change of its own to keep apart.
  bool mend = false;
  std::optional<wxString> reference;
  if (!Read(contextFile, volumeFile, false, mend, true, reference)) return false;
  if (!mend) return true;
  if (!m_root && !reference && volumeFile.FileExists())
    reference = GetReferenceFromDicom(volumeFile);
  const ZenaraDental::FileLock hold = ContextIO::HoldAnalyses(contextFile);
  if (hold.GetState() == ZenaraDental::FileLock::State::kBusy) {
    if (!m_root) {
      m_refusal = ContextIO::AnalysesBusyRefusal();
      return false;
    }
    // Mended in memory only: a later read writes it.
    wxLogMessage("The analysis %s is read without writing what it lacks: %s",
                 contextFile.GetFullName(), ContextIO::AnalysesBusyRefusal());
    return true;
  }
  if (!Read(contextFile, volumeFile, true, mend, true, reference)) return false;
  if (mend) Save();
  return true;
}

bool VoruzoContext::ReadWithoutWriting(const wxFileName& contextFile) {
  bool mend = false;
  // No volume: its reference, which needs the series read, is no part of a look.
  std::optional<wxString> reference;
  if (!Read(contextFile, wxFileName(), false, mend, false, reference)) return false;
  if (!m_root) {
    m_refusal = _("it does not exist");
    return false;
  }
  return true;
}

bool VoruzoContext::Read(const wxFileName& contextFile, const wxFileName& volumeFile, bool make,
                         bool& mend, bool recoverOlder, std::optional<wxString>& volumeReference) {
  mend = false;
  m_contextFile = contextFile;
  m_root = nullptr;
  m_readDigest.reset();
  m_refusal.clear();
  if (!contextFile.FileExists()) {
    mend = true;
    if (!make) return true;
    if (!CreateNewFile(contextFile)) {
      m_refusal = _("it cannot be created");
      return false;
    }
  }
  {
    wxLogNull quiet;
    m_document = std::make_unique<wxXmlDocument>();
    // A file that does not read (damaged, or past the readers' limits) is left as it is: it is
    // never written back.
    if (!ZenaraDental::LoadWxXmlFile(*m_document, contextFile.GetFullPath(), wxS("UTF-8"),
                                     &m_refusal)) {
      if (m_refusal.empty()) m_refusal = _("it cannot be read as XML");
      return false;
    }
  }
  m_root = m_document->GetRoot();
  if (!m_root || m_root->GetName() != kRootName) {
    // Another program's document: left as it is.
    m_root = nullptr;
    m_refusal = _("it is not an analysis file");
    return false;
  }
  const wxString tooMany = ObjectsRefusal(CountGraphicObjects(m_root));
  if (!tooMany.empty()) {
    m_root = nullptr;
    m_refusal = tooMany;
    return false;
  }
  m_readDigest = TreeDigest(m_root, "DateTime");
  // An older context without any object is recovered before its header is brought up to date.
  // The file is written back only when something in it changed: opening an analysis leaves its
  // file (and its date) alone.
  if (recoverOlder && CheckOldContext()) mend = true;
  if (FillHeader(contextFile, volumeFile, volumeReference)) mend = true;
  return true;
}

bool VoruzoContext::Save(wxString* why) {
  if (!m_root) {
    if (why) *why = m_refusal;
    return false;
  }
  // Written only when something in it changed: a save of what the file holds (a window closed
  // without a change) would give it nothing but a new date, and another program holding the
  // analysis would find it changed.
  if (m_readDigest && m_root->GetAttribute("Version", wxString()) == kVersion &&
      TreeDigest(m_root, "DateTime") == *m_readDigest)
    return true;
  ReplaceAttribute(m_root, "DateTime", NowUtcText());
  ReplaceAttribute(m_root, "Version", kVersion);
  if (!Write(why)) return false;
  m_readDigest = TreeDigest(m_root, "DateTime");
  return true;
}

bool VoruzoContext::GetHeaderText(const wxString& name, wxString& text) const {
  wxXmlNode* element = FindChild(FindChild(m_root, "Header"), name);
  if (!element) return false;
  wxString content = element->GetChildren() ? element->GetChildren()->GetContent() : wxString();
  content.Replace("{-cr-}", "\r");
  content.Replace("{-eof-}", "\n");
  text = content;
  return true;
}

wxString VoruzoContext::StoredHeaderText(const wxString& text) {
  wxString stored = text;
  stored.Replace("\r", "{-cr-}");
  stored.Replace("\n", "{-eof-}");
  return stored;
}

void VoruzoContext::SetHeaderText(const wxString& name, const wxString& text) {
  wxXmlNode* element = FindChild(FindChild(m_root, "Header"), name);
  if (!element) return;
  const wxString stored = StoredHeaderText(text);
  if (element->GetChildren())
    element->GetChildren()->SetContent(stored);
  else
    element->AddChild(new wxXmlNode(wxXML_TEXT_NODE, wxString(), stored));
}

bool VoruzoContext::GetName(wxString& name) const { return GetHeaderText("Name", name); }
void VoruzoContext::SetName(const wxString& name) { SetHeaderText("Name", name); }
bool VoruzoContext::GetComment(wxString& comment) const { return GetHeaderText("Comment", comment); }
void VoruzoContext::SetComment(const wxString& comment) { SetHeaderText("Comment", comment); }

bool VoruzoContext::GetReference(wxString& reference) const {
  return GetHeaderText("Reference", reference);
}

void VoruzoContext::SetReference(const wxString& reference) {
  wxXmlNode* header = FindChild(m_root, "Header");
  if (!header) return;
  if (!FindChild(header, "Reference")) header->AddChild(new wxXmlNode(wxXML_ELEMENT_NODE, "Reference"));
  SetHeaderText("Reference", reference);
}

bool VoruzoContext::GetUid(wxString& uid) {
  if (!m_root) return false;
  uid = m_root->GetAttribute("Uid", wxString());
  if (uid.empty()) {
    uid = wxString::FromUTF8(ZenaraDental::DataModule::GenerateUID(1, std::string()).c_str());
    ReplaceAttribute(m_root, "Uid", uid);
  }
  return true;
}

bool VoruzoContext::GetCreationDateTime(wxDateTime& when) const {
  if (!m_root || !m_root->HasAttribute("CreationDateTime")) return false;
  const wxString text = m_root->GetAttribute("CreationDateTime");
  wxDateTime parsed;
  wxString::const_iterator end;
  if (parsed.ParseFormat(text, "%Y-%m-%d %H:%M:%S", &end) && wxString(end, text.end()) == " +0000") {
    when = parsed.FromTimezone(wxDateTime::UTC);
    return true;
  }
  if (parsed.ParseDateTime(text, &end)) {
    when = parsed;
    return true;
  }
  return false;
}

void VoruzoContext::SetCreationDateTime(const wxString& text) {
  if (m_root) ReplaceAttribute(m_root, "CreationDateTime", text);
}

wxXmlNode* VoruzoContext::FindPart(const wxString& group, const wxString& layout) const {
  if (!m_root || (group.empty() && layout.empty())) return nullptr;
  const wxString id = PartIdentifier(group, layout);
  for (wxXmlNode* child = m_root->GetChildren(); child; child = child->GetNext())
    if (child->GetType() == wxXML_ELEMENT_NODE && child->HasAttribute("id") &&
        child->GetAttribute("id") == id)
      return child;
  return nullptr;
}

bool VoruzoContext::SetPart(const wxString& xml, const wxString& partName, const wxString& group,
                            const wxString& layout) {
  if (!m_root) return false;
  std::unique_ptr<wxXmlDocument> parsed = ParseText(xml);
  if (!parsed) parsed = ParseText(ReadableXmlText(xml));
  if (!parsed) {
    wxLogMessage("The part \"%s\" of %s does not read as XML: the file keeps the one it had",
                 partName, m_contextFile.GetFullName());
    return false;
  }
  wxXmlNode* old = group.empty() && layout.empty() ? FindChild(m_root, partName)
                                                    : FindPart(group, layout);
  if (old) {
    m_root->RemoveChild(old);
    delete old;
  }
  auto* part = new wxXmlNode(wxXML_ELEMENT_NODE, partName);
  if (!group.empty() && !layout.empty()) part->AddAttribute("id", PartIdentifier(group, layout));
  part->AddChild(parsed->DetachRoot());
  m_root->AddChild(part);
  return true;
}

bool VoruzoContext::GetPart(wxString& xml, const wxString& partName, const wxString& group,
                            const wxString& layout) const {
  std::string text;
  const bool written = GetPartText(text, partName, group, layout);
  xml = wxString::FromUTF8(text.data(), text.size());
  return written;
}

bool VoruzoContext::GetPartText(std::string& xml, const wxString& partName,
                                const wxString& group, const wxString& layout) const {
  wxXmlNode* part = nullptr;
  if (group.empty() && layout.empty()) {
    part = FindChild(m_root, partName);
  } else {
    part = FindPart(group, layout);
    if (part && part->GetName() != partName) part = nullptr;
  }
  xml.clear();
  if (!part) return false;
  wxXmlNode* content = part->GetChildren();
  while (content && content->GetType() != wxXML_ELEMENT_NODE) content = content->GetNext();
  if (!content) return false;  // a part without element content gives nothing
  wxXmlDocument document;
  document.SetVersion("1.0");
  document.SetFileEncoding("UTF-8");
  // The content is written where it stands, lent to the document for the time of the write (a
  // copy of a part of a hundred thousand elements cost a quarter of a second), and put back in
  // its place whatever happens.
  wxXmlNode* const next = content->GetNext();
  content->SetNext(nullptr);
  document.SetRoot(content);
  struct PutBack {
    wxXmlDocument& document;
    wxXmlNode* content;
    wxXmlNode* parent;
    wxXmlNode* next;
    ~PutBack() {
      document.DetachRoot();
      content->SetParent(parent);
      content->SetNext(next);
    }
  } putBack{document, content, part, next};
  return ZenaraDental::SaveWxXmlUtf8(document, xml);
}

std::uint64_t VoruzoContext::PartDigest(const wxString& partName, const wxString& group,
                                        const wxString& layout) const {
  const wxXmlNode* part =
      group.empty() && layout.empty() ? FindChild(m_root, partName) : FindPart(group, layout);
  return part ? TreeDigest(part, wxString()) : 0;
}

std::uint64_t VoruzoContext::TreeDigest(const wxXmlNode* top, const wxString& topAttributeLeftOut) {
  // FNV-1a over the tree: each node's kind and depth, then its texts, each closed by a unit no
  // XML name or text holds.
  std::uint64_t hash = 1469598103934665603ull;
  const auto mix = [&hash](std::uint64_t unit) {
    hash ^= unit;
    hash *= 1099511628211ull;
  };
  const auto add = [&mix](const wxString& text) {
    for (const wxStringCharType* c = text.wx_str(); *c; ++c)
      mix(static_cast<std::uint64_t>(static_cast<std::make_unsigned_t<wxStringCharType>>(*c)));
    mix(0xFFFFFFFFull);
  };
  ZenaraDental::ForEachWxXmlNode(top, [&](const wxXmlNode* node, std::size_t depth) {
    mix(static_cast<std::uint64_t>(node->GetType()) << 32 | depth);
    add(node->GetName());
    add(node->GetContent());
    for (const wxXmlAttribute* a = node->GetAttributes(); a; a = a->GetNext()) {
      if (node == top && !topAttributeLeftOut.empty() && a->GetName() == topAttributeLeftOut)
        continue;
      add(a->GetName());
      add(a->GetValue());
    }
  });
  return hash == 0 ? 1 : hash;
}

bool VoruzoContext::ReadParameters(const std::function<bool(const wxXmlNode&)>& reader,
                                   const wxString& group, const wxString& layout) const {
  wxXmlNode* part = FindPart(group, layout);
  if (!part) return false;
  if (reader) reader(*part);
  return true;
}

void VoruzoContext::RemoveParameters(const wxString& group, const wxString& layout) {
  wxXmlNode* part = FindPart(group, layout);
  if (part && part->GetName() == "Parameters") {
    m_root->RemoveChild(part);
    delete part;
  }
}

bool VoruzoContext::CheckOldContext() {
  if (!m_root || !m_root->HasAttribute("Version") || m_root->GetAttribute("Version") != "3.0")
    return false;
  bool measures = false;
  for (const char* layout : {"4 Views", "Oblique Slicing", "Implants"}) {
    ZenaraDental::VoruzoParameters parameters;
    ReadParameters(
        [&parameters](const wxXmlNode& node) {
          // The part is the set's element itself, or an envelope around it.
          const wxXmlNode* element = &node;
          for (const wxXmlNode* child = node.GetChildren(); child; child = child->GetNext())
            if (child->GetType() == wxXML_ELEMENT_NODE &&
                child->GetName() == ZenaraDental::VoruzoParameters::GetElementName())
              element = child;
          parameters.ReadXml(element);
          return true;
        },
        "Implantology", layout);
    if (parameters.Find(ZenaraDental::VoruzoParameters::Measure)) measures = true;
  }
  if (!measures) return false;
  wxString volume;
  if (!GetPart(volume, "VisuVolume", wxString(), wxString())) return false;
  // The first "Measures" start tag of version "1" (not "1.x"), up to the first closing tag of
  // the segmentations.
  size_t from = wxString::npos;
  for (size_t at = volume.find("<Measures version=\"1\""); at != wxString::npos;
       at = volume.find("<Measures version=\"1\"", at + 1)) {
    const size_t next = at + wxStrlen("<Measures version=\"1\"");
    if (next < volume.size() && (volume[next] == '>' || volume[next] == '/' || volume[next] == ' ')) {
      from = at;
      break;
    }
  }
  const size_t to = volume.find("</Segmentations>");
  if (from == wxString::npos || to == wxString::npos || to < from) return false;
  auto squeeze = [](wxString text) {
    for (const char* blank : {"\r", "\n", "\t", " "}) text.Replace(blank, "");
    return text;
  };
  // Five empty groups: no measure, resample, canal, implant or segmentation.
  static const char kEmptyGroups[] =
      "<Measures version=\"1\"><Global visibility=\"1\"/></Measures>"
      "<Resamples version=\"1.2\"><Global visibility=\"1\"/></Resamples>"
      "<Canals version=\"1\"><Global visibility=\"1\"/></Canals>"
      "<Implants version=\"1.1\"><Global visibility=\"1\"/></Implants>"
      "<Segmentations version=\"1\"><Global visibility=\"1\"/>";
  if (squeeze(volume.substr(from, to - from)) != squeeze(kEmptyGroups)) return false;
  RecoverOldContext();
  return true;
}

void VoruzoContext::RecoverOldContext() {
  if (!m_root) return;
  if (wxXmlNode* visual = FindChild(m_root, "VisuVolume")) {
    m_root->RemoveChild(visual);
    delete visual;
  }
  while (wxXmlNode* layout = FindChild(m_root, "VisuLayout")) {
    m_root->RemoveChild(layout);
    delete layout;
  }
  // Not written here, at the first read, which takes no lock: Load writes it with the other
  // repairs, from a read under the analyses' lock, so that it never goes over another program's
  // save made meanwhile. Its "Version" is then the current one, as the write of every repair.
  ReplaceAttribute(m_root, "Version", "0.0");
  wxLogMessage("!Recover old context!");
}
