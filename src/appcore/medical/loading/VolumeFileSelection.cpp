#include "appcore/medical/loading/VolumeFileSelection.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>

#include <sys/stat.h>

#include "appcore/medical/loading/SimpleVolumeDataSetHelper.h"
#include "appcore/medical/loading/SliceStack.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {

namespace {

// How every refusal of a folder holding several volumes says so, which tells it from a fault of
// the files.
const std::string kSeveralVolumesOpening = "The folder holds ";

// The first few of `names`, for a note, with how many more there are.
std::string NamedInNote(const std::vector<std::string>& names) {
  constexpr size_t kNamed = 5;
  std::string text;
  for (size_t k = 0; k < names.size() && k < kNamed; ++k) text += (k > 0 ? ", " : "") + names[k];
  if (names.size() > kNamed) text += " and " + std::to_string(names.size() - kNamed) + " more";
  return text;
}

// How the texts for the user name a file of several frames as a volume: "the 3 frames of M00.dcm".
std::string FramesOfFile(const SliceRecord& volume) {
  return Printed("the %g frames of ", volume.framesInFile) + FileNameOf(volume.path);
}

// How the texts for the user name files of one frame each as a volume, by their sorted names:
// "the slice s0.dcm", "the 3 files s0.dcm to s2.dcm".
std::string SliceFilesNamed(const std::vector<std::string>& sortedNames) {
  if (sortedNames.size() == 1) return "the slice " + sortedNames.front();
  return "the " + std::to_string(sortedNames.size()) + " files " + sortedNames.front() + " to " +
         sortedNames.back();
}

// Why a file of the list is none of the series' slices when it is an image of another series.
const char kOtherSeries[] = "are of another series";

}  // namespace

void SlicePlacer::Add(SliceRecord record) {
  if (record.framesInFile > 1) {
    m_volumes.push_back(std::move(record));
  } else if (!record.seriesFault.empty()) {
    if (!m_unoriented) m_unoriented = record;
    m_unplaced.push_back(std::move(record));
  } else if (!record.positionFault.empty()) {
    m_unplaced.push_back(std::move(record));
  } else {
    const double distance = record.distance;
    // Left as it is when one lies there already, to be named.
    if (!m_byDistance.try_emplace(distance, std::move(record)).second)
      m_duplicates.push_back(std::move(record));
  }
}

PlacedSlices SlicePlacer::Finish() {
  PlacedSlices placed;
  placed.duplicatesNote = DuplicatesNote(m_duplicates, " at the same position");
  // Which of the series' files make its volume is never decided by the order they are listed
  // in: the stack of its slices, when there is one that covers the frames of each file of
  // several frames beside it (as many slices at least: the same volume, or a part of it), which
  // is then left out (said); else its one file of several frames, read by its frames. Beside
  // another such file, or slices fewer than its frames (a slice or two saved into the series
  // beside the volume), nothing tells which is the series' volume: the user is told of each.
  const size_t usable = m_byDistance.size() + m_unplaced.size();
  // Named in the order of their names, as the folder shows them, not the order listed.
  std::sort(m_volumes.begin(), m_volumes.end(),
            [](const SliceRecord& a, const SliceRecord& b) { return a.path < b.path; });
  const bool uncovered = std::any_of(m_volumes.begin(), m_volumes.end(), [&](const SliceRecord& v) {
    return static_cast<size_t>(v.framesInFile) > usable;
  });
  if (!m_volumes.empty() && (usable == 0 ? m_volumes.size() > 1 : uncovered)) {
    // Each file of frames, and the slices as one volume, in the order of their first names.
    std::vector<std::pair<std::string, std::string>> named;  // first name, how it is named
    for (const SliceRecord& volume : m_volumes)
      named.emplace_back(FileNameOf(volume.path), FramesOfFile(volume));
    std::vector<std::string> slices;
    for (const auto& entry : m_byDistance) slices.push_back(FileNameOf(entry.second.path));
    for (const SliceRecord& slice : m_unplaced) slices.push_back(FileNameOf(slice.path));
    std::sort(slices.begin(), slices.end());
    if (!slices.empty()) named.emplace_back(slices.front(), SliceFilesNamed(slices));
    std::sort(named.begin(), named.end());
    std::vector<std::string> volumes;
    for (const auto& entry : named) volumes.push_back(entry.second);
    placed.error = kSeveralVolumesOpening + std::to_string(volumes.size()) +
                   " volumes of the series (" + NamedInNote(volumes) +
                   "); put each in a folder of its own to open it.";
    return placed;
  }
  if (usable == 0) {
    if (!m_volumes.empty()) placed.volumeFile = m_volumes.front().path;
    return placed;
  }
  // A lone slice needs no place in a stack. Among several, a slice that cannot be placed is left
  // out, never put at a made-up position; an orientation that gives no normal spoils them all.
  if (usable == 1 && !m_unplaced.empty()) {
    m_byDistance.emplace(m_unplaced.front().distance, std::move(m_unplaced.front()));
    m_unplaced.clear();
  }
  for (const SliceRecord& volume : m_volumes) placed.volumes.push_back(FramesOfFile(volume));
  if (m_sameImage) {
    const std::string clash = TakeDuplicates(placed.duplicatesNote);
    if (!clash.empty()) {
      placed.error = clash + VolumesBesideSaid(placed.volumes);
      return placed;
    }
  }
  if (m_unoriented && usable > 1) {
    placed.error = SliceLabel(*m_unoriented) + " " + m_unoriented->seriesFault +
                   ": the slices cannot be stacked." + VolumesBesideSaid(placed.volumes);
    return placed;
  }
  if (!m_unplaced.empty() && m_byDistance.size() < 2) {
    placed.error = "Only " + std::to_string(m_byDistance.size()) + " of the " +
                   std::to_string(usable) +
                   " slices of the series have a position that can be used; " +
                   SliceLabel(m_unplaced.front(), false) + " " + m_unplaced.front().positionFault +
                   "." + VolumesBesideSaid(placed.volumes);
    return placed;
  }
  for (const SliceRecord& slice : m_unplaced)
    placed.notes += SliceLabel(slice) + " " + slice.positionFault + "; it was left out.\n";
  for (const SliceRecord& volume : m_volumes)
    placed.notes += SliceLabel(volume) + " " + volume.positionFault + "; it was left out.\n";
  for (auto& entry : m_byDistance) placed.slices.push_back(std::move(entry.second));
  return placed;
}

