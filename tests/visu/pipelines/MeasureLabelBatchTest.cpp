// The measure labels drawn together by their renderer's batch look as they do drawn one by one,
// follow the labels' visibility, text and colour, and leave the drawing to each label again where
// the batch is taken out of the renderer.
#include <gtest/gtest.h>

#include <vtkActor2D.h>
#include <vtkCoordinate.h>
#include <vtkNew.h>
#include <vtkProperty2D.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkTextMapper.h>
#include <vtkTextProperty.h>
#include <vtkUnsignedCharArray.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "visu/pipelines/MeasureLabelBatch.h"

namespace {

struct Scene {
  vtkNew<vtkRenderWindow> window;
  vtkNew<vtkRenderer> renderer;
  std::vector<vtkSmartPointer<vtkActor2D>> labels;

  Scene() {
    window->SetOffScreenRendering(1);
    window->SetSize(240, 80);
    window->AddRenderer(renderer);
  }
  vtkActor2D* AddLabel(const char* text, int x, int y, const double rgb[3]) {
    vtkNew<CMeasureLabelMapper> mapper;
    mapper->SetInput(text);
    vtkTextProperty* style = mapper->GetTextProperty();
    style->SetFontSize(14);
    style->SetFontFamilyToArial();
    style->ShadowOn();
    style->SetColor(rgb[0], rgb[1], rgb[2]);
    auto actor = vtkSmartPointer<vtkActor2D>::New();
    actor->SetMapper(mapper);
    actor->GetPositionCoordinate()->SetCoordinateSystemToDisplay();
    actor->GetPositionCoordinate()->SetValue(x, y);
    actor->GetProperty()->SetColor(rgb[0], rgb[1], rgb[2]);
    renderer->AddActor2D(actor);
    labels.push_back(actor);
    return actor;
  }
  std::vector<unsigned char> Frame() {
    window->Render();
    vtkNew<vtkUnsignedCharArray> pixels;
    window->GetRGBACharPixelData(0, 0, 239, 79, 0, pixels);
    const unsigned char* p = pixels->GetPointer(0);
    return std::vector<unsigned char>(p, p + 240 * 80 * 4);
  }
};

// Pixels of the frame's left or right half where the channel is lit and the others are not.
int Lit(const std::vector<unsigned char>& frame, int channel, bool left) {
  int count = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = left ? 0 : 120; x < (left ? 120 : 240); ++x) {
      const unsigned char* p = &frame[(y * 240 + x) * 4];
      if (p[channel] > 60 && p[(channel + 1) % 3] < 30 && p[(channel + 2) % 3] < 30) ++count;
    }
  return count;
}

// The largest difference of one channel between two frames. The batch multiplies a label's
// colour into its text's pixels where the drawing of a single label does it on the graphics side:
// the two may round a level apart.
int LargestDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
  if (a.size() != b.size()) return 256;
  int largest = 0;
  for (size_t i = 0; i < a.size(); ++i) largest = std::max(largest, std::abs(a[i] - b[i]));
  return largest;
}

TEST(MeasureLabelBatch, DrawsTheLabelsAsTheyDrawThemselvesAndFollowsTheirState) {
  const double red[3] = {0.9, 0.1, 0.1}, green[3] = {0.2, 0.7, 0.3};
  Scene scene;
  scene.AddLabel("12.34 mm", 10, 30, red);
  vtkActor2D* second = scene.AddLabel("56.7 mm", 130, 30, green);
  const std::vector<unsigned char> alone = scene.Frame();
  // The size that places a label is the text mapper's own.
  for (const char* text : {"12.34 mm", "0.5 mm", "123.45\xc2\xb0"}) {
    vtkNew<vtkTextMapper> plain;
    plain->SetInput(text);
    auto* label = static_cast<CMeasureLabelMapper*>(scene.labels[0]->GetMapper());
    label->SetInput(text);
    plain->GetTextProperty()->ShallowCopy(label->GetTextProperty());
    int own[2], batched[2];
    plain->GetSize(scene.renderer, own);
    label->GetSize(scene.renderer, batched);
    EXPECT_EQ(batched[0], own[0]) << text;
    EXPECT_EQ(batched[1], own[1]) << text;
    label->SetInput("12.34 mm");
  }
  ASSERT_GT(Lit(alone, 0, true), 20);
  ASSERT_GT(Lit(alone, 1, false), 20);

  EnsureMeasureLabelBatch(scene.renderer);
  ASSERT_TRUE(HasMeasureLabelBatch(scene.renderer));
  EXPECT_LE(LargestDifference(scene.Frame(), alone), 1)
      << "the batch draws other pixels than the labels themselves";

  // A hidden label leaves the batch's drawing; shown again it is back.
  second->SetVisibility(0);
  EXPECT_EQ(Lit(scene.Frame(), 1, false), 0);
  second->SetVisibility(1);
  EXPECT_LE(LargestDifference(scene.Frame(), alone), 1);

  // A new text and a new colour are drawn as the label would draw them itself.
  auto* mapper = static_cast<CMeasureLabelMapper*>(second->GetMapper());
  mapper->SetInput("9.0 mm");
  mapper->GetTextProperty()->SetColor(red[0], red[1], red[2]);
  second->GetProperty()->SetColor(red[0], red[1], red[2]);
  const std::vector<unsigned char> batched = scene.Frame();
  EXPECT_EQ(Lit(batched, 1, false), 0);
  EXPECT_GT(Lit(batched, 0, false), 20);

  // Without the batch in the renderer every label draws itself again, the same pixels.
  scene.renderer->RemoveAllViewProps();
  EXPECT_FALSE(HasMeasureLabelBatch(scene.renderer));
  for (auto& label : scene.labels) scene.renderer->AddActor2D(label);
  EXPECT_LE(LargestDifference(scene.Frame(), batched), 1);
}

}  // namespace
