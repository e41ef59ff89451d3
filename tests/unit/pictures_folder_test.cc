// Where a copy goes while no destination is chosen: beside a program that
// keeps its files beside itself, else in the user's pictures folder as
// user-dirs.dirs sets it, else in the home folder.

#include "platform/posix/pictures_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace rindova {
namespace {

namespace fs = std::filesystem;

// An empty result means that the text names no usable folder. $HOME is replaced only when a
// separator or the end of the value follows, so $HOMEWORK is refused, and a home folder that ends
// in a separator, or is the root itself, must not produce a double one. The last assignment
// decides even when it is unusable: /a followed by the relative b gives nothing, not /a.
TEST(PicturesFolderSetInTest, ReadsTheFileAsXdgUserDirDoes) {
  const struct {
    const char* label;
    const char* user_dirs;
    const char* home;
    const char* folder;
  } cases[] = {
      {"nothing set", "", "/home/u", ""},
      {"the form xdg-user-dirs writes",
       "# This file is written by xdg-user-dirs-update\n"
       "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Pictures\"\n",
       "/home/u", "/home/u/Pictures"},
      {"absolute", "XDG_PICTURES_DIR=\"/srv/photos\"\n", "/home/u", "/srv/photos"},
      {"home itself", "XDG_PICTURES_DIR=\"$HOME\"\n", "/home/u", "/home/u"},
      {"home with a final separator", "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/u/",
       "/home/u/Pictures"},
      {"home is the root folder", "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/", "/Pictures"},
      {"relative", "XDG_PICTURES_DIR=\"Pictures\"\n", "/home/u", ""},
      {"another variable's name", "XDG_PICTURES_DIRS=\"/x\"\nXDG_PICTURES=\"/y\"\n", "/home/u", ""},
      {"not a folder of home", "XDG_PICTURES_DIR=\"$HOMEWORK\"\n", "/home/u", ""},
      {"home needed, none known", "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "", ""},
      {"a comment", "# XDG_PICTURES_DIR=\"/x\"\n", "/home/u", ""},
      {"the last assignment counts", "XDG_PICTURES_DIR=\"/a\"\nXDG_PICTURES_DIR=\"/b\"\n",
       "/home/u", "/b"},
      {"the last assignment counts, relative", "XDG_PICTURES_DIR=\"/a\"\nXDG_PICTURES_DIR=\"b\"\n",
       "/home/u", ""},
      {"CR LF line ends, blanks before", "  XDG_PICTURES_DIR=\"$HOME/Bilder\"\r\n", "/home/u",
       "/home/u/Bilder"},
      {"escaped quote and backslash", "XDG_PICTURES_DIR=\"$HOME/a \\\"b\\\" \\\\c\"\n", "/home/u",
       "/home/u/a \"b\" \\c"},
      {"unquoted", "XDG_PICTURES_DIR=$HOME/Bilder\n", "/home/u", "/home/u/Bilder"},
      {"no closing quote", "XDG_PICTURES_DIR=\"/a\n", "/home/u", ""},
      {"no final line end", "XDG_PICTURES_DIR=\"/写真\"", "/home/u", "/写真"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(picturesFolderSetIn(c.user_dirs, c.home), c.folder) << c.label;
  }
}

// The choice at start, in an environment of the test's own: a home folder
// holding Pictures and Bilder (no Missing), and a configuration folder.
class DefaultCopyFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the six X characters in place, so it needs the string's
    // own writable buffer.
    std::string pattern = (fs::temp_directory_path() / "rindova-pictures-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    home_ = pattern;
    fs::create_directories(home_ + "/Pictures");
    fs::create_directories(home_ + "/Bilder");
    fs::create_directories(home_ + "/.config");
    fs::create_directories(home_ + "/other-config");
    // Both values have to be saved before the calls below replace them.
    save("HOME", saved_home_);
    save("XDG_CONFIG_HOME", saved_config_);
    ::setenv("HOME", home_.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
  }
  // The environment belongs to the whole process, so tests that run later would otherwise see a
  // home folder that no longer exists.
  void TearDown() override {
    restore("HOME", saved_home_);
    restore("XDG_CONFIG_HOME", saved_config_);
    // With an error code, remove_all reports a failure here instead of throwing out of the
    // teardown.
    std::error_code error;
    fs::remove_all(home_, error);
  }
  // Copies the text, since the pointer from getenv may not outlive a later setenv. A variable that
  // is not set leaves the optional empty, which differs from one set to an empty string.
  static void save(const char* name, std::optional<std::string>& into) {
    if (const char* value = std::getenv(name)) into = value;
  }
  // Unsets a variable that was not set before, instead of leaving it empty.
  static void restore(const char* name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }

  std::string home_;
  std::optional<std::string> saved_home_;
  std::optional<std::string> saved_config_;
};

// When the application folder is the program's own, that folder is the answer even though
// user-dirs.dirs names Pictures. Otherwise the named folder is used only if it is absolute and
// exists; Missing and the relative path both fall back to home. A final separator is dropped, so
// Bilder/ comes back as Bilder.
TEST_F(DefaultCopyFolderTest, InstalledProgramCopiesWhereTheUserLooks) {
  const std::string program = "/usr/bin";
  const std::string own = home_ + "/.local/share/rindova";
  const struct {
    const char* label;
    std::string application_folder;
    std::optional<std::string> user_dirs;  // nullopt: no file
    bool in_other_config;                  // the file in $XDG_CONFIG_HOME
    std::string folder;
  } cases[] = {
      {"beside the program", program, "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", false, program},
      {"installed, no user-dirs.dirs", own, std::nullopt, false, home_},
      {"installed, $HOME/-prefixed", own, "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", false,
       home_ + "/Pictures"},
      {"installed, absolute", own, "XDG_PICTURES_DIR=\"" + home_ + "/Bilder/\"\n", false,
       home_ + "/Bilder"},
      {"installed, relative", own, "XDG_PICTURES_DIR=\"Pictures\"\n", false, home_},
      {"installed, a missing folder", own, "XDG_PICTURES_DIR=\"$HOME/Missing\"\n", false, home_},
      {"installed, user-dirs.dirs in XDG_CONFIG_HOME", own, "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
       true, home_ + "/Bilder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string config = home_ + (c.in_other_config ? "/other-config" : "/.config");
    // The cases share one home folder, so a file left by the case before would decide this one.
    // Removing a file that is not there is no error.
    fs::remove(home_ + "/.config/user-dirs.dirs");
    fs::remove(home_ + "/other-config/user-dirs.dirs");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // choice below reads it.
    if (c.user_dirs) std::ofstream(config + "/user-dirs.dirs") << *c.user_dirs;
    // Without the variable, the file is looked for in .config under the home folder.
    if (c.in_other_config) {
      ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
    EXPECT_EQ(chooseDefaultCopyFolder(c.application_folder, program), c.folder);
  }
}

}  // namespace
}  // namespace rindova
