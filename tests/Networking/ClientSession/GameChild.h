#pragma once
// The game of the session tests: a child process under Wine that loads the probe DLL, enters stage 2 and calls the
// probe's exports in order, with its properties and logs in the test's own folder.

#include "Peers/ScriptedRenderer.h"
#include "Support/ChildProcess.h"
#include "Support/Scratch.h"

#include <filesystem>
#include <future>
#include <map>
#include <string>
#include <vector>

namespace tests::game {

using peers::Bytes;
using peers::ScriptedRenderer;
using tests::ChildOptions;
using tests::ChildResult;

// Nested JSON from dotted keys and JSON values.
std::string Json(const std::map<std::string, std::string>& values);

// Properties for a cloud session to port on loopback with user id "abc" and a single connection attempt; extra adds
// or replaces values. The game runs in folder, by default the test's scratch folder, emptied first.
ChildOptions Game(uint16_t port, const std::vector<std::wstring>& exports,
                  const std::map<std::string, std::string>& extra = {}, const std::filesystem::path& folder = {});

std::future<ChildResult> Start(const ChildOptions& options);

// The blocks of every message the renderer received, in order, read with the peers' code.
std::vector<peers::Block> Blocks(ScriptedRenderer& renderer);

// Lets a game that ends with ProbeAwaitRenderer go: at exit nothing waits for the sender, so the renderer says when
// it has what it needs.
bool Release(ScriptedRenderer& renderer);

bool Contains(const std::string& text, const std::string& what);

}  // namespace tests::game
