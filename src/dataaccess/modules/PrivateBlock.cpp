#include "dataaccess/modules/PrivateBlock.h"

#include "dataaccess/fileadapter/DicomFileDataAdapter.h"
#include "dataaccess/modules/ModuleAttributeIds.h"
#include "datamodel/StringUtils.h"
#include "datamodel/WStringDataType.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

const char* const kMakersPrivateCreator = "ZEDIDU";
const char* const kHolderPrivateCreator = "YuxoDentalPrivate";

bool IsMakersPrivateCreator(const std::string& creator) {
  // LO values are padded with spaces; some writers pad with a zero byte instead.
  const std::string text = Trim(creator, std::string(" \0", 2));
  return text == kMakersPrivateCreator || text == kHolderPrivateCreator;
}

bool PrivateBlockCheck::IsMakers() {
  if (m_state < 0) {
    WStringDataType creator;
    m_adapter.ReadElement(ModuleAttribute::Zedidu_PrivateCreatorID, creator, m_parent);
    // An empty creator reserves nothing, so it is taken as absent.
    const std::string text = creator.GetEncodedValue(TextEncoding::Utf8);
    m_state = (creator.IsUnset() || text.empty() || IsMakersPrivateCreator(text)) ? 1 : 0;
  }
  return m_state == 1;
}

bool WritePrivateCreator(DicomFileDataAdapter& adapter, const char* creator,
                         DicomDataElement* parent) {
  const WStringDataType value(creator);
  return adapter.WriteElement(ModuleAttribute::Zedidu_PrivateCreatorID, value, parent);
}

bool ReadMakersPixelSpacing(DicomFileDataAdapter& adapter, PixelSpacingDataType& spacing) {
  // Only when the attribute is there, so that an empty Pixel Spacing stays present.
  if (!spacing.IsNull() || !adapter.HasElement(ModuleAttribute::Zedidu_PixelSpacing, nullptr) ||
      !PrivateBlockCheck(adapter, nullptr).IsMakers())
    return true;
  return adapter.ReadElement(ModuleAttribute::Zedidu_PixelSpacing, spacing, nullptr);
}

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
