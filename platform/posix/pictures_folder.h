#pragma once

// Where a copy goes while the user has chosen no destination folder.
//
// A copy of the program that keeps its files beside itself copies into its
// own folder, as the window design has it.  One that keeps them in the
// user's own data folder (an installed program) would hide the copies in
// ~/.local/share/rindova: it copies into the user's pictures folder instead
// (XDG_PICTURES_DIR of user-dirs.dirs, as xdg-user-dir reads it), else into
// the home folder.

#include <string>
#include <string_view>

namespace rindova {

// XDG_PICTURES_DIR as the text of a user-dirs.dirs file sets it, read as
// xdg-user-dir reads it: the last assignment counts, its value quoted or
// not; "$HOME" or "$HOME/<path>" name home or a folder in it, "/<path>" names
// itself.  "" when the text sets none, sets a value of another form (a
// relative path), or needs home and home is not absolute.
std::string picturesFolderSetIn(std::string_view user_dirs, std::string_view home);

// The destination of a copy while none is chosen, for a program running
// from executable_folder that keeps its files in application_folder, run by
// the current user in the current environment: the application folder when
// the two are one; else the pictures folder that
// ${XDG_CONFIG_HOME:-~/.config}/user-dirs.dirs sets, when it is an existing
// folder; else the home folder; else (no home) the application folder.
std::string chooseDefaultCopyFolder(const std::string& application_folder,
                                    const std::string& executable_folder);

}  // namespace rindova
