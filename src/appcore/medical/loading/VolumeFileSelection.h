// Which of the files listed for a DICOM load make its volume. The sort reads each file of the
// list (SimpleVolumeDataSetHelper::SortInstances); this decides, from what it read, which series
// the files were chosen for (SeriesChoice), which of that series' files are its slices and in
// which order they stack, and says every file it leaves out with the reason, or refuses the
// load naming the files that leave the choice open (the volumes of several series in a folder,
// several volumes of one series). It also keeps the last few sorts of the process, which the
// start dialog's check and the load after it share.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "appcore/medical/loading/SeriesChoice.h"
#include "appcore/medical/loading/SliceRecord.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {

// The records of a stack placed along their normal, in increasing distance: a record at the
// place of an earlier one (in the order given) is dropped when it is the same image (SameImage),
// and refuses them all, naming both, when it is not; among several, a record without a usable
// position is left out with a note, and one whose orientation cannot place it refuses them all
// (`error`, and no slices). A file of several frames is left out with a note beside a stack of
// slices; alone it gives no slices (it is the series' volume, read by its frames); beside
// another such file or a lone slice it refuses them all, naming each volume.
struct PlacedSlices {
  std::vector<SliceRecord> slices;
  std::string duplicatesNote;  // the records dropped at an earlier one's place (DuplicatesNote)
  std::string notes;  // the records left out and why, one per line
  std::string error;
  // The files of several frames left out beside the slices, each as a volume is named ("the 3
  // frames of M00.dcm"), for a refusal of the slices to name.
  std::vector<std::string> volumes;
  // The one file of several frames that is the volume, read by its frames, where there is no
  // slice; empty otherwise.
  std::string volumeFile;
};
class SlicePlacer {
 public:
  // Whether two records at one place (the one given first, and another) are the same image: the
  // same samples, on the same scale, in the same plane. Without it (the frames of one file,
  // whose order the file gives), the record given first stays whatever the other holds.
  using SameImage = std::function<bool(const SliceRecord& kept, const SliceRecord& other)>;
  explicit SlicePlacer(SameImage sameImage = nullptr) : m_sameImage(std::move(sameImage)) {}
  void Add(SliceRecord record);
  PlacedSlices Finish();

 private:
  SameImage m_sameImage;
  std::map<double, SliceRecord> m_byDistance;
  std::vector<SliceRecord> m_unplaced;
  std::vector<SliceRecord> m_volumes;  // files of several frames
  std::optional<SliceRecord> m_unoriented;
  std::vector<SliceRecord> m_duplicates;

  // The records at the place of an earlier one (the same, or nearer than any gap of a stack)
  // that are the same image as it left out, said in `note`; the reason they are all refused
  // when some are not, else empty.
  std::string TakeDuplicates(std::string& note);
};

// The note of `dropped`, slices left out for lying at the place of another (`where` says how):
// how many, and the files they are (the first few, with how many more; frames of one file are
// counted only). Empty for none.
std::string DuplicatesNote(const std::vector<SliceRecord>& dropped, const std::string& where);

// What a refusal of the slices adds for the files of several frames left out beside them
// (`volumes`, as PlacedSlices names them), which would load alone: " The folder also holds the 3
// frames of M00.dcm, a volume of the series of its own; put it in a folder of its own to open
// it."; empty for none.
std::string VolumesBesideSaid(const std::vector<std::string>& volumes);

// Whether the refusal of a load (its English message) is about the choice of files, not a fault
// of theirs: a folder holding several volumes (or none but localizers), which a choice of one of
// its files opens.
bool IsChoiceRefusal(const std::string& message);

// One file of a sort's list as its reading gave it: its record when it is a slice (or a file of
// several frames) of the series, else why it is none (`leftOut`: it does not read as DICOM at
// all, or nothing places it; empty for a file that is no image of the series), and what its
// image is.
struct ListedFile {
  std::string path;
  std::optional<SliceRecord> record;
  std::string leftOut;
  ListedImage image;
};

