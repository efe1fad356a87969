#pragma once
// The portable variant: the bodies of BufferTools itself, with its identity.

#include "processing/BufferTools.h"

class BufferToolsGeneric : public BufferTools {
 public:
  explicit BufferToolsGeneric(uint8_t option) : BufferTools(option) {}

  const char* GetDescription() override { return "Generic C BufferTools library 0.1"; }
  const char* GetName() override { return "Generic C"; }
  int32_t GetType() override { return 0; }
  const char* GetLinkage() override { return "Static Lib"; }
  bool IsAvailable() override { return true; }
};
