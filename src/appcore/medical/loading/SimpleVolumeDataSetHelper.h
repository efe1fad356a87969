// One patient data set with one chain of rows (patient, study, series, equipment, instance)
// describing one DICOM volume: the base of the DICOM volume reader. It also reads the files listed
// for a load into the records of their slices, from which VolumeFileSelection chooses the files
// of the volume and their order along the slice normal, keeping what the reader needs of each
// slice to validate the stack before any pixel is read.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "appcore/medical/loading/SeriesChoice.h"
#include "appcore/medical/loading/SliceRecord.h"
#include "appcore/medical/loading/VolumeFileSelection.h"
#include "datamodel/CoreDataType.h"
#include "datamodel/FrameGeometry.h"
#include "datamodel/ModalityImageRows.h"
#include "datamodel/PatientDataSet.h"

namespace ZenaraDental {
namespace DataModule {

class EquipmentDataRow;
class ImageDataRow;
class InstanceDataRow;
class PatientDataRow;
class SeriesDataRow;
class StudyDataRow;

namespace DataAdapterModule {
class DataAdapter;
namespace DicomCodecModule {
class DicomFileDataAdapter;
}  // namespace DicomCodecModule

// The name of the file at `path`: what follows its last slash.
std::string FileNameOf(const std::string& path);
// A text for the user with up to three numbers put in by a printf `pattern` (cut at 255
// characters).
std::string Printed(const char* pattern, double a, double b = 0.0, double c = 0.0);
// How the texts for the user name a slice: "Slice <file name>", or "Frame <number>" of a
// multi-frame file (counted from 1); lower-case when `capital` is false.
std::string SliceLabel(const SliceRecord& slice, bool capital = true);
// How a note names the slices `which` (indices into `slices`, at least one): "the slices" (or
// "the slice", "the frames") when they are all of them, else the first one's label, with how
// many others ("slice s2.dcm and 3 other slices"); capitalised when `capital` is true.
std::string SlicesNamed(const std::vector<SliceRecord>& slices, const std::vector<size_t>& which,
                        bool capital = false);
// Why a load that starts from the file at `path` is refused when the file is there but does not
// open, naming it with the system's reason: "The file small0.dcm could not be opened (permission
// denied)."; empty when it opens (whatever it holds) or leads to no regular file.
std::string UnopenedFileRefusal(const std::string& path);
// A slice's position, orientation and pixel spacing into its record, each checked: from the
// attributes of a CT file, or from the functional groups that describe a frame.
void TakeSliceGeometry(const ImageOrientationDataType& orientation,
                       const ImagePositionDataType& position, const PixelSpacingDataType& spacing,
                       SliceRecord& record);
// The record's distance along the normal of its orientation.
void PlaceOnNormal(SliceRecord& record);

// The functional groups that describe the frames of an image: an X-ray 3D craniofacial image's
// own, those of its file for an image whose row holds none (an Enhanced CT image), or, for a CT
// image of several frames without any, its own attributes as the shared group.
struct FrameGroupSet {
  SharedFunctionalGroupsDataType ownShared;
  PerFrameFunctionalGroupsDataType ownPerFrame;
  const SharedFunctionalGroupsDataType* shared = &ownShared;
  const PerFrameFunctionalGroupsDataType* perFrame = &ownPerFrame;

