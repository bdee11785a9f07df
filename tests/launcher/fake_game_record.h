#pragma once
// Reading back what the fake game recorded, one entry per run.
#include "platform/text.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace vorn::test {

struct FakeGameRun {
    std::vector<std::string> arguments;
    std::map<std::string, std::string> values;  // cwd and the launcher's variables
};

inline std::vector<FakeGameRun> read_fake_game_runs(const std::filesystem::path& record) {
    std::vector<FakeGameRun> runs;
    std::ifstream in(record, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (line == "run") {
            runs.emplace_back();
        } else if (!runs.empty() && line.starts_with("arg=")) {
            runs.back().arguments.push_back(line.substr(4));
        } else if (!runs.empty() && line.find('=') != std::string::npos) {
            runs.back().values[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
        }
    }
    return runs;
}

}  // namespace vorn::test
