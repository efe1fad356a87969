// Helpers of the codec tests: reference pictures written by independent tools (dcmtk's
// dcm2pnm, dcmdjpeg) and pixel-by-pixel comparison of buffers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/ZDBuffer.h"
#include "image/ZDImageCodec.h"

namespace zdtest {

// True when the program is on the PATH.
bool HaveTool(const std::string& name);
// Runs a shell command quietly; true when it exits with status 0.
bool RunTool(const std::string& command);
// Single-quotes a path for the shell.
std::string ShellQuote(const std::string& text);
// Binary PGM (P5) or PPM (P6): 8-bit samples up to maxval 255, else 16-bit (big-endian in the
// file). The image gets 1 or 3 components and the bits of the maxval.
bool ReadPnm(const std::string& path, ZDImage& image);
// Same size, pixel type and samples (reports the first difference).
::testing::AssertionResult SamePixels(const ZDBuffer2D& expected, const ZDBuffer2D& actual);
// Writes the bytes as a file at `dir`/`name` and returns its path.
std::string WriteBytes(const std::string& dir, const std::string& name, const std::string& bytes);

// The rows a codec reports through its progress callback (pass &log as user data). From row
// `stopAt` on the callback answers false, asking the codec to stop; never when it is negative.
struct RowLog {
  std::vector<int> rows;
  int stopAt = -1;
};
bool LogRow(const ZDBuffer2D* buffer, int row, void* log);

// The codec fails to save each of `refused` and to save `good` to an empty path, and stops when
// the progress callback answers false for row 2 of a save of `good` to dir/stop.<extension>
// and, with `load`, of a load of the whole file saved there.
void ExpectRefusalsAndStops(const ZDImageCodec& codec,
                            const std::vector<const ZDBuffer2D*>& refused, const ZDBuffer2D& good,
                            const std::string& dir, const std::string& extension, bool load);

// Sample (x, y) of component c, of 1- or 2-byte storage.
int SampleAt(const ZDBuffer2D& buffer, int c, int x, int y);
void SetSample(ZDBuffer2D& buffer, int c, int x, int y, int value);

}  // namespace zdtest

#define ZD_REQUIRE_TOOL(name)                                                 \
  do {                                                                        \
    if (!zdtest::HaveTool(name)) GTEST_SKIP() << name << " is not installed"; \
  } while (0)
