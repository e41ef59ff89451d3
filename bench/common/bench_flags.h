#pragma once

// The benchmarks' command-line flags: "--name=value" and "--name".  Every
// flag must be one the program asks about; anything else ends the program
// with the usage text.

#include <cstdint>
#include <map>
#include <string>

namespace rindova::bench {

class Flags {
 public:
  Flags(int argc, char** argv, std::string usage);

  // The value of --name=value; fallback when absent.  A value that is not a
  // whole number at least `least` ends the program with the usage text.
  std::int64_t integer(const std::string& name, std::int64_t fallback, std::int64_t least = 0);
  std::string text(const std::string& name, const std::string& fallback);
  // True when --name was given (with no value).
  bool given(const std::string& name);

  // Ends the program with the usage text when a flag was given that no call
  // above asked about.
  void rejectUnknown() const;

 private:
  [[noreturn]] void usageError(const std::string& problem) const;

  std::string usage_;
  std::map<std::string, std::string> values_;
  std::map<std::string, bool> asked_;
};

}  // namespace rindova::bench
