// Reads a CT volume stored as DICOM files (a series of single-frame slices, or one multi-frame
// Enhanced CT or X-Ray 3D craniofacial file) through the program's own DICOM reader and delivers
// it slice by slice to a medical object's callback, straight into the volume's memory. Also
// reads the information of a volume without its voxels (file preview, context look-up).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "appcore/medical/MedicalObjectCallback.h"
#include "appcore/medical/VolumeInformation.h"
#include "appcore/medical/loading/SimpleVolumeDataSetHelper.h"
#include "appcore/medical/loading/SliceStack.h"
#include "appcore/medical/loading/VolumeLoadControl.h"
#include "datamodel/ImageDisplay.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
class DataAdapter;
namespace DicomCodecModule {
class DicomFileDataAdapter;
}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental

class VoruzoSimpleVolumeDataSetHelper
    : public ZenaraDental::DataModule::DataAdapterModule::SimpleVolumeDataSetHelper {
 public:
  // `control` (not owned, may be null) carries the load's cancel flag and message receiver.
  VoruzoSimpleVolumeDataSetHelper(const std::string& firstPath,
                                  VoruzoMedicalObject3DCallback* callback,
                                  VolumeLoadControl* control = nullptr);
  ~VoruzoSimpleVolumeDataSetHelper() override;

  // SOP class code of the file, 0 when unreadable; the one maker's Secondary Capture CT files
  // count as CT.
  static int32_t DetectSopClass(const std::string& path);
  // Number of frames of the first file's image (1 when absent), 0 on failure.
  int32_t ReadFirstInstance(const std::string& path);
  // Whether `files` (the series' list, its reference first) are read as a multi-frame volume,
  // `frames` as ReadFirstInstance gave of the first file, and which file that is, into `volume`
  // (when given). A lone file: itself, when it holds several frames or is a file of one frame
  // placed by its functional groups (an Enhanced CT or X-ray 3D craniofacial file). Among
  // several, what the first file holds decides nothing (it may be a scout, or a file of frames
  // beside the slices): the sort of them all does (SortInstances), and the volume is its one
  // file of several frames where it finds no slice, read as that file's class, the files it
  // left out (of its series or of another) said in the volume's notes. Otherwise the files are
  // read as a series (LoadSeries), which also gives the reason when they give no volume; as the
  // class of the first slice the sort found when the first file is none of them.
  bool ReadsAsMultiFrame(int32_t frames, const std::vector<std::string>& files,
                         std::string* volume = nullptr);
  bool LoadSeries(const std::vector<std::string>& files);
  bool LoadMultiFrame(const std::string& path);
  // The first file's information; with `readEveryFile`, also the dose of every slice and the
  // geometry notes the load will give (the slices sorted and their stack planned).
  bool ReadSeriesInformation(const std::vector<std::string>& files, bool readEveryFile);
  bool ReadSeriesInformationAndComplete(const std::vector<std::string>& files,
                                        bool readEveryFile);
  bool ReadMultiFrameInformation(const std::string& path);
  bool ReadMultiFrameInformationAndComplete(const std::string& path);
  // The Frame of Reference UID of a CT or X-Ray 3D craniofacial series (the source of a volume
  // written back); false for any other series or when nothing valid was read.
  bool GetFrameOfReferenceUid(std::string& uid) const;
  // The same for any series row (null gives false).
  static bool FrameOfReferenceUidOf(const ZenaraDental::DataModule::SeriesDataRow* series,
                                    std::string& uid);

  // The information record of what was read.
  void BuildInformation(VolumeInformation& information) const;
  bool GetExposure(double& kvp, int& exposureTime, double& tubeCurrent, double& dose) const;
  bool GetVoxelSize(std::vector<double>& sizes) const;
  bool GetDefaultWindow(double& center, double& width) const;
  void GetRescale(double& slope, double& intercept) const;

  // Why the last load or read failed, for the user; empty when it did not or when it was
  // cancelled.
  const std::string& GetLastError() const { return m_lastError; }

  bool CreateVolume(int32_t columns, int32_t rows, int32_t frameCount, int32_t bitsStored,
                    const ZenaraDental::DataModule::NumberDataType<int>& pixelRepresentation)
      override;
  bool SetSlice(int32_t index, const void* data, size_t length) override;
  bool ReportFilterProgress(int32_t examined, int32_t count) override;
  void OnLoadCompleted() override;
  void OnLoadFailed() override;

 private:
  class DummyCallback : public VoruzoMedicalObject3DCallback {
   public:
    bool CreateVolume(int32_t, int32_t, int32_t, int, bool) override { return true; }
    bool SetSlice(int32_t, const void*, size_t) override { return true; }
    bool SetInformation(const VolumeInformation&) override { return true; }
    bool Reset() override { return true; }
  };

  bool Cancelled() const { return m_control->IsCancelled(); }
  void Post(const char* text, double value) const { m_control->Post(text, value); }
  bool Fail(const std::string& why);
  // ReadsAsMultiFrame as the first file alone tells it, with `files` files listed.
  bool IsMultiFrameFile(int32_t frames, size_t files) const;
  struct Plan {
    ZenaraDental::DataModule::DataAdapterModule::SliceStackPlan stack;
    std::vector<ZenaraDental::DataModule::DataAdapterModule::SliceRecord> slices;
    // Multi-frame files: what the file does not give, and was made up to show it (said in the
    // notes), and the window its shared groups give.
    bool depthUnknown = false;
    std::string depthNote;
    bool orientationAssumed = false;
    bool hasWindow = false;
    double windowCenter = 0.0, windowWidth = 0.0;
    // Series: the first slice ("slice s0.dcm") when its file changed since the stack was planned
    // and gave the volume another scale than the plan's, for the refusals that change causes.
    std::string scaleChangedBy;
  };
  // Gives the stored bytes of one source slice of the stack (a series' file, or a frame of a
  // multi-frame file), read into `memory` where it can (a native slice of `bytes` bytes), else
  // in bytes of its own; they stay valid until the next call. `values` (the slice's record when
  // called) is pointed at the record the bytes are to be read with, which is that of the same
  // reading of the file: it stays valid until the next call. Null, with the reason in
  // m_lastError, when the slice cannot be read whole.
  using ReadSource = std::function<const uint8_t*(
      const ZenaraDental::DataModule::DataAdapterModule::SliceRecord&, void* memory, size_t bytes,
      const ZenaraDental::DataModule::DataAdapterModule::SliceRecord*& values)>;
  // The file of slice `stack[index]` of the planned stack read again after the sort (with its
  // pixels into `memory` where they fit, or without) into `dataSet`: the image, with the record
  // of this reading in `read` and its adapter, still holding the file, in `parsed` (when given).
  // Null, with the reason in m_lastError, when it does not read, or is no longer the slice that
  // was planned: a file renamed into its place since that lies elsewhere or has other samples,
  // whose rescale cannot be right, or that leaves out a rescale value the stack has several of.
  // A file that differs from the planned one only in how its samples give values is read whole
  // with its own record, and said in the notes; a rescale value it leaves empty or out takes the
  // stack's (FillRescaleOfReread), said where the planned file gave it.
  ZenaraDental::DataModule::ImageDataRow* RereadSlice(
      const std::vector<ZenaraDental::DataModule::DataAdapterModule::SliceRecord>& stack,
      size_t index, ZenaraDental::DataModule::PatientDataSet& dataSet, bool withPixels,
      void* memory, size_t bytes, ZenaraDental::DataModule::DataAdapterModule::SliceRecord& read,
      std::unique_ptr<ZenaraDental::DataModule::DataAdapterModule::DataAdapter>* parsed = nullptr);
  // The slices of the planned stack to the target, as they are or resampled onto its grid.
  bool Deliver(const Plan& plan, const ReadSource& read);
  bool DeliverPlainSlices(const Plan& plan, const ReadSource& read);
  bool DeliverResampledSlices(const Plan& plan, const ReadSource& read);
  // Opens a multi-frame file and reads its attributes into the object's data set, with its row
  // chain and dose; the image, or null with the reason in m_lastError. The adapter keeps the file
  // loaded for the reads of its groups and frames that follow.
  ZenaraDental::DataModule::ImageDataRow* OpenMultiFrame(
      const std::string& path,
      std::unique_ptr<ZenaraDental::DataModule::DataAdapterModule::DataAdapter>& adapter);
  // Each frame's place, orientation, pixel measures and rescale from the functional groups (its
  // own before the shared), checked and planned as a series' slices are; false, with the reason
  // in m_lastError, for frames that cannot give one volume.
  // A stack of slices placed by their functional groups kept as a multi-frame file's plan, so
  // that the volume's geometry, scale and window come from the slices' records and the first
  // slice's groups, as a multi-frame file's do, and not from attributes such a file lacks.
  // `firstImage`: the first slice's image row when the caller has read it already, with
  // `firstFile` the adapter that read it and holds it still, else both null. Nothing is kept
  // when that slice is a CT slice.
  void KeepGroupPlan(
      Plan plan, const ZenaraDental::DataModule::ImageDataRow* firstImage,
      ZenaraDental::DataModule::DataAdapterModule::DicomCodecModule::DicomFileDataAdapter*
          firstFile);
  bool PlanFrames(ZenaraDental::DataModule::DataAdapterModule::DicomCodecModule::
                      DicomFileDataAdapter& file,
                  ZenaraDental::DataModule::ImageDataRow& image);

  DummyCallback m_dummy;
  VoruzoMedicalObject3DCallback* m_target;
  VolumeLoadControl m_ownControl;
  VolumeLoadControl* m_control;
  double m_sliceCount = 0.0;
  int32_t m_slicesSet = 0;
  // Geometry of a series decided before the pixels: spacing along the normal, notes.
  double m_stackSpacing = 0.0;
  bool m_hasStackSpacing = false;
  std::string m_geometryNotes;
  // The rescale of a series' first slice as the stack's plan took it (a value the file leaves
  // empty given the other slices' one): the volume's values are on its scale.
  bool m_hasStackRescale = false;
  double m_stackSlope = 1.0, m_stackIntercept = 0.0;
  void KeepStackRescale(const ZenaraDental::DataModule::DataAdapterModule::SliceRecord& first) {
    m_hasStackRescale = true;
    m_stackSlope = first.rescaleSlope;
    m_stackIntercept = first.rescaleIntercept;
  }
  // The planned stack of the multi-frame file read, its slices in the volume's order (along
  // their normal, whatever order the file gives its frames in), or of a series of slices placed
  // by their groups; null for a series of CT slices.
  std::unique_ptr<Plan> m_frames;
  // The files of its series that the sort of the files beside a multi-frame volume left out, for
  // its notes (ReadsAsMultiFrame).
  std::string m_besideNotes;
  // The files whose sort ReadsAsMultiFrame made, its results kept for the series' read that
  // follows (TakeHeldSort); empty when none is held.
  std::vector<std::string> m_heldSort;
  // The held sort's slices into `sorted` when it is of `files` (the sort of them read once, its
  // progress told once); false, nothing held any longer, when they are to be sorted.
  bool TakeHeldSort(const std::vector<std::string>& files, std::vector<std::string>& sorted);
};

// True for the SOP classes read as volumes: CT, Enhanced CT, X-Ray 3D craniofacial.
bool IsVolumeSopClass(const std::string& path);
// The series' files with its reference first: the first file of a volume's SOP class, the files
// before it put after it but for those that read as DICOM and are of no image class (directory
// files, reports), which are left out. The list as it is when its first file is one, or when none
// is.
std::vector<std::string> WithVolumeReferenceFirst(const std::vector<std::string>& files);
// The first window of the list with both its center and its width set; false when none has.
bool FirstWholeWindow(const ZenaraDental::DataModule::WindowListDataType& windows, double& center,
                      double& width);
// The quote-stripped text: between the first and the last apostrophe only when the text both
// starts and ends with one; otherwise the text itself ("O'Brien" stays "O'Brien").
std::string QuoteStrippedText(const std::string& text);
