// The filter applied to a volume before 3D rendering: none, or a Gaussian smoothing with its
// standard deviation (stored under "/3DFilter/Gauss").
#pragma once

#include "appcore/params/VoruzoParameter.h"

#include <memory>

namespace ZenaraDental {

class VoruzoParam3DFilter : public VoruzoParameter {
 public:
  enum Kind : int32_t { Gauss = 0, None = 1 };

  int32_t GetKind() const { return m_kind; }
  bool Load(const wxString& suffix) override = 0;
  bool Save(const wxString& suffix) override = 0;
  wxString ToString() override = 0;
  void SetDefaults() override = 0;
  virtual bool IsEqual(const VoruzoParam3DFilter& other) const = 0;
  virtual bool IsDifferent(const VoruzoParam3DFilter& other) const { return !IsEqual(other); }

 protected:
  explicit VoruzoParam3DFilter(int32_t kind) : VoruzoParameter(wxS("3DFilter")), m_kind(kind) {}
  // Kind 1 unless the source is a 3D filter.
  explicit VoruzoParam3DFilter(const VoruzoParameter& other);
  VoruzoParam3DFilter(const VoruzoParam3DFilter&) = default;
  VoruzoParam3DFilter& operator=(const VoruzoParam3DFilter&) = default;

  int32_t m_kind;
};

class VoruzoParam3DFilterNone : public VoruzoParam3DFilter {
 public:
  VoruzoParam3DFilterNone() : VoruzoParam3DFilter(None) {}
  explicit VoruzoParam3DFilterNone(const VoruzoParameter& other) : VoruzoParam3DFilter(other) {}
  bool Load(const wxString&) override { return true; }
  bool Save(const wxString&) override { return true; }
  wxString ToString() override { return wxS("No parameter"); }
  void SetDefaults() override {}
  bool IsEqual(const VoruzoParam3DFilter& other) const override {
    return dynamic_cast<const VoruzoParam3DFilterNone*>(&other) != nullptr;
  }
};

class VoruzoParam3DFilterGauss : public VoruzoParam3DFilter {
 public:
  VoruzoParam3DFilterGauss() : VoruzoParam3DFilter(Gauss) {}
  explicit VoruzoParam3DFilterGauss(const VoruzoParameter& other);
  VoruzoParam3DFilterGauss(const VoruzoParam3DFilterGauss&) = default;
  VoruzoParam3DFilterGauss& operator=(const VoruzoParam3DFilterGauss&) = default;

  bool Load(const wxString& suffix) override;
  bool Save(const wxString& suffix) override;
  wxString ToString() override;
  void SetDefaults() override { m_standardDeviation = 1.2; }
  bool IsEqual(const VoruzoParam3DFilter& other) const override;

  double m_standardDeviation = 1.2;
};

// A new copy of the filter by its kind (0 Gauss, 1 None); null for a null filter or another
// kind.
std::unique_ptr<VoruzoParam3DFilter> CloneFilterByKind(const VoruzoParam3DFilter* filter);

}  // namespace ZenaraDental
