/*
 * Builds value parameters from a reference to their base class and sorts object kinds by their
 * bits. Each converting constructor names its parameter, leaves the members at their in-class
 * defaults and lets CopyIfSame overwrite them if the source's type fits.
 */
#include "appcore/params/ValueParams.h"

namespace ZenaraDental {
namespace {

// The dynamic_cast also accepts a class derived from T, of which the T part is copied. A source of
// an unrelated class leaves the target untouched, without any signal to the caller.
template <typename T>
void CopyIfSame(T& target, const VoruzoParameter& source) {
  if (const T* same = dynamic_cast<const T*>(&source)) target = *same;
}

}  // namespace

// No bits at all pass for every mask, since 0 & mask equals 0.
bool ContainsAllKindBits(int bits, int mask) { return (bits & mask) == bits; }

int NextObjectKindFamily(int family) { return family == 0 ? 256 : family * 2; }

// Tests upwards from 256, so 2049 (2048 + 1) gives 2048, and a mix such as 768 (512 + 256) gives
// 256.
int ObjectKindFamily(int kind) {
  for (int family = 256; family <= 8192; family *= 2)
    if ((kind & family) != 0) return family;
  return 0;
}

VoruzoParamMode3D::VoruzoParamMode3D(const VoruzoParameter& other)
    : VoruzoParameter(wxS("Mode3D")) {
  CopyIfSame(*this, other);
}

VoruzoParamMedicalObject::VoruzoParamMedicalObject(const VoruzoParameter& other)
    : VoruzoParameter(wxS("MedicalObject")) {
  CopyIfSame(*this, other);
}

bool VoruzoParamMedicalObject::operator!=(const VoruzoParamMedicalObject& other) const {
  // Two unset files count as the same file, leaving the key to decide; one set and one unset
  // always differ.
  const bool sameFile = (!m_file.IsOk() && !other.m_file.IsOk()) ||
                        (m_file.IsOk() && other.m_file.IsOk() && m_file.SameAs(other.m_file));
  return !sameFile || m_key != other.m_key;
}

VoruzoParam3DAngles::VoruzoParam3DAngles(const VoruzoParameter& other)
    : VoruzoParameter(wxS("3DAngles")) {
  CopyIfSame(*this, other);
}

VoruzoParamVisibility::VoruzoParamVisibility(const VoruzoParameter& other)
    : VoruzoParameter(wxS("Visibility")) {
  CopyIfSame(*this, other);
}

VoruzoParamShowPlanes::VoruzoParamShowPlanes(const VoruzoParameter& other)
    : VoruzoParameter(wxS("ShowPlanes")) {
  CopyIfSame(*this, other);
}

VoruzoParamViewSplit::VoruzoParamViewSplit(const VoruzoParameter& other)
    : VoruzoParameter(wxS("ViewSplit")) {
  CopyIfSame(*this, other);
}

VoruzoParamInteractionMode::VoruzoParamInteractionMode(const VoruzoParameter& other)
    : VoruzoParameter(wxS("InteractionMode")) {
  CopyIfSame(*this, other);
}

VoruzoParamGraphicObject::VoruzoParamGraphicObject(const VoruzoParameter& other)
    : VoruzoParameter(wxS("GraphicObject")) {
  CopyIfSame(*this, other);
}

}  // namespace ZenaraDental
