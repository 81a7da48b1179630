#pragma once
// How far the reading of a picture has come, for a person waiting on it.
// Decoders report the rows they have made; whoever waits (the window, or
// kerfa-cut on a terminal) sets a hook for the reading it starts, on its
// own thread, so pictures read side by side do not mix their reports.
#include <cstdint>
#include <functional>

namespace kerfa {

using TRowsRead = std::function<void(int64_t Done, int64_t Total)>;

// Sets this thread's hook while it lives; the one before it comes back
// after.
class TReadProgressScope {
 public:
  explicit TReadProgressScope(TRowsRead Hook);
  ~TReadProgressScope();
  TReadProgressScope(const TReadProgressScope&) = delete;
  TReadProgressScope& operator=(const TReadProgressScope&) = delete;

 private:
  TRowsRead FPrevious;
};

// Done of the picture's Total rows are made; nothing without a hook.
void ReportRowsRead(int64_t Done, int64_t Total);

}  // namespace kerfa
