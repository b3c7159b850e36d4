// CPU time of this process (user and system), for the whole-program
// benchmarks that report how much of a core an idle loop takes.
#pragma once

#include <sys/resource.h>

namespace qbx::bench {

inline double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace qbx::bench