std::string SlicePlacer::TakeDuplicates(std::string& note) {
  // Two images at one place that differ are refused, whatever their names or their order in the
  // list: the one listed first was once kept, so that a file named to sort before a slice put
  // its pixels in the volume. Nothing in the files tells which is the series' own either: a
  // slice saved again after a correction, a second reconstruction, a file copied in from
  // another series each may carry the later time or the higher Instance Number, and a volume
  // with a wrong slice in it looks right. The user, who can tell, is asked to keep one.
  std::map<double, std::vector<std::string>> clashes;  // by place, the files that differ there
  const auto clash = [&](const SliceRecord& kept, const SliceRecord& other) {
    std::vector<std::string>& names = clashes[kept.distance];
    if (names.empty()) names.push_back(FileNameOf(kept.path));
    names.push_back(FileNameOf(other.path));
  };
  std::vector<SliceRecord> same;
  for (SliceRecord& duplicate : m_duplicates) {
    const SliceRecord& kept = m_byDistance.at(duplicate.distance);
    if (m_sameImage(kept, duplicate))
      same.push_back(std::move(duplicate));
    else
      clash(kept, duplicate);
  }
  m_duplicates = std::move(same);
  // Slices nearer together than any gap of the stack are at one place too (the stack's plan
  // leaves out the later of two, but that is a choice by place only).
  std::vector<SliceRecord> ordered;
  for (const auto& entry : m_byDistance) ordered.push_back(entry.second);
  std::vector<SliceRecord> near;
  for (const auto& [kept, other] : SlicesAtPlaceOfPrevious(ordered)) {
    if (m_sameImage(ordered[kept], ordered[other])) {
      near.push_back(ordered[other]);
      m_byDistance.erase(ordered[other].distance);
    } else {
      clash(ordered[kept], ordered[other]);
    }
  }
  note = DuplicatesNote(m_duplicates, " at the same position") + DuplicatesNote(near, "");
  if (clashes.empty()) return std::string();
  std::vector<std::string> names = clashes.begin()->second;
  std::sort(names.begin(), names.end());
  std::string named;
  for (size_t k = 0; k < names.size(); ++k)
    named += (k == 0 ? "" : k + 1 == names.size() ? " and " : ", ") + names[k];
  const size_t others = clashes.size() - 1;
  return "Slices " + named + " lie at the same place, and they are not the same image" +
         (others == 0 ? std::string()
                      : "; " + std::to_string(others) + " other place(s) hold such slices too") +
         ". Nothing tells which of them belongs to the volume: keep only the one that does in "
         "the series' folder, and load the series again.";
}

