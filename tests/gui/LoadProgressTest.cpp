// Which of the loading thread's progress messages the start dialog shows: a step's gauge moves
// at most once in the interval, while new steps, statuses and ends of steps always show.
#include <gtest/gtest.h>

#include "gui/shell/PatientDialog.h"

using Voruzo::LoadProgressFilter;

TEST(LoadProgressFilter, GaugeMovesAreSpacedWhileStepsStatusesAndEndsAlwaysShow) {
  struct Case {
    const char* text;
    double value;
    long long at;
    bool shown;
  };
  const Case cases[] = {
      {"Filtering dicom frames", 0.01, 1000, true},   // the first message
      {"Filtering dicom frames", 0.02, 1010, false},  // the same step's gauge, 10 ms later
      {"Filtering dicom frames", 0.03, 1039, false},
      {"Filtering dicom frames", 0.04, 1040, true},   // 40 ms after the last one shown
      {"Ready", -1.0, 1041, true},                    // a status without progress
      {"Ready", -1.0, 1042, true},
      {"Reading dicom frames", 0.10, 1043, true},     // a new step
      {"Reading dicom frames", 0.20, 1044, false},
      {"Reading dicom frames", 1.00, 1045, true},     // the end of the step
      {"Filtering dicom frames", 0.50, 1046, true},   // back to an earlier step: new again
  };
  LoadProgressFilter filter;
  for (const Case& c : cases)
    EXPECT_EQ(filter.Accept(c.text, c.value, c.at), c.shown) << c.text << " " << c.value << " at " << c.at;

  // A new load starts afresh, whatever the clock says.
  filter.Reset();
  EXPECT_TRUE(filter.Accept("Filtering dicom frames", 0.6, 1047));
}
