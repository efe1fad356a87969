// What the slicing tool tells the window that hosts it.
#pragma once

namespace VoruzoCore {
namespace SlicingTool {

class ISlicingHost {
 public:
  virtual ~ISlicingHost() = default;
  // Whether some view of the tool shows sliced images (a spacing above 0).
  virtual void OnSlicingChanged(bool& sliced) = 0;
};

}  // namespace SlicingTool
}  // namespace VoruzoCore
