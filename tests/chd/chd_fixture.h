#pragma once
// The CHD test images made by fixtures/make_fixtures.sh into the tests' working directory, and
// helpers around them.
#include "chd/chd.h"
#include "chd/hunk_map.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vorn::test {

// The whole content of a file (empty when it cannot be read).
std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path);
void write_bytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// A fresh, empty folder for one test, removed with the object.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// An open image, closed with the object.
class OpenChd {
public:
    explicit OpenChd(const std::filesystem::path& path);
    ~OpenChd() { chd_close(chd_); }
    OpenChd(const OpenChd&) = delete;
    OpenChd& operator=(const OpenChd&) = delete;

    [[nodiscard]] chd_error error() const { return error_; }
    [[nodiscard]] chd_file* get() const { return chd_; }
    [[nodiscard]] const chd_header& header() const { return *chd_get_header(chd_); }

private:
    chd_file* chd_ = nullptr;
    chd_error error_;
};

// Whether a decoded hunk holds the bytes of hunk number hunk of an image's logical data (the
// .raw file chdman extracted). Only the part inside the logical data counts: past its end the last
// hunk holds whatever the image's writer left there (chdman 0.289 leaves stale bytes).
bool hunk_matches(const std::vector<std::uint8_t>& hunk, const std::vector<std::uint8_t>& logical,
                  std::uint32_t hunk_number);

// The header and the hunk map of an image, as the decoder reads them.
struct Layout {
    chd_header header{};
    std::vector<chd::HunkEntry> map;
};
Layout read_layout(const std::filesystem::path& path);

// A path as the UTF-8 text chd_open takes.
std::string utf8_name(const std::filesystem::path& path);

}  // namespace vorn::test
