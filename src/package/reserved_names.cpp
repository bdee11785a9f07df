#include "package/reserved_names.h"

#include <array>
#include <string>

namespace vorn {

bool is_reserved_name(std::string_view name) {
    static constexpr std::array<std::string_view, 8> kReserved = {"data",    "saves",           "screenshots", "build",
                                                                  "memcard", "memcard-backups", "update",      "disc"};
    std::string folded(name);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    for (const std::string_view reserved : kReserved) {
        if (folded == reserved) {
            return true;
        }
    }
    return false;
}

}  // namespace vorn
