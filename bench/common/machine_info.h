#pragma once

// One line describing where a benchmark ran: cores, processor, memory,
// kernel, the file system of the scratch folder, and the date.

#include <string>

namespace rindova::bench {

std::string describeMachine(const std::string& scratch_folder);

// The command line as it was given, for the report.
std::string commandLine(int argc, char** argv);

}  // namespace rindova::bench
