/*
 * Builds an element from a dictionary attribute, its position still -1 and its role Element, and
 * keeps the character set its text is decoded with; its name is emptied only on request.
 */
#include "dataaccess/dicom/DicomDataElement.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

DicomDataElement::DicomDataElement() : DicomAttribute(0) {}

DicomDataElement::DicomDataElement(const DicomAttribute& attribute) : DicomAttribute(attribute) {}

void DicomDataElement::ClearName(bool clear) {
  if (clear) m_name.clear();
}

void DicomDataElement::SetCharacterSet(const MultiCharSetDataType& characterSet) {
  m_characterSet = characterSet;
}

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
