// How deeply a DICOM file nests its sequences, found by walking the element headers without
// loading a value. DCMTK reads each sequence and item by recursion, so a file of a few hundred
// kilobytes nesting thousands of sequences exhausts the stack of whatever thread reads it; files
// are measured with this before they are handed to the toolkit.
//
// The walk reads the bytes exactly as the toolkit does: where the data set starts and which
// transfer syntax it is read in are not worked out again but read back from the toolkit's own
// reading of the file's head (its preamble check, its reading of the file meta information and
// its look-up or guess of the data set's syntax), and the toolkit's own dictionary, VR table and
// element factory say what each element header means (how long its length field is, whether its
// value is a sequence, a private creator's effect on the VR). The file meta information is
// walked first, so that the toolkit's reading of it cannot recurse. Where the two could still
// read a file differently, the walk says so and the file is refused. The toolkit's own reading
// is bounded as well (DcmBoundedRead.h), so that a reading the walk gets wrong costs a refusal,
// never the stack; the walk's other bounds (elements, private creators, tag order, inflation)
// hold where it reads as the toolkit does.
#pragma once

#include <cstdint>
#include <string>

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

// The deepest sequence nesting a file handed to the toolkit may have, which its own bounded
// reading enforces too. Real files rarely pass 10 levels; 64 levels of the toolkit's recursion
// take about 100 KB of stack.
constexpr int32_t kMaxSequenceNesting = 64;

// The most elements and items one file may hold. Both readers make a node for each (the
// toolkit about 200 bytes, and a few microseconds): a deflated data set of 22 KB inflating to
// repeated empty elements made 1.2 million, one of 2 MB would make tens of millions. A
// directory of 100,000 records of six attributes holds about 700,000; the real files the tests
// read hold at most 1,484.
constexpr uint64_t kMaxDataSetElements = 1000000;

// The most elements a file may hold below a tag read before them in the same data set or item.
// The toolkit inserts each element it reads into a list kept in tag order, searching from the
// end: elements in ascending order cost one step each, one below N earlier ones costs N steps
// (80,000 elements in descending order took 21 s, a million would take hours). Real files are
// sorted: none of the real files the tests read holds one out of order.
constexpr uint64_t kMaxElementsOutOfOrder = 64;

// The most private creators one data set or item may hold. Each private element the readers
// meet looks its creator up among those of its item from the first on, so 100,000 creators and
// as many private elements of a group none of them reserves (1.8 MB) took minutes. The real files
// the tests read hold at most 9 in one data set or item.
constexpr uint64_t kMaxPrivateCreators = 128;

// What one walk of a file's element headers finds.
struct DataSetWalk {
  // The deepest nesting of sequences (a sequence inside an item of a sequence counts 2), or a
  // number above the walk's `stopAbove` as soon as the walk passes it. 0 for a file that
  // cannot be opened.
  int32_t deepestNesting = 0;
  // Whether the data set is deflated and one of its values declares a length passing the end
  // of the inflated bytes. The toolkit cannot defer reading the values of a deflated data set,
  // so it would allocate what such a length declares (a gigabyte from a few kilobytes) before
  // finding the bytes missing.
  bool deflatedValuePastEnd = false;
  // Whether the data set is deflated and inflates to more than kMaxInflatedDataSet.
  bool inflatesPastLimit = false;
  // Whether the file holds more than kMaxDataSetElements elements and items.
  bool tooManyElements = false;
  // How many elements were found below a tag read before them in the same data set or item
  // (the walk stops at kMaxElementsOutOfOrder + 1).
  uint64_t elementsOutOfOrder = 0;
  // Whether a data set or item holds more than kMaxPrivateCreators private creators.
  bool tooManyCreators = false;
  // Non-empty when the file holds something on which the walk cannot be sure to read as the
  // toolkit does (file meta information holding sequences or read by the toolkit past where the
  // walk found its end, a Transfer Syntax UID that is no UI element or longer than any, a
  // private creator of more than 64 KiB): a clause saying what, for the refusal.
  std::string unclassifiable;
};

// Walks the file at `path`, stopping as soon as the nesting passes `stopAbove`. The walks of
// deflated data sets (which inflate it whole) are remembered by the file's identity (see
// FileMemo.h): the steps of one open that check the same unchanged file again get the answer
// without inflating it again.
DataSetWalk WalkDataSet(const std::string& path, int32_t stopAbove);

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
