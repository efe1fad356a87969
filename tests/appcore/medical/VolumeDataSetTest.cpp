// The writer's data set: default rows for the SOP class and frames that refer to the volume.
#include <gtest/gtest.h>

#include "appcore/medical/loading/VolumeDataSet.h"
#include "datamodel/DataRow.h"
#include "datamodel/InstanceRows.h"
#include "datamodel/SeriesRows.h"
#include "image/ZDBuffer.h"
#include "image/ZDVolume.h"

namespace {

using ZenaraDental::DataModule::DataAdapterModule::VolumeDataSet;
namespace dm = ZenaraDental::DataModule;

TEST(VolumeDataSet, CtRowsMadeForTheSopClassAndSlicesReferToTheVolume) {
  VolumeDataSet dataSet(52);
  ASSERT_TRUE(dataSet.IsValid());
  ASSERT_NE(dataSet.GetInstanceRow(), nullptr);
  EXPECT_EQ(dataSet.GetInstanceRow()->GetRowKind(), dm::DataRowKind::CtImage);
  EXPECT_EQ(dataSet.GetSeriesRow()->GetRowKind(), dm::DataRowKind::CtSeries);
  EXPECT_FALSE(dataSet.GetSeriesRow()->seriesInstanceUID.GetValue().empty());

  ZDVolume volume;
  ASSERT_TRUE(volume.Allocate(8, 6, 3, 16, true));
  ZDBuffer2D description(8, 6, 1, 16, volume.stride, true);
  ASSERT_TRUE(dataSet.SetGeometry(description, 3, volume.stride));
  ASSERT_TRUE(dataSet.AddVolumeSlices(volume));
  auto* image = static_cast<dm::ImageDataRow*>(dataSet.GetInstanceRow());
  EXPECT_EQ(image->numberOfFrames.GetValue(), 3);
  EXPECT_EQ(image->imagePixel.bitsAllocated.GetValue(), 16);
  EXPECT_EQ(image->imagePixel.frames.GetFrameCount(), 3u);
  EXPECT_EQ(image->imagePixel.frames.GetFrame(2)->GetFramePixelItem(0),
            volume.voxels + 2 * volume.SliceBytes());
  ASSERT_TRUE(dataSet.SetSliceFrame(image, 1));
  EXPECT_EQ(image->imagePixel.frames.GetFrame(0)->GetFramePixelItem(0),
            volume.voxels + volume.SliceBytes());
  ASSERT_TRUE(dataSet.FillFramesFromBuffer(image));
  EXPECT_EQ(image->imagePixel.voiLut.windows.GetCount(), 1u);

  EXPECT_FALSE(dataSet.AddImages({}));
  EXPECT_FALSE(dataSet.AddImages({&description, nullptr}));
}

TEST(VolumeDataSet, AnotherSopClassGetsGenericRowsOnly) {
  VolumeDataSet dataSet(62);
  ASSERT_TRUE(dataSet.IsValid());
  EXPECT_NE(dataSet.GetSeriesRow()->GetRowKind(), dm::DataRowKind::CtSeries);
  EXPECT_NE(dataSet.GetSeriesRow()->GetRowKind(), dm::DataRowKind::XRay3DCraniofacialSeries);
}

}  // namespace
