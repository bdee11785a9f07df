/*
 * Decides from SYSTEM.CNF and the file's first bytes what a disc is, and words the refusal when it
 * is not the supported one. The calls go in order: disc_is_supported opens the image and leaves it
 * open, disc_verdict classifies the same path through the same reader, and the message functions
 * turn that verdict into a long or a short text. The boot file name comes from the disc, so it is
 * escaped before it enters a sentence.
 */
#include "disc/disc_identification.h"

#include "disc/disc_files.h"
#include "disc/file_signature.h"

#include <algorithm>
#include <initializer_list>
#include <new>
#include <string_view>

namespace vorn {
namespace {

// Compared byte for byte, letter case included, in the spelling of SYSTEM.CNF and not in that of
// the serial shown to people.
constexpr std::string_view kSupportedBootFile = "SCUS_930.16";
// A real SYSTEM.CNF is a few lines; one that claims more is not this game's, and is not read.
constexpr std::uint32_t kMaxSystemCnfBytes = 64u << 10;

constexpr std::string_view kLooksDamaged = "The disc image looks incomplete or damaged.";
constexpr std::string_view kMakeTheImageAgain = "Make the image again from your original disc and try again.";
constexpr std::string_view kExtractTheImage = "Extract the disc image (.iso, .chd, ...) from it and choose that.";
// Brings its own blank line, so it is appended straight after a full stop; the two pieces of
// advice above need a space before them.
constexpr std::string_view kOnlyTheSupportedRelease =
    "\n\nOnly Ornath Warden for PlayStation 2, North American release (SCUS-93016), works with VORN-Cairn2. "
    "Other releases are not supported.";

// SCES_604.81 is shown as SCES-60481.
std::string display_serial(std::string_view boot_file) {
    std::string serial;
    for (const char c : boot_file) {
        if (c != '.') {
            serial += c == '_' ? '-' : c;
        }
    }
    return disc_text_for_people(serial);
}

std::string what_the_disc_is(std::string_view boot_file) {
    const std::string serial = display_serial(boot_file);
    // The exact names are tested before the prefixes: this one also starts with SCES and would
    // otherwise be described only as some European disc.
    if (boot_file == "SCES_604.81") {
        return "It is the European (PAL) release of Ornath Warden (" + serial + ").";
    }
    if (boot_file == "SCPS_172.39") {
        return "It is the Japanese release of Ornath Warden (" + serial + ").";
    }
    // A name shorter than four characters gives a shorter prefix, which matches no entry and ends
    // at the last sentence.
    const std::string_view prefix = boot_file.substr(0, 4);
    const auto is_one_of = [prefix](std::initializer_list<std::string_view> prefixes) {
        return std::find(prefixes.begin(), prefixes.end(), prefix) != prefixes.end();
    };
    if (is_one_of({"SCES", "SLES", "SCED"})) {
        return "It is a European (PAL) PlayStation 2 disc (" + serial + ").";
    }
    if (is_one_of({"SCPS", "SLPS", "SLPM", "SCAJ", "SCKA", "SLKA"})) {
        return "It is a Japanese or Asian PlayStation 2 disc (" + serial + ").";
    }
    return "It is a different PlayStation 2 game (" + serial + ").";
}

enum class NonAsciiBytes { escaped, kept };

// Every byte outside printable ASCII written as \xNN, except those of UTF-8 sequences when they
// are kept.
std::string escaped_for_people(std::string_view text, NonAsciiBytes non_ascii) {
    std::string shown;
    for (const char c : text) {
        // Where char is signed, a byte from 0x80 up would be negative and fail the comparisons
        // below; as unsigned it also gives valid digit indexes.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 0x20 && byte < 0x7F) || (non_ascii == NonAsciiBytes::kept && byte >= 0x80)) {
            shown += c;
        } else {
            constexpr std::string_view kHexDigits = "0123456789abcdef";
            // High half first: ESC, 0x1B, becomes \x1b. DEL (0x7F) is written this way in both
            // modes.
            shown += "\\x";
            shown += kHexDigits[byte >> 4];
            shown += kHexDigits[byte & 0xF];
        }
    }
    return shown;
}

// SYSTEM.CNF of the image open in reader, or empty when there is none or it cannot be read.
std::string read_system_cnf(DiscReader& reader) {
    std::string system_cnf;
    try {
        if (!disc_read_file(reader, "SYSTEM.CNF", system_cnf, kMaxSystemCnfBytes)) {
            return {};
        }
    } catch (const std::bad_alloc&) {
        return {};  // a directory or SYSTEM.CNF that memory cannot hold: as unreadable
    }
    return system_cnf;
}

// A disc of the first PlayStation (its boot line names "cdrom:\", without the 0) or a
// PlayStation Portable disc (UMD_DATA.BIN at its root), open in reader.
bool is_other_console_disc(DiscReader& reader) {
    // The text searched for cannot match inside "cdrom0:\", because the 0 stands between the m and
    // the colon.
    if (read_system_cnf(reader).find("cdrom:\\") != std::string::npos) {
        return true;
    }
    try {
        DiscExtent ignored;
        return disc_find_file(reader, "UMD_DATA.BIN", ignored);
    } catch (const std::bad_alloc&) {
        // Running out of memory proves nothing about the disc, so it counts as not found and the
        // verdict falls back to damaged.
        return false;
    }
}

}  // namespace

