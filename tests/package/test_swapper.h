#pragma once
// An update swap performed exactly by the protocol the launcher's recovery relies on, for tests:
// the exclusive lock held throughout, the complete journal written before anything moves, each
// old entry moved to update/previous before its new version takes its place, swap.done last.
#include <filesystem>
#include <functional>

namespace vorn::test {

// Swaps the staged package in update/new/VORN-Cairn2 into root. before_operation is asked before
// each file operation; when it says no, the swapper stops right there, as if it had been killed
// (its lock goes with it). True when the whole swap, markers removed, was done.
bool perform_update_swap(const std::filesystem::path& root, const std::function<bool()>& before_operation);

}  // namespace vorn::test
