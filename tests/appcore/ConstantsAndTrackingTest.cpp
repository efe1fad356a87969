// Program-wide constants and the change-tracked setting values of the 3D canvas.
#include "AppCoreTestSupport.h"

#include "appcore/constants/ProgramConstants.h"
#include "appcore/tracking/CanvasSettings.h"
#include "datamodel/MultiDataType.h"

#include <cmath>
#include <limits>

using namespace ZenaraDental;
using zdtest::ConfigTest;

// Pins down the program's constants, then drives CanvasSettings through its setters and reads the
// change marks they leave. A setter marks a record when the new value differs from the stored one,
// and Take() returns that mark and clears it, so a check made after Take() sees just what later
// calls did. Each canvas test builds its own object, while the implant key test needs the
// ConfigTest fixture for its installer file.
TEST(Constants, ValueDelimiterJoinsAndSplits) {
  ASSERT_EQ(std::string(Constants::Data::kValueDelimiter), "\\");
  DataModule::MultiCodedStringDataType<DataModule::NumberDataType<double>, unsigned int> values;
  EXPECT_EQ(values.SetCode("1.5" + std::string(Constants::Data::kValueDelimiter) + "2",
                           Constants::Data::kValueDelimiter),
            2);
  EXPECT_EQ(values.GetCount(), 2u);
  // The result counts the values of this call alone: "1.5\2" gave 2, and "7" gives 1, not 3.
  EXPECT_EQ(values.SetCode("7", Constants::Data::kValueDelimiter), 1);
  EXPECT_EQ(std::wstring(Constants::Parameters::kLabelSeparator), L" : ");
  EXPECT_EQ(std::wstring(Constants::Application::kTitle), L"Ovisa 3D module");
}

// The key is asked for before and after the file is written, so an empty first answer must not be
// cached.
TEST_F(ConfigTest, ImplantKeyComesFromTheInstallation) {
  EXPECT_TRUE(Constants::ImplantLibrary::BuiltInKey().empty());
  WriteInstallerFile("[Morvantis/Implant Library]\nKey=abc@12345\n");
  EXPECT_EQ(Constants::ImplantLibrary::BuiltInKey(), "abc@12345");
}

TEST(Tracked, NumbersCompareExactly) {
  CanvasSettings canvas;
  EXPECT_FALSE(canvas.m_brightness.changed);
  // No mark is raised because 0.5 is already the starting brightness.
  canvas.SetBrightness(0.5);
  EXPECT_FALSE(canvas.m_brightness.changed);
  canvas.SetBrightness(0.7);
  // Repeating a value must not clear a mark that is still waiting to be taken.
  canvas.SetBrightness(0.7);
  EXPECT_TRUE(canvas.m_brightness.Take());
  canvas.SetBrightness(0.7);
  EXPECT_FALSE(canvas.m_brightness.changed);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN compares unequal to everything, itself included, so it counts as a change.
  canvas.SetBrightness(nan);
  EXPECT_TRUE(canvas.m_brightness.Take());
  canvas.SetBrightness(0.7);  // anything after a NaN is a change
  EXPECT_TRUE(canvas.m_brightness.Take());
  canvas.SetContrast(-0.0);
  canvas.m_contrast.Take();
  // Zero and negative zero compare equal, so neither direction raises a mark.
  canvas.SetContrast(0.0);
  EXPECT_FALSE(canvas.m_contrast.changed);
  canvas.SetContrast(-0.0);
  EXPECT_FALSE(canvas.m_contrast.changed);
}

TEST(Tracked, TransferFunctionComponents) {
  CanvasSettings canvas;
  EXPECT_TRUE(canvas.TransferFunctionIsReset());
  canvas.SetTransferFunction(0.2, 0.8, 1.0);
  canvas.m_transferFunction.Take();
  canvas.SetTransferFunction(0.3, 0.8, 1.0);  // first point changes, not applied
  // Component flags describe the latest call only: 0.3 against 0.3 clears the first flag, and 1.0
  // to 0.5 sets the third.
  canvas.SetTransferFunction(0.3, 0.8, 0.5);  // then only the opacity
  EXPECT_FALSE(canvas.m_transferComponentChanged[0]);
  EXPECT_FALSE(canvas.m_transferComponentChanged[1]);
  EXPECT_TRUE(canvas.m_transferComponentChanged[2]);
  canvas.m_transferFunction.Take();
  canvas.SetTransferFunction(-1, -1, -1);
  EXPECT_TRUE(canvas.m_transferComponentChanged[0] && canvas.m_transferComponentChanged[1] &&
              canvas.m_transferComponentChanged[2]);
  EXPECT_TRUE(canvas.TransferFunctionIsReset());
}

TEST(Tracked, KeyedListsLayoutAndRebuild) {
  CanvasSettings canvas({{256, false}, {512, true}});
  EXPECT_EQ(canvas.m_split.records.size(), 16u);
  canvas.SetSplit(4, 2, 1, -1);
  canvas.SetSplit(8, 1, 1, 3);
  canvas.SetSplit(3, 2, 2, 2);  // no record for view kind 3: dropped
  // A negative count leaves the split unmarked, even with 5 beside it.
  canvas.SetSplit(16, -1, 5, -1);
  EXPECT_TRUE(canvas.m_split.FindKey(4)->Take());
  EXPECT_FALSE(canvas.m_split.FindKey(8)->changed);
  EXPECT_TRUE(canvas.m_spacing.FindKey(8)->Take());
  EXPECT_FALSE(canvas.m_split.FindKey(16)->changed);
  // The marks of 4 and 8 were taken above, so those seen below come from this call, which marks
  // what differs from the defaults.
  canvas.ReMarkAfterLayoutRebuild();
  EXPECT_TRUE(canvas.m_split.FindKey(4)->changed);   // 2 by 1 is sent again
  EXPECT_FALSE(canvas.m_split.FindKey(8)->changed);  // 1 by 1 is not
  EXPECT_TRUE(canvas.m_spacing.FindKey(8)->changed);
  EXPECT_TRUE(canvas.m_visibility.FindKey(512)->changed);  // (512, true) against (512, false)
  EXPECT_FALSE(canvas.m_visibility.FindKey(256)->changed);

  // Neither key has a visibility record, and none is added.
  canvas.SetVisibility(0, true);
  canvas.SetVisibility(1024, true);
  EXPECT_EQ(canvas.m_visibility.records.size(), 2u);
  canvas.m_layout.Take();
  // Layout 22 is refused whole: the later (0, false, false) is no change, so the true passed here
  // was not stored.
  canvas.SetLayout(22, false, true);
  EXPECT_FALSE(canvas.m_layout.changed);
  EXPECT_EQ(std::get<0>(canvas.m_layout.value), 0);
  canvas.SetLayout(0, false, false);
  EXPECT_FALSE(canvas.m_layout.changed);
  canvas.SetLayout(0, false, true);
  EXPECT_TRUE(canvas.m_layout.changed);
  canvas.m_rotation.Take();
  canvas.SetRotation(0, 0, 0);
  EXPECT_TRUE(canvas.m_rotation.changed);  // stored without a test
}
