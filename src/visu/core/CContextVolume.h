// The visual context of one displayed volume: the part of its view state saved with the case
// (2D window, planes, slice positions, crop box, 3D camera, oriented planes, family visibility,
// stored object names, rendering models) and restored when the case is opened again.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "visu/core/CropBoxData.h"

class CVisuVolume;
class TiXmlElement;
class CGraphicObjectContainer;
class CPointsBasedObjectContainer;
struct UnresolvedGraphicObjects;

class CContextVolume : public CropBoxObs {
 public:
  explicit CContextVolume(CVisuVolume* volume);
  ~CContextVolume() override;
  CContextVolume(const CContextVolume&) = delete;
  CContextVolume& operator=(const CContextVolume&) = delete;

  // Every value back to its default and every family flag true; object names, models and the
  // crop-box reference are kept.
  void Init(CVisuVolume* volume);

  void OnCropBoxChanged() override;
  void SetCropBoxPoints(const double points[18]);
  const std::array<double, 18>& GetCropBoxPoints() const { return cropBoxPoints; }
  // Observes new crop-box data (and stops observing the old). An expired reference only
  // replaces the reference.
  void SetCropBoxData(const std::weak_ptr<CropBoxData>& data);
  std::weak_ptr<CropBoxData> GetCropBoxData() const { return m_cropBoxData; }

  void SetCurvedPositions(int obliqueIdx, int panoIdx, int axialIdx);
  void SetCameraPosition(const double p[3]);
  void SetCameraFocalPoint(const double p[3]);
  void SetCameraViewUp(const double p[3]);
  const double* GetCameraPosition() const { return cameraPosition.data(); }
  const double* GetCameraFocalPoint() const { return cameraFocalPoint.data(); }
  const double* GetCameraViewUp() const { return cameraViewUp.data(); }
  void SetOrientedCenter(const double p[3]);
  // Matrix k (0..2), 16 doubles row by row.
  void SetOrientedMatrix(int k, const double m[16]);
  const double* GetOrientedMatrix(int k) const;

  bool GetFamilyFlag(int row) const;
  void SetFamilyFlag(int row, bool flag);
  void SetObjectName(int id, const std::string& name);
  std::string GetObjectName(int id) const;
  const std::map<int, std::string>& GetObjectNames() const { return objectNames; }
  const std::map<int, bool>& GetFamilyFlags() const { return familyFlags; }

  TiXmlElement* GetR3DModelsElement() const { return m_r3dModels.get(); }
  // Keeps a deep copy; null clears.
  void SetR3DModelsElement(const TiXmlElement* element);

  // The "VolumeContext" document. FromXml refuses (context unchanged) an empty text, one that
  // does not parse or one without the root; it overwrites only what the document gives.
  bool FromXml(const std::string& text);
  bool ToXml(std::string& text) const;
  // The "GraphicObjects" element: the objects of the volume's lists, then the records read from
  // a document that could not become objects (kept so that the next save does not lose them).
  bool WriteGraphicObjects(TiXmlElement* parent) const;
  bool ReadGraphicObjects(const TiXmlElement* element);
  const UnresolvedGraphicObjects& GetUnresolvedObjects() const { return *m_unresolved; }
  // The family's kept records go too (the user deleted the family); row 0: every family.
  void ForgetUnresolved(int row);

  CVisuVolume* GetVolume() const { return volume; }

  // What the last read left out as past what the volume can show (a window outside its grey
  // values, a camera that sees nothing of it, an object larger than it), one sentence each for
  // the user; cleared by Init.
  const std::vector<std::string>& GetNotes() const { return m_notes; }
  void AddNote(const std::string& note) { m_notes.push_back(note); }
  // The kept window, camera and slice positions checked against the volume's grey values and
  // extent: what it cannot show is dropped with a note (the view starts as at a fresh open, a
  // slice at the volume's centre). Curved positions without a panoramic curve to index are
  // dropped.
  void DropImplausibleView(double lowValue, double highValue);

  // Plain data, read and written directly by the manager, the views and the cut planes.
  CVisuVolume* volume = nullptr;
  int lut2DActive = 0;
  double windowLevel = 1024.0;
  double windowWidth = 4096.0;
  bool legacyLut = false;
  double legacyLevel = 0.5;
  double legacyWindow = 0.5;
  int planesActive = 0;
  bool planes2DVisible = true;
  bool planes3DVisible = true;
  int planes3DMode = 1;
  int axialActive = 0;
  int orthoActive = 0;
  std::array<int, 3> orthoIndices{};
  int curvedActive = 0;
  int obliqueIndex = 0;
  int panoIndex = 0;
  int cropBoxActive = 0;
  int cropBoxEnabled = 0;
  bool cropBoxVisible = true;
  std::array<double, 18> cropBoxPoints{};
  int cameraActive = 0;
  std::array<double, 3> cameraPosition{0, 0, 1};
  std::array<double, 3> cameraFocalPoint{0, 0, 0};
  std::array<double, 3> cameraViewUp{0, 1, 0};
  int orientedActive = 0;
  std::array<double, 3> orientedCenter{};
  std::array<std::array<double, 16>, 3> orientedMatrices{};
  std::map<int, bool> familyFlags;
  std::map<int, std::string> objectNames;

 private:
  struct ElementDeleter {
    void operator()(TiXmlElement* e) const;
  };
  std::unique_ptr<TiXmlElement, ElementDeleter> m_r3dModels;
  std::weak_ptr<CropBoxData> m_cropBoxData;
  std::unique_ptr<UnresolvedGraphicObjects> m_unresolved;
  std::vector<std::string> m_notes;
  // The slice positions the last read found given but not as numbers (none, infinite, past any
  // volume): they lie in no volume.
  std::array<bool, 3> m_orthoUnreadable{};
};

// Element helpers of the object elements of the "GraphicObjects" element. The readers return
// false only when "objecttype" or "pipelinetype" is missing (the object is then skipped).
void WriteGraphicObjectAttributes(TiXmlElement* element, const CGraphicObjectContainer& record);
bool ReadGraphicObjectAttributes(const TiXmlElement* element, CGraphicObjectContainer& record);
void WritePointsObjectElement(TiXmlElement* element, const CPointsBasedObjectContainer& record);
bool ReadPointsObjectElement(const TiXmlElement* element, CPointsBasedObjectContainer& record);

// Null when the allocation fails.
CContextVolume* CreateContextVolume(CVisuVolume* volume);
