// One request through the notification bus: 30 handlers across 4 graphical objects that show the
// same medical object, one storing code (the 2D window settled) delivered to all of them.
#include "appcore/mediator/NotificationCodes.h"
#include "appcore/mediator/VoruzoGraphicalObject.h"
#include "appcore/mediator/VoruzoMediator.h"
#include "appcore/mediator/VoruzoNotificationHandler.h"
#include "appcore/medical/MedicalObject.h"
#include "appcore/params/VoruzoParamImageAdjustment.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace ZenaraDental;

namespace {

// Times a single request through the mediator singleton after every handler is connected, so
// neither connecting nor destroying handlers counts. The contexts all return one medical object,
// and a handler counts a callback only when it carries a parameter and is flagged as its own.
class Context : public VoruzoGraphicalObject {
 public:
  explicit Context(VoruzoMedicalObject* medical) : m_medical(medical) {}
  VoruzoMedicalObject* GetMedicalObject() const override { return m_medical; }

 private:
  // Borrowed, so the medical object must outlive the context; the benchmark declares it first for
  // that.
  VoruzoMedicalObject* m_medical;
};

class CountingHandler : public VoruzoNotificationHandlerDefault {
 public:
  void OnLut2DChanged(const VoruzoParamImageAdjustment* p, bool own) override {
    if (p && own) ++count;
    benchmark::DoNotOptimize(p);
  }
  long count = 0;
};

void BM_RequestTo30HandlersIn4Contexts(benchmark::State& state) {
  VoruzoMedicalObject medical;
  std::vector<std::unique_ptr<Context>> contexts;
  for (int i = 0; i < 4; ++i) contexts.push_back(std::make_unique<Context>(&medical));
  std::vector<std::unique_ptr<CountingHandler>> handlers;
  for (int i = 0; i < 30; ++i) {
    handlers.push_back(std::make_unique<CountingHandler>());
    // Dealing by i % 4 gives contexts 0 and 1 eight handlers each and contexts 2 and 3 seven each;
    // handler 29 joins context 1.
    handlers.back()->ConnectTo(contexts[static_cast<size_t>(i % 4)].get());
  }
  VoruzoParamImageAdjustment adjustment(0.4, 0.6);
  for (auto _ : state)
    VoruzoMediator::GetInstance()->SendRequest(handlers[0].get(), kNotifyLut2D, &adjustment);
  state.counters["handlers"] = 30;
  // The handlers go while the contexts they were connected to still exist.
  handlers.clear();
}
BENCHMARK(BM_RequestTo30HandlersIn4Contexts)->Unit(benchmark::kMicrosecond);

}  // namespace