std::string disc_text_for_people(std::string_view disc_text) {
    return escaped_for_people(disc_text, NonAsciiBytes::escaped);
}

std::string path_for_people(std::string_view path) { return escaped_for_people(path, NonAsciiBytes::kept); }

std::string disc_boot_file_name(DiscReader& reader) {
    const std::string system_cnf = read_system_cnf(reader);
    constexpr std::string_view kDevicePrefix = "cdrom0:\\";
    // For "BOOT2 = cdrom0:\SCUS_930.16;1" the prefix is found at 8 and is 8 characters long, so
    // the name starts at 16 and ends before the ';', giving SCUS_930.16. The search is
    // case-sensitive, and a name with no terminator runs to the end of the text.
    const std::size_t prefix = system_cnf.find(kDevicePrefix);
    if (prefix == std::string::npos) {
        return {};
    }
    const std::size_t start = prefix + kDevicePrefix.size();
    const std::size_t end = system_cnf.find_first_of(std::string_view(" ;\r\n"), start);
    return system_cnf.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool disc_is_supported(DiscReader& reader, const std::string& path) {
    return disc_open(reader, path) && disc_boot_file_name(reader) == kSupportedBootFile;
}

std::string disc_damaged_message(const std::string& what) {
    return std::string(kLooksDamaged) + " Could not read " + what + ". " + std::string(kMakeTheImageAgain);
}

DiscVerdict disc_verdict(DiscReader& reader, const std::string& path) {
    // The signature is asked first because an archive that did not open as an image would
    // otherwise be reported as damaged.
    switch (file_signature(path)) {
        case FileSignature::archive:
            return {DiscVerdict::Kind::archive, {}};
        case FileSignature::other_console:
            return {DiscVerdict::Kind::other_console, {}};
        case FileSignature::unknown:
            break;
    }
    // Comes before the boot file: a failed open leaves no image to read, but the reader still
    // remembers which part stopped it.
    if (std::string part = disc_unreadable_part(reader); !part.empty()) {
        return {DiscVerdict::Kind::damaged, std::move(part)};
    }
    // Relies on disc_is_supported having said no. The supported name itself would get the sentence
    // for a different game here.
    if (const std::string boot_file = disc_boot_file_name(reader); !boot_file.empty()) {
        return {DiscVerdict::Kind::other_release, what_the_disc_is(boot_file)};
    }
    if (is_other_console_disc(reader)) {
        return {DiscVerdict::Kind::other_console, {}};
    }
    // Also reached when no image is open, since every lookup above then fails. The empty detail
    // selects the general message about boot information.
    return {DiscVerdict::Kind::damaged, {}};
}

std::string disc_wrong_disc_message(const DiscVerdict& verdict) {
    switch (verdict.kind) {
        case DiscVerdict::Kind::other_release:
            return "That disc image is not the right one. " + verdict.detail + std::string(kOnlyTheSupportedRelease);
        case DiscVerdict::Kind::archive:
            return "That file is a compressed archive, not a disc image. " + std::string(kExtractTheImage);
        case DiscVerdict::Kind::other_console:
            return "That file is not a PlayStation 2 disc image." + std::string(kOnlyTheSupportedRelease);
        case DiscVerdict::Kind::damaged:
            // Damaged leaves the switch, as its text depends on whether a part is named.
            break;
    }
    if (!verdict.detail.empty()) {
        return disc_damaged_message(verdict.detail);
    }
    return std::string(kLooksDamaged) + " Its PlayStation 2 boot information could not be read. " +
           std::string(kMakeTheImageAgain);
}

std::string disc_unusable_reason(const DiscVerdict& verdict) {
    switch (verdict.kind) {
        case DiscVerdict::Kind::other_release:
            return verdict.detail;
        case DiscVerdict::Kind::archive:
            return "It is a compressed archive. " + std::string(kExtractTheImage);
        case DiscVerdict::Kind::other_console:
            return "It is not a PlayStation 2 disc image.";
        case DiscVerdict::Kind::damaged:
            // The short form leaves out the detail, so a missing track file is named only in the
            // long message.
            break;
    }
    return std::string(kLooksDamaged);
}

}  // namespace vorn
