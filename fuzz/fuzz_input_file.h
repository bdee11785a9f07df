#pragma once
// The file, or the folder of files, through which a fuzz target hands each input to code that
// opens a path. One per process, removed when the process ends normally; libFuzzer ends a process
// that crashed or ran out of time or memory without running destructors, so a new process first
// removes what processes no longer running left behind.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <signal.h>
#include <unistd.h>

namespace vorn::fuzz {

namespace detail {

// Whether the process whose id begins the text still runs.
inline bool is_running(const std::string& text) {
    const long pid = std::strtol(text.c_str(), nullptr, 10);
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH);
}

// The path "<temporary folder>/vorn-fuzz-<name>-<pid><ending>", after removing every file or
// folder of that name whose process has ended.
inline std::filesystem::path fresh_input_path(const std::string& name, const std::string& ending) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string prefix = "vorn-fuzz-" + name + "-";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string file = entry.path().filename().string();
        if (file.rfind(prefix, 0) == 0 && !is_running(file.substr(prefix.size()))) {
            std::filesystem::remove_all(entry.path(), error);
        }
    }
    return folder / (prefix + std::to_string(getpid()) + ending);
}

inline bool write_whole_file(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

}  // namespace detail

class FuzzInputFile {
public:
    // name: the target's name; extension: what the file's name ends in (".chd").
    FuzzInputFile(const std::string& name, const std::string& extension)
        : path_(detail::fresh_input_path(name, extension).string()) {}
    ~FuzzInputFile() { std::remove(path_.c_str()); }
    FuzzInputFile(const FuzzInputFile&) = delete;
    FuzzInputFile& operator=(const FuzzInputFile&) = delete;

    [[nodiscard]] const std::string& path() const { return path_; }

    bool write(const std::uint8_t* data, std::size_t size) const { return detail::write_whole_file(path_, data, size); }

private:
    std::string path_;
};

// For an input that is several files side by side, such as a cue sheet and its track file.
class FuzzInputFolder {
public:
    explicit FuzzInputFolder(const std::string& name) : path_(detail::fresh_input_path(name, "")) {
        std::error_code error;
        std::filesystem::create_directory(path_, error);
    }
    ~FuzzInputFolder() {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    FuzzInputFolder(const FuzzInputFolder&) = delete;
    FuzzInputFolder& operator=(const FuzzInputFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

    // Writes (or replaces) the file of that name in the folder.
    bool write(const std::string& file_name, const std::uint8_t* data, std::size_t size) const {
        return detail::write_whole_file(path_ / file_name, data, size);
    }

private:
    std::filesystem::path path_;
};

}  // namespace vorn::fuzz
