#pragma once
// Jobs run in child processes, one per core: nothing a job does can reach another job's memory,
// so process-wide state of the game (its tables, its random source, its hooks) is never shared.
//
// In:  a job count, a worker count, and a function from a job index to a result text.
// State: one pipe per child; child w runs jobs w, w + workers, w + 2 workers ... in order and
//        writes each result as [job index][length][bytes] as soon as it is done.
// Out: onResult(job, text) in the parent for every job, in completion order, on the calling
//      thread; false (with a message) when a child could not start or stopped before its end.
#include <functional>
#include <string>

namespace nk {

// The cores this machine offers (at least 1).
[[nodiscard]] int core_count() noexcept;

bool run_in_workers(int jobs, int workers, const std::function<std::string(int job)>& run,
                    const std::function<void(int job, const std::string& result)>& onResult, std::string& error);

}  // namespace nk