  FrameGroupSet() = default;
  FrameGroupSet(const FrameGroupSet&) = delete;
  FrameGroupSet& operator=(const FrameGroupSet&) = delete;
  // The groups of frame `index` (0 first) of its own, null when the file gives it none.
  const XRay3DCraniofacialFunctionalGroupsDataType* Own(int32_t index) const;
  // True when the file gives no group at all, shared or per frame.
  bool IsEmpty() const;
};
// The groups of `image`, read from `file` (the image's file) where its row holds none; false when
// they cannot be read.
bool ReadFrameGroups(DicomCodecModule::DicomFileDataAdapter& file, const ImageDataRow& image,
                     FrameGroupSet& groups);
// Rows, Columns, the bits and the pixel representation of a slice or frame into its record.
void TakePixelDescription(const ImagePixelDataType& pixel, SliceRecord& record);
// Frame `index` of `image` into `record`: its matrix and bits, and its orientation, pixel
// measures and rescale from its own groups before the shared ones (the image's Modality LUT where
// neither gives a rescale), placed at `position`.
void TakeFrameRecord(const ImageDataRow& image, const FrameGroupSet& groups, int32_t index,
                     const ImagePositionDataType& position, SliceRecord& record);
// The record of the slice file at `path` as one reading of it gives it: `image` is the file's
// image row, `file` the adapter that read it, still holding the file (the groups of a file placed
// by them are read from it). A file of several frames gives a record whose position fault says
// so. Nothing for a file of one frame that nothing places: `leftOut` (when given) then says so.
std::optional<SliceRecord> TakeSliceRecord(DicomCodecModule::DicomFileDataAdapter& file,
                                           const ImageDataRow& image, const std::string& path,
                                           std::string* leftOut = nullptr);
// How a later read of a slice's file stands to the record its stack was planned from.
enum class SliceReread {
  Same,         // the same slice: the same record
  OtherValues,  // the same place, matrix and sample bits with another rescale or High Bit: the
                // file was replaced by one that differs only in how its samples give values
  Other,        // another place, matrix or sample bits: not the slice planned
};
SliceReread CompareReread(const SliceRecord& planned, const SliceRecord& read);

// Voxel sizes, in mm, that a CT or cone-beam volume can have: the in-plane pixel sizes and the
// gap between slices must lie within them.
constexpr double kSmallestVoxelMm = 1e-3;
constexpr double kLargestVoxelMm = 100.0;
// Farthest a slice's position may lie from the patient's origin, in mm.
constexpr double kFarthestPositionMm = 1e5;
// Largest magnitude a rescaled value may reach.
constexpr double kLargestRescaledValue = 1e9;

// Why the row and column cosines of an Image Orientation (Patient) cannot place slices (no
// normal, or far from unit vectors at right angles); empty when they can, and then they are made
// unit vectors.
std::string OrientationFault(double orientation[6]);
// Why a rescale cannot give the values of samples of `bitsStored` bits (signed or not): a slope
// or intercept that is no number (NaN), a slope of 0 or one under which all the samples lie less
// than one unit apart, values past any finite range; empty when it can.
std::string RescaleFault(double slope, double intercept, int bitsStored, bool isSigned);

class SimpleVolumeDataSetHelper {
 public:
  SimpleVolumeDataSetHelper(bool createRows, int32_t sopClass);
  SimpleVolumeDataSetHelper(const SimpleVolumeDataSetHelper&) = delete;
  SimpleVolumeDataSetHelper& operator=(const SimpleVolumeDataSetHelper&) = delete;
  virtual ~SimpleVolumeDataSetHelper();

  // Hooks through which a reader delivers a volume.
  virtual bool CreateVolume(int32_t columns, int32_t rows, int32_t frameCount, int32_t bitsStored,
                            const NumberDataType<int>& pixelRepresentation);
  virtual bool SetSlice(int32_t index, const void* data, size_t length);
  // False stops the sort.
  virtual bool ReportFilterProgress(int32_t examined, int32_t count);
  virtual void OnLoadCompleted();
  virtual void OnLoadFailed();
  virtual bool ReportProgress(double fraction);

