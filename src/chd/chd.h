#pragma once
// A read-only decoder of CHD ("Compressed Hunks of Data") images of versions 3, 4 and 5. It
// offers the part of libchdr's interface that the disc reader needs, with libchdr's names and
// error numbering, so that code written against libchdr reads the same here:
//
//   chd_file* chd = nullptr;
//   if (chd_open(path, CHD_OPEN_READ, nullptr, &chd) == CHDERR_NONE) {
//       const chd_header* header = chd_get_header(chd);
//       std::vector<std::uint8_t> hunk(header->hunkbytes);
//       chd_read(chd, 0, hunk.data());
//       chd_close(chd);
//   }
//
// Images that need a parent are refused. A handle is used by one thread at a time; several
// handles on the same file may be used at once from different threads.
#include <cstdint>
#include <filesystem>
#include <memory>

namespace vorn {

class RandomAccessFile;

// libchdr's error codes, in libchdr's order (the values are part of the interface).
enum chd_error {
    CHDERR_NONE,
    CHDERR_NO_INTERFACE,
    CHDERR_OUT_OF_MEMORY,
    CHDERR_INVALID_FILE,
    CHDERR_INVALID_PARAMETER,
    CHDERR_INVALID_DATA,
    CHDERR_FILE_NOT_FOUND,
    CHDERR_REQUIRES_PARENT,
    CHDERR_FILE_NOT_WRITEABLE,
    CHDERR_READ_ERROR,
    CHDERR_WRITE_ERROR,
    CHDERR_CODEC_ERROR,
    CHDERR_INVALID_PARENT,
    CHDERR_HUNK_OUT_OF_RANGE,
    CHDERR_DECOMPRESSION_ERROR,
    CHDERR_COMPRESSION_ERROR,
    CHDERR_CANT_CREATE_FILE,
    CHDERR_CANT_VERIFY,
    CHDERR_NOT_SUPPORTED,
    CHDERR_METADATA_NOT_FOUND,
    CHDERR_INVALID_METADATA_SIZE,
    CHDERR_UNSUPPORTED_VERSION,
    CHDERR_VERIFY_INCOMPLETE,
    CHDERR_INVALID_METADATA,
    CHDERR_INVALID_STATE,
    CHDERR_OPERATION_PENDING,
    CHDERR_NO_ASYNC_OPERATION,
    CHDERR_UNSUPPORTED_FORMAT
};

// Open modes. Only reading is supported.
constexpr int CHD_OPEN_READ = 1;
constexpr int CHD_OPEN_READWRITE = 2;

constexpr std::uint32_t CHD_HEADER_VERSION = 5;
constexpr std::uint32_t CHD_V5_HEADER_SIZE = 124;
constexpr int CHD_SHA1_BYTES = 20;
constexpr int CHD_CODEC_SLOTS = 4;

// A four-character code as CHD stores it: the first character in the most significant byte.
constexpr std::uint32_t chd_make_tag(char a, char b, char c, char d) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(a)) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d));
}

// Compressor codes of the header's four codec slots.
constexpr std::uint32_t CHD_CODEC_NONE = 0;
constexpr std::uint32_t CHD_CODEC_ZLIB = chd_make_tag('z', 'l', 'i', 'b');
constexpr std::uint32_t CHD_CODEC_LZMA = chd_make_tag('l', 'z', 'm', 'a');
constexpr std::uint32_t CHD_CODEC_HUFFMAN = chd_make_tag('h', 'u', 'f', 'f');
constexpr std::uint32_t CHD_CODEC_FLAC = chd_make_tag('f', 'l', 'a', 'c');
constexpr std::uint32_t CHD_CODEC_ZSTD = chd_make_tag('z', 's', 't', 'd');
constexpr std::uint32_t CHD_CODEC_CD_ZLIB = chd_make_tag('c', 'd', 'z', 'l');
constexpr std::uint32_t CHD_CODEC_CD_LZMA = chd_make_tag('c', 'd', 'l', 'z');
constexpr std::uint32_t CHD_CODEC_CD_FLAC = chd_make_tag('c', 'd', 'f', 'l');
constexpr std::uint32_t CHD_CODEC_CD_ZSTD = chd_make_tag('c', 'd', 'z', 's');

// Metadata tags and the text formats of their payloads (printf style; the stored text ends with
// a NUL that its length counts).
constexpr std::uint32_t CHDMETATAG_WILDCARD = 0;
constexpr std::uint32_t CHD_METADATA_FLAG_CHECKSUM = 0x01;
constexpr std::uint32_t HARD_DISK_METADATA_TAG = chd_make_tag('G', 'D', 'D', 'D');
constexpr const char* HARD_DISK_METADATA_FORMAT = "CYLS:%d,HEADS:%d,SECS:%d,BPS:%d";
constexpr std::uint32_t CDROM_OLD_METADATA_TAG = chd_make_tag('C', 'H', 'C', 'D');
constexpr std::uint32_t CDROM_TRACK_METADATA_TAG = chd_make_tag('C', 'H', 'T', 'R');
constexpr const char* CDROM_TRACK_METADATA_FORMAT = "TRACK:%d TYPE:%s SUBTYPE:%s FRAMES:%d";
constexpr std::uint32_t CDROM_TRACK_METADATA2_TAG = chd_make_tag('C', 'H', 'T', '2');
constexpr const char* CDROM_TRACK_METADATA2_FORMAT =
    "TRACK:%d TYPE:%s SUBTYPE:%s FRAMES:%d PREGAP:%d PGTYPE:%s PGSUB:%s POSTGAP:%d";
