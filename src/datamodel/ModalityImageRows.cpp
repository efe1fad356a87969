/*
 * Gives each modality's image row its row kind and starting values, and generates teardown and
 * copying from the member lists. All but the intra-oral row derive directly from the general image
 * row; that one extends the digital X-ray row and has its copy written out.
 */
#include "datamodel/ModalityImageRows.h"

#include <string>

#include "datamodel/RowLevel.h"

namespace ZenaraDental {
namespace DataModule {

DxImageDataRow::DxImageDataRow() : calibrationImage(BooleanDataType::YesNo) {
  SetRowKind(DataRowKind::DxImage);
  // Intra-oral rows get this default too, through their base constructor.
  acquisitionProgramUID.Generate(5, std::string());
}

ZD_DEFINE_ROW_LEVEL(DxImageDataRow, ImageDataRow, ZD_DX_IMAGE_ROW_MEMBERS)

IoImageDataRow::IoImageDataRow() {
  SetRowKind(DataRowKind::IoImage);
}

ZD_ROW_LEVEL_DISPOSE(IoImageDataRow, DxImageDataRow, ZD_IO_IMAGE_ROW_MEMBERS)

void IoImageDataRow::CopyFrom(const IoImageDataRow& other) {
  // The qualified call resets from this level down, without dispatching to an override in a more
  // derived row.
  IoImageDataRow::Dispose(false);
  DxImageDataRow::CopyFrom(other);
  ZD_IO_IMAGE_ROW_MEMBERS(ZD_COPY_MEMBER)
}

CtImageDataRow::CtImageDataRow() {
  SetRowKind(DataRowKind::CtImage);
}

ZD_DEFINE_ROW_LEVEL(CtImageDataRow, ImageDataRow, ZD_CT_IMAGE_ROW_MEMBERS)

CrImageDataRow::CrImageDataRow() {
  SetRowKind(DataRowKind::CrImage);
}

ZD_DEFINE_ROW_LEVEL(CrImageDataRow, ImageDataRow, ZD_CR_IMAGE_ROW_MEMBERS)

ScImageDataRow::ScImageDataRow() {
  SetRowKind(DataRowKind::ScImage);
}

ZD_DEFINE_ROW_LEVEL(ScImageDataRow, ImageDataRow, ZD_SC_IMAGE_ROW_MEMBERS)

VlImageDataRow::VlImageDataRow() {
  SetRowKind(DataRowKind::VlImage);
}

ZD_DEFINE_ROW_LEVEL(VlImageDataRow, ImageDataRow, ZD_VL_IMAGE_ROW_MEMBERS)

XRay3DCraniofacialImageDataRow::XRay3DCraniofacialImageDataRow() {
  SetRowKind(DataRowKind::XRay3DCraniofacialImage);
  // The per-frame items use the same type, so the flag distinguishes this one.
  sharedFunctionalGroups[0].SetShared(true);
}

ZD_DEFINE_ROW_LEVEL(XRay3DCraniofacialImageDataRow, ImageDataRow, ZD_XRAY3D_IMAGE_ROW_MEMBERS)

}  // namespace DataModule
}  // namespace ZenaraDental
