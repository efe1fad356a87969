// Reading DICOM files through the toolkit with its recursion bounded by the reading itself.
//
// The toolkit reads each sequence and item by recursion, so a file nesting thousands of
// sequences exhausts the stack of the thread reading it. The nesting walk (SequenceNesting.h)
// refuses such files first, but it is a second reading of the bytes: wherever it reads a file
// otherwise than the toolkit (a private creator's effect on a VR, a syntax guessed otherwise),
// the toolkit would recurse past what the walk counted. Here the toolkit's own reading is
// bounded instead: it runs on a thread of its own with a stack far larger than any file the
// program accepts needs, its input stream ends as soon as the reading has used a set part of
// that stack, and the tree it built is measured (without recursion) before anyone else sees it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "dcmtk/dcmdata/dcxfer.h"
#include "dcmtk/ofstd/ofcond.h"

class DcmFileFormat;
class DcmItem;
class DcmObject;

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {
namespace DcmAcc {

// The stack of the thread the toolkit reads files on. Only what a reading touches is ever
// committed. The toolkit takes about 1.5 KB of stack a level (16 MiB held 11,274 levels), so a
// file of the deepest nesting accepted takes about 100 KB.
constexpr std::size_t kReaderStackBytes = std::size_t(32) << 20;
// How much of it one reading may use before its input stream ends: some 2,800 levels, far past
// the deepest nesting accepted, and far below the whole stack, so that the reading unwinds (and
// its partial tree is freed) with room to spare.
constexpr std::size_t kReadingStackBudget = std::size_t(4) << 20;

// Runs `work` on a thread whose stack holds kReaderStackBytes and waits for it. What `work`
// throws is thrown again here.
void RunOnReaderStack(const std::function<void()>& work);

// How deeply the sequences below `object` nest (a sequence inside an item of a sequence counts
// 2), counted without recursion.
int SequenceNestingOf(DcmObject* object);

// Frees every element and item below `item` without recursion (the toolkit's destructors recurse
// once a level), leaving it empty.
void EmptyWithoutRecursion(DcmItem& item);

// Reads the file at `path` into `file` (emptied first) as DcmFileFormat::loadFile(path,
// EXS_Unknown, EGL_noChange, DCM_MaxReadLength, ERM_autoDetect) does, on the reader's stack,
// with the reading bounded as above. When the reading ran out of its stack or built a tree
// nesting deeper than kMaxSequenceNesting, `file` is left empty, the result is an error and
// `refusal` (when given) says why; otherwise the result is the toolkit's.
OFCondition LoadFileBounded(DcmFileFormat& file, const std::string& path,
                            std::string* refusal = nullptr);

}  // namespace DcmAcc
}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
