// Mesa's software rasteriser keeps allocations made from its compiled shader code, which the
// leak checker cannot attribute to the GL libraries of cmake/lsan.supp (the fast unwinder stops
// in that code). Render tests hold this guard while a render window lives.
#pragma once

class RenderLeakGuard {
 public:
  RenderLeakGuard();
  ~RenderLeakGuard();
  RenderLeakGuard(const RenderLeakGuard&) = delete;
  RenderLeakGuard& operator=(const RenderLeakGuard&) = delete;
};
