/*
 * Supplies the running system's naming calls as one static table, wrapping open and renameat2 so
 * that O_TMPFILE and RENAME_NOREPLACE are always passed; the returned reference stays valid.
 */
#include "platform/posix/naming_calls.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace rindova {

namespace {

int openUnnamed(const char* folder, int flags, mode_t mode) {
  return ::open(folder, O_TMPFILE | flags, mode);
}

int renameNoReplace(const char* from, const char* to) {
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

}  // namespace

const NamingCalls& systemNamingCalls() {
  static constexpr NamingCalls kCalls{openUnnamed, ::linkat, renameNoReplace, ::rename};
  return kCalls;
}

}  // namespace rindova
