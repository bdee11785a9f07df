#pragma once
// C run-time file streams opened by a native path (wide on Windows), owned so that they are
// closed on every path.
#include <cstdio>
#include <filesystem>
#include <memory>

namespace vorn {

struct CFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using CFile = std::unique_ptr<std::FILE, CFileCloser>;

// fopen with a native path and an fopen mode such as "rb"; null when the file cannot be opened.
CFile open_c_file(const std::filesystem::path& path, const char* mode);

}  // namespace vorn
