// libFuzzer target of the nesting walk against the toolkit it guards: any bytes are walked as a
// DICOM file, and a file the walk lets through is then read by DCMTK itself as the program reads
// it, bounded: on a stack of its own that the reading may use only part of, its tree measured
// without recursion. Where the walk and the toolkit read the bytes differently the toolkit
// nests deeper than the walk counted, or runs out of its share of the stack and is refused: the
// target stops with a finding either way, as the walk's other bounds (elements, creators, order)
// hold only where it reads as the toolkit does.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "FuzzInput.h"
#include "dataaccess/dicom/SequenceNesting.h"
#include "dataaccess/vendor/DcmAccess.h"
#include "dataaccess/vendor/DcmBoundedRead.h"
#include "dcmtk/dcmdata/dcdatset.h"
#include "dcmtk/dcmdata/dcfilefo.h"
#include "dcmtk/dcmdata/dcmetinf.h"

using namespace ZenaraDental::DataModule::DataAdapterModule::DicomCodecModule;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DcmAcc::dcAccInitialize();
  const std::string path = fuzzinput::WriteFile("nesting.dcm", data, size);
  // The check every open of the toolkit's readers makes first.
  if (DcmAcc::dcIsNestedTooDeeply(path.c_str()) != 0) return 0;
  const DataSetWalk walk = WalkDataSet(path, kMaxSequenceNesting);
  DcmFileFormat file;
  std::string refusal;
  try {
    DcmAcc::LoadFileBounded(file, path, &refusal);
  } catch (const std::exception&) {
  }
  const int nesting = refusal.empty() ? std::max(DcmAcc::SequenceNestingOf(file.getMetaInfo()),
                                                 DcmAcc::SequenceNestingOf(file.getDataset()))
                                      : kMaxSequenceNesting + 1;
  if (nesting > walk.deepestNesting) {
    std::fprintf(stderr, "the toolkit nested %d levels where the walk counted %d\n", nesting,
                 walk.deepestNesting);
    std::abort();
  }
  return 0;
}
