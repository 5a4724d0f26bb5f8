#pragma once
// The process's peak resident memory, counted from construction: for tests that bound how
// much a piece of work may take, by growth rather than by time.
#include <cstddef>
#include <fstream>
#include <string>

namespace testsupport {

class PeakMemory {
 public:
  PeakMemory() {
    // Resets the kernel's high-water mark of resident memory to the current value.
    std::ofstream("/proc/self/clear_refs") << "5";
    start_ = field("VmRSS:");
  }
  // Growth of the peak over the resident memory at the start, in bytes.
  std::size_t growth() const {
    const std::size_t peak = field("VmHWM:");
    return peak > start_ ? peak - start_ : 0;
  }

 private:
  static std::size_t field(const std::string& name) {
    std::ifstream status("/proc/self/status");
    for (std::string key; status >> key;) {
      std::size_t kb = 0;
      if (key == name && status >> kb) return kb * 1024;
      status.ignore(1 << 12, '\n');
    }
    return 0;
  }
  std::size_t start_ = 0;
};

}  // namespace testsupport
