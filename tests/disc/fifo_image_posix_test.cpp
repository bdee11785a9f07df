// A FIFO given as the disc image (with --iso, in iso.cfg, or met by the search) is refused at
// once: opening one for reading would wait for a writer that never comes.
#include "disc/disc_identification.h"
#include "disc/disc_reader.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

namespace vorn {
namespace {

TEST(FifoImage, IsRefusedWithoutWaitingForAWriter) {
    const test::TempFolder folder("vorn-fifo");
    DiscReader reader(disc_reader_settings_of_this_process());
    for (const char* name : {"image.iso", "image.chd"}) {
        SCOPED_TRACE(name);
        const std::string path = (folder.path() / name).string();
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        auto check = std::async(std::launch::async, [&] { return disc_is_supported(reader, path); });
        if (check.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << "the check waits for a writer";
            ::close(::open(path.c_str(), O_WRONLY));  // lets the waiting open go on
        }
        EXPECT_FALSE(check.get());
    }
}

}  // namespace
}  // namespace vorn
