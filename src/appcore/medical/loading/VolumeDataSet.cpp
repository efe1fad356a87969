#include "appcore/medical/loading/VolumeDataSet.h"

#include <cmath>

#include "datamodel/DataRow.h"
#include "datamodel/InstanceRows.h"
#include "datamodel/ModalityImageRows.h"
#include "datamodel/UIDGenerator.h"
#include "image/ZDBuffer.h"
#include "image/ZDVolume.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {

namespace {

// Bits a sample occupies: the depth rounded up to whole bytes, then to a power of two bytes.
int StorageBits(int bits) { return bits <= 8 ? 8 : bits <= 16 ? 16 : bits <= 32 ? 32 : 64; }

}  // namespace

VolumeDataSet::VolumeDataSet(int32_t sopClass) : SimpleVolumeDataSetHelper(true, sopClass) {
  if (m_instance) FillInstanceRow(m_instance);
}

VolumeDataSet::~VolumeDataSet() = default;

ImageDataRow* VolumeDataSet::Image() const {
  return m_instance && m_instance->IsOfFamily(DataRowFamily::Image)
             ? static_cast<ImageDataRow*>(m_instance)
             : nullptr;
}

bool VolumeDataSet::FillInstanceRow(InstanceDataRow* row) {
  if (!row || !m_valid || !row->IsOfFamily(DataRowFamily::Image)) return false;
  auto* image = static_cast<ImageDataRow*>(row);
  image->sopInstanceUID = GenerateUID(2, std::string());
  image->instanceNumber = 1;
  image->sopClass = static_cast<SOPClass::Enum>(m_sopClass);
  const int kind = image->GetRowKind();
  if (kind == DataRowKind::CtImage || kind == DataRowKind::XRay3DCraniofacialImage) {
    ImagePixelDataType& pixel = image->imagePixel;
    pixel.samplesPerPixel = 1;
    pixel.photometricInterpretation = PhotometricInterpretation::Monochrome2;
    pixel.bitsAllocated = 16;
    pixel.bitsStored = 16;
    pixel.highBit = 15;
    pixel.pixelRepresentation =
        kind == DataRowKind::CtImage ? PixelRepresentation::TwosComplement : PixelRepresentation::UnsignedInteger;
    if (kind == DataRowKind::CtImage) {
      pixel.modalityLut.rescale.rescaleIntercept = -1024.0;
      pixel.modalityLut.rescale.rescaleSlope = 1.0;
    }
    return true;
  }
  return false;
}

bool VolumeDataSet::SetGeometry(const ZDBuffer2D& description, int32_t frameCount,
                                int32_t rowStride) {
  ImageDataRow* image = Image();
  if (!image) return false;
  ImagePixelDataType& pixel = image->imagePixel;
  pixel.pixelData.Reset();
  image->numberOfFrames = frameCount;
  pixel.samplesPerPixel = description.components;
  pixel.bitsAllocated = StorageBits(description.bits);
  pixel.bitsStored = description.bits;
  pixel.highBit = description.bits - 1;
  pixel.rows = description.height;
  pixel.columns = description.width;
  pixel.pixelRepresentation =
      description.isUnsigned ? PixelRepresentation::UnsignedInteger : PixelRepresentation::TwosComplement;
  if (description.components == 3)
    pixel.photometricInterpretation = PhotometricInterpretation::RGB;
  else if (description.components == 1)
    pixel.photometricInterpretation = PhotometricInterpretation::Monochrome2;
  else
    pixel.photometricInterpretation.Reset();
  FrameContainerDataType& frames = pixel.frames;
  frames.ClearFrames();
  frames.GetRows() = static_cast<unsigned int>(description.height);
  frames.GetColumns() = static_cast<unsigned int>(description.width);
  frames.GetRowStride() = rowStride;
  frames.GetBitsAllocated() = static_cast<unsigned int>(StorageBits(description.bits));
  frames.GetBitsStored() = static_cast<unsigned int>(description.bits);
  frames.GetSamplesPerPixel() = static_cast<unsigned int>(description.components);
  frames.GetInterlacing() = Interlacing::Planar;
  return true;
}