constexpr std::uint32_t GDROM_OLD_METADATA_TAG = chd_make_tag('C', 'H', 'G', 'T');
constexpr std::uint32_t GDROM_TRACK_METADATA_TAG = chd_make_tag('C', 'H', 'G', 'D');
constexpr const char* GDROM_TRACK_METADATA_FORMAT =
    "TRACK:%d TYPE:%s SUBTYPE:%s FRAMES:%d PAD:%d PREGAP:%d PGTYPE:%s PGSUB:%s POSTGAP:%d";
constexpr std::uint32_t DVD_METADATA_TAG = chd_make_tag('D', 'V', 'D', ' ');

// The header of an open image, as libchdr lays it out for a version 5 file. totalhunks and
// hunkcount are the same value, computed for version 5 (its header does not store it) and stored
// by versions 3 and 4, whose headers are given the same shape: their zlib compression as
// CHD_CODEC_ZLIB in slot 0, the map offset after the header, a unit of one CD frame (2448 bytes)
// for a CD image and of one hunk otherwise, and their flags.
struct chd_header {
    std::uint32_t length;                        // header length in bytes (124 for version 5)
    std::uint32_t version;                       // 3, 4 or 5
    std::uint32_t flags;                         // always 0 for version 5
    std::uint32_t compression[CHD_CODEC_SLOTS];  // codec of each slot, CHD_CODEC_*
    std::uint32_t hunkbytes;                     // bytes of one decoded hunk
    std::uint32_t totalhunks;                    // number of hunks
    std::uint64_t logicalbytes;                  // bytes of data the image represents
    std::uint64_t metaoffset;                    // file offset of the first metadata entry, 0 = none
    std::uint64_t mapoffset;                     // file offset of the hunk map
    std::uint8_t sha1[CHD_SHA1_BYTES];           // SHA-1 of the data and the checksummed metadata
    std::uint8_t rawsha1[CHD_SHA1_BYTES];        // SHA-1 of the data alone
    std::uint8_t parentsha1[CHD_SHA1_BYTES];     // SHA-1 of the parent; all zero = no parent
    std::uint32_t unitbytes;                     // bytes of one addressing unit
    std::uint64_t unitcount;                     // number of units
    std::uint32_t hunkcount;                     // same as totalhunks
};

// An open image. Opaque: only the functions below use it.
struct chd_file;

// Opens filename (UTF-8) for reading. mode must be CHD_OPEN_READ and parent must be null. On
// success *chd receives the handle; on failure *chd is null and the code says why.
chd_error chd_open(const char* filename, int mode, chd_file* parent, chd_file** chd);

// As chd_open, for an image whose file is already open (libchdr's chd_open_file takes a C stream
// instead): path is where it was opened, where chd_open_shared opens it again. The handle owns the
// file, whatever the outcome. CHDERR_INVALID_PARAMETER for a null file.
chd_error chd_open_file(std::unique_ptr<RandomAccessFile> file, const std::filesystem::path& path, int mode,
                        chd_file* parent, chd_file** chd);

// Opens another handle on the image that chd has open, for another thread (not part of
// libchdr's interface). It reads through a file handle and decompressors of its own, and shares
// chd's header and hunk map, which no handle changes and which last as long as any handle that
// shares them: the map is built once, however many handles read the image. chd may be closed
// first. CHDERR_INVALID_FILE when the file at chd's path is no longer the image chd opened.
chd_error chd_open_shared(const chd_file* chd, chd_file** another);

// Closes the handle; null is allowed.
void chd_close(chd_file* chd);

// The header of an open image; valid until chd_close.
const chd_header* chd_get_header(const chd_file* chd);

// Decodes hunk hunknum into buffer, which holds header->hunkbytes bytes.
chd_error chd_read(chd_file* chd, std::uint32_t hunknum, void* buffer);

// Finds the searchindex-th metadata entry with tag searchtag (CHDMETATAG_WILDCARD = any tag),
// copies up to outputlen bytes of its payload to output and reports the full payload length, its
// tag and its flags through the optional out-parameters.
chd_error chd_get_metadata(chd_file* chd, std::uint32_t searchtag, std::uint32_t searchindex, void* output,
                           std::uint32_t outputlen, std::uint32_t* resultlen, std::uint32_t* resulttag,
                           std::uint8_t* resultflags);

// A short English description of an error code, for log lines.
const char* chd_error_string(chd_error err);

}  // namespace vorn
