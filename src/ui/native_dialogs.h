#pragma once
// ask_choice and choose_disc_image on the system's own dialogs, written against the native
// interface so that their decisions run the same with any.
#include "disc/image_kinds.h"
#include "platform/folders.h"
#include "platform/native_ui.h"
#include "ui/progress_window_control.h"

#include <optional>
#include <string>
#include <vector>

namespace vorn {

// A task dialog with the heading as its main instruction, or the scrolling details dialog with
// the heading (or kCaption) as its caption for a text too large for one, over the progress window
// when it is open; a message box when neither can be shown.
int ask_choice_natively(NativeUi& ui, const ProgressWindow& window, const std::optional<std::string>& heading,
                        const std::string& text, const std::vector<std::string>& buttons, int default_choice);

// The file-open dialog for a disc image, enlarged and centred when it opens, in `initial_folder`
// (UTF-8; empty leaves the folder to the system).
std::string choose_disc_image_natively(NativeUi& ui, const ProgressWindow& window, const std::string& initial_folder);

// Where the file picker opens. Under Wine or Proton the system would open it inside the package
// (a Steam library) or the Wine prefix, and the player's own files are reachable only through
// drive Z:; so there it opens in the Linux home's Downloads folder when that exists, else in the
// home. Elsewhere (`linux_side` empty, as on Windows) the system keeps its choice: "".
std::string disc_picker_start_folder(const std::optional<LinuxUserFolders>& linux_side);

// The file picker's title, shared by every presentation of it with its filters' names
// (disc/image_kinds.h).
inline constexpr const char* kDiscImagePickerTitle =
    "VORN-Cairn2: select your Ornath Warden (USA, SCUS-93016) disc image";

}  // namespace vorn