bool VolumeDataSet::AddFrameFromImage(const ZDBuffer2D& source) {
  ImageDataRow* image = Image();
  if (!image || source.components == 0) return false;
  FrameContainerDataType& frames = image->imagePixel.frames;
  FrameDataType* frame = frames.AddFrame(frames.GetFrameCount());
  if (!frame) return false;
  const uint64_t planeBytes = static_cast<uint64_t>(source.height) * source.stride;
  for (int plane = 0; plane < source.components && plane < 4; ++plane)
    if (!frame->SetFramePixelItem(source.planes[plane], planeBytes, static_cast<uint32_t>(plane),
                                  false))
      return false;
  return true;
}

bool VolumeDataSet::AddVolumeSlices(const ZDVolume& volume) {
  for (int32_t z = 0; z < volume.depth; ++z) {
    ZDBuffer2D slice;
    if (!volume.GetSliceBuffer(slice, z) || !AddFrameFromImage(slice)) return false;
  }
  m_sliceBase = volume.voxels;
  m_sliceStride = static_cast<int>(volume.SliceBytes());
  m_sliceSize = m_sliceStride;
  return true;
}

bool VolumeDataSet::AddImages(const std::vector<const ZDBuffer2D*>& images) {
  if (images.empty() || !images.front()) return false;
  if (!SetGeometry(*images.front(), static_cast<int32_t>(images.size()), images.front()->stride))
    return false;
  return AddImageFrames(images);
}

bool VolumeDataSet::AddImageFrames(const std::vector<const ZDBuffer2D*>& images) {
  for (const ZDBuffer2D* image : images)
    if (!image || !AddFrameFromImage(*image)) return false;
  return true;
}

bool VolumeDataSet::FillFramesFromBuffer(InstanceDataRow* row) {
  if (!row || !row->IsOfFamily(DataRowFamily::Image)) return true;
  auto* image = static_cast<ImageDataRow*>(row);
  ImagePixelDataType& pixel = image->imagePixel;
  const double width = std::ldexp(1.0, pixel.bitsStored.GetValue());
  if (row->GetRowKind() == DataRowKind::CtImage) {
    if (pixel.voiLut.windows.GetCount() == 0) {
      pixel.voiLut.windows[0].center = width * 0.5;
      pixel.voiLut.windows[0].width = width;
    }
    return true;
  }
  if (row->GetRowKind() != DataRowKind::XRay3DCraniofacialImage) return true;
  if (!m_sliceBase || m_sliceStride == 0) return false;
  pixel.frames.ClearFrames();
  const int frames = image->numberOfFrames.GetValue();
  for (int i = 0; i < frames; ++i) {
    FrameDataType* frame = pixel.frames.AddFrame(static_cast<uint32_t>(i));
    if (!frame ||
        !frame->SetFramePixelItem(m_sliceBase + static_cast<ptrdiff_t>(i) * m_sliceStride,
                                  static_cast<uint64_t>(m_sliceSize), 0, false))
      return false;
  }
  auto* xray = static_cast<XRay3DCraniofacialImageDataRow*>(image);
  WindowListDataType& windows = xray->sharedFunctionalGroups[0].frameVOILUT[0].windows;
  if (windows.GetCount() == 0) {
    windows[0].center = width * 0.5;
    windows[0].width = width;
  }
  return true;
}

bool VolumeDataSet::SetSliceFrame(InstanceDataRow* row, int32_t index) {
  if (!row || !row->IsOfFamily(DataRowFamily::Image) || !m_sliceBase) return false;
  FrameContainerDataType& frames = static_cast<ImageDataRow*>(row)->imagePixel.frames;
  frames.ClearFrames();
  FrameDataType* frame = frames.AddFrame(0);
  return frame && frame->SetFramePixelItem(m_sliceBase + static_cast<ptrdiff_t>(index) * m_sliceStride,
                                           static_cast<uint64_t>(m_sliceSize), 0, false);
}

}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
