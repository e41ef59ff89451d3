#pragma once

// Where the program keeps its two files, Rindova.ini and Rindova.pth.
//
// A copy of the program whose folder belongs to its user (a build tree, an
// unpacked copy) keeps them beside itself.  An installed program (its
// metadata installed in <prefix>/share beside <prefix>/bin), or one whose
// folder the user may not write or which holds another user's files, keeps
// them in the user's own data folder, $XDG_DATA_HOME/rindova (~/.local/share/rindova
// by default), made with mode 700 when the first file is written into it.
// The choice is made once, at start; the rest of the program only sees the
// folder through FileServices::applicationFolder().

#include <string>
#include <string_view>

namespace rindova {

// The names of the files the program keeps in its application folder.
inline constexpr std::string_view kApplicationFileNames[] = {"Rindova.ini", "Rindova.pth",
                                                             "Rindova.lpth"};

// The AppStream metadata an install puts in <prefix>/share/metainfo: its
// presence beside the executable's folder marks the program as installed.
inline constexpr std::string_view kInstalledMetadata =
    "share/metainfo/org.example.rindova.metainfo.xml";

// True when the running user may create and write files in folder and each of
// the program's files already there (link or not) is owned by that user.
bool isOwnApplicationFolder(const std::string& folder);

// True when executable_folder is the bin folder of an install: so also for
// root, who may write in /usr/bin, an installed program writes nothing there.
bool isInstalledProgramFolder(const std::string& executable_folder);

// The user's own folder for the program: <xdg_data_home>/rindova when
// xdg_data_home is an absolute path, else <home>/.local/share/rindova; ""
// when home is not absolute either.
std::string userDataFolder(std::string_view xdg_data_home, std::string_view home);

// The home folder of the running user: $HOME when it is absolute, else the
// password database's; "" when neither gives one.
std::string homeFolder();

// The application folder for a program in executable_folder, run by the
// current user in the current environment.
std::string chooseApplicationFolder(const std::string& executable_folder);

// When path names a file directly in application_folder and that folder is
// missing, makes it and any missing parent, each with mode 700.
void makeApplicationFolderFor(std::string_view path, const std::string& application_folder);

}  // namespace rindova
