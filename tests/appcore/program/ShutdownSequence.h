// The order in which the application core's process-wide objects are released at exit, as a
// named list of release steps each run once, for the tests that check that every one of them
// goes: the core's steps in their fixed order, with room for the steps of a shell.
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
