// One context file (an analysis of a volume) in memory: an XML document made of a header (name,
// comment, reference of the volume) and named parts that the view pages store and read back as
// XML text without looking inside the envelope.
#pragma once

#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class wxXmlDocument;
class wxXmlNode;

// The most graphic objects (measures, canals, panoramic lines, implants, segmentations) an
// analysis may hold: each is a row of the tools column's lists and an object of every view. The
// program opens 5,000 in a few seconds; a file holding more than this is refused unread.
constexpr std::size_t kMaxAnalysisObjects = 10000;
// The most implants among them: each is a surface of its model, cut by every 2D view, with its
// actors in every view (1,000 took 28 s and 734 MB to open). A jaw holds 16 teeth.
constexpr std::size_t kMaxAnalysisImplants = 200;
// The most points one object (a polyline, an angle, a canal, a panoramic curve) may have, and the
// most the objects of an analysis may have together: each point is a handle of its object in
// every view. An object drawn by hand has a few dozen; one of 20,000 points kept the window busy
// for minutes.
constexpr std::size_t kMaxObjectPoints = 1000;
constexpr std::size_t kMaxAnalysisPoints = 2 * kMaxAnalysisObjects;
// The most points the canals of an analysis may have together: each canal point is a marker of
// its canal in every view and a joint of its tube, far dearer than a measure's point (20 canals
// of 1,000 points took 36 s and 1.6 GB to open, 2 of them 1.6 s and 343 MB). A canal drawn by
// hand has a few dozen.
constexpr std::size_t kMaxAnalysisCanalPoints = 2000;

class VoruzoContext {
 public:
  VoruzoContext();
  virtual ~VoruzoContext();
  VoruzoContext(const VoruzoContext&) = delete;
  VoruzoContext& operator=(const VoruzoContext&) = delete;

  // Reads the file (creating it first when missing) and repairs its header and an older form
  // (CheckOldContext), saving it only when a repair changed it; the making and the repairs are
  // written under the lock of the analyses (ContextIO::HoldAnalyses), from a read made under it
  // (the series' reference a header lacks is read from the volume before it), and not at all
  // while another program keeps it past the wait (a missing file is then refused). False when it
  // cannot be made or read, for a file of another kind (another root element) and for one past
  // what the program reads or shows (kMaxAnalysisObjects), which are left untouched (GetRefusal
  // says why).
  bool Load(const wxFileName& contextFile, const wxFileName& volumeFile);
  // Reads the file as Load does for a look at it that opens no analysis (the start dialog's list
  // of a volume's analyses, the search of its default one): what its header lacks is given in
  // memory only, without the volume's reference, and nothing is written, so that a look leaves
  // the analyses it did not open as they are. False as Load, and for a missing file (not made).
  bool ReadWithoutWriting(const wxFileName& contextFile);
  // A new analysis for `contextFile`, in memory only: its header filled as the first Load of a
  // missing file fills it, with the volume's reference given (read before, or the analysis'
  // own), or read from `volumeFile` when none is. Nothing is written until Save.
  void New(const wxFileName& contextFile, const wxFileName& volumeFile,
           std::optional<wxString> reference = std::nullopt);
  // Why the last Load refused the file, in words for the user; empty after a Load that read it.
  const wxString& GetRefusal() const { return m_refusal; }
  // Refreshes "DateTime" and "Version" and writes the file, unless nothing but "DateTime" would
  // change from what it was read (or last written) with: the file is then left as it is, and the
  // result true. False, the file as it was and the reason in `why` when given, when it cannot be
  // written or would not read back (a text past what the reader takes).
  bool Save(wxString* why = nullptr);
  // Takes the file as holding nothing of the document any more (removed since it was read or
  // written): the next Save writes it, changed or not.
  void ForgetWrittenState() { m_readDigest.reset(); }
  // Why a name or comment cannot be kept in an analysis (longer, as written, than the reader
  // takes), in words for the user; empty when it can.
  static wxString HeaderTextRefusal(const wxString& text);

