// A parameter holding other parameters, each under a kind code (0..19), so that the whole state
// of a view context is copied, published, saved and restored at once; its XML element is
// "Parameters".
#pragma once

#include "appcore/params/VoruzoParameter.h"

#include <map>
#include <memory>
#include <vector>

namespace ZenaraDental {

class VoruzoParameters : public VoruzoParameter {
 public:
  enum Code : int {
    ImageAdjustment = 0, Adjustment3D = 1, Classes3D = 2, InteractionMode = 3, Mode3D = 4,
    Opacity3D = 5, Angles3D = 6, Visibility = 7, Filter3D = 8, Levels = 9, ShowPlanes = 10,
    ViewSplit = 11, MedicalObject = 12, WorkingMode = 13, ViewIntegration = 14, Measure = 15,
    CutPlaneMode = 16, ShowCropTool = 17, Tools3D = 18, Implant = 19
  };

  VoruzoParameters();
  VoruzoParameters(const VoruzoParameters& other);
  // A set is copied whole when it is built; it is never overwritten by another.
  VoruzoParameters& operator=(const VoruzoParameters& other) = delete;
  ~VoruzoParameters() override;

  // With `replace`, removes the first entry of the code first; then Add.
  void Set(int code, const VoruzoParameter& parameter, bool replace);
  // Adds an owned copy after the code's existing entries. Nothing is added for a code outside
  // 0..19 or for a parameter that is not of the code's class.
  void Add(int code, const VoruzoParameter& parameter);
  VoruzoParameter* Find(int code) const;
  std::vector<VoruzoParameter*> FindAll(int code) const;
  size_t Size() const { return m_members.size(); }
  static wxString GetElementName() { return wxS("Parameters"); }

  // Every member in code order; true only when all succeed (an empty collection: true).
  bool Load(const wxString& suffix) override;
  bool Save(const wxString& suffix) override;
  bool RemoveFromConfig(const wxString& suffix) override;
  // Empties the collection.
  void SetDefaults() override;
  // Empties, then restores the image adjustment, opacity, levels, measure and implant
  // children of a "Parameters" element.
  void ReadXml(const wxXmlNode* node) override;
  wxXmlNode* WriteXml() override;

 private:
  std::multimap<int, std::unique_ptr<VoruzoParameter>> m_members;
};

}  // namespace ZenaraDental
