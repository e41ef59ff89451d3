#pragma once

// The two folder walks over the one program-wide listing cursor, and the file
// test they share.  Both yield after every directory entry and stop when
// Scanning is false.
//
// Walk_Listed collects a folder's subfolders while it lists it and walks them
// after its files: files of a folder first, then each subfolder completely.
// A failing step skips the entry it was working on.
//
// Walk_Nested descends into each subfolder where it stands in the listing,
// then lists its own folder again and skips forward to that subfolder.  A
// failing step (attribute or length query, the re-find of a subfolder that
// has gone) ends every level of the walk.

#include <string>
#include <string_view>

#include "core/main_context.h"

namespace rindova {

// The part of text up to and including its last separator, with that final
// separator dropped; "" when text has none.  "/a/b/" gives "/a/b".
std::string TrimToFolder(std::string_view text);

// folder ends in the separator.
void Walk_Listed(MainContext& ctx, std::string_view folder);
void Walk_Nested(MainContext& ctx, std::string_view folder);

}  // namespace rindova
