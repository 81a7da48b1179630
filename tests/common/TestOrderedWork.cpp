// Jobs run on worker threads and finished in the order they were handed in:
// a later job that is done first waits for the earlier ones, and a job that
// fails stops every finish after it.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/OrderedWork.h"

namespace kerfa {
namespace {

// Job I spins until every job after it in the same group of four has run,
// so that in each group the jobs are done last to first.
struct TLateFirst {
  std::atomic<int> Ran[64] = {};
  void Job(int I) {
    const int GroupEnd = (I / 4 + 1) * 4;
    for (int Later = I + 1; Later < GroupEnd && Later < 64; ++Later)
      while (Ran[Later].load() == 0) std::this_thread::yield();
    Ran[I] = 1;
  }
};

TEST(OrderedWork, FinishesInTheOrderHandedIn) {
  for (const int Threads : {0, 1, 4}) {
    SCOPED_TRACE(Threads);
    // Four workers take a group of four at once; fewer could not run a group
    // done last to first.
    auto Late = std::make_unique<TLateFirst>();
    std::vector<int> Finished;
    {
      TOrderedWork Work(Threads, 8);
      for (int I = 0; I < 64; ++I)
        Work.Add([&, I] { Threads == 4 ? Late->Job(I) : void(Late->Ran[I] = 1); },
                 [&, I] {
                   EXPECT_EQ(Late->Ran[I].load(), 1) << I;
                   Finished.push_back(I);
                 });
      Work.Drain();
    }
    ASSERT_EQ(Finished.size(), 64u);
    for (int I = 0; I < 64; ++I) EXPECT_EQ(Finished[I], I);
  }
}

TEST(OrderedWork, AFailedJobStopsTheFinishesAfterIt) {
  for (const int Threads : {0, 2}) {
    SCOPED_TRACE(Threads);
    std::vector<int> Finished;
    bool Thrown = false;
    {
      TOrderedWork Work(Threads, 4);
      try {
        for (int I = 0; I < 20; ++I)
          Work.Add(
              [I] {
                if (I == 9) throw std::runtime_error("job 9");
              },
              [&, I] { Finished.push_back(I); });
        Work.Drain();
      } catch (const std::runtime_error& E) {
        Thrown = true;
        EXPECT_EQ(std::string(E.what()), "job 9");
      }
    }
    EXPECT_TRUE(Thrown);
    ASSERT_EQ(Finished.size(), 9u);
    for (int I = 0; I < 9; ++I) EXPECT_EQ(Finished[I], I);
  }
}

// No more than Ahead jobs are in hand at once: the memory a cut holds for
// slices waiting to be written stays bounded.
TEST(OrderedWork, HoldsAtMostAheadJobs) {
  std::atomic<int> InHand = 0, Most = 0;
  {
    TOrderedWork Work(2, 3);
    for (int I = 0; I < 50; ++I) {
      const int Now = ++InHand;
      Most = std::max(Most.load(), Now);
      Work.Add([] {}, [&] { --InHand; });
    }
    Work.Drain();
  }
  EXPECT_EQ(InHand.load(), 0);
  EXPECT_LE(Most.load(), 3);
}

}  // namespace
}  // namespace kerfa