std::string VolumesBesideSaid(const std::vector<std::string>& volumes) {
  if (volumes.empty()) return std::string();
  const bool one = volumes.size() == 1;
  return " The folder also holds " + NamedInNote(volumes) + (one ? ", a" : ", each a") +
         " volume of the series of its own; put " + (one ? "it" : "each") +
         " in a folder of its own to open it.";
}

std::string DuplicatesNote(const std::vector<SliceRecord>& dropped, const std::string& where) {
  if (dropped.empty()) return std::string();
  std::vector<std::string> files;
  for (const SliceRecord& slice : dropped)
    if (slice.frame < 0) files.push_back(FileNameOf(slice.path));
  std::string note =
      std::to_string(dropped.size()) + " duplicated slice(s)" + where + " were left out";
  if (!files.empty()) note += ": " + NamedInNote(files);
  return note + ".\n";
}

namespace {

// Why a file of the list is none of the volume's slices: a localizer, wherever it lies.
const char kLocalizers[] = "are localizers (scout views), no slices of a volume,";

// The reason a folder's files give no volume when they hold the volumes of several series:
// each series' volume named by its files.
std::string SeveralSeriesFault(std::vector<std::pair<std::vector<std::string>, int32_t>> volumes) {
  for (auto& entry : volumes) std::sort(entry.first.begin(), entry.first.end());
  // Named in the order of their names, as the folder shows them.
  std::sort(volumes.begin(), volumes.end());
  std::vector<std::string> named;
  for (const auto& [names, frames] : volumes) {
    if (names.size() == 1 && frames > 1)
      named.push_back("the " + std::to_string(frames) + " frames of " + names.front());
    else
      named.push_back(SliceFilesNamed(names));
  }
  return kSeveralVolumesOpening + "the volumes of " + std::to_string(volumes.size()) + " series (" +
         NamedInNote(named) +
         "); choose a file of the one to open, or put each series in a folder of its own.";
}

// Leaves out of `slices` (a series' records, in the list's order) the images that form no stack
// with the others: each alone in its orientation or matrix beside the one stack of two slices
// or more that the others form (a scout saved into the series, a slice of a reformat). Where
// there is no such stack, or several, they all stay, for the stack's plan to refuse them. What
// was left out, one note a line.
std::string LeaveOutLoneImages(std::vector<SliceRecord>& slices) {
  const auto stacks = [](const SliceRecord& a, const SliceRecord& b) {
    return a.rows == b.rows && a.columns == b.columns && SameOrientation(a, b);
  };
  std::vector<size_t> first;      // the first slice of each group of slices that stack
  std::vector<size_t> members;    // how many slices each group has
  std::vector<size_t> groupOf(slices.size(), SIZE_MAX);
  for (size_t i = 0; i < slices.size(); ++i) {
    if (slices[i].framesInFile != 1 || !slices[i].hasOrientation) continue;
    size_t g = 0;
    while (g < first.size() && !stacks(slices[first[g]], slices[i])) ++g;
    if (g == first.size()) {
      first.push_back(i);
      members.push_back(0);
    }
    ++members[g];
    groupOf[i] = g;
  }
  if (std::count_if(members.begin(), members.end(), [](size_t n) { return n > 1; }) != 1)
    return std::string();
  const size_t stack = static_cast<size_t>(
      std::find_if(members.begin(), members.end(), [](size_t n) { return n > 1; }) -
      members.begin());
  const SliceRecord& other = slices[first[stack]];
  std::string notes;
  std::vector<SliceRecord> kept;
  for (size_t i = 0; i < slices.size(); ++i) {
    const SliceRecord& slice = slices[i];
    if (groupOf[i] == SIZE_MAX || groupOf[i] == stack) {
      kept.push_back(std::move(slices[i]));
      continue;
    }
    const std::string how =
        slice.rows != other.rows || slice.columns != other.columns
            ? Printed(" has %g x %g pixels, the series' other slices ", slice.columns, slice.rows) +
                  Printed("%g x %g,", other.columns, other.rows)
            : std::string(" has another orientation than the series' other slices,");
    notes += SliceLabel(slice) + how + " and forms no stack with them; it was left out.\n";
  }
  slices = std::move(kept);
  return notes;
}

}  // namespace

VolumeFileSelection::VolumeFileSelection(std::string reference, SeriesChoice choice,
                                         SlicePlacer::SameImage sameImage)
    : m_reference(std::move(reference)), m_choice(choice), m_placer(std::move(sameImage)) {}

void VolumeFileSelection::Add(ListedFile file) { m_files.push_back(std::move(file)); }