  // The usable CT image files of the first file's series, in increasing position along the
  // normal; a file at the place of an earlier one is dropped when it is the same image, and
  // refuses the sort (no file), naming both, when it is not. `skipUnusable` false
  // stops at the first unusable file. The records of the kept files stay in SortedSlices().
  // The images of other series, localizers and lone images beside the series' stack are left
  // out, named in the notes; files chosen by their folder (SetSeriesChoice) that hold the
  // volumes of several series give no file, the reason naming each series' volume. The series
  // is the first file's, but for a localizer, or files chosen by their folder
  // (VolumeFileSelection).
  // A file of several frames of the series is no slice (see PlacedSlices): true with no file
  // sorted when it is the series' only volume.
  // The last sort of the process is reused while the same files, unchanged (FileStamp: their
  // size, times of change and identity), are sorted again as the same class: the start dialog's
  // check and the load that follows it sort the same series. A refused load forgets it. This reads the files; which of them make the
  // volume is VolumeFileSelection's choice.
  virtual bool SortInstances(const std::vector<std::string>& files,
                             std::vector<std::string>& sorted, bool skipUnusable);
  // Drops the last sort of the process, so that the next one reads its files.
  static void ForgetLastSort();
  // How the files of the sorts to come were chosen (by their first file, unless told).
  void SetSeriesChoice(SeriesChoice choice) { m_seriesChoice = choice; }
  // Defaults of the rows a new data set is made with (see Init); each false for a null row.
  // The patient gets none; the study and series their dates and UIDs; the equipment the
  // program's own values (CompleteEquipmentRow); every instance its UID, number, creation date and character set, an
  // image its content date and, for a CT or X-ray 3D image, the pixel description and the
  // attributes such an image always carries.
  virtual bool FillInstanceRow(InstanceDataRow* row);
  virtual bool FillEquipmentRow(EquipmentDataRow* row);
  // Keeps Manufacturer, Manufacturer's Model Name, Device Serial Number and Software Versions
  // when the row gives all four; where it lacks (or holds empty) any of them, all four become the
  // program's own values. False for a null row.
  static bool CompleteEquipmentRow(EquipmentDataRow* row);
  virtual bool FillSeriesRow(SeriesDataRow* row);
  virtual bool FillStudyRow(StudyDataRow* row);
  virtual bool FillPatientRow(PatientDataRow* row);
  // CT image: the full-range window when none is set. X-ray 3D image: one frame per slice of
  // the memory set by the writer, each referring to it; then the same default window. Other
  // rows: nothing.
  virtual bool FillFramesFromBuffer(InstanceDataRow* row);
  // Frame 0 of the row becomes slice `index` of that memory.
  virtual bool SetSliceFrame(InstanceDataRow* row, int32_t index);

  // The Series Instance UID of a file's single image.
  bool ReadReferenceSeriesUID(const std::string& path, std::string& uid);

  bool IsValid() const { return m_valid; }
  PatientDataSet& GetDataSet() { return m_dataSet; }
  PatientDataRow* GetPatientRow() const { return m_patient; }
  StudyDataRow* GetStudyRow() const { return m_study; }
  SeriesDataRow* GetSeriesRow() const { return m_series; }
  EquipmentDataRow* GetEquipmentRow() const { return m_equipment; }
  InstanceDataRow* GetInstanceRow() const { return m_instance; }
  int32_t GetSopClass() const { return m_sopClass; }
  const std::tm& GetCreationTime() const { return m_creationTime; }
  const NumberDataType<double>& GetDoseAreaProduct() const { return m_doseAreaProduct; }
  uint8_t* GetSliceBufferBase() const { return m_sliceBase; }
  int GetSliceStride() const { return m_sliceStride; }
  int GetSliceSize() const { return m_sliceSize; }
  const std::vector<SliceRecord>& SortedSlices() const { return m_sortedSlices; }
  // What the last sort left out, for the user (the duplicates and the slices it could not place).
  std::string SortNotes() const;
  void SetProgressFunction(bool (*progress)(double)) { m_progress = progress; }