// What a sort chose of its list.
struct FileSelection {
  std::string series;               // the Series Instance UID of the series chosen
  std::vector<SliceRecord> slices;  // the volume's slices, in increasing distance
  std::string volumeFile;           // or the file of several frames that is it (PlacedSlices)
  std::string duplicatesNote;       // the files left out at the place of an earlier one
  std::string notes;                // the other files left out and why, one per line
  // The files of several frames left out beside the slices (PlacedSlices::volumes).
  std::vector<std::string> volumesBeside;
  std::string error;  // why the files give no volume, for the user; empty when they do
};

// The choice among the files of one sort, given them in the order of the list.
//
// The series: the chosen file's (by a file), or the one volume of the folder (by the folder),
// whichever file sorts first. A localizer (a scout view) is no volume and none of its series'
// slices: it is left out and said wherever it lies. By the folder, nor is a lone image of
// another series of a stack's study (a scout that says not what it is) beside that stack; a
// folder holding whole volumes of several series is refused naming each. A localizer chosen as
// the file opens the volume of its series without it, or, alone of its series, the one volume
// beside it, saying so.
//
// The slices: the series' images placed along their normal (SlicePlacer), but for a lone image
// of another orientation or matrix than the series' one stack, which is left out and said: the
// first file's orientation never decides against the stack.
class VolumeFileSelection {
 public:
  // `reference`: the series of the list's first file; `choice`: how the files were chosen;
  // `sameImage` tells the slices at one place that are the same image.
  VolumeFileSelection(std::string reference, SeriesChoice choice,
                      SlicePlacer::SameImage sameImage);
  void Add(ListedFile file);
  FileSelection Finish();

 private:
  // The image files of one series in the list but its localizers, to tell and name its volume.
  struct ListedSeries {
    std::string uid, study;
    std::vector<std::string> names;  // in the list's order
    int32_t frames = 1;   // of its first file
    bool volume = false;  // one of its files is of a volume's class
  };
  std::string m_reference;
  SeriesChoice m_choice;
  SlicePlacer m_placer;
  std::vector<ListedFile> m_files;

  // The series of the files, the first file's first, the others in the order first met.
  std::vector<ListedSeries> ListSeries() const;
  // The series whose volume the files are chosen for into `chosen`, and what a note says of the
  // chosen file when it is a localizer; the reason the files give no volume, else empty.
  std::string ChooseSeries(std::string& chosen, std::string& chosenNote) const;
};

// What tells a file of a sort apart from the file it was when it was sorted: its size, its times
// of last change (of its contents, and of the file itself: a copy that keeps the first, or a
// rewrite within the clock's step, still changes the second) and its identity on its device (a
// file put in its place by rename).
struct FileStamp {
  std::uintmax_t size = 0;
  std::timespec modified{}, changed{};
  std::uintmax_t device = 0, inode = 0;
  bool operator==(const FileStamp& o) const;
};
// A sort: its files as they are now, and how they were taken.
struct SortKey {
  std::vector<std::string> files;
  std::vector<FileStamp> stamps;
  bool skipUnusable = false;
  SeriesChoice choice = SeriesChoice::ByFile;
  int32_t sopClass = 0;  // the class the files not of a volume's class are read as
};
// The key of a sort of `files` taken so; false when a file cannot be looked at (such a sort is
// not kept).
bool KeyOfSort(const std::vector<std::string>& files, bool skipUnusable, SeriesChoice choice,
               int32_t sopClass, SortKey& key);
// The last few sorts of the process, shared by the start dialog's check (on the GUI thread), the
// look-up of the analyses of the files it checked and the load that follows (on the loading
// thread): the selection of the one that had the key `key`.
bool RecallSort(const SortKey& key, FileSelection& selection);
// Keeps `selection` as the latest sort, of the key `key`, in place of an earlier sort of the same
// files taken so; the earliest of the kept sorts goes past a few.
void KeepSort(SortKey key, const FileSelection& selection);
// Drops the sorts kept, so that the next one reads its files.
void ForgetSort();

}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
