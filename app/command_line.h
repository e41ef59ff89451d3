#pragma once

// The program's command line: `rindova [FOLDER]`, with --help and --version
// answered in the GNU way.  Read before anything else runs, so that a
// command line the program refuses leaves nothing written.
//
// Qt's own options (-platform, -display, -style and the like) are passed
// through to the toolkit untouched.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rindova {

struct CommandLine {
  enum class Action {
    Run,      // start the window; `folder` (may be empty) goes in the search folder box
    Help,     // print `output` on standard output, exit 0
    Version,  // the same
    Refuse,   // print `output` (one line) on standard error, exit with `exit_code`
  };
  Action action = Action::Run;
  std::string folder;  // absolute
  std::string output;
  int exit_code = 0;
};

// Whether a path names an existing folder (links followed).
using FolderTest = std::function<bool(const std::string& path)>;

// `arguments` without the program's name; `working_folder` makes a relative
// FOLDER absolute.  More than one folder, an option the program does not
// know or a FOLDER that is not an existing folder is refused.
CommandLine parseCommandLine(const std::vector<std::string>& arguments,
                             const std::string& working_folder, const FolderTest& is_folder);

// The program's own command line, folders tested on the file system.
CommandLine readCommandLine(int argc, char** argv);

// Prints what the command line answers and gives the exit status; nothing
// for a command line that runs the window.
std::optional<int> answerCommandLine(const CommandLine& command);

}  // namespace rindova
