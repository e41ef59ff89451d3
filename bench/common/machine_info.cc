/*
 * Builds the descriptive lines of a benchmark report from what the system tells about itself.
 * describeMachine joins the parts, taking the processor's name from /proc/cpuinfo and the file
 * system from the type number statfs returns. When a file or call gives nothing, both helpers
 * return a stand-by text, so the report still appears.
 */
#include "bench/common/machine_info.h"

#include <sys/statfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <ctime>
#include <fstream>

#include "bench/common/child_process.h"

namespace rindova::bench {
namespace {

std::string processorModel() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    // The first entry speaks for all cores. The blanks after the colon are skipped, so "model name
    // : X 3" gives "X 3".
    if (line.rfind("model name", 0) == 0) {
      const auto colon = line.find(':');
      if (colon != std::string::npos) return line.substr(line.find_first_not_of(" \t", colon + 1));
    }
  }
  return "unknown processor";
}

std::string fileSystemOf(const std::string& path) {
  struct statfs fs {};
  if (::statfs(path.c_str(), &fs) != 0) return "unknown";
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53:
      return "ext4";
    case 0x01021994:
      return "tmpfs";
    case 0x58465342:
      return "xfs";
    case 0x9123683E:
      return "btrfs";
    case 0x794C7630:
      return "overlayfs";
    default: {
      char hex[32];
      // A type outside the list is shown as its number, which still tells it apart.
      std::snprintf(hex, sizeof hex, "0x%lx", static_cast<unsigned long>(fs.f_type));
      return hex;
    }
  }
}

}  // namespace

std::string describeMachine(const std::string& scratch_folder) {
  struct utsname uts {};
  ::uname(&uts);
  // Widened before multiplying, as the byte count can pass 32 bits: 4,194,304 pages of 4,096 bytes
  // make 16,384 MiB.
  const long long memory_mib =
      static_cast<long long>(::sysconf(_SC_PHYS_PAGES)) * ::sysconf(_SC_PAGESIZE) / (1 << 20);
  char date[64];
  const std::time_t now = std::time(nullptr);
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M %Z", std::localtime(&now));
  return "machine: nproc " + std::to_string(coreCount()) + ", " + processorModel() + ", " +
         std::to_string(memory_mib) + " MiB, Linux " + uts.release + ", scratch on " +
         fileSystemOf(scratch_folder) + " (" + scratch_folder + "), " + date;
}

std::string commandLine(int argc, char** argv) {
  std::string line;
  for (int i = 0; i < argc; ++i) {
    if (i) line += ' ';
    line += argv[i];
  }
  return line;
}

}  // namespace rindova::bench
