// The order in which the program's process-wide objects are released at exit: a named list of
// release steps, each run once. The application core provides its own steps in their fixed
// order; the application shell inserts the steps of its own singletons at their places and runs
// the whole list from its exit routine.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ZenaraDental {

class ShutdownSequence {
 public:
  struct Step {
    std::string name;
    std::function<void()> release;
  };

  // The application core's steps: the medical objects, the configuration, the rendering
  // manager, the visualisation notifier and bridge, the device resolver, the access controller,
  // the message dispatcher, the localisation.
  static ShutdownSequence ApplicationCoreSteps();

  void Append(const std::string& name, std::function<void()> release);
  // Before (after) the step of that name, or at the end when there is none (then false).
  bool InsertBefore(const std::string& before, const std::string& name,
                    std::function<void()> release);
  bool InsertAfter(const std::string& after, const std::string& name,
                   std::function<void()> release);
  // Runs every step once, in order; a second Run does nothing.
  void Run();

  std::vector<std::string> Names() const;

 private:
  std::vector<Step> m_steps;
  bool m_done = false;
};

}  // namespace ZenaraDental
