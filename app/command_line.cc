/*
 * Turns the argument list into one CommandLine value that says whether to open the window, print a
 * text or refuse. readCommandLine gathers the arguments, the current folder and a real folder test
 * and hands them to parseCommandLine, which reaches the file system only through that test.
 * answerCommandLine then does the printing and gives an exit status, or nothing when the window
 * should run.
 */
#include "app/command_line.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace rindova {
namespace {

constexpr std::string_view kUsage =
    "Usage: rindova [OPTION]... [FOLDER]\n"
    "Find BMP, JPEG, GIF, ICO and WMF pictures in a folder tree and browse them\n"
    "as thumbnails.  FOLDER, when given, is put in the search folder box; the\n"
    "scan starts when you click it.\n"
    "\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "Qt's own options (-platform, -display, -style, ...) are passed to Qt.\n"
    "The criteria and the last result list are kept in Rindova.ini and\n"
    "Rindova.pth; see rindova(1) for where.\n";

// Qt's options that take a value, and those that stand alone.
constexpr std::array<std::string_view, 11> kQtWithValue = {
    "-platform",   "-platformpluginpath", "-platformtheme", "-plugin",          "-display",
    "-style",      "-stylesheet",         "-geometry",      "-qwindowgeometry", "-qwindowtitle",
    "-qwindowicon"};
constexpr std::array<std::string_view, 5> kQtAlone = {"-reverse", "-widgetcount", "-nograb",
                                                      "-dograb", "-sync"};

// The whole word is compared after one leading dash of two is dropped, so "--style" matches
// "-style"; the tables must hold the one-dash spelling.
bool isOneOf(std::string_view arg, const auto& names) {
  // Qt takes its options with one dash or two.
  if (arg.substr(0, 2) == "--") arg.remove_prefix(1);
  return std::find(names.begin(), names.end(), arg) != names.end();
}

CommandLine refuse(std::string line, int exit_code) {
  CommandLine result;
  result.action = CommandLine::Action::Refuse;
  result.output = "rindova: " + std::move(line) + "\n";
  result.exit_code = exit_code;
  return result;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments,
                             const std::string& working_folder, const FolderTest& is_folder) {
  std::vector<std::string> folders;
  bool options_end = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& arg = arguments[i];
    // An empty argument and a lone "-" count as folder names, as does everything after "--".
    if (options_end || arg.empty() || arg[0] != '-' || arg == "-") {
      folders.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_end = true;
    } else if (arg == "--help") {
      // Answers at once, whatever folders were collected before; an unknown option placed earlier
      // has already been refused.
      return {CommandLine::Action::Help, {}, std::string(kUsage), 0};
    } else if (arg == "--version") {
      return {CommandLine::Action::Version,
              {},
              "rindova " RINDOVA_VERSION
              "\nCopyright (C) The Rindova authors.\n"
              "License GPLv3+: GNU GPL version 3 or later "
              "<https://gnu.org/licenses/gpl.html>.\n"
              "This is free software: you are free to change and redistribute it.\n"
              "There is NO WARRANTY, to the extent permitted by law.\n",
              0};
    } else if (isOneOf(arg, kQtWithValue)) {
      // Without the skip, the "offscreen" of "-platform offscreen" would be taken for a folder.
      // When the option comes last, i merely passes the end and the loop stops.
      ++i;  // its value is Qt's too
    } else if (!isOneOf(arg, kQtAlone)) {
      return refuse("unrecognized option '" + arg + "' (try 'rindova --help')", 2);
    }
  }
  // Counted after the loop, so --help behind two folders still prints the help.
  if (folders.size() > 1)
    return refuse("more than one folder given: '" + folders[1] + "' (try 'rindova --help')", 2);
  CommandLine result;
  if (folders.empty()) return result;
  std::string folder = folders.front();
  // With the working folder "/home/u", "pics" becomes "/home/u/pics"; with "/" it becomes "/pics",
  // the slash not doubled. An empty FOLDER names the working folder itself.
  if (folder.empty() || folder[0] != '/')
    folder = working_folder + (working_folder.ends_with('/') ? "" : "/") + folder;
  // The message shows the folder as it was typed, not the absolute path.
  if (!is_folder(folder)) return refuse(folders.front() + ": no such folder", 1);
  result.folder = folder;
  return result;
}

CommandLine readCommandLine(int argc, char** argv) {
  // Skips the program's name; when argc is 0 both ends are argv and the list is empty.
  std::vector<std::string> arguments(argv + std::min(argc, 1), argv + std::max(argc, 0));
  std::error_code error;
  const std::string working = std::filesystem::current_path(error).string();
  return parseCommandLine(arguments, working, [](const std::string& path) {
    // With an error_code the test gives false where it would otherwise throw, so a path that
    // cannot be examined counts as no folder.
    std::error_code ignored;
    return std::filesystem::is_directory(path, ignored);
  });
}

std::optional<int> answerCommandLine(const CommandLine& command) {
  switch (command.action) {
    case CommandLine::Action::Run:
      return std::nullopt;
    case CommandLine::Action::Help:
    case CommandLine::Action::Version:
      std::fputs(command.output.c_str(), stdout);
      // Standard output may be buffered, so a full disk can show up only at the flush; it then
      // turns the status into 1.
      return std::fflush(stdout) == 0 ? 0 : 1;
    case CommandLine::Action::Refuse:
      std::fputs(command.output.c_str(), stderr);
      return command.exit_code;
  }
  return std::nullopt;
}

}  // namespace rindova
