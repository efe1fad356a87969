// Hands work from a worker thread to the GUI thread. In the program the GUI toolkit carries it
// (CallAfter, a one-shot timer); without a running GUI application (headless tests) the tasks
// wait in a queue that RunPendingVisuTasks empties on the calling thread.
#pragma once

#include <functional>

class IVisuGuiThread {
 public:
  virtual ~IVisuGuiThread() = default;
  // Runs the task on the GUI thread, as soon as it is idle (any thread may call).
  virtual void Post(std::function<void()> task) = 0;
  // Runs the task on the GUI thread after the delay (call on the GUI thread).
  virtual void PostDelayed(int milliseconds, std::function<void()> task) = 0;
};

// The hand-over in use: the GUI toolkit's while its application object exists, else the queue.
IVisuGuiThread& VisuGuiThread();

void PostToGuiThread(std::function<void()> task);
void PostToGuiThreadLater(int milliseconds, std::function<void()> task);

// Queue hand-over: runs the queued tasks on the calling thread, delayed ones only once due
// unless `ignoreDelays`. Tasks queued while running are run too. Returns how many ran.
int RunPendingVisuTasks(bool ignoreDelays = false);
// Number of tasks waiting in the queue.
int PendingVisuTaskCount();
