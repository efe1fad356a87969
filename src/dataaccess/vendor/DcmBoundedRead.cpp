#include "dataaccess/vendor/DcmBoundedRead.h"

#include <pthread.h>

#include <cstdint>
#include <exception>
#include <system_error>
#include <vector>

#include "common/RegularFile.h"
#include "dataaccess/dicom/SequenceNesting.h"
#include "dcmtk/dcmdata/dcerror.h"
#include "dcmtk/dcmdata/dcfilefo.h"
#include "dcmtk/dcmdata/dcistrmf.h"
#include "dcmtk/dcmdata/dcitem.h"
#include "dcmtk/dcmdata/dcmetinf.h"
#include "dcmtk/dcmdata/dcsequen.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {
namespace DcmAcc {

namespace {

struct ReaderThread {
  const std::function<void()>* work;
  std::exception_ptr failure;
};

void* RunReaderThread(void* argument) {
  auto* thread = static_cast<ReaderThread*>(argument);
  try {
    (*thread->work)();
  } catch (...) {
    thread->failure = std::current_exception();
  }
  return nullptr;
}

// Where the calling frame stands on its thread's stack. The frame's own address: a sanitizer
// build may keep a function's locals on a stack of its own.
inline std::uintptr_t StackHere() {
  return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
}

OFCondition TooDeep() {
  return makeOFCondition(OFM_dcmdata, 19, OF_error,
                         "the reading nests deeper than the program reads");
}

struct FileProducerHolder {
  explicit FileProducerHolder(const std::string& path) : producer(OFFilename(path.c_str())) {}
  DcmFileProducer producer;
};

// Values the toolkit leaves in the file are read when they are asked for, from the file opened
// again then: only the very file first read is read (a file or a pipe put in its place by then
// is not; a pipe would block the open). The toolkit's file stream opens the name of the
// descriptor checked here, which leads to that file.
class SameFileStreamFactory final : public DcmInputFileStreamFactory {
 public:
  SameFileStreamFactory(const std::string& path, const struct stat& identity, offile_off_t offset)
      : DcmInputFileStreamFactory(OFFilename(path.c_str()), offset),
        m_path(path),
        m_identity(identity),
        m_offset(offset) {}
  DcmInputStream* create() const override {
    const RegularFile file(m_path);
    // The toolkit's file stream over no name opens nothing and reports a failed stream.
    if (!file.IsSameFile(m_identity)) return new DcmInputFileStream(OFFilename(""), 0);
    return new DcmInputFileStream(OFFilename(file.DescriptorPath().c_str()), m_offset);
  }
  DcmInputStreamFactory* clone() const override { return new SameFileStreamFactory(*this); }

 private:
  std::string m_path;
  struct stat m_identity;
  offile_off_t m_offset;
};

// The toolkit's file input stream, ending as soon as the reading calling it has used more than
// its budget of the stack: every level of the toolkit's recursion asks its stream for the next
// element first, so the reading unwinds there. Long values are left in the file for later, as
// the toolkit's own file stream leaves them.
class BoundedFileStream final : private FileProducerHolder, public DcmInputStream {
 public:
  // Reads the file held open by `file`, named `path`.
  BoundedFileStream(const RegularFile& file, const std::string& path, std::size_t budget)
      : FileProducerHolder(file.DescriptorPath()), DcmInputStream(&producer), m_path(path),
        m_identity(file.Status()), m_base(StackHere()), m_budget(budget) {}

  OFBool good() const override { return !Ended() && DcmInputStream::good(); }
  OFCondition status() const override { return Ended() ? TooDeep() : DcmInputStream::status(); }
  OFBool eos() override { return Ended() || DcmInputStream::eos(); }
  offile_off_t avail() override { return Ended() ? 0 : DcmInputStream::avail(); }
  offile_off_t read(void* buffer, offile_off_t length) override {
    return Ended() ? 0 : DcmInputStream::read(buffer, length);
  }
  offile_off_t skip(offile_off_t length) override {
    return Ended() ? 0 : DcmInputStream::skip(length);
  }
  DcmInputStreamFactory* newFactory() const override {
    if (currentProducer() != &producer) return nullptr;
    return new SameFileStreamFactory(m_path, m_identity, tell());
  }

  // Whether the reading ran out of its stack budget.
  bool RanOut() const { return m_ended; }

 private:
  bool Ended() const {
    if (!m_ended) {
      const std::uintptr_t here = StackHere();
      m_ended = here < m_base && m_base - here > m_budget;
    }
    return m_ended;
  }

