// Filling patient data sets from real DICOM files with the own reader (adapter kind 2), and the
// values dcmdump prints for the same files as the independent reference.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dataaccess/adapters/DataAdapter.h"
#include "dataaccess/fileadapter/DicomFileDataAdapter.h"
#include "datamodel/PatientDataSet.h"

namespace zdtest {

using ZenaraDental::DataModule::DataRow;
using ZenaraDental::DataModule::PatientDataSet;
using ZenaraDental::DataModule::DataAdapterModule::DataRowCollection;
using ZenaraDental::DataModule::DataAdapterModule::DicomCodecModule::DicomFileDataAdapter;

// The own-reader adapter of a file, made by the factory.
std::unique_ptr<DicomFileDataAdapter> MakeOwnReader(const std::string& path);

struct FillOptions {
  int32_t a = 0;
  int32_t b = 0;
  int32_t c = 1;
  int32_t d = 0;
  int32_t sopClass = 0;
};

// One Fill of the file into the data set; the instance row it gives, or null when it fails.
// `adapter` may be given to look at its error afterwards.
DataRow* FillFile(PatientDataSet& dataSet, const std::string& path, const FillOptions& options,
                  DicomFileDataAdapter* adapter = nullptr);

// The top-level elements of a file as dcmdump prints them: the tag "(gggg,eeee)" in lower case
// to the value text (between the brackets for strings, as printed for numbers, empty for an
// element without value). Empty when dcmdump cannot read the file. With `utf8`, texts are
// converted from the file's character set.
std::map<std::string, std::string> DcmdumpValues(const std::string& path, bool utf8 = false);

// A value of several parts split at "\".
std::vector<std::string> SplitValues(const std::string& text);
// The numbers of a DS, IS or binary number value.
std::vector<double> NumberValues(const std::string& text);

// Every regular file of a folder, sorted by name, without the licence and read-me texts.
std::vector<std::string> DicomFilesIn(const std::string& folder);

// A file adapter of the kind for the path, or null when the kind makes no file adapter.
std::unique_ptr<DicomFileDataAdapter> MakeAdapter(int32_t kind, const std::string& path);

}  // namespace zdtest
