// The DICOM access library that the vendor-library adapters bind: data sets and their nodes,
// element values, native and encapsulated frames, DICOMDIR browsing and creation. Every handle
// is opaque and belongs to the library; null means none or failure. The library is linked
// directly (it stands on DCMTK), so no toolkit header reaches the callers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {
namespace DcmAcc {

struct DataSet;    // a loaded or new data set with its file meta information
struct Node;       // one element, sequence or item of a data set
struct DicomDir;   // a browsed DICOMDIR
struct DirList;    // a list of directory records
struct DirRecord;  // a patient, study, series or leaf record

// Vendor VR codes (see EtiamDataElement for the mapping to the dictionary's VR index).
constexpr int32_t kVendorVRUnknown = 29;
constexpr int32_t kVendorVRSequence = 10;

// Routes the toolkit's log into the program's debug channel, once, and lets the toolkit make
// its warnings only while that channel is switched on; every entry that makes a handle (opening
// or making a data set, opening or creating a DICOMDIR) calls it first.
void dcAccInitialize();

// ---- data sets ----
// Non-zero when the file is a DICOM file the library can open (part 10, or a data set without
// preamble in a syntax the library recognises).
int32_t dcIsDicomFile(const char* path);
// Non-zero when the file nests sequences deeper than the toolkit may be given (its reading
// recurses per level), holds more elements and items than the readers allocate nodes for, more
// private creators in one data set or item than the readers search for each private element,
// has a deflated data set that inflates past the readers' limit or declares in it a value longer
// than the data left (the toolkit would allocate it before finding the bytes missing), or holds
// something the nesting walk cannot be sure to read as the toolkit does: such a file is refused
// by every open; the reason goes to `error`.
int32_t dcIsNestedTooDeeply(const char* path, std::string* error = nullptr);
// The file's content, read by the toolkit with its recursion bounded (DcmBoundedRead.h); `flags`
// is not used. Null when the file cannot be read or is refused; the reason of a refusal goes to
// `error` when given.
DataSet* dcAccOpenDataSetFile(const char* path, int32_t flags, std::string* error = nullptr);
// A new empty data set.
DataSet* dcAccNewDataSet();
// A new empty item, owned by the caller until it is appended to a sequence.
Node* dcAccAllocateDataSetNode();
// Frees an item that was never appended.
void dcAccFreeNode(Node* item);
// The data set as a node: the parent of its top-level elements.
Node* dcAccGetDataSetNode(DataSet* dataSet);
void dcAccCloseDataSet(DataSet* dataSet);
// Saves in the syntax of the data set's Transfer Syntax UID (0002,0010) (explicit VR little
// endian when absent); group 0002 elements of the data set go to the file meta information.
// The file is written under a temporary name beside the target and renamed when complete, so
// a failed save leaves no half-written file and an existing file untouched. 1 on success; on
// failure the reason goes to `error` when given.
int32_t dcAccSaveDataSetAs(DataSet* dataSet, const char* path, int32_t options,
                           std::string* error = nullptr);

// ---- nodes ----
// First child: first element of a data set or item, first item of a sequence.
Node* dcAccGetFirst(Node* node);
Node* dcAccGetNext(Node* node);
Node* dcAccFindNodeWithGroupElement(Node* parent, uint16_t group, uint16_t element);
// A new empty child of that tag and vendor VR placed in the parent (a data set or an item).
Node* dcAccInsertNodeWithGroupElement(Node* parent, uint16_t group, uint16_t element,
                                      int32_t vendorVR);
// Removes (and frees) a node of the data set's top level or of any item.
int32_t dcAccRemoveNode(DataSet* dataSet, Node* node);
// Appends the item (from dcAccAllocateDataSetNode) to the sequence, which then owns it.
int32_t dcAccSeqAddTail(Node* sequence, Node* item);
// 1 for a sequence, 2 for an item, 0 for an element.
int32_t dcAccGetNodeType(Node* node);
uint16_t dcAccGetGroup(Node* node);
uint16_t dcAccGetElement(Node* node);
int32_t dcAccGetValueRep(Node* node);
// The value's byte length; 0 when empty.
uint32_t dcAccGetLength(Node* node);
// Copies the value's bytes in host byte order (at most `size`); 1 on success.
int32_t dcAccGetValue(Node* node, void* buffer, uint32_t size);
// Stores a copy of the bytes (host byte order) as the node's value with that vendor VR. The
// node may be replaced by one of the new VR: the answer is the node that now holds the value
// (null on failure, the old node then unchanged); the old handle must not be used afterwards.
Node* dcAccSetValue(Node* node, const void* data, uint32_t length, int32_t vendorVR);

// ---- pixel data ----
int32_t dcAccIsEncodedPixelData(Node* pixelData);
// The compressed bytes of one frame of encapsulated Pixel Data. `frameCount` is the data set's
// Number of Frames (0 when unknown). 1 on success.
int32_t dcAccGetEncodedFrame(Node* pixelData, uint32_t frameIndex, uint32_t frameCount,
                             std::vector<unsigned char>& bytes);
// One native frame of `size` bytes starting at frameIndex * size; 1 on success.
int32_t dcAccGetPixelData(Node* pixelData, uint32_t frameIndex, uint32_t size, void* buffer);
// A new encapsulated Pixel Data element (an empty offset table) in the parent.
Node* dcAccInsertEncodedPixelDataNode(DataSet* dataSet, Node* parent, uint32_t frameCount);
// Stores the compressed bytes of frame `frameIndex` as its fragment; the frames are expected
// in order. 1 on success.
int32_t dcAccSetEncodedPixelData(DataSet* dataSet, Node* pixelData, uint32_t frameIndex,
                                 uint32_t length, const void* data);

// ---- DICOMDIR ----
// Null when the file is no DICOM file the library opens, or a directory refused: one that the
// checks of dcIsNestedTooDeeply refuse, whose records nest deeper than the library links, or
// whose records the toolkit cannot link into a tree (a loop among them); the reason of a
// refusal goes to `error` when given (empty for a file that does not open at all).
DicomDir* dcAccOpenDicomDir(const char* path, int32_t flags, std::string* error = nullptr);
int32_t dcAccIsDicomDir(DicomDir* dir);
void dcAccCloseDicomDir(DicomDir* dir);
// Reads the record tree into lists; non-zero on success.
int32_t dcAccDirBrowse(DicomDir* dir, int32_t, int32_t);
// The records of instances (of any type but patient, study and series; those marked not in use
// aside) that the directory's sequence holds, and how many of them its chain of records reaches:
// fewer when a link of the chain is broken, and the browse lists only those reached.
int32_t dcAccDirGetHeldLeafCount(DicomDir* dir);
int32_t dcAccDirGetReachedLeafCount(DicomDir* dir);
DirList* dcAccDirGetPatientList(DicomDir* dir);
DirList* dcAccDirGetStudyList(DirRecord* patient);
DirList* dcAccDirGetSeriesList(DirRecord* study);
DirList* dcAccDirGetLeafList(DirRecord* series);
int32_t dcAccListGetCount(DirList* list);
DirRecord* dcAccListGetElementAt(DirList* list, int32_t index);
// The record's text of an attribute as stored (without the trailing padding byte), or null.
const char* dcAccDirGetText(DirRecord* record, uint16_t group, uint16_t element);
// The Specific Character Set of the directory file's own data set, or null.
const char* dcAccDirGetFileSetCharacterSet(DicomDir* dir);
// What became of the file a leaf references: the record names none; a regular file inside the
// DICOMDIR's folder was found; the reference is refused as leading outside the folder (absolute,
// "..", or a link out); it names nothing that exists; it names a folder, a pipe or another entry
// that is no regular file; its Referenced File ID has more components, or a longer one, than
// the look-up takes. Each folder is listed once per directory for all of its records.
constexpr int32_t kLeafFileNone = 0;
constexpr int32_t kLeafFileFound = 1;
constexpr int32_t kLeafFileOutside = 2;
constexpr int32_t kLeafFileMissing = 3;
constexpr int32_t kLeafFileNotRegular = 4;
constexpr int32_t kLeafFileIdTooLong = 5;
// A Referenced File ID may name up to 8 components of up to 8 characters; writers that ignore
// that use longer names and a few more levels, never hundreds. An ID past these bounds is refused
// before any of it is looked up.
constexpr std::size_t kMaxFileIdComponents = 32;
constexpr std::size_t kMaxFileIdComponentLength = 255;
int32_t dcAccDirGetLeafFileState(DirRecord* leaf);
// The path of the file a leaf references, when its state is kLeafFileFound; null otherwise.
const char* dcAccDirGetLeafFullPath(DirRecord* leaf);
int32_t dcAccDirGetLeafInstanceNumber(DirRecord* leaf);
// The leaf's directory record as a node, whose children are its attributes.
Node* dcAccDirGetLeafNode(DirRecord* leaf);
// Any record as a node.
Node* dcAccDirGetRecordNode(DirRecord* record);
// Creates a DICOMDIR at `path` over the DICOM files of its folder and sub-folders, with an
// application profile ("STD-GEN-CD", "STD-GEN-DVD-RAM", "STD-DEN-CD"; null or empty: general
// purpose without profile checks). A positive number (the files indexed) on success. With
// kDicomDirInventMissing in `flags`, a record's required value that a file leaves empty (a study
// time, a series number) is made up instead of refusing the file.
constexpr int32_t kDicomDirInventMissing = 1;
int32_t dcCreateDicomdir(const char* path, const char* profile, int32_t flags);

}  // namespace DcmAcc
}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
