#pragma once

// The peers of the scan, each a program of its own run on the same tree:
// the lean single-thread walker of this folder (lean_walker.cc: getdents64,
// openat relative to the parent) and the bare one (bare_walker.cc:
// opendir/readdir by whole paths), fd with one thread, with its default
// threads and with 32, and find.  Each lists the visible
// files with an image name and skips dot-named entries, as the scan does.

#include <cstdint>
#include <string>
#include <vector>

namespace rindova::bench {

enum class Peer { kLeanWalker, kBareWalker, kFdOneThread, kFd, kFd32, kFind };

// Every peer, in the order they run and print.
inline constexpr Peer kAllPeers[] = {Peer::kLeanWalker, Peer::kBareWalker, Peer::kFdOneThread,
                                     Peer::kFd,         Peer::kFd32,       Peer::kFind};

const char* peerName(Peer peer);
// The command line, for the report (<tree> for the folder).
std::string peerCommandText(Peer peer);
// Whether the peer's program is installed.
bool peerAvailable(Peer peer);

struct PeerTiming {
  bool ok = false;
  double seconds = 0;        // the walkers' own walk time; the others from spawn to exit
  std::int64_t matches = 0;  // what it listed
};

// Runs the peer on tree; output_path receives what it prints.
PeerTiming runPeer(Peer peer, const std::string& tree, const std::string& output_path);

}  // namespace rindova::bench
