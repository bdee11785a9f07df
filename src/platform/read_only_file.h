#pragma once
// A file opened for reading at explicit 64-bit offsets, closed when its owner goes.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

namespace vorn {

class ReadOnlyFile {
public:
    ReadOnlyFile() = default;
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    ~ReadOnlyFile() { close(); }

    // Closes any file this object holds, then opens path; false when it cannot be opened.
    bool open(const std::filesystem::path& path);
    void close();
    [[nodiscard]] bool is_open() const { return handle_ != kNone; }

    // Fills out with the bytes at offset; false on an error or when the file ends first.
    bool read_at(std::uint64_t offset, std::span<std::byte> out);

private:
    static constexpr std::intptr_t kNone = -1;
    std::intptr_t handle_ = kNone;  // a file descriptor, or a Windows HANDLE
};

}  // namespace vorn
