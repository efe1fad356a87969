#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "datamodel/PatientDataSet.h"

using namespace ZenaraDental;
using namespace ZenaraDental::DataModule;

namespace {

// One CT series under one patient and study, holding `count` images "1.9.<n>".
SeriesDataRow* MakeSeries(PatientDataSet& dataSet, int count) {
  PatientDataRow* patient = dataSet.NewPatientRow();
  StudyDataRow* study = dataSet.NewStudyRow();
  SeriesDataRow* series = dataSet.NewSeriesRow(SOPClass::CTImageStorage);
  if (!dataSet.AddPatient(patient, false) || !dataSet.AddStudy(patient, study, false) ||
      !dataSet.AddSeries(study, series, false))
    return nullptr;
  for (int n = 0; n < count; ++n) {
    InstanceDataRow* image = dataSet.NewInstanceRow(SOPClass::CTImageStorage);
    image->sopInstanceUID = "1.9." + std::to_string(n);
    if (!dataSet.AddInstance(series, image, false)) return nullptr;
  }
  return series;
}

// Instances are looked up on every merge; the search of the built-in comparers and the one of
// any other comparer must find the same rows.
TEST(InstanceMatch, SearchFindsTheImageOfTheSameUidAndKindOnly) {
  for (const bool loosy : {false, true}) {
    SCOPED_TRACE(loosy);
    PatientDataSet dataSet;
    if (loosy)
      dataSet.SetComparer(std::make_unique<LoosyPatientDataSetComparer>(false));
    else
      dataSet.SetComparer(std::make_unique<BasicPatientDataSetComparer>(false));
    SeriesDataRow* series = MakeSeries(dataSet, 50);
    ASSERT_NE(series, nullptr);

    InstanceDataRow* candidate = dataSet.NewInstanceRow(SOPClass::CTImageStorage);
    InstanceDataRow* match = nullptr;
    candidate->sopInstanceUID = "1.9.37";
    ASSERT_TRUE(dataSet.FindMatchingInstance(series, candidate, match));
    EXPECT_EQ(match->sopInstanceUID.GetValue(), "1.9.37");
    EXPECT_FALSE(dataSet.AddInstance(series, candidate, true)) << "a duplicate is refused";

    candidate->sopInstanceUID = "1.9.50";
    EXPECT_FALSE(dataSet.FindMatchingInstance(series, candidate, match));
    EXPECT_EQ(match, nullptr);
    candidate->sopInstanceUID.Reset();
    EXPECT_FALSE(dataSet.FindMatchingInstance(series, candidate, match)) << "unset UID";

    // The same UID in a row of another kind is another thing.
    InstanceDataRow plain;
    plain.sopInstanceUID = "1.9.3";
    EXPECT_FALSE(dataSet.FindMatchingInstance(series, &plain, match));
  }
}

// A comparer derived from a built-in one keeps its own instance test.
class AnyInstanceComparer : public LoosyPatientDataSetComparer {
 public:
  AnyInstanceComparer() : LoosyPatientDataSetComparer(false) {}
  bool EqualInstances(const InstanceDataRow&, const InstanceDataRow& existing) const override {
    return existing.sopInstanceUID.GetValue() == "1.9.4";
  }
};

TEST(InstanceMatch, DerivedComparerIsAskedForEveryInstance) {
  PatientDataSet dataSet;
  dataSet.SetComparer(std::make_unique<AnyInstanceComparer>());
  SeriesDataRow* series = MakeSeries(dataSet, 8);
  ASSERT_NE(series, nullptr);
  InstanceDataRow* candidate = dataSet.NewInstanceRow(SOPClass::CTImageStorage);
  candidate->sopInstanceUID = "2.1";
  InstanceDataRow* match = nullptr;
  ASSERT_TRUE(dataSet.FindMatchingInstance(series, candidate, match));
  EXPECT_EQ(match->sopInstanceUID.GetValue(), "1.9.4");
}

}  // namespace