  std::string m_path;
  struct stat m_identity;
  std::uintptr_t m_base;
  std::size_t m_budget;
  mutable bool m_ended = false;
};

DcmItem* AsContainerItem(DcmObject* object) {
  switch (object->ident()) {
    case EVR_item:
    case EVR_dataset:
    case EVR_metainfo:
    case EVR_dirRecord:
      return static_cast<DcmItem*>(object);
    default:
      return nullptr;
  }
}

DcmSequenceOfItems* AsItemSequence(DcmObject* object) {
  return object->ident() == EVR_SQ ? static_cast<DcmSequenceOfItems*>(object) : nullptr;
}

}  // namespace

void RunOnReaderStack(const std::function<void()>& work) {
  ReaderThread thread{&work, nullptr};
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) throw std::system_error(ENOMEM, std::generic_category());
  pthread_attr_setstacksize(&attributes, kReaderStackBytes);
  pthread_t handle;
  const int created = pthread_create(&handle, &attributes, RunReaderThread, &thread);
  pthread_attr_destroy(&attributes);
  if (created != 0) throw std::system_error(created, std::generic_category(), "reader thread");
  pthread_join(handle, nullptr);
  if (thread.failure) std::rethrow_exception(thread.failure);
}

int SequenceNestingOf(DcmObject* object) {
  struct Step {
    DcmObject* object;
    int depth;  // the sequences around it
  };
  std::vector<Step> pending;
  if (object != nullptr) pending.push_back({object, 0});
  int deepest = 0;
  while (!pending.empty()) {
    const Step step = pending.back();
    pending.pop_back();
    // The children are visited in their order, so that each step of the container's list moves
    // on from where the last one stopped.
    if (DcmSequenceOfItems* sequence = AsItemSequence(step.object)) {
      const int depth = step.depth + 1;
      if (depth > deepest) deepest = depth;
      for (DcmObject* child = sequence->nextInContainer(nullptr); child != nullptr;
           child = sequence->nextInContainer(child))
        pending.push_back({child, depth});
    } else if (DcmItem* item = AsContainerItem(step.object)) {
      for (DcmObject* child = item->nextInContainer(nullptr); child != nullptr;
           child = item->nextInContainer(child))
        if (!child->isLeaf()) pending.push_back({child, step.depth});
    }
  }
  return deepest;
}

void EmptyWithoutRecursion(DcmItem& item) {
  std::vector<DcmObject*> detached;
  const auto detachChildren = [&detached](DcmObject* object) {
    if (DcmSequenceOfItems* sequence = AsItemSequence(object)) {
      while (sequence->card() > 0) detached.push_back(sequence->remove(0UL));
    } else if (DcmItem* container = AsContainerItem(object)) {
      while (container->card() > 0) detached.push_back(container->remove(0UL));
    }
  };
  detachChildren(&item);
  while (!detached.empty()) {
    DcmObject* object = detached.back();
    detached.pop_back();
    if (object == nullptr) continue;
    detachChildren(object);
    delete object;
  }
}

OFCondition LoadFileBounded(DcmFileFormat& file, const std::string& path, std::string* refusal) {
  if (refusal != nullptr) refusal->clear();
  OFCondition status = EC_InvalidFilename;
  const RegularFile opened(path);
  if (!opened.IsOpen()) return status;
  bool tooDeep = false;
  std::exception_ptr failure;
  RunOnReaderStack([&] {
    BoundedFileStream stream(opened, path, kReadingStackBudget);
    status = stream.status();
    if (status.bad()) return;
    status = file.clear();
    if (status.bad()) return;
    // The toolkit throws on some damaged files: what it read is freed here all the same, as
    // deep as it may be.
    try {
      file.transferInit();
      status = file.read(stream, EXS_Unknown, EGL_noChange, DCM_MaxReadLength);
      file.transferEnd();
    } catch (...) {
      failure = std::current_exception();
    }
    tooDeep = stream.RanOut() || SequenceNestingOf(file.getMetaInfo()) > kMaxSequenceNesting ||
              SequenceNestingOf(file.getDataset()) > kMaxSequenceNesting;
    if (tooDeep || failure) {
      EmptyWithoutRecursion(*file.getMetaInfo());
      EmptyWithoutRecursion(*file.getDataset());
    }
  });
  if (tooDeep) {
    if (refusal != nullptr)
      *refusal = "its sequences are nested more than " + std::to_string(kMaxSequenceNesting) +
                 " levels deep";
    return TooDeep();
  }
  if (failure) std::rethrow_exception(failure);
  return status;
}

}  // namespace DcmAcc
}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
