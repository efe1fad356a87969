// How deeply a DICOM file nests its sequences, found by walking the element headers without
// loading a value. DCMTK reads each sequence and item by recursion, so a file of a few hundred
// kilobytes nesting thousands of sequences exhausts the stack of whatever thread reads it; files
// are measured with this before they are handed to the toolkit.
#pragma once

#include <cstdint>
#include <string>

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

// The deepest sequence nesting a file handed to the toolkit may have. Real files rarely pass
// 10 levels; 64 levels of the toolkit's recursion stay far inside the smallest thread stack the
// program reads files on, also in a sanitizer build.
constexpr int32_t kMaxSequenceNesting = 64;

// The deepest nesting of sequences (a sequence inside an item of a sequence counts 2) in the
// file, or a number above `stopAbove` as soon as the walk passes it. The data set is walked in
// the syntax its meta information names (inflated first when deflated), else in the one its
// first element shows. The walk errs towards deeper: elements of undefined length other than
// Pixel Data count as sequences (a UN one holding implicit VR), and so do values of defined
// length that begin with an item where only a dictionary could tell a sequence (implicit VR,
// UN, codes that are no VR); item and sequence ends close what they can; the walk ends where
// the bytes end or a length passes them. 0 for a file that cannot be opened.
int32_t DeepestSequenceNesting(const std::string& path, int32_t stopAbove);

// What one walk of a file's element headers finds: its deepest sequence nesting (as above), and
// whether its data set is deflated and one of its values declares a length passing the end of
// the inflated bytes. The toolkit cannot defer reading the values of a deflated data set, so it
// would allocate what such a length declares (a gigabyte from a few kilobytes) before finding
// the bytes missing.
struct DataSetWalk {
  int32_t deepestNesting = 0;
  bool deflatedValuePastEnd = false;
};
DataSetWalk WalkDataSet(const std::string& path, int32_t stopAbove);

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
