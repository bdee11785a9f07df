#pragma once
// Telling the supported release of the game from every other disc, by the boot file name that
// the disc's SYSTEM.CNF names (which carries the disc's serial).
#include "disc/disc_reader.h"

#include <string>
#include <string_view>

namespace vorn {

// The boot file name of the image open in reader (e.g. "SCUS_930.16"): the text after
// "cdrom0:\" in SYSTEM.CNF up to a space, ';', CR or LF. Empty when no image is open or it
// cannot be read (memory for it included).
std::string disc_boot_file_name(DiscReader& reader);

// Opens the image at path (UTF-8) and tells whether it is the supported release. An image that
// opened stays open whatever the answer; the next disc_open or disc_close closes it.
bool disc_is_supported(DiscReader& reader, const std::string& path);

// Text read from a disc as it may be shown to people: every byte outside printable ASCII (an ESC
// that a terminal would obey, say) written as \xNN.
std::string disc_text_for_people(std::string_view disc_text);

// A path (UTF-8) that the launcher did not get from the player, as it may be shown: control
// characters in its names written as \xNN; letters beyond ASCII stay.
std::string path_for_people(std::string_view path);

// Why a file that disc_is_supported turned down cannot be used.
struct DiscVerdict {
    enum class Kind {
        damaged,        // it does not open, or its boot information cannot be read
        other_release,  // another release of this game, or another PlayStation 2 game
        archive,        // a compressed archive, which holds the image rather than being one
        other_console,  // a disc image or game file of another console
    };
    Kind kind = Kind::damaged;
    // damaged: the image's file that is missing or cut short, when that is why (else empty);
    // other_release: the sentence that says what the disc is instead.
    std::string detail;
};

// The verdict on the file at path (UTF-8), right after disc_is_supported said no for it: its
// first bytes tell an archive or another console's game file whatever the file is named;
// otherwise the image open in reader (or none) tells what it is.
DiscVerdict disc_verdict(DiscReader& reader, const std::string& path);

// The message for the user about a file given or chosen that cannot be used: what it is instead,
// or that it looks damaged, naming the image's file that is missing or cut short when that is why
// it did not open.
std::string disc_wrong_disc_message(const DiscVerdict& verdict);

// The same verdict in a sentence or two, for a list of files that were found but cannot be used.
std::string disc_unusable_reason(const DiscVerdict& verdict);

// The message for an image that looks incomplete or damaged, naming what could not be read
// (a file on the disc, "the boot file", or a track file of the image).
std::string disc_damaged_message(const std::string& what);

}  // namespace vorn
