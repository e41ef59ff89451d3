/*
 * Splits the command line into a map of names and values and remembers which names the program
 * asked for. The constructor fills values_, each query marks its name in asked_, and rejectUnknown
 * compares the two, so it has to come after the last query. Bad input ends the program with status
 * 2.
 */
#include "bench/common/bench_flags.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace rindova::bench {

Flags::Flags(int argc, char** argv, std::string usage) : usage_(std::move(usage)) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::printf("%s", usage_.c_str());
      std::exit(0);
    }
    // A backward search from position 0 can match only there, which makes this a prefix test.
    if (arg.rfind("--", 0) != 0) usageError("unexpected argument " + arg);
    const auto equals = arg.find('=');
    // For "--dir=/tmp" the '=' is at 5, giving the 3 characters "dir" and the value "/tmp". A
    // repeated flag keeps its last value.
    if (equals == std::string::npos)
      values_[arg.substr(2)] = "";
    else
      values_[arg.substr(2, equals - 2)] = arg.substr(equals + 1);
  }
}

void Flags::usageError(const std::string& problem) const {
  std::fprintf(stderr, "%s\n\n%s", problem.c_str(), usage_.c_str());
  std::exit(2);
}

std::int64_t Flags::integer(const std::string& name, std::int64_t fallback, std::int64_t least) {
  asked_[name] = true;
  const auto it = values_.find(name);
  if (it == values_.end()) return fallback;
  std::int64_t value = 0;
  const std::string& text = it->second;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must fill the whole text: "12x" is refused, and so is the empty value of a bare
  // "--name".
  if (error != std::errc() || end != text.data() + text.size() || value < least)
    usageError("--" + name + " needs a whole number of at least " + std::to_string(least));
  return value;
}

std::string Flags::text(const std::string& name, const std::string& fallback) {
  asked_[name] = true;
  const auto it = values_.find(name);
  return it == values_.end() ? fallback : it->second;
}

bool Flags::given(const std::string& name) {
  asked_[name] = true;
  return values_.count(name) != 0;
}

void Flags::rejectUnknown() const {
  for (const auto& [name, value] : values_)
    if (!asked_.count(name)) usageError("unknown flag --" + name);
}

}  // namespace rindova::bench
