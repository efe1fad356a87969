/*
 * Drives a decode from header to last row, leaving codec and target steps to virtual overrides.
 * Decode reads the header first, since the row size and target depend on the description it fills
 * in.
 */
#include "image/ZDDecoder.h"

ZDDecoder::ZDDecoder(ZDCodecProgress* progress) : ZDCoder(progress) { ZDDecoder::Reset(); }

ZDDecoder::~ZDDecoder() { ZDDecoder::Reset(); }

bool ZDDecoder::ReadHeader() {
  Reset();
  return true;
}

int ZDDecoder::GetRowBytes() {
  // Widened to 64 bits before multiplying; 16-bit storage, 3 components and width 1000 give 6000.
  return RowBytes(static_cast<int64_t>(storageBits / 8) * components * width);
}

void ZDDecoder::Reset() {
  width = height = components = bits = storageBits = 0;
  SetText(std::string(), 0);
  SetText(std::string(), 1);
}

bool ZDDecoder::Decode(bool headerOnly) {
  ReportProgress(0);
  bool result = false;
  if (ReadHeader()) result = headerOnly ? true : Run();
  ReportProgress(100);
  return result;
}

bool ZDDecoder::Run() {
  // A failed Begin skips both End and OnFailure, so it must undo its own work. End's result is
  // ignored here.
  return RunFlow(false, [this] { return Begin(); }, [this] { return BeginTarget(); },
                 [this] { return DecodeRows(); }, [this] { return EndTarget(); },
                 [this] { return End(); }, [this] { return OnFailure(); });
}

bool ZDDecoder::DecodeRows() {
  return StreamRows(GetRowBytes(), [this](int row, uint8_t* buffer, int length) {
    return ReadRow(row, buffer, length) && PutRow(row, buffer, length);
  });
}

void ZDDecoder::CopyInfo(const ZDDecoder& other) {
  width = other.width;
  height = other.height;
  components = other.components;
  bits = other.bits;
  storageBits = other.storageBits;
  SetText(other.GetText(0), 0);
  SetText(other.GetText(1), 1);
}
