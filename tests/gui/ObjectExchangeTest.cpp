// Graphic-object records made from measure and implant parameters, and parameters made back from
// the records.
#include <gtest/gtest.h>

#include "gui/views/ObjectExchange.h"
#include "appcore/bridge/BridgeConversions.h"
#include "gui/views/ViewKinds.h"
#include "appcore/params/ValueParams.h"
#include "appcore/params/VoruzoParamImplant.h"
#include "appcore/params/VoruzoParamMeasure.h"
#include "appcore/params/VoruzoParameters.h"

using ZenaraDental::VoruzoParamImplant;
using ZenaraDental::VoruzoParamMeasure;
using ZenaraDental::VoruzoParameters;

// Checks the conversions between parameters and graphic-object records in both directions, on
// values held in memory. The first test puts measures of several types and one implant into a
// single parameter set and passes that set to three converters, for measures, points and
// resamples, each filling its own list. The second sends an implant to a record, changes the
// record, and converts it back, so that values carried by the record can be told from those the
// implant began with.
TEST(ObjectExchange, MeasuresBecomeRecordsOfTheirRowAndResamplesOnceMore) {
  VoruzoParameters parameters;
  // Type -> row: angle, polyline, segment, resample, root canal, and a type outside the table.
  const int types[] = {0, 1, 2, 3, 4, 7};
  const int rows[] = {5, 3, 2, 11, 14, 0};
  for (int type : types) {
    VoruzoParamMeasure measure;
    measure.m_type = type;
    measure.m_visible = type != 2;
    measure.m_colour = wxColour(255, 51, 0);
    measure.m_ownerType = kViewKindAxial;
    // The root canal measure stays without points and must still give a record, with an empty
    // point list.
    if (type != 4) measure.m_points = {{1, 2, 3}, {4, 5, 6}};
    parameters.Add(VoruzoParameters::Measure, measure);
  }
  parameters.Add(VoruzoParameters::Implant, VoruzoParamImplant());  // not a measure: skipped

  CMeasureObjectContainerList measures;
  MakeMeasureContainers(parameters, measures);
  // Has to stop the test on a wrong count: the loop below uses the record's position to index
  // types and rows, so records must also come in the order the measures were added.
  ASSERT_EQ(measures.size(), 6u);
  int i = 0;
  for (const CMeasureObjectContainer& record : measures) {
    SCOPED_TRACE(types[i]);
    EXPECT_EQ(record.objectType, rows[i]);
    EXPECT_EQ(record.id, 0);
    EXPECT_EQ(record.visible, types[i] != 2);
    EXPECT_EQ(record.pipelineType, 5);  // the axial view's pipeline
    // Colour channels are scaled from 0..255 to 0..1: 255 gives 1.0 and 51 gives 51/255 = 0.2.
    EXPECT_DOUBLE_EQ(record.r, 1.0);
    EXPECT_DOUBLE_EQ(record.g, 0.2);
    EXPECT_DOUBLE_EQ(record.b, 0.0);
    EXPECT_EQ(record.points.size(), types[i] == 4 ? 0u : 2u);
    ++i;
  }
  EXPECT_DOUBLE_EQ(measures.front().points[1].z, 6.0);

  std::list<CPointsBasedObjectContainer> points;
  MakePointsContainers(parameters, points);
  EXPECT_EQ(points.size(), 6u);

  CResampleObjectContainerList resamples;
  MakeResampleContainers(parameters, resamples);
  ASSERT_EQ(resamples.size(), 1u);
  const CResampleObjectContainer& resample = resamples.front();
  EXPECT_EQ(resample.objectType, 11);
  // The same resample measure has pipeline 5 in the measure list, from its axial owner, but 0
  // here.
  EXPECT_EQ(resample.pipelineType, 0);
  EXPECT_EQ(resample.points.size(), 2u);
  EXPECT_EQ(resample.width, -1.0);
  EXPECT_EQ(resample.panoPos, 0);
}

TEST(ObjectExchange, ImplantsGoToRecordsAndComeBack) {
  VoruzoParamImplant implant;
  implant.m_colour = wxColour(0, 255, 0);
  implant.m_visible = false;
  implant.m_dimensions.diameter1 = 4.0;
  implant.m_dimensions.diameter2 = 3.5;
  implant.m_dimensions.height = 10.0;
  for (int k = 0; k < 18; ++k) implant.m_position.push_back(k);  // two too many
  VoruzoParameters parameters;
  parameters.Add(VoruzoParameters::Implant, implant);
  CImplantObjectContainerList implants;
  MakeImplantContainers(parameters, implants);
  ASSERT_EQ(implants.size(), 1u);
  CImplantObjectContainer record = implants.front();
  EXPECT_EQ(record.objectType, 12);
  EXPECT_FALSE(record.visible);
  // Records hold radii where the parameter holds diameters: 4.0 becomes 2.0 and 3.5 becomes 1.75.
  EXPECT_DOUBLE_EQ(record.topRadius, 2.0);
  EXPECT_DOUBLE_EQ(record.bottomRadius, 1.75);
  EXPECT_DOUBLE_EQ(record.height, 10.0);
  EXPECT_DOUBLE_EQ(record.matrix[15], 15.0);
  EXPECT_DOUBLE_EQ(record.opacity, 1.0);
  EXPECT_TRUE(record.name.empty());

  record.id = 9;
  record.r = 1.0;
  record.g = 0.5;
  record.b = 0.0;
  VoruzoParamImplant back;
  ImplantContainerToParam(record, back);
  EXPECT_EQ(back.m_id, 9);
  // Green is 0.5 * 255 = 127.5, which becomes 127.
  EXPECT_EQ(back.m_colour, wxColour(255, 127, 0));  // truncated, not rounded
  EXPECT_DOUBLE_EQ(back.m_dimensions.diameter1, 4.0);
  EXPECT_DOUBLE_EQ(back.m_dimensions.diameter2, 3.5);
  EXPECT_DOUBLE_EQ(back.m_dimensions.height, 10.0);
  // The two surplus values, 16 and 17, do not come back.
  ASSERT_EQ(back.m_position.size(), 16u);
  EXPECT_DOUBLE_EQ(back.m_position[15], 15.0);

  // Any other record leaves the implant parameter as it was.
  CMeasureObjectContainer measure;
  measure.id = 4;
  ImplantContainerToParam(measure, back);
  EXPECT_EQ(back.m_id, 9);
  ZenaraDental::VoruzoParamGraphicObject object;
  ContainerToGraphicObjectParam(record, object);
  EXPECT_EQ(object.m_id, 9);
  EXPECT_EQ(object.m_red, 255);
  EXPECT_EQ(object.m_green, 127);
}
