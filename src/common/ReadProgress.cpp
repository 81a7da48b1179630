/*
 * Keeps one row-progress hook per thread; each scope swaps its hook in and restores the previous
 * one when it ends, so scopes nest.
 */
#include "ReadProgress.h"

#include <utility>

namespace kerfa {
namespace {

thread_local TRowsRead Hook;

}  // namespace

TReadProgressScope::TReadProgressScope(TRowsRead NewHook)
    : FPrevious(std::exchange(Hook, std::move(NewHook))) {}

TReadProgressScope::~TReadProgressScope() { Hook = std::move(FPrevious); }

void ReportRowsRead(int64_t Done, int64_t Total) {
  if (Hook) Hook(Done, Total);
}

}  // namespace kerfa
