#include "search/folder_walk.h"

#include <array>
#include <deque>

#include "core/number_text.h"
#include "core/picture_types.h"
#include "core/result_list_file.h"
#include "search/file_filter.h"

namespace rindova {
namespace {

bool isDotEntry(std::string_view name) { return name == "." || name == ".."; }

enum class Outcome { Done, Failed };

// The controls the file test reads and sets for every file: a view of the
// window's own handles, with the count the walk has shown.
struct WalkControls {
  explicit WalkControls(const MainControls& controls)
      : path_box(controls.path_box),
        count(controls.count),
        size_box(controls.size_box),
        types(controls.types) {}
  TextBox& path_box;
  Label& count;
  CheckBox& size_box;
  std::array<CheckBox*, kPictureTypeCount> types;
  // The count the label shows: its caption is made anew only when the count
  // has changed, before the window handles its events.
  std::int32_t shown_count = 0;
  std::string caption;  // one buffer for every caption of the count
  // The listed walk's buffers of each level, kept from one folder to the
  // next (in a deque, a deeper level never moves those above it).
  struct Level {
    std::string path;        // the folder's own + an entry's name
    std::string subfolders;  // names, each followed by a NUL (which no name holds)
  };
  std::deque<Level> levels;
};

// What a walk shows beyond the path box, brought up to date each time the
// window is about to handle its events, and at the walk's end: first the
// records found since the last time reach the list file, then the count
// label shows them.  Nothing the user sees is ahead of the file, and a
// match costs neither a write nor a caption of its own.
class WalkShowing {
 public:
  WalkShowing(MainContext& ctx, WalkControls& controls) : ctx_(ctx), controls_(controls) {
    ctx_.ui.setBeforeEvents([this] { show(); });
  }
  ~WalkShowing() {
    ctx_.ui.setBeforeEvents({});
    show();
  }
  WalkShowing(const WalkShowing&) = delete;
  WalkShowing& operator=(const WalkShowing&) = delete;

 private:
  void show() {
    writePendingRecords(ctx_);
    const std::int32_t count = ctx_.state.FileCount;
    if (ctx_.ended || count == 0 || count == controls_.shown_count) return;
    controls_.caption.assign("ﾌｧｲﾙ数  ").append(formatCount(count));
    controls_.count.setCaption(controls_.caption);
    controls_.shown_count = count;
  }

  MainContext& ctx_;
  WalkControls& controls_;
};

// Brackets a walk for the file services (work ahead of it, folders held).
class WalkBracket {
 public:
  explicit WalkBracket(FileServices& files) : files_(files) { files_.beginWalk(); }
  ~WalkBracket() { files_.endWalk(); }
  WalkBracket(const WalkBracket&) = delete;
  WalkBracket& operator=(const WalkBracket&) = delete;

