// Tells, without the forward pass, that the key update at the end of a time step (UPDTSCHED)
// would find the latest finish E where the last update left it, so that it would change no key
// the loop reads: the keys of the activities not yet started depend on nothing but E, since their
// successors are not started either (a link is released only when its predecessor starts or
// finishes). This is what keeps a run whose keys move unevenly with E (activities or lags on more
// than one calendar, key_update.h) from a forward and a backward walk over every unfinished
// activity at every event: E changes at few of them.
//
// During an update (keys_set, successors first, as its backward pass sets the keys) the watch
// proves once that the forward pass cannot carry any start past its new LS key: every start it
// made lies at or before the key, every key is a work start of its activity's calendar (a start
// snapped forward from an earlier time stays at or before it), the window from an activity's LS
// key finishes by E, and the bound each unreleased link gives from its predecessor's window (from
// the LS key while that is not placed) lies at or before the successor's LS key. Calendar steps
// and lag rules are monotone, so from then on any state in which every stored start of an
// unplaced activity lies at or before its LS key, and every placed window bounds its unreleased
// successors by their LS keys and finishes by E, gives a forward pass whose every start lies at
// or before its key and whose finishes all lie by E: E cannot grow. It cannot shrink while the
// activity that finished at E is unfinished and its window still ends there. When the proof fails
// (calendars whose steps back and forth land on later days) the watch stays unarmed and the loop
// updates at every event, as before. The caps are set inside the backward pass rather than in a
// walk of their own after it: the records and links they read are those it has just read.
//
// Between updates, stored starts move only where the check looks (keys_stay): on the lists of the
// loop (candidates moved and tried; waiting, overdue and released activities) and at the
// successors of activities placed or finished since the last check (touch), which link releases
// move; placed windows are fixed and are checked once, when touched.
//
// Invariants:
//  (1) while armed, `latest_` is E of the last update and `attainer_` an unfinished activity whose
//      projected finish was E; the keys of the unplaced activities are those of that update;
//  (2) `touched_` holds every activity placed or finished since the last update or check.
//
// Used only in runs whose keys follow E alone (key_update.h, rcs_keys_follow_latest_finish) and
// whose key updates do not settle. Called only on the module thread.
#pragma once

#include <cstdint>
#include <vector>

namespace zep {

struct ProjectContext;
struct SchedulerState;

class KeyWatch {
 public:
  // A key update (rcs_update_keys) counts the keys from the latest finish `latest`, which the
  // window its forward pass gave `attainer` reaches.
  void updating(ProjectContext* context, double latest, int32_t attainer);

  // The key update has set the keys of `activity`, after those of its successors: sets its cap
  // while the record and its successors' are fresh from the update.
  void keys_set(ProjectContext* context, int32_t activity);

  // After a key update: arms the watch when the proof above held for every activity it reached.
  void updated();

  // An activity placed or finished since the last update or check.
  void touch(int32_t activity) { touched_.push_back(activity); }

  // Whether a key update now would leave E, and so every key the loop reads, as it is. False when
  // the watch is not armed.
  bool keys_stay(ProjectContext* context, const SchedulerState* state);

 private:
  bool armed_ = false;
  bool proof_holds_ = false;  // while an update sets the caps: each so far fits
  double latest_ = 0;
  int32_t attainer_ = 0;
  std::vector<int32_t> touched_;
  std::vector<double> caps_;  // by activity: the latest start an unplaced one may take
};

}  // namespace zep