 protected:
  // Not valid, the five rows null.
  void Invalidate();
  // Finds the patient, study, series and equipment rows of `image`; valid when all exist.
  bool TakeRowChain(InstanceDataRow* image);
  // Reads one file (attributes only, or with frame `frame` decoded) into `dataSet`, imposing the
  // object's SOP class; the single image row it gives, else null. With `frameMemory`, a native
  // frame of exactly `frameMemorySize` bytes is read straight into that memory and the row's
  // frame refers to it (so the data set must not outlive it); any other frame gets bytes of its
  // own, and the caller compares the frame's bytes with its memory to know which happened.
  // `unreadable` (when given) says why, when the file does not read as DICOM at all ("could not
  // be opened (permission denied)", "could not be read (empty, cut short or damaged)"), and is
  // left empty otherwise. `parsed`
  // (when given) takes the adapter that read the image, still holding the file parsed, so that
  // whatever else is read of it (its functional groups) is read from that same reading.
  // `ownClass` (when given) is set when the image was read as its own class, one of a volume's.
  ImageDataRow* ReadImageFile(const std::string& path, PatientDataSet& dataSet, bool withPixels,
                              uint32_t frame, void* frameMemory = nullptr,
                              size_t frameMemorySize = 0, std::string* unreadable = nullptr,
                              std::unique_ptr<DataAdapter>* parsed = nullptr,
                              bool* ownClass = nullptr);
  // Reads one file's attributes into `dataSet` (its rows compared loosely); the file's image row,
  // with its series row in `series`, when the image has its patient, study and series, else
  // null.
  ImageDataRow* ReadImageWithSeries(const std::string& path, PatientDataSet& dataSet,
                                    SeriesDataRow*& series, std::string* unreadable = nullptr,
                                    std::unique_ptr<DataAdapter>* parsed = nullptr,
                                    bool* ownClass = nullptr);
  // One file's slice record when it is an image of a series (whichever: the sort chooses the
  // series), else nothing; `leftOut` (when given) then says why a file that may be a slice is
  // none (it does not read as DICOM at all, or nothing places it), and is left empty for a file
  // that is no image of a series. `listed` (when given) takes what the file's image is. Reads
  // only the file and the object's SOP class, so files are read side by side.
  std::optional<SliceRecord> ReadSliceRecord(const std::string& path,
                                             std::string* leftOut = nullptr,
                                             ListedImage* listed = nullptr);

  // The decoded samples of the image of the file at `path`, empty when they do not read.
  std::vector<uint8_t> ReadSamples(const std::string& path);
  // Whether the slices `kept` and `other`, at one place, are the same image: the same record
  // but for where it lies, and the same samples.
  bool IsSameImage(const SliceRecord& kept, const SliceRecord& other);
  // The sort's choice as the sort's results (SortedSlices, SortNotes, the last error), its
  // slices' paths into `sorted`.
  void TakeSelection(FileSelection selection, std::vector<std::string>& sorted);

  bool m_valid = false;
  PatientDataSet m_dataSet;
  PatientDataRow* m_patient = nullptr;
  StudyDataRow* m_study = nullptr;
  SeriesDataRow* m_series = nullptr;
  EquipmentDataRow* m_equipment = nullptr;
  InstanceDataRow* m_instance = nullptr;
  std::tm m_creationTime{};
  bool m_createRows = false;
  int32_t m_sopClass = 0;
  uint8_t* m_sliceBase = nullptr;
  int m_sliceStride = 0;
  int m_sliceSize = 0;
  NumberDataType<double> m_doseAreaProduct;
  bool (*m_progress)(double) = nullptr;
  std::vector<SliceRecord> m_sortedSlices;
  std::string m_duplicatesNote;  // the files of the last sort at the place of an earlier one
  std::string m_sortNotes;      // the files the last sort left out and why, one per line
  // The files of several frames the last sort left out beside the slices (PlacedSlices::volumes).
  std::vector<std::string> m_volumesBeside;
  std::string m_lastError;  // the reason the last sort or read refused, for the user
  SeriesChoice m_seriesChoice = SeriesChoice::ByFile;

 private:
  void Init();
};

}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