std::vector<VolumeFileSelection::ListedSeries> VolumeFileSelection::ListSeries() const {
  std::vector<ListedSeries> series(1);
  series.front().uid = m_reference;
  for (const ListedFile& file : m_files) {
    const ListedImage& image = file.image;
    if (image.series.empty()) continue;
    auto same = std::find_if(series.begin(), series.end(),
                             [&](const ListedSeries& s) { return s.uid == image.series; });
    if (same == series.end()) {
      same = series.insert(series.end(), ListedSeries());
      same->uid = image.series;
    }
    if (same->study.empty()) same->study = image.study;
    if (image.localizer) continue;
    if (same->names.empty()) same->frames = image.frames;
    same->names.push_back(FileNameOf(file.path));
    same->volume = same->volume || image.volumeClass;
  }
  return series;
}

std::string VolumeFileSelection::ChooseSeries(std::string& chosen, std::string& chosenNote) const {
  chosen = m_reference;
  const std::vector<ListedSeries> series = ListSeries();
  const ListedFile& first = m_files.front();
  const std::string firstName = FileNameOf(first.path);
  // A localizer chosen is no volume: what the user wants of it is the volume it is the scout of.
  const bool localizerChosen = m_choice == SeriesChoice::ByFile && first.image.localizer;
  if (m_choice == SeriesChoice::ByFile && (!localizerChosen || !series.front().names.empty())) {
    if (localizerChosen)
      chosenNote = "The file chosen, " + firstName +
                   ", is a localizer (a scout view); the volume of its series was opened without "
                   "it.\n";
    return std::string();
  }
  // By the folder (or by a localizer alone of its series): nothing chose which of the folder's
  // volumes to open, and the one whose file sorts first is no better a guess than any other.
  // The first file's series is a volume however its files are classed (it is the reference for
  // being of a volume's class); it has no file when its first file no longer read as its image.
  std::vector<const ListedSeries*> volumes;
  for (const ListedSeries& s : series)
    if (!s.names.empty() && (s.uid == m_reference || s.volume)) volumes.push_back(&s);
  // A lone image of another series of a stack's study beside the stack is a scout, or a screen
  // saved with the scan: no volume the user could mean by the folder.
  const auto isStack = [](const ListedSeries* s) { return s->names.size() > 1 || s->frames > 1; };
  std::set<std::string> stackStudies;
  for (const ListedSeries* s : volumes)
    if (isStack(s)) stackStudies.insert(s->study);
  volumes.erase(std::remove_if(volumes.begin(), volumes.end(),
                               [&](const ListedSeries* lone) {
                                 return !isStack(lone) && stackStudies.count(lone->study) > 0;
                               }),
                volumes.end());
  const std::string localizer = localizerChosen
                                    ? "The file chosen, " + firstName +
                                          ", is a localizer (a scout view), no volume. "
                                    : std::string();
  if (volumes.size() > 1) {
    std::vector<std::pair<std::vector<std::string>, int32_t>> named;
    for (const ListedSeries* s : volumes) named.emplace_back(s->names, s->frames);
    return localizer + SeveralSeriesFault(std::move(named));
  }
  if (!volumes.empty()) {
    chosen = volumes.front()->uid;
    if (localizerChosen)
      chosenNote = "The file chosen, " + firstName +
                   ", is a localizer (a scout view); the volume beside it was opened without it.\n";
    return std::string();
  }
  std::vector<std::string> localizers;
  for (const ListedFile& file : m_files)
    if (file.image.localizer) localizers.push_back(FileNameOf(file.path));
  if (localizerChosen)
    return "The file " + firstName + " is a localizer (a scout view), no volume" +
           (m_files.size() > 1 ? ", and no file beside it holds one." : ".");
  if (!localizers.empty())
    return "The folder holds no volume: its images are localizers (scout views), " +
           NamedInNote(localizers) + ".";
  return std::string();
}

