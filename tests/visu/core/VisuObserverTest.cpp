// Reports of the library reach the registered notification object and vanish without one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "visu/core/CVisuInterface.h"
#include "visu/core/VisuObserver.h"

namespace {

// Stands in for the application. Progress and object reports pile up in order of arrival, so the
// tests can check their count too, while lut keeps just the last table report.
class Recorder : public CVisuInterfaceNotification {
 public:
  void OnProgress(double fraction, int kind) override {
    // The kind is widened to double so that one vector holds both values and a single comparison
    // covers them.
    progress.push_back({fraction, static_cast<double>(kind)});
  }
  void OnObjectCreation(int event, CGraphicObjectContainer*, int status) override {
    // Event and status share one number, which stays readable while the status is below 10: event
    // 2 with status 5 gives 25.
    events.push_back(event * 10 + status);
  }
  void OnLut2D(double* bc) override { lut = {bc[0], bc[1]}; }
  void GetImplantModelFile(std::string*, double, double, double, std::string* out) override {
    *out = "model";
  }
  std::vector<std::vector<double>> progress;
  std::vector<int> events;
  std::vector<double> lut;
};

// Declared after the recorder, it is destroyed before it, so the library holds no pointer to a
// dead recorder even when an ASSERT leaves the test early.
struct HandlerScope {
  explicit HandlerScope(CVisuInterfaceNotification* h) { CVisuInterface::SetNotificationHandler(h); }
  ~HandlerScope() { CVisuInterface::SetNotificationHandler(nullptr); }
};

}  // namespace

TEST(VisuObserver, ForwardsToTheRegisteredHandler) {
  Recorder r;
  HandlerScope scope(&r);
  CVisuObserver* o = CVisuObserver::GetInstance();
  // A null fraction is reported as 0.0, not dropped.
  o->OnProgress(9, nullptr);
  const double quarter = 0.25;
  o->OnProgress(11, &quarter);
  ASSERT_EQ(r.progress.size(), 2u);
  EXPECT_EQ(r.progress[0], (std::vector<double>{0.0, 9}));
  EXPECT_EQ(r.progress[1], (std::vector<double>{0.25, 11}));
  o->NotifyObjectEvent(2, nullptr, 5);
  o->NotifyObjectEvent(3, nullptr, 0);  // outside 0..2: nothing
  EXPECT_EQ(r.events, (std::vector<int>{25}));
  o->NotifyLut2D(0.3, 0.7);
  EXPECT_EQ(r.lut, (std::vector<double>{0.3, 0.7}));
  std::string model;
  o->GetImplantModelFile(nullptr, 1, 1, 1, &model);
  EXPECT_EQ(model, "model");
  CVisuObserver::Release();
}

TEST(VisuObserver, MapperEventsBecomeProgress) {
  Recorder r;
  HandlerScope scope(&r);
  CVisuObserver* o = CVisuObserver::GetInstance();
  double value = 0.25;
  o->Execute(nullptr, vtkCommand::VolumeMapperRenderProgressEvent, &value);
  o->Execute(nullptr, vtkCommand::ProgressEvent, &value);  // ignored
  // The end event carries no value and counts as 1.0; the start event below counts as 0.0. Render
  // events report kind 8, gradient events kind 6.
  o->Execute(nullptr, vtkCommand::VolumeMapperRenderEndEvent, nullptr);
  o->Execute(nullptr, vtkCommand::VolumeMapperComputeGradientsStartEvent, nullptr);
  o->Execute(nullptr, vtkCommand::VolumeMapperRenderProgressEvent, nullptr);
  ASSERT_EQ(r.progress.size(), 4u);
  EXPECT_EQ(r.progress[0], (std::vector<double>{0.25, 8}));
  EXPECT_EQ(r.progress[1], (std::vector<double>{1.0, 8}));
  EXPECT_EQ(r.progress[2], (std::vector<double>{0.0, 6}));
  EXPECT_EQ(r.progress[3], (std::vector<double>{0.0, 8}));
  CVisuObserver::Release();
}

TEST(VisuObserver, NothingWithoutHandler) {
  CVisuInterface::SetNotificationHandler(nullptr);
  std::string model;
  CVisuObserver::GetInstance()->GetImplantModelFile(nullptr, 1, 1, 1, &model);
  EXPECT_TRUE(model.empty());
  double v = 0.5;
  // With no handler there is nothing to compare: the call just has to return.
  CVisuObserver::GetInstance()->Execute(nullptr, vtkCommand::VolumeMapperRenderEndEvent, &v);
  CVisuObserver::Release();
}

TEST(VisuObserver, ScaledFilterProgress) {
  Recorder r;
  HandlerScope scope(&r);
  VisuFilterProgress p(11);
  p.SetScaling(0.5, 0.5);
  double f = 0.5;
  bool cancel = false;
  p.Notify(&f, &cancel);
  EXPECT_FALSE(cancel);
  ASSERT_EQ(r.progress.size(), 1u);
  // 0.5 * 0.5 + 0.5 = 0.75.
  EXPECT_EQ(r.progress[0], (std::vector<double>{0.75, 11}));
  CVisuObserver::Release();
}

TEST(VisuUnits, TextsAndFactors) {
  // The index is not the unit number: 0 maps to 1 and 1 to 0. The unknown unit 7 falls back to
  // millimetres.
  const struct {
    int unit;
    const char* text;
    double factor;
    int index;
  } cases[] = {{0, "mm", 1.0, 1}, {1, "mi", 1000.0 / 25.4, 0}, {2, "in", 1.0 / 25.4, 2}, {7, "mm", 1.0, 1}};
  for (const auto& c : cases) {
    SetCurrentLengthUnit(c.unit);
    EXPECT_EQ(GetCurrentUnitText(), c.text);
    EXPECT_DOUBLE_EQ(GetCurrentUnitFactor(), c.factor);
    EXPECT_EQ(GetLengthUnitIndex(), c.index);
  }
  // One inch is exactly 25.4 mm: a 254 mm length reads 10 in and 10000 mil.
  EXPECT_NEAR(254.0 * GetUnitFactor(2), 10.0, 1e-12);
  EXPECT_NEAR(254.0 * GetUnitFactor(1), 10000.0, 1e-9);
  // The unit outlives the loop, whose last case left it at 7.
  SetCurrentLengthUnit(0);
  // True gives the degree sign as two UTF-8 bytes, false as the single Latin-1 byte.
  EXPECT_EQ(GetAngleUnitText(true), "\xC2\xB0");
  EXPECT_EQ(GetAngleUnitText(false), "\xB0");
}

TEST(VisuExtensions, GetGivesDefaultsNotTheSettingsInForce) {
  VisuExtensionsParameters p;
  p.nativeVisu = false;
  p.draftMode = true;
  SetVisuExtensionsParameters(p);
  VisuExtensionsParameters out;
  // Starts from the non-default value, so a Get that wrote nothing would fail the check.
  out.nativeVisu = false;
  GetVisuExtensionsParameters(out);
  EXPECT_TRUE(out.nativeVisu);
  EXPECT_TRUE(CurrentVisuExtensionsParameters().draftMode);
  // Besides filling its argument, the reset changes the settings in force; otherwise draft mode
  // would stay on for later tests.
  ResetVisuExtensionsParameters(out);
  EXPECT_FALSE(CurrentVisuExtensionsParameters().draftMode);
}
