// libFuzzer target of the nesting walk against the toolkit it guards: any bytes are walked as a
// DICOM file, and a file the walk lets through is then read by DCMTK itself on a thread with a
// small stack (512 KiB; the program's readers run on 8 MiB). Where the walk and the toolkit read
// the bytes differently the toolkit recurses past what the walk counted: the small stack turns
// that into an overflow, and a toolkit tree nesting deeper than the walk's count stops the
// target with a finding even where the stack held.
#include <pthread.h>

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
#include "dcmtk/dcmdata/dcdatset.h"
#include "dcmtk/dcmdata/dcfilefo.h"
#include "dcmtk/dcmdata/dcitem.h"
#include "dcmtk/dcmdata/dcmetinf.h"
#include "dcmtk/dcmdata/dcsequen.h"

using namespace ZenaraDental::DataModule::DataAdapterModule::DicomCodecModule;

namespace {

constexpr std::size_t kSmallStack = 512 * 1024;

// How deeply the toolkit nested the sequences it read (a sequence in an item of a sequence
// counts 2); the tree is at most a little deeper than the walk allowed.
int ToolkitNesting(DcmObject* object) {
  int deepest = 0;
  for (DcmObject* child = object->nextInContainer(nullptr); child != nullptr;
       child = object->nextInContainer(child)) {
    if (child->isLeaf()) continue;
    const int below = ToolkitNesting(child);
    deepest = std::max(deepest, child->ident() == EVR_SQ ? below + 1 : below);
  }
  return deepest;
}

struct Reading {
  std::string path;
  int nesting = 0;
};

void* ReadWithToolkit(void* argument) {
  auto* reading = static_cast<Reading*>(argument);
  DcmFileFormat file;
  try {
    file.loadFile(reading->path.c_str(), EXS_Unknown, EGL_noChange, DCM_MaxReadLength,
                  ERM_autoDetect);
  } catch (const std::exception&) {
  }
  reading->nesting =
      std::max(ToolkitNesting(file.getMetaInfo()), ToolkitNesting(file.getDataset()));
  return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DcmAcc::dcAccInitialize();
  Reading reading;
  reading.path = fuzzinput::WriteFile("nesting.dcm", data, size);
  // The check every open of the toolkit's readers makes first.
  if (DcmAcc::dcIsNestedTooDeeply(reading.path.c_str()) == 0) {
    const DataSetWalk walk = WalkDataSet(reading.path, kMaxSequenceNesting);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kSmallStack);
    pthread_t thread;
    if (pthread_create(&thread, &attributes, ReadWithToolkit, &reading) == 0)
      pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    if (reading.nesting > walk.deepestNesting) {
      std::fprintf(stderr, "the toolkit nested %d levels where the walk counted %d\n",
                   reading.nesting, walk.deepestNesting);
      std::abort();
    }
  }
  return 0;
}
