// What the reformat tool's manager asks of the windows that show its data.
#pragma once

namespace VoruzoCore {
namespace ReformatTool {

class IReformatView {
 public:
  virtual ~IReformatView() = default;
  // Shows the manager's data again.
  virtual void UpdateView() = 0;
};

}  // namespace ReformatTool
}  // namespace VoruzoCore
