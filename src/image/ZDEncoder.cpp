/*
 * Drives an encoding run from the first progress report to the last. Encode calls Prepare and then
 * Run, which hands the virtual codec steps to RunFlow in order. In between, EncodeRows takes each
 * row from GetRow and passes it to WriteRow, so a subclass can replace the source and the output
 * separately.
 */
#include "image/ZDEncoder.h"

#include <climits>
#include <cstdlib>

#include "image/ZDImageCodec.h"

bool ZDCoder::ReportProgress(int percent) {
  // Without a receiver the answer is to go on.
  if (progress == nullptr) return true;
  if (percent < 0) percent = 0;
  if (percent > 100) percent = 100;
  return progress->OnProgress(percent);
}

ZDEncoder::ZDEncoder(ZDCodecProgress* progress) : ZDCoder(progress) {}

ZDEncoder::ZDEncoder(int width, int height, int components, int bits, int storageBits,
                     ZDCodecProgress* progress)
    : ZDCoder(progress) {
  this->width = width;
  this->height = height;
  this->components = components;
  this->bits = bits;
  this->storageBits = storageBits;
}

int ZDEncoder::GetStorageBits() const {
  if (storageBits != 0) return storageBits;
  if (bits <= 8) return 8;
  if (bits <= 16) return 16;
  return 0;
}

bool ZDEncoder::IsValid() {
  const int storage = GetStorageBits();
  // Above 16 bits with no storage width set, GetStorageBits gives 0 and the comparison with it
  // fails.
  return width > 0 && height > 0 && (components == 1 || components == 3) && bits >= 1 &&
         bits <= 16 && bits <= storage && storage <= 16;
}

int ZDEncoder::GetRowBytes() {
  // The product is formed in 64 bits before RowBytes takes it: 16 bits * 100 pixels / 8 * 3
  // components = 600.
  return ZDCoder::RowBytes(static_cast<int64_t>(GetStorageBits()) * width / 8 * components);
}

bool ZDEncoder::GetRow(int row, void* buffer, int length) {
  if (buffer == nullptr) return false;
  const int bytes = GetStorageBits() / 8;
  // Shifting a 32-bit value by 32 is undefined, hence the separate case. 12 bits give 0xFFF.
  const unsigned mask = bits >= 32 ? ~0u : (1u << bits) - 1u;
  auto next = [](unsigned limit) {
    std::rand();
    const unsigned r2 = static_cast<unsigned>(std::rand());
    const unsigned r3 = static_cast<unsigned>(std::rand());
    return ((r3 * 4u) | (r2 & 3u)) & limit;
  };
  if (bytes == 1) {
    auto* out = static_cast<uint8_t*>(buffer);
    for (int i = 0; i < length; ++i) out[i] = static_cast<uint8_t>(next(mask));
  } else if (bytes == 2) {
    auto* out = static_cast<uint16_t*>(buffer);
    // The length is in bytes, so half as many samples are written, each at most 0x1FFF.
    for (int i = 0; i < length / 2; ++i) out[i] = static_cast<uint16_t>(next(mask & 0x1FFFu));
  }
  return true;
}

bool ZDEncoder::Encode() {
  // The answers to the 0 and 100 reports are ignored; 100 is reported after a failure too.
  ReportProgress(0);
  bool result = Prepare();
  if (result) result = Run();
  ReportProgress(100);
  return result;
}

// An encoder's end step completes the output (the library flushes its last bytes there), so
// unlike a decoder's its failure fails the run.
bool ZDEncoder::Run() {
  return RunFlow(true, [this] { return Begin(); }, [this] { return BeginSource(); },
                 [this] { return EncodeRows(); }, [this] { return EndSource(); },
                 [this] { return End(); }, [this] { return OnFailure(); });
}

bool ZDEncoder::EncodeRows() {
  return StreamRows(GetRowBytes(), [this](int row, uint8_t* buffer, int length) {
    return GetRow(row, buffer, length) && WriteRow(row, buffer, length);
  });
}