 private:
  FileServices& files_;
};

// After Stop the walk only finds its way out.
bool stopSeen(MainContext& ctx) {
  if (ctx.ended || ctx.state.Scanning) return ctx.ended;
  ctx.files.stopWalkAhead();
  return true;
}

void recordMatch(MainContext& ctx, std::string_view path) {
  auto& state = ctx.state;
  ctx.shared.FileList.append(path);
  state.FileCount += 1;
  // A record that cannot be written is skipped: the match is still shown
  // from FileList.
  writeMatchRecord(ctx, path);
}

// The file test for one entry that is not a folder.  Failed when the length
// query fails.
Outcome fileTest(MainContext& ctx, WalkControls& controls, const std::string& path, bool nested) {
  auto& state = ctx.state;
  controls.path_box.setText(path);
  state.Hit = false;
  if (nested) {
    ctx.ui.yield();
    if (ctx.ended) return Outcome::Done;
  }
  if (auto box = typeBoxFor(path); box && controls.types[*box]->ticked()) {
    if (controls.size_box.ticked()) {
      auto length = ctx.files.length(path);
      if (!length) return Outcome::Failed;
      state.Hit = sizeInRange(*length, state.SizeFrom, state.SizeTo);
    } else {
      state.Hit = true;
    }
  }
  if (state.Hit) recordMatch(ctx, path);
  return Outcome::Done;
}

std::optional<bool> isFolder(MainContext& ctx, const std::string& path) {
  auto attributes = ctx.files.attributes(path);
  if (!attributes) return std::nullopt;
  return (*attributes & kFolderAttribute) != 0;
}

Outcome walkNested(MainContext& ctx, WalkControls& controls, const std::string& folder) {
  auto& files = ctx.files;
  std::string name = files.listFirst(folder, true);
  std::string path;  // one buffer for every entry's path
  while (!name.empty()) {
    path.assign(folder).append(name);
    auto folder_entry = isFolder(ctx, path);
    if (!folder_entry) return Outcome::Failed;
    if (*folder_entry) {
      if (!isDotEntry(name)) {
        const std::string remembered = name;
        path.push_back(kSeparator);  // the buffer is this level's own until the next entry
        if (walkNested(ctx, controls, path) == Outcome::Failed) return Outcome::Failed;
        if (ctx.ended) return Outcome::Done;
        name = files.listFirst(folder, true);
        // The subfolder has gone from the listing when it cannot be found.
        if (name != remembered && !files.listSkipTo(remembered)) return Outcome::Failed;
      }
    } else if (fileTest(ctx, controls, path, true) == Outcome::Failed) {
      return Outcome::Failed;
    }
    if (ctx.ended) return Outcome::Done;
    if (!files.listNextInto(name)) return Outcome::Failed;
    ctx.ui.yield();
    if (stopSeen(ctx)) break;
  }
  return Outcome::Done;
}

void walkListed(MainContext& ctx, WalkControls& controls, const std::string& folder,
                std::size_t depth) {
  auto& files = ctx.files;
  std::string name = files.listFirst(folder, true);
  // The folder ends in its separator: it is TrimToFolder(folder) + separator.
  const std::string& base = folder;
  if (controls.levels.size() == depth) controls.levels.emplace_back();
  std::string& subfolders = controls.levels[depth].subfolders;
  std::string& path = controls.levels[depth].path;
  subfolders.clear();
  path.assign(base);
  while (!name.empty()) {
    if (!isDotEntry(name)) {
      path.resize(base.size());
      path.append(name);
      // A failing query skips this entry and the walk goes on.
      if (auto folder_entry = isFolder(ctx, path)) {
        if (*folder_entry)
          subfolders.append(name).push_back('\0');
        else
          fileTest(ctx, controls, path, false);
      }
    }
    if (ctx.ended) return;
    if (!files.listNextInto(name)) name.clear();
    ctx.ui.yield();
    if (stopSeen(ctx)) return;
  }
  for (std::size_t at = 0; at < subfolders.size();) {
    const std::size_t end = subfolders.find('\0', at);
    path.assign(base).append(subfolders, at, end - at).push_back(kSeparator);
    at = end + 1;
    walkListed(ctx, controls, path, depth + 1);
    if (ctx.ended) return;
    ctx.ui.yield();
    if (ctx.ended) return;
  }
}

}  // namespace

std::string TrimToFolder(std::string_view text) {
  const auto last = text.rfind(kSeparator);
  if (last == std::string_view::npos) return {};
  return std::string(text.substr(0, last));
}

void Walk_Listed(MainContext& ctx, std::string_view folder) {
  WalkControls controls(ctx.controls);
  const WalkBracket bracket(ctx.files);
  const WalkShowing showing(ctx, controls);
  walkListed(ctx, controls, std::string(folder), 0);
}

void Walk_Nested(MainContext& ctx, std::string_view folder) {
  WalkControls controls(ctx.controls);
  const WalkBracket bracket(ctx.files);
  const WalkShowing showing(ctx, controls);
  walkNested(ctx, controls, std::string(folder));
}
}  // namespace rindova
