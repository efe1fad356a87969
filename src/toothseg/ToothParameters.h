#pragma once
// The tuning values of the tooth segmentation and the two text files they come from
// ("paramsTooth.txt" and "paramsInit.txt" in the program's data folder).

#include <string>

// Weights and limits of the slice propagation and the active contour.
struct ToothParameters {
  int searchRadius = 2;
  double continuityWeight = 70;
  double normalWeight = 1.0;
  double imageWeight = 3;
  double backwardSpreadDivisor = 0.5;
  double forwardSpreadDivisor = 1.3;
  double distanceWeight = 3;
  double edgeWeight = 10;
  bool allowSplit = true;
  double smoothingLength = 30;
};

// Half sizes in millimetres of the initial search box around the seed.
struct ToothInitParameters {
  double halfX = 7.5;
  double halfY = 7.5;
  double halfZ = 2;
};

namespace toothseg {

// Whitespace-separated numbers in the order of the fields. A missing file keeps every
// default; once the file opens every field is read from it, so a short file sets what it lacks
// to 0, as it does a token that does not start with a number. A spread divisor of 0 and a
// search radius outside 0 .. 50 keep their defaults.
ToothParameters ReadToothParameters(const std::string& path);
ToothInitParameters ReadInitParameters(const std::string& path);

// The files of the program's data folder ("toothseg/paramsTooth.txt", "toothseg/paramsInit.txt").
std::string ToothParametersFile();
std::string InitParametersFile();

}  // namespace toothseg
