/*
 * Keeps an ordered list of named release callbacks and runs them front to back at exit. The core's
 * list is built in one place; a caller then places its own steps relative to a named one, and
 * finally calls Run. Steps have to be added before Run, because the done flag it sets makes later
 * calls return at once.
 */
#include "ShutdownSequence.h"

#include "appcore/access/AccessController.h"
#include "appcore/bridge/VoruzoVisuNotificationHandler.h"
#include "appcore/bridge/VoruzoVisuNotifier.h"
#include "appcore/config/VoruzoConfig.h"
#include "appcore/lang/VoruzoLocalisation.h"
#include "appcore/medical/DeviceResolver.h"
#include "appcore/medical/MedicalObjectRegistry.h"
#include "appcore/messages/VoruzoMessageDispatcher.h"
#include "image/ZDDebuggerString.h"
#include "presets/VoruzoRenderingManager.h"

#include <algorithm>
#include <utility>

namespace ZenaraDental {

ShutdownSequence ShutdownSequence::ApplicationCoreSteps() {
  ShutdownSequence sequence;
  sequence.Append("medical objects", [] { ClearMedicalObjects(); });
  sequence.Append("configuration", [] { VoruzoConfig::DeleteInstance(); });
  sequence.Append("rendering manager", [] { VoruzoRenderingManager::ReleaseInstance(); });
  sequence.Append("visualisation notifier", [] { VoruzoVisuNotifier::Release(); });
  sequence.Append("visualisation bridge", [] { VoruzoVisuNotificationHandler::Release(); });
  sequence.Append("device resolver", [] { VoruzoCore::DCMResolver::ReleaseInstance(); });
  sequence.Append("access controller", [] { VoruzoCore::AccessController::DeleteInstance(); });
  sequence.Append("message dispatcher", [] { VoruzoMessageDispatcher::DeleteInstance(); });
  sequence.Append("localisation", [] { VoruzoLocalisation::DeleteInstance(); });
  return sequence;
}

void ShutdownSequence::Append(const std::string& name, std::function<void()> release) {
  m_steps.push_back({name, std::move(release)});
}

bool ShutdownSequence::InsertBefore(const std::string& before, const std::string& name,
                                    std::function<void()> release) {
  // The first step of that name counts when a name occurs twice.
  auto it = std::find_if(m_steps.begin(), m_steps.end(),
                         [&](const Step& step) { return step.name == before; });
  const bool found = it != m_steps.end();
  // With no match the iterator is the end, so this same insert appends the step.
  m_steps.insert(it, {name, std::move(release)});
  return found;
}

bool ShutdownSequence::InsertAfter(const std::string& after, const std::string& name,
                                   std::function<void()> release) {
  auto it = std::find_if(m_steps.begin(), m_steps.end(),
                         [&](const Step& step) { return step.name == after; });
  const bool found = it != m_steps.end();
  // The end iterator must not be advanced, so a missing anchor is handled apart from a found one.
  m_steps.insert(found ? std::next(it) : m_steps.end(), {name, std::move(release)});
  return found;
}

void ShutdownSequence::Run() {
  if (m_done) return;
  // Set before the loop, so a release that calls Run again returns at once instead of releasing
  // twice.
  m_done = true;
  // A release must not add steps to this sequence: growing the vector would invalidate the loop's
  // iterators.
  for (Step& step : m_steps) {
    ZDDebuggerString(__FILE__, __LINE__, "ShutdownSequence")("releasing %s", step.name.c_str());
    // Calling an empty std::function throws, so a step without a callback is logged and passed
    // over.
    if (step.release) step.release();
  }
}

std::vector<std::string> ShutdownSequence::Names() const {
  std::vector<std::string> names;
  for (const Step& step : m_steps) names.push_back(step.name);
  return names;
}

}  // namespace ZenaraDental
