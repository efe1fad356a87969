// Progress listener of the volume filters, the arch detection and the tooth segmentation.
#pragma once

class FilterProgress {
 public:
  virtual ~FilterProgress() = default;
  // `fraction` lies in 0..1. The caller sets `cancel` to false first; the listener may set it to
  // true to ask the running filter or pipeline to stop, or leave it untouched.
  virtual void Notify(double* fraction, bool* cancel) = 0;
};
