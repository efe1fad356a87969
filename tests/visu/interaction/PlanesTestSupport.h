// The displayed volume in a layout of views that the cut-plane tests open, and the arch the
// panoramic ones draw on it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "../pipelines/PipelineTestSupport.h"
#include "OffscreenViewWindow.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuGuiThread.h"
#include "visu/core/Volume3DCharger.h"
#include "visu/objects/GraphicObjectExchange.h"
#include "visu/objects/ObjectContainers.h"
#include "visu/pipelines/VisuLayout.h"

namespace pltest {

// 48 x 40 x 20 voxels of 0.5 mm, window 2000 / 2000.
inline VolumeShape SmallVolume() { return {48, 40, 20, {0.5, 0.5, 0.5}, 2000, 2000}; }

// A volume shown by the views of a layout on an offscreen host of the fixture's size.
class LayoutTest : public ::testing::Test {
 protected:
  LayoutTest(int width, int height) : m_host{width, height} {}
  // Loads the volume, opens the layout's views on it and waits for the 3D build.
  void OpenViews(const VolumeShape& shape, const std::function<uint16_t(int, int, int)>& voxel,
                 const char* layoutXml) {
    m_volume = LoadVisuVolume(shape, voxel);
    ASSERT_NE(m_volume, nullptr);
    m_manager = m_volume->GetManager();
    m_layout = OpenLayout(m_volume, m_host, layoutXml);
    ASSERT_NE(m_layout, nullptr);
    static_cast<AsyncVolume3DCharger*>(m_volume->GetLoader())->Wait();
    RunPendingVisuTasks(true);
  }
  void TearDown() override { CloseVolume(m_volume, m_layout); }

  CVisuVolume* m_volume = nullptr;
  CVisuManager* m_manager = nullptr;
  COffscreenViewWindow m_host;
  std::unique_ptr<CVisuLayout> m_layout;
};

// A panoramic curve over the small volume: an arch from (6, 32) through (24, 8) to (42, 32).
inline bool DrawArch(CVisuVolume* volume) {
  CVisuPointList arch;
  arch.emplace_back(6, 32, 0);
  arch.emplace_back(24, 8, 0);
  arch.emplace_back(42, 32, 0);
  return CreatePanoramicCurveFromContainer(volume, arch);
}

}  // namespace pltest
