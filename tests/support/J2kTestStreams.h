// JPEG 2000 codestreams made by hand for the decoder tests.
#pragma once

#include <cstdint>
#include <string>

namespace zdtest {

// A codestream of one 16-bit grey component whose first tile holds empty packets, written marker
// by marker so that it may declare what it likes: code-block and precinct size exponents of the
// main header, a coding style of its own in the tile-part header when `tilePrecincts` is not
// negative, tiles of `tileSide` samples (0: one tile), the first tile-part's data `dataBytes` long
// (zeros, so empty packets and then bytes no packet reads).
inline std::string J2kCodestream(uint32_t width, uint32_t height, int codeBlock, int precincts,
                                 int tilePrecincts, int resolutions, uint32_t tileSide = 0,
                                 size_t dataBytes = 8) {
  std::string s;
  const auto put = [&s](uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) s += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  const auto cod = [&](int precinct) {
    put(0xFF52, 2);
    put(12 + (precinct >= 0 ? resolutions : 0), 2);
    put(precinct >= 0 ? 1 : 0, 1);  // precinct sizes follow
    put(0, 1);                      // layer-resolution-component-position order
    put(1, 2);                      // one layer
    put(0, 1);                      // no component transform
    put(resolutions - 1, 1);
    put(codeBlock - 2, 1);
    put(codeBlock - 2, 1);
    put(0, 1);
    put(1, 1);  // reversible wavelet
    for (int r = 0; precinct >= 0 && r < resolutions; ++r) put(precinct << 4 | precinct, 1);
  };
  put(0xFF4F, 2);
  put(0xFF51, 2);
  put(41, 2);
  put(0, 2);
  const uint32_t tileWidth = tileSide ? tileSide : width, tileHeight = tileSide ? tileSide : height;
  for (uint32_t value : {width, height, 0u, 0u, tileWidth, tileHeight, 0u, 0u}) put(value, 4);
  put(1, 2);
  put(15, 1);  // 16 bits, unsigned
  put(1, 1);
  put(1, 1);
  cod(precincts);
  put(0xFF5C, 2);
  put(3 + 3 * (resolutions - 1) + 1, 2);
  put(0x40, 1);
  for (int band = 0; band < 3 * (resolutions - 1) + 1; ++band) put(0x40, 1);
  const size_t tilePart = s.size();
  put(0xFF90, 2);
  put(10, 2);
  put(0, 2);
  put(0, 4);  // the tile-part's length, set below
  put(0, 1);
  put(1, 1);
  if (tilePrecincts >= 0) cod(tilePrecincts);
  put(0xFF93, 2);
  s += std::string(dataBytes, '\0');
  const size_t length = s.size() - tilePart;
  for (int i = 0; i < 4; ++i)
    s[tilePart + 6 + i] = static_cast<char>((length >> (24 - 8 * i)) & 0xFF);
  put(0xFFD9, 2);
  return s;
}

}  // namespace zdtest
