// The maker's private block of group 0009: block 11, reserved by the private creator element
// (0009,0011), holds the maker's own attributes under the creator "ZEDIDU" and the plate holder
// attributes of CR images under "YuxoDentalPrivate". The dictionary knows these attributes by
// fixed tags, so the same tags from another maker's block must not be taken for them.
#pragma once

#include <string>

#include "datamodel/FrameGeometry.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

class DicomDataElement;
class DicomFileDataAdapter;

extern const char* const kMakersPrivateCreator;  // "ZEDIDU"
extern const char* const kHolderPrivateCreator;  // "YuxoDentalPrivate"

// True for either of the maker's creators, ignoring the padding of the stored text.
bool IsMakersPrivateCreator(const std::string& creator);

// Whether the private attributes of a data set (the root, or an item) may be read: the creator
// of block 11 is one of the maker's, or there is none. Asks the file once, on first use.
class PrivateBlockCheck {
 public:
  PrivateBlockCheck(DicomFileDataAdapter& adapter, DicomDataElement* parent)
      : m_adapter(adapter), m_parent(parent) {}

  bool IsMakers();

 private:
  DicomFileDataAdapter& m_adapter;
  DicomDataElement* m_parent;
  int m_state = -1;  // -1 not asked yet, else 0 or 1
};

// Writes the creator of block 11 before a private block; a later creator replaces an earlier
// one in the same element.
bool WritePrivateCreator(DicomFileDataAdapter& adapter, const char* creator,
                         DicomDataElement* parent);

// The pixel spacing fallback of DX detectors and CR images: Private Patient Pixel Spacing
// (0009,111B) of the root data set, read only into a spacing without values and only from the
// maker's block. Leaves the value alone otherwise.
bool ReadMakersPixelSpacing(DicomFileDataAdapter& adapter, PixelSpacingDataType& spacing);

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
