// Volatile parameters that only carry values between views through the mediator and the
// per-context state (never stored, no XML form): 3D display mode, medical object, 3D angles,
// object-kind visibility, plane visibility, single view, view split, slice position,
// interaction mode and the description of one graphic object; with the object-kind helpers.
// Each has a constructor from a `VoruzoParameter` that copies the values when the source is of
// the same class and keeps the defaults otherwise.
#pragma once

#include "appcore/params/VoruzoParameter.h"

#include <wx/filename.h>

#include <cstdint>
#include <map>
#include <string>

namespace ZenaraDental {

// Object kinds of the graphic objects: 256..260 2D measures, 512..516 3D measures, 1024
// resample, 2048 implant, 2049 cylinder implant, 4096 root canal, 8192 segmentation, 8193 none.
enum ObjectKindCode : int {
  kObjectKindMeasure2D = 256,
  kObjectKindMeasure3D = 512,
  kObjectKindResample = 1024,
  kObjectKindImplant = 2048,
  kObjectKindCylinderImplant = 2049,
  kObjectKindRootCanal = 4096,
  kObjectKindSegmentation = 8192,
  kObjectKindNone = 8193,
};

// True when every bit set in `bits` is also set in `mask`.
bool ContainsAllKindBits(int bits, int mask);
// 256 after 0, otherwise twice the family: 0, 256, 512, ..., 8192 while below 16384.
int NextObjectKindFamily(int family);
// The family of an object kind (lowest family bit wins; 8193 gives 8192; 0 when none).
int ObjectKindFamily(int kind);

class VoruzoParamMode3D : public VoruzoParameter {
 public:
  VoruzoParamMode3D() : VoruzoParameter(wxS("Mode3D")) {}
  explicit VoruzoParamMode3D(int mode) : VoruzoParameter(wxS("Mode3D")), m_mode(mode) {}
  VoruzoParamMode3D(const VoruzoParamMode3D&) = default;
  VoruzoParamMode3D& operator=(const VoruzoParamMode3D&) = default;
  explicit VoruzoParamMode3D(const VoruzoParameter& other);
  int m_mode = 22;
};

class VoruzoParamMedicalObject : public VoruzoParameter {
 public:
  VoruzoParamMedicalObject() : VoruzoParameter(wxS("MedicalObject")) {}
  VoruzoParamMedicalObject(const wxFileName& file, const std::string& key)
      : VoruzoParameter(wxS("MedicalObject")), m_file(file), m_key(key) {}
  VoruzoParamMedicalObject(const VoruzoParamMedicalObject&) = default;
  VoruzoParamMedicalObject& operator=(const VoruzoParamMedicalObject&) = default;
  explicit VoruzoParamMedicalObject(const VoruzoParameter& other);
  // True when the files are not the same file or the keys differ.
  bool operator!=(const VoruzoParamMedicalObject& other) const;
  wxFileName m_file;
  std::string m_key;
};

class VoruzoParam3DAngles : public VoruzoParameter {
 public:
  VoruzoParam3DAngles() : VoruzoParameter(wxS("3DAngles")) {}
  VoruzoParam3DAngles(double x, double y, double z)
      : VoruzoParameter(wxS("3DAngles")), m_x(x), m_y(y), m_z(z) {}
  VoruzoParam3DAngles(const VoruzoParam3DAngles&) = default;
  VoruzoParam3DAngles& operator=(const VoruzoParam3DAngles&) = default;
  explicit VoruzoParam3DAngles(const VoruzoParameter& other);
  double m_x = 0.0, m_y = 0.0, m_z = 0.0;
};

class VoruzoParamVisibility : public VoruzoParameter {
 public:
  VoruzoParamVisibility() : VoruzoParameter(wxS("Visibility")) {}
  explicit VoruzoParamVisibility(const std::map<int, bool>& flags)
      : VoruzoParameter(wxS("Visibility")), m_flags(flags) {}
  VoruzoParamVisibility(const VoruzoParamVisibility&) = default;
  VoruzoParamVisibility& operator=(const VoruzoParamVisibility&) = default;
  explicit VoruzoParamVisibility(const VoruzoParameter& other);
  std::map<int, bool> m_flags;  // object-kind family -> shown
};

class VoruzoParamShowPlanes : public VoruzoParameter {
 public:
  VoruzoParamShowPlanes() : VoruzoParameter(wxS("ShowPlanes")) {}
  VoruzoParamShowPlanes(bool planes2D, bool planes3D)
      : VoruzoParameter(wxS("ShowPlanes")), m_planes2D(planes2D), m_planes3D(planes3D) {}
  VoruzoParamShowPlanes(const VoruzoParamShowPlanes&) = default;
  VoruzoParamShowPlanes& operator=(const VoruzoParamShowPlanes&) = default;
  explicit VoruzoParamShowPlanes(const VoruzoParameter& other);
  bool m_planes2D = true, m_planes3D = true;
};

class VoruzoParamView : public VoruzoParameter {
 public:
  VoruzoParamView() : VoruzoParameter(wxS("View")) {}
  explicit VoruzoParamView(int view) : VoruzoParameter(wxS("View")), m_view(view) {}
  VoruzoParamView(const VoruzoParamView&) = default;
  VoruzoParamView& operator=(const VoruzoParamView&) = default;
  int m_view = 0;
};

// The split of one view: counts of sub-views along the two grid directions and the view step;
// -1 in any of the three means "keep the current value".
class VoruzoParamViewSplit : public VoruzoParameter {
 public:
  VoruzoParamViewSplit(int viewKind, int first, int second, int step)
      : VoruzoParameter(wxS("ViewSplit")),
        m_viewKind(viewKind), m_first(first), m_second(second), m_step(step) {}
  VoruzoParamViewSplit(const VoruzoParamViewSplit&) = default;
  VoruzoParamViewSplit& operator=(const VoruzoParamViewSplit&) = default;
  explicit VoruzoParamViewSplit(const VoruzoParameter& other);
  int m_viewKind = 0, m_first = 1, m_second = 1, m_step = 1;
};

class VoruzoParamViewSlicing : public VoruzoParameter {
 public:
  VoruzoParamViewSlicing(int viewKind, double position)
      : VoruzoParameter(wxS("ViewSlicing")), m_viewKind(viewKind), m_position(position) {}
  VoruzoParamViewSlicing(const VoruzoParamViewSlicing&) = default;
  VoruzoParamViewSlicing& operator=(const VoruzoParamViewSlicing&) = default;
  void SetDefaults() override {
    m_viewKind = 0;
    m_position = 0.0;
  }
  int m_viewKind = 0;
  double m_position = 0.0;
};

class VoruzoParamInteractionMode : public VoruzoParameter {
 public:
  VoruzoParamInteractionMode() : VoruzoParameter(wxS("InteractionMode")) {}
  VoruzoParamInteractionMode(const int& objectKind, const int& mode)
      : VoruzoParameter(wxS("InteractionMode")), m_mode(mode), m_objectKind(objectKind) {}
  VoruzoParamInteractionMode(const VoruzoParamInteractionMode&) = default;
  VoruzoParamInteractionMode& operator=(const VoruzoParamInteractionMode&) = default;
  explicit VoruzoParamInteractionMode(const VoruzoParameter& other);
  void SetDefaults() override {
    m_mode = 4;
    m_objectKind = kObjectKindNone;
  }
  int m_mode = 4;
  int m_objectKind = kObjectKindNone;
};

class VoruzoParamGraphicObject : public VoruzoParameter {
 public:
  VoruzoParamGraphicObject() : VoruzoParameter(wxS("GraphicObject")) {}
  VoruzoParamGraphicObject(const VoruzoParamGraphicObject&) = default;
  VoruzoParamGraphicObject& operator=(const VoruzoParamGraphicObject&) = default;
  explicit VoruzoParamGraphicObject(const VoruzoParameter& other);
  void SetDefaults() override { *this = VoruzoParamGraphicObject(); }
  int m_id = -1;
  int m_objectKind = kObjectKindNone;
  int m_ownerView = 0;
  bool m_visible = true;
  uint8_t m_red = 0, m_green = 0, m_blue = 0, m_alpha = 255;
  int m_measureKind = 0;
  double m_value = 0.0;
  // Which sub-view of a split view a measure was drawn in (0 the central one; -n..n).
  int m_splitOffset = 0;
};

}  // namespace ZenaraDental