FileSelection VolumeFileSelection::Finish() {
  FileSelection selection;
  std::string chosen, chosenNote;
  selection.error = ChooseSeries(chosen, chosenNote);
  if (!selection.error.empty()) return selection;
  selection.series = chosen;
  // The files left out by their reason, the reasons in the order first met.
  std::vector<std::pair<std::string, std::vector<std::string>>> leftOut;
  const auto leaveOut = [&](const std::string& reason, const ListedFile& file) {
    auto same = std::find_if(leftOut.begin(), leftOut.end(),
                             [&](const auto& entry) { return entry.first == reason; });
    if (same == leftOut.end()) same = leftOut.insert(leftOut.end(), {reason, {}});
    same->second.push_back(FileNameOf(file.path));
  };
  std::vector<SliceRecord> slices;
  for (size_t i = 0; i < m_files.size(); ++i) {
    ListedFile& file = m_files[i];
    const bool ofSeries = !file.image.series.empty();
    if (i == 0 && !chosenNote.empty()) continue;  // the localizer chosen, said of its own
    if (ofSeries && file.image.localizer)
      leaveOut(kLocalizers, file);
    else if (ofSeries && file.image.series != chosen)
      leaveOut(kOtherSeries, file);
    else if (file.record)
      slices.push_back(std::move(*file.record));
    else if (!file.leftOut.empty())
      leaveOut(file.leftOut, file);
  }
  const std::string loneNotes = LeaveOutLoneImages(slices);
  for (SliceRecord& slice : slices) m_placer.Add(std::move(slice));
  PlacedSlices placed = m_placer.Finish();
  selection.slices = std::move(placed.slices);
  selection.volumeFile = std::move(placed.volumeFile);
  selection.error = std::move(placed.error);
  selection.duplicatesNote = std::move(placed.duplicatesNote);
  selection.notes = std::move(placed.notes) + loneNotes + chosenNote;
  selection.volumesBeside = std::move(placed.volumes);
  for (const auto& [reason, names] : leftOut)
    selection.notes += std::to_string(names.size()) + " file(s) of the series' folder " + reason +
                       " and were left out: " + NamedInNote(names) + ".\n";
  return selection;
}

namespace {

// The last sorts' keys and selections, shared by the GUI thread's check and the loading thread,
// the latest first.
struct KeptSort {
  SortKey key;
  FileSelection selection;
};
struct SortMemo {
  std::mutex lock;
  std::vector<KeptSort> sorts;
};

// How many sorts are kept: those of one open (the check of the files the user chose, the look-up
// of their analyses, which lists them otherwise, and the load), and one more.
constexpr size_t kKeptSorts = 4;

SortMemo& LastSorts() {
  static SortMemo memo;
  return memo;
}

bool operator==(const SortKey& a, const SortKey& b) {
  return a.skipUnusable == b.skipUnusable && a.choice == b.choice && a.sopClass == b.sopClass &&
         a.files == b.files && a.stamps == b.stamps;
}

}  // namespace

bool FileStamp::operator==(const FileStamp& o) const {
  const auto same = [](const std::timespec& a, const std::timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
  };
  return size == o.size && same(modified, o.modified) && same(changed, o.changed) &&
         device == o.device && inode == o.inode;
}

bool KeyOfSort(const std::vector<std::string>& files, bool skipUnusable, SeriesChoice choice,
               int32_t sopClass, SortKey& key) {
  key.files = files;
  key.skipUnusable = skipUnusable;
  key.choice = choice;
  key.sopClass = sopClass;
  key.stamps.clear();
  key.stamps.reserve(files.size());
  for (const std::string& path : files) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return false;
    FileStamp stamp;
    stamp.size = static_cast<std::uintmax_t>(status.st_size);
    stamp.modified = status.st_mtim;
    stamp.changed = status.st_ctim;
    stamp.device = status.st_dev;
    stamp.inode = status.st_ino;
    key.stamps.push_back(stamp);
  }
  return true;
}

bool RecallSort(const SortKey& key, FileSelection& selection) {
  SortMemo& memo = LastSorts();
  std::lock_guard<std::mutex> guard(memo.lock);
  const auto kept = std::find_if(memo.sorts.begin(), memo.sorts.end(),
                                 [&](const KeptSort& sort) { return sort.key == key; });
  if (kept == memo.sorts.end()) return false;
  selection = kept->selection;
  return true;
}

void KeepSort(SortKey key, const FileSelection& selection) {
  SortMemo& memo = LastSorts();
  std::lock_guard<std::mutex> guard(memo.lock);
  std::vector<KeptSort>& sorts = memo.sorts;
  // The same files sorted before, then changed, are kept as they are now only.
  sorts.erase(std::remove_if(sorts.begin(), sorts.end(),
                             [&](const KeptSort& sort) {
                               return sort.key.files == key.files &&
                                      sort.key.choice == key.choice &&
                                      sort.key.skipUnusable == key.skipUnusable &&
                                      sort.key.sopClass == key.sopClass;
                             }),
              sorts.end());
  sorts.insert(sorts.begin(), KeptSort{std::move(key), selection});
  if (sorts.size() > kKeptSorts) sorts.resize(kKeptSorts);
}

void ForgetSort() {
  SortMemo& memo = LastSorts();
  std::lock_guard<std::mutex> guard(memo.lock);
  memo.sorts.clear();
}

bool IsChoiceRefusal(const std::string& message) {
  // Also after what a localizer chosen among several volumes says of itself.
  return message.find(kSeveralVolumesOpening) != std::string::npos;
}

}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
