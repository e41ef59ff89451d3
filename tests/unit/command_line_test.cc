// The program's command line: one folder put in the search folder box,
// --help and --version answered, anything else refused in one line.

#include "app/command_line.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace rindova {
namespace {

using Action = CommandLine::Action;

// The name becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores. Which of folder and output is compared depends on the action; the exit code is
// checked for every row.
struct Case {
  const char* name;
  std::vector<std::string> arguments;
  Action action;
  std::string folder;  // Run
  std::string output;  // Refuse: the whole line; Help, Version: how it starts
  int exit_code;
};

class CommandLineTest : public testing::TestWithParam<Case> {};

TEST_P(CommandLineTest, Reads) {
  const Case& c = GetParam();
  // This set stands in for the disk, so the test needs no real folders. "/home/u" is the base for
  // relative names: "pics" is looked up as "/home/u/pics".
  const std::set<std::string> folders = {"/pics", "/home/u/pics", "/home/u/-odd"};
  const CommandLine got = parseCommandLine(
      c.arguments, "/home/u", [&](const std::string& path) { return folders.count(path) > 0; });
  EXPECT_EQ(got.action, c.action);
  EXPECT_EQ(got.exit_code, c.exit_code);
  if (c.action == Action::Run) {
    EXPECT_EQ(got.folder, c.folder);
  } else if (c.action == Action::Refuse) {
    EXPECT_EQ(got.output, c.output);
  } else {
    // Help and version texts are compared by their beginning, so their remainder can change
    // freely. An output shorter than expected fails the comparison without throwing, as substr
    // from 0 accepts any length.
    EXPECT_EQ(got.output.substr(0, c.output.size()), c.output);
  }
}

// The rows fix two failure codes, 1 for a folder that does not exist and 2 for wrong usage. In the
// Qt row, "xcb" and "fusion" are values of the options before them and must not count as folders,
// while "-reverse" takes none, leaving "/pics" as the folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    testing::Values(
        Case{"nothing", {}, Action::Run, "", "", 0},
        Case{"absolute_folder", {"/pics"}, Action::Run, "/pics", "", 0},
        Case{"relative_folder", {"pics"}, Action::Run, "/home/u/pics", "", 0},
        Case{"after_double_dash", {"--", "-odd"}, Action::Run, "/home/u/-odd", "", 0},
        Case{"qt_options_pass",
             {"-platform", "xcb", "--style", "fusion", "-reverse", "/pics"},
             Action::Run,
             "/pics",
             "",
             0},
        Case{"help", {"--help"}, Action::Help, "", "Usage: rindova [OPTION]... [FOLDER]\n", 0},
        Case{"help_wins_over_a_missing_folder",
             {"/missing", "--help"},
             Action::Help,
             "",
             "Usage: rindova",
             0},
        Case{"version", {"--version"}, Action::Version, "", "rindova ", 0},
        Case{"unknown_long_option",
             {"--scan"},
             Action::Refuse,
             "",
             "rindova: unrecognized option '--scan' (try 'rindova --help')\n",
             2},
        Case{"unknown_short_option",
             {"-x", "/pics"},
             Action::Refuse,
             "",
             "rindova: unrecognized option '-x' (try 'rindova --help')\n",
             2},
        Case{"missing_folder",
             {"/missing"},
             Action::Refuse,
             "",
             "rindova: /missing: no such folder\n",
             1},
        Case{"two_folders",
             {"/pics", "pics"},
             Action::Refuse,
             "",
             "rindova: more than one folder given: 'pics' (try 'rindova --help')\n",
             2}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rindova
