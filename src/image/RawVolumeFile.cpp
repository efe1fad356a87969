/*
 * Reads and writes raw volume files by two routes. The volume classes take the header as
 * little-endian and hold all samples in memory, and saving goes through a temporary file. The
 * serializer instead works out the byte order from the file's size, then streams groups of slices
 * to its virtual hooks, in the order Allocate, PutSlice for each slice, Finish. Both routes share
 * the header size, the byte decoding and the size calculation.
 */
#include "image/RawVolumeFile.h"

#include <sys/types.h>

#include <algorithm>
#include <climits>
#include <exception>
#include <memory>
#include <vector>

#include "common/FileReplacement.h"
#include "image/ZDFileUtf8.h"

namespace {

constexpr int kHeaderBytes = 12;
constexpr int32_t kSlicesPerRead = 32;

// Size of an open file, or -1.
int64_t FileBytes(FILE* f) {
  // The position is remembered and put back, so that the caller can go on reading right after the
  // header.
  const off_t here = ftello(f);
  if (here < 0 || fseeko(f, 0, SEEK_END) != 0) return -1;
  const off_t size = ftello(f);
  if (fseeko(f, here, SEEK_SET) != 0) return -1;
  return size;
}

// 12 + 2 * w * h * d for any three 32-bit numbers, without wrapping.
unsigned __int128 ExpectedBytes(uint32_t w, uint32_t h, uint32_t d) {
  // The cast comes first so that the whole product is computed in 128 bits; three factors below
  // 2^32 and the 2 stay below 2^97. A 2 x 3 x 4 volume gives 48 + 12 = 60.
  return static_cast<unsigned __int128>(w) * h * d * 2 + kHeaderBytes;
}

bool ToDimensions(uint32_t w, uint32_t h, uint32_t d, ZDVolumeDimensions& out) {
  if (w > INT32_MAX || h > INT32_MAX || d > INT32_MAX) return false;
  out = {static_cast<int32_t>(w), static_cast<int32_t>(h), static_cast<int32_t>(d)};
  return true;
}

// Writes the low byte first whatever the machine's order: 512 becomes 0, 2, 0, 0.
void PutUInt32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace

uint32_t ReadUInt32(const uint8_t* b, bool hostOrder) {
  // The byte shifted by 24 is cast first, because a value of 128 or more would overflow a signed
  // int. The bytes 0, 2, 0, 0 give 512 here and 131072 in the reversed reading.
  const uint32_t little = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
  const uint32_t big = b[3] | (b[2] << 8) | (b[1] << 16) | (static_cast<uint32_t>(b[0]) << 24);
  return hostOrder ? little : big;
}

// Reads from the current position and leaves the file at the first sample, where LoadRaw
// continues.
bool ReadRawVolumeHeader(FILE* file, ZDVolumeDimensions& out) {
  uint8_t header[kHeaderBytes];
  if (!file || std::fread(header, 1, kHeaderBytes, file) != kHeaderBytes) return false;
  return ToDimensions(ReadUInt32(header, true), ReadUInt32(header + 4, true),
                      ReadUInt32(header + 8, true), out);
}

// ---------------------------------------------------------------------------------------------
// Volume classes

bool ZDBuffer3DInfo::ReadRawInfo(const std::string& path, int flags) {
  UniqueFile file = OpenUniqueFileUtf8(path, "rb");
  ZDVolumeDimensions d;
  if (!file || !ReadRawVolumeHeader(file.get(), d)) return false;
  width = d.width;
  height = d.height;
  depth = d.depth;
  components = 1;
  // Must agree with the depth LoadRaw allocates for the same flag. The samples themselves are not
  // looked at here.
  bits = (flags & 0x02) ? 16 : 12;
  isUnsigned = true;
  return true;
}

bool ZDVolume::LoadRaw(const std::string& path, int flags) {
  UniqueFile file = OpenUniqueFileUtf8(path, "rb");
  ZDVolumeDimensions d;
  if (!file || !ReadRawVolumeHeader(file.get(), d)) return false;
  // A file too short for its header's samples is refused before anything is allocated.
  const int64_t size = FileBytes(file.get());
  // A longer file is accepted and its tail ignored, whereas the serializer's ReadHeader wants the
  // exact size.
  if (size < 0 || static_cast<unsigned __int128>(size) < ExpectedBytes(d.width, d.height, d.depth)) {
    Release();
    return false;
  }
  const bool widen = (flags & 0x02) != 0;
  if (!Allocate(d.width, d.height, d.depth, widen ? 16 : 12, true)) return false;
  const size_t samples = static_cast<size_t>(d.VoxelCount());
  if (std::fread(voxels, 2, samples, file.get()) != samples) {
    Release();
    return false;
  }
  // Converts in place: both bytes of a sample are read before its own two bytes are overwritten,
  // so no second buffer is needed.
  for (size_t i = 0; i < samples; ++i) {
    uint8_t* p = voxels + 2 * i;
    uint16_t v = static_cast<uint16_t>(p[0] | (p[1] << 8));
    // The opposite of the shift SaveRaw applies to a 16-bit volume, 16 - 12 = 4.
    if (widen) v = static_cast<uint16_t>(ShiftValue(v, -4));
    reinterpret_cast<uint16_t*>(voxels)[i] = v;
  }
  return true;
}

bool ZDBuffer3D::SaveRaw(const std::string& path, int) const {
  // The file holds 16-bit words: voxels stored otherwise would be read past their block.
  if (!isUnsigned || components != 1 || GetStorageBits() != 16 || path.empty()) return false;
  ZenaraDental::FileReplacement target(path);
  UniqueFile file = OpenUniqueFileUtf8(target.TemporaryPath(), "wb");
  if (!file) return false;
  uint8_t header[kHeaderBytes];
  PutUInt32(header, static_cast<uint32_t>(width));
  PutUInt32(header + 4, static_cast<uint32_t>(height));
  PutUInt32(header + 8, static_cast<uint32_t>(depth));
  if (std::fwrite(header, 1, kHeaderBytes, file.get()) != kHeaderBytes) return false;
  if (!voxels || GetVoxelCount() <= 0) return false;

  // Zero for a 12-bit volume, whose samples are then written unshifted.
  const int shift = bits - 12;
  std::vector<uint8_t> row(static_cast<size_t>(width) * 2);
  for (int32_t z = 0; z < depth; ++z)
    for (int32_t y = 0; y < height; ++y) {
      // The address is taken anew for each row, so the file gets width x 2 bytes per row however
      // the rows lie in memory.
      const uint16_t* in = reinterpret_cast<const uint16_t*>(RowAddress(y, z));
      for (int32_t x = 0; x < width; ++x) {
        const uint16_t v = static_cast<uint16_t>(ShiftValue(in[x], shift));
        row[2 * x] = static_cast<uint8_t>(v);
        row[2 * x + 1] = static_cast<uint8_t>(v >> 8);
      }
      if (std::fwrite(row.data(), 1, row.size(), file.get()) != row.size()) return false;
    }
  // Closing flushes the buffered bytes and can still fail, so Commit runs only after it succeeds.
  // Releasing the pointer first keeps the file from being closed twice.
  return std::fclose(file.release()) == 0 && target.Commit();
}

// ---------------------------------------------------------------------------------------------
// Serializer

bool CVolumeSerializer::Allocate(int32_t, int32_t, int32_t, int, void*) { return true; }
bool CVolumeSerializer::PutSlice(int32_t, const uint8_t*, size_t) { return true; }
bool CVolumeSerializer::Finish() { return true; }
bool CVolumeSerializer::Abort() { return true; }

// Tries the little-endian reading first, so it wins if both fit. With 60 bytes, a header read as
// 2, 3, 4 matches at once; if only the reversed reading gives these numbers, swapped becomes true.
bool CVolumeSerializer::ReadHeader(const std::string& path, ZDVolumeDimensions& out,
                                   bool& swapped) {
  swapped = false;
  try {
    UniqueFile file = OpenUniqueFileUtf8(path, "rb");
    uint8_t header[kHeaderBytes];
    if (!file || std::fread(header, 1, kHeaderBytes, file.get()) != kHeaderBytes) return false;
    const int64_t size = FileBytes(file.get());
    if (size < 0) return false;
    for (bool hostOrder : {true, false}) {
      const uint32_t w = ReadUInt32(header, hostOrder), h = ReadUInt32(header + 4, hostOrder),
                     d = ReadUInt32(header + 8, hostOrder);
      if (ExpectedBytes(w, h, d) == static_cast<unsigned __int128>(size)) {
        swapped = !hostOrder;
        return ToDimensions(w, h, d, out);
      }
    }
    swapped = true;
    return false;
  } catch (const std::exception&) {
    return false;
  }
}

// A hook that answers false ends the load at once without Abort, which runs only when an exception
// is caught, for example when the buffer cannot be allocated.
bool CVolumeSerializer::Load(const std::string& path, int bytesPerSample, void* user) {
  try {
    ZDVolumeDimensions d;
    bool swapped = false;
    if (bytesPerSample <= 0 || !ReadHeader(path, d, swapped)) return false;
    if (!Allocate(d.width, d.height, d.depth, bytesPerSample * 8, user)) return false;

    const size_t slice = static_cast<size_t>(bytesPerSample) * d.width * d.height;
    const size_t chunk = slice * kSlicesPerRead;
    uint64_t remaining = static_cast<uint64_t>(slice) * d.depth;
    // ReadHeader opened and closed the file itself, so it is opened again and the header skipped.
    UniqueFile file = OpenUniqueFileUtf8(path, "rb");
    if (!file || fseeko(file.get(), kHeaderBytes, SEEK_SET) != 0) return false;
    std::vector<uint8_t> buffer(chunk);
    int32_t index = 0;
    // An empty volume starts with remaining at 0 and skips the loop, so the slice step inside is
    // never 0.
    while (remaining > 0 && !std::ferror(file.get()) && !std::feof(file.get())) {
      // The last read is cut to what is left: 70 slices come as 32, 32 and 6.
      const size_t want = static_cast<size_t>(std::min<uint64_t>(chunk, remaining));
      const size_t got = std::fread(buffer.data(), 1, want, file.get());
      if (got == 0) break;
      if (swapped)
        for (size_t i = 0; i + 1 < got; i += 2) std::swap(buffer[i], buffer[i + 1]);
      remaining -= got;
      // Only whole slices are handed over; a short read leaves `remaining` above 0.
      for (size_t used = 0; used + slice <= got; used += slice)
        if (!PutSlice(index++, buffer.data() + used, slice)) return false;
    }
    // Finish is called even after a short read, but the result is then false.
    return Finish() && remaining == 0;
  } catch (...) {
    Abort();
    return false;
  }
}
