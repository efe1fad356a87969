// When the views draw while the hand moves: inside a batch of changes (a wheel notch, a drag's
// move) a view asked to draw is only marked, and once the outermost batch ends one task on the GUI
// thread draws each marked view once, at the scene as it then is, so that events never queue
// behind frames and positions passed over are never drawn. Views marked for a moving hand draw at
// their interactive quality, and once more at their still quality when the hand has rested and
// no input waits; a still frame stops when input comes meanwhile, and is drawn at the next rest.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <vector>

class CPipelineWnd;

class CFrameScheduler {
 public:
  static CFrameScheduler& Get();

  // Opens a batch for the lifetime of the object; batches nest.
  class Batch {
   public:
    explicit Batch(bool handMoving);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
  };

  // Marks the view instead of drawing it when a batch is open and its surface draws later;
  // false when the caller draws now.
  bool Defer(CPipelineWnd* view, bool force);
  // The view is going: it is neither drawn nor brought back to its still quality.
  void Forget(CPipelineWnd* view);
  // Draws the marked views now (the task posted when the batch ended does this); how many drew.
  int DrawMarked();
  // Brings the views that drew for a moving hand back to their still quality and draws them;
  // how many drew. The task posted after the hand's last batch does this.
  int DrawStill();

  int MarkedCount() const { return static_cast<int>(m_marked.size()); }
  bool IsMoving(const CPipelineWnd* view) const;
  // Asked by a view leaving its interactive quality (a rebuild's quick picture, a plane's): true
  // when the hand still moves, the view then staying light and drawing its still frame with the
  // others' once the hand rests.
  bool HoldStill(CPipelineWnd* view);
  bool IsBatchOpen() const { return m_depth > 0; }
  // How long the hand rests before the still frames, in milliseconds.
  void SetStillDelay(int milliseconds) { m_stillDelay = milliseconds; }
  int GetStillDelay() const { return m_stillDelay; }
  // Whether a mouse button is still held (the program's toolkit answers): a held drag that
  // pauses keeps its interactive quality until it is let go.
  void SetHandHeldTest(std::function<bool()> test) { m_handHeld = std::move(test); }
  // Whether the user's input waits in the queue (the program's toolkit answers): the still
  // frames wait for it to be handled, so that no event ever waits behind a still frame.
  void SetInputPendingTest(std::function<bool()> test) { m_inputPending = std::move(test); }
  // A view's still frame was stopped half way for input waiting in the queue: it is drawn at
  // the next rest, and the view's next frame for a moving hand is light again. A frame asked
  // for a change outside the rest's frames is drawn light once the input is handled.
  void StillAbandoned(CPipelineWnd* view);
  // How long, in milliseconds, a still frame may hold the GUI thread: a still frame expected to
  // take longer (from the view's last still frames) is drawn in bands of rows, one at a time
  // with the events that came meanwhile handled between them, and the rest is given up when the
  // hand moves again. 0 (the default): still frames are drawn whole.
  void SetStillBandTime(int milliseconds) { m_bandTime = milliseconds; }
  int GetStillBandTime() const { return m_bandTime; }
  // Whether the view's still frame has bands left to draw (asked as a band's frame ends, false
  // for its last band and for a frame drawn whole).
  bool IsStillFrameUnfinished(const CPipelineWnd* view) const;

 private:
  CFrameScheduler() = default;
  void Open(bool handMoving);
  void Close();
  void PostStill();
  // Draws the view's frame for a moving hand now (it stays waiting for its still frame).
  void DrawLight(CPipelineWnd* view);
  // Draws the view's still frame, whole or its first band.
  void DrawStillOf(CPipelineWnd* view);
  // Draws the next band of the view's still frame, unless the hand moved since it was begun.
  void DrawNextBand(CPipelineWnd* view, unsigned generation);
  // Draws rows [first, end) of the view's window (counted from the bottom) and learns its cost.
  void DrawRows(CPipelineWnd* view, int first, int end);
  // Rows of the view's window that one band may draw within the band time.
  int RowsPerBand(CPipelineWnd* view) const;

  struct Mark {
    CPipelineWnd* view;
    bool force;
    bool hand;
  };
  int m_depth = 0;
  // The open batches, innermost last: whether each is a moving hand's.
  std::vector<bool> m_open;
  int m_handDepth = 0;
  // While the marked views draw, a view asked to draw draws at once.
  bool m_drawing = false;
  std::vector<Mark> m_drawingNow;
  bool m_handSeen = false;
  bool m_drawPosted = false;
  unsigned m_stillGeneration = 0;
  // From the hand's last batch until its rest's still frames are drawn.
  bool m_stillPending = false;
  int m_stillDelay = 250;
  std::vector<Mark> m_marked;
  std::set<CPipelineWnd*> m_moving;
  // Views waiting for their still frame at their still quality (a still frame stopped half way).
  std::set<CPipelineWnd*> m_abandoned;
  std::function<bool()> m_handHeld;
  std::function<bool()> m_inputPending;
  int m_bandTime = 0;
  static constexpr int kMinimumBandRows = 16;
  static constexpr int kMostBands = 8;
  // Still frames drawn in bands: the next row to draw, and the rest they belong to.
  struct Band {
    int nextRow;
    int width;
    int height;
    unsigned generation;
  };
  std::map<CPipelineWnd*, Band> m_bands;
  // What a still frame costs each view, in seconds per pixel (from its last still frame).
  std::map<CPipelineWnd*, double> m_pixelCost;
};