  bool GetName(wxString& name) const;
  void SetName(const wxString& name);
  bool GetComment(wxString& comment) const;
  void SetComment(const wxString& comment);
  // The volume's reference the header holds (empty where none).
  bool GetReference(wxString& reference) const;
  void SetReference(const wxString& reference);
  // The "Uid" attribute, generated and stored when empty.
  bool GetUid(wxString& uid);
  // "CreationDateTime" as local time.
  bool GetCreationDateTime(wxDateTime& when) const;
  void SetCreationDateTime(const wxString& text);

  // Replaces (or adds at the end) the part named `partName` of identifier group - layout; false,
  // the part as it was, for a text that does not read as XML even once the characters and
  // references XML cannot hold are replaced by U+FFFD.
  bool SetPart(const wxString& xml, const wxString& partName, const wxString& group,
               const wxString& layout);
  // The part's content as an XML document text (with its declaration).
  bool GetPart(wxString& xml, const wxString& partName, const wxString& group,
               const wxString& layout) const;
  // The same in UTF-8.
  bool GetPartText(std::string& xml, const wxString& partName, const wxString& group,
                   const wxString& layout) const;
  // A fingerprint of the part as the file holds it (its elements, attributes and texts in
  // order): the same for the same part read from any file, 0 when there is none. A part of a
  // group and layout is found by its identifier whatever its element.
  std::uint64_t PartDigest(const wxString& partName, const wxString& group,
                           const wxString& layout) const;
  // Hands the part of that identifier to a parameter set's XML reader; false when absent.
  bool ReadParameters(const std::function<bool(const wxXmlNode&)>& reader, const wxString& group,
                      const wxString& layout) const;
  // Removes the part of that identifier when it is a "Parameters" element.
  void RemoveParameters(const wxString& group, const wxString& layout);
  // An older ("Version" "3.0") context whose view pages hold measures in their "Parameters"
  // parts while its volume part holds no object at all: the empty visual parts would hide the
  // measures, so they are dropped (RecoverOldContext). True when that happened.
  bool CheckOldContext();
  // Drops the visual parts of the document ("Version" "0.0"), in memory: Load writes it.
  void RecoverOldContext();

  const wxFileName& GetContextFile() const { return m_contextFile; }
  bool HasRoot() const { return m_root != nullptr; }

  static wxString NowUtcText();
  static wxString FileCreationUtcText(const wxFileName& path);

 private:
  bool CreateNewFile(const wxFileName& path);
  // Load's reading: `mend` true when the file is missing (made only with `make`) or its header
  // or (with `recoverOlder`) its older form was mended in memory; false as Load.
  // `volumeReference` is the series' reference of `volumeFile` where known, and becomes it once
  // the header needed it read.
  bool Read(const wxFileName& contextFile, const wxFileName& volumeFile, bool make, bool& mend,
            bool recoverOlder, std::optional<wxString>& volumeReference);
  // PartDigest's fingerprint of the tree under `top`, without `top`'s attribute
  // `topAttributeLeftOut` (none when empty).
  static std::uint64_t TreeDigest(const wxXmlNode* top, const wxString& topAttributeLeftOut);
  std::unique_ptr<wxXmlDocument> NewDocument();
  // Gives the header what it lacks (its place, the name "Analysis", the "Uid", the volume's
  // reference: `volumeReference`, read from the volume into it where unknown; the creation
  // date); true when something changed.
  bool FillHeader(const wxFileName& contextFile, const wxFileName& volumeFile,
                  std::optional<wxString>& volumeReference);
  wxXmlNode* CreateRootNode();
  static wxXmlNode* CreateHeaderNode();
  static wxString StoredHeaderText(const wxString& text);
  bool GetHeaderText(const wxString& name, wxString& text) const;
  void SetHeaderText(const wxString& name, const wxString& text);
  wxXmlNode* FindPart(const wxString& group, const wxString& layout) const;
  bool Write(wxString* why = nullptr) const;

  wxFileName m_contextFile;
  std::unique_ptr<wxXmlDocument> m_document;
  wxXmlNode* m_root = nullptr;
  wxString m_refusal;
  // The fingerprint of the document without its "DateTime" as the file holds it (read or last
  // written); none for a document the file does not hold yet.
  std::optional<std::uint64_t> m_readDigest;
};

// The first child of `element` named `name` exactly; null for a null element.
wxXmlNode* FindChild(const wxXmlNode* element, const wxString& name);
