// libjpeg reports a fatal error by calling error_exit, which by default ends the process:
// ours jumps back to the decoder instead. libtiff's errors go to a handler of the open call.
#include "georef/raster/imagecodecs.h"

#include "core/codepage.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include <jpeglib.h>
// jerror.h after jpeglib.h: it names the warning codes.
#include <jerror.h>
#include <tiffio.h>

namespace qm {

namespace {

Status FileError(const std::string& path, std::string_view why) {
    return Status(1, W1251("Файлът ") + MessageName(path) + W1251(" не може да бъде прочетен: ") + std::string(why));
}

struct tjpegerror {
    jpeg_error_mgr mgr{};
    std::jmp_buf jump{};
    int code = 0;        // libjpeg's message code
    std::string message; // libjpeg's English text
};

void JpegErrorExit(j_common_ptr info) {
    auto* err = reinterpret_cast<tjpegerror*>(info->err);
    char text[JMSG_LENGTH_MAX] = {};
    (*info->err->format_message)(info, text);
    err->code = info->err->msg_code;
    err->message = text;
    std::longjmp(err->jump, 1);
}

// Our sentence for libjpeg's reason (UTF-8), which follows it in brackets.
const char* JpegSentence(int code) {
    switch (code) {
    case JERR_NO_SOI:
    case JERR_INPUT_EMPTY:
        return "файлът не е JPEG изображение";
    case JERR_INPUT_EOF:
    case JWRN_JPEG_EOF:
        return "изображението свършва преди края си";
    case JERR_OUT_OF_MEMORY:
        return "няма достатъчно памет";
    case JERR_ARITH_NOTIMPL:
    case JERR_BAD_PRECISION:
    case JERR_CCIR601_NOTIMPL:
    case JERR_CONVERSION_NOTIMPL:
    case JERR_FRACT_SAMPLE_NOTIMPL:
    case JERR_NOTIMPL:
    case JERR_NOT_COMPILED:
    case JERR_SOF_UNSUPPORTED:
    case JERR_UNKNOWN_MARKER:
        return "този вид JPEG не се поддържа";
    default:
        return "данните на изображението са повредени";
    }
}

Status JpegFailure(const tjpegerror& err) {
    return Status(1, "JPEG: " + W1251(JpegSentence(err.code)) + " (" + err.message + ")");
}

// The bytes of a JPEG stream up to its end marker, found by walking the marker segments and
// the coded data of each scan (where 0xFF is followed only by 0x00 or a restart marker);
// the whole span when no end marker comes. What follows the end is no part of the picture.
size_t JpegStreamBytes(std::span<const uint8_t> b) {
    size_t at = 2; // past the start marker
    while (at + 1 < b.size()) {
        if (b[at] != 0xFF) return b.size(); // not where a marker must be: let the decoder judge
        const uint8_t marker = b[at + 1];
        at += 2;
        if (marker == 0xD9) return at;
        if (marker == 0xFF) { // fill byte
            --at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue; // no length
        if (at + 1 >= b.size()) return b.size();
        at += size_t(b[at]) << 8 | b[at + 1];
        if (marker != 0xDA) continue;
        // Coded data of the scan, up to the next marker that is no restart.
        while (at + 1 < b.size() && !(b[at] == 0xFF && b[at + 1] != 0x00 && !(b[at + 1] >= 0xD0 && b[at + 1] <= 0xD7)))
            ++at;
    }
    return b.size();
}

void JpegMessage(j_common_ptr info, int level) {
    if (level >= 0) return; // trace messages
    // Every warning but the two about the header's labels tells of damaged data (a stream
    // that ends early, a bad code, a marker in the data): the decoder would go on and fill
    // the rest of the picture with grey, so the picture is refused at once.
    const int code = info->err->msg_code;
    if (code == JWRN_ADOBE_XFORM || code == JWRN_JFIF_MAJOR) return;
    JpegErrorExit(info);
}

uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

totherimagereader& OtherReader() {
    static totherimagereader reader;
    return reader;
}

} // namespace

Result<std::string> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Status(1, W1251("Файлът ") + MessageName(path) + W1251(" не може да бъде отворен"));
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return FileError(path, "read error");
    return bytes;
}

namespace {

// Why a picture's claimed size cannot be made; empty when it can.
std::string ClaimedSizeReason(int64_t width, int64_t height, int32_t maxSide) {
    if (width > 0 && height > 0 && width <= maxSide && height <= maxSide) return {};
    return W1251("размерът ") + std::to_string(width) + " x " + std::to_string(height) +
           W1251(" е извън допустимото (до ") + std::to_string(maxSide) + W1251(" точки на страна)");
}

Status CheckClaimedSize(int64_t width, int64_t height, int32_t maxSide, std::string_view format) {
    const std::string reason = ClaimedSizeReason(width, height, maxSide);
    if (reason.empty()) return {};
    return Status(1, std::string(format) + ": " + reason);
}

// A file whose data cannot hold the picture it claims has lost its end or is damaged.
std::string TooSmallReason(int64_t width, int64_t height) {
    return W1251("файлът е твърде малък, за да съдържа изображение ") + std::to_string(width) + " x " +
           std::to_string(height) + W1251(": повреден или отрязан е");
}

Status TooSmallForItsSize(int64_t width, int64_t height, std::string_view format) {
    return Status(1, std::string(format) + ": " + TooSmallReason(width, height));
}

} // namespace

Result<trasterimage> DecodeJpeg(std::span<const uint8_t> bytes, int32_t maxSide) {
    if (bytes.size() < 4) return Status(1, W1251("Непълен JPEG поток"));
    jpeg_decompress_struct info{};
    tjpegerror err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegErrorExit;
    err.mgr.emit_message = JpegMessage;
    // Everything the jump may cross is made before setjmp and freed after it.
    trasterimage image;
    std::vector<uint8_t> row;
    Status refused;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        return JpegFailure(err);
    }
    jpeg_create_decompress(&info);
    // The decoder's own buffers (the coefficients of a progressive picture) stay within
    // what the picture itself may take.
    info.mem->max_memory_to_use = long(std::min<int64_t>(MaxImageBytes(), LONG_MAX));
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    refused = CheckClaimedSize(info.image_width, info.image_height, maxSide, "JPEG");
    if (refused.ok()) {
        // In Huffman coding every block of a component takes at least one bit of the
        // stream (its DC difference), and some component has all its blocks coded. An
        // arithmetic coder can code a plain picture of any size in a few bytes, which no
        // scan or photo is: one bit for every eight blocks is far more than any picture
        // worth placing on a map gets from it, and bounds what a few bytes may claim.
        uint64_t fewest = UINT64_MAX;
        for (int c = 0; c < info.num_components; ++c)
            fewest = std::min<uint64_t>(fewest, uint64_t(info.comp_info[c].width_in_blocks) *
                                                    info.comp_info[c].height_in_blocks);
        // Only the stream up to its end marker codes blocks: bytes padded after it do not.
        const uint64_t blocksPerBit = info.arith_code ? 8 : 1;
        if (fewest > uint64_t(JpegStreamBytes(bytes)) * 8 * blocksPerBit)
            refused = TooSmallForItsSize(info.image_width, info.image_height, "JPEG");
    }
    if (refused.ok()) {
        auto made = trasterimage::Make(info.image_width, info.image_height);
        if (made.ok())
            image = std::move(made.value());
        else
            refused = made.status();
    }
    if (!refused.ok()) {
        jpeg_destroy_decompress(&info);
        return refused;
    }
    jpeg_start_decompress(&info);
    if (info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        return Status(1, W1251("JPEG: неподдържан цветови модел"));
    }
    row.resize(size_t(info.output_width) * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW line = row.data();
        const int32_t y = int32_t(info.output_scanline);
        jpeg_read_scanlines(&info, &line, 1);
        uint32_t* out = &image.pixels[size_t(y) * size_t(image.width)];
        for (int32_t x = 0; x < image.width; ++x)
            out[x] = RgbPixel(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return image;
}

Result<std::string> EncodeJpeg(const trasterimage& image, int quality) {
    if (image.Empty()) return Status(1, W1251("JPEG: празно изображение"));
    jpeg_compress_struct info{};
    tjpegerror err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegErrorExit;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<uint8_t> row(size_t(image.width) * 3);
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return Status(1, W1251("JPEG изображението не може да бъде записано (") + err.message + ")");
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(image.width);
    info.image_height = JDIMENSION(image.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        const uint32_t* in = &image.pixels[size_t(info.next_scanline) * size_t(image.width)];
        for (int32_t x = 0; x < image.width; ++x) {
            row[3 * x] = uint8_t(in[x] >> 16);
            row[3 * x + 1] = uint8_t(in[x] >> 8);
            row[3 * x + 2] = uint8_t(in[x]);
        }
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return out;
}

Result<trasterimage> LoadJpegImage(const std::string& path) {
    auto bytes = ReadWholeFile(path);
    if (!bytes.ok()) return bytes.status();
    auto image = DecodeJpeg(Bytes(bytes.value()), MaxRasterSide);
    if (!image.ok()) return FileError(path, image.status().message());
    return image;
}

namespace {

// Our sentence (UTF-8), then libtiff's reason in brackets when it gave one.
std::string TiffReason(const char* sentence, const std::string& libtiff) {
    return W1251(sentence) + (libtiff.empty() ? std::string() : " (" + libtiff + ")");
}

int TiffErrorHandler(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
    auto* message = static_cast<std::string*>(user);
    if (!message->empty()) return 1; // the first error says most
    char text[512] = {};
    std::vsnprintf(text, sizeof text, fmt, ap);
    // libtiff names the file (UTF-8) as its module: the reason joins a Windows-1251 message.
    *message = MessageName((module ? std::string(module) + ": " : std::string()) + text);
    return 1;
}

int TiffWarningHandler(TIFF*, void*, const char*, const char*, va_list) {
    return 1; // unknown tags and the like: not worth a word
}

// The most bytes one stored byte of a compression decodes to: what each coder can reach at
// best (a run of one value), with some room; compressions not named here get the widest.
uint64_t MostDecodedPerByte(uint16_t compression, uint32_t width) {
    switch (compression) {
    case COMPRESSION_NONE:
        return 1;
    case COMPRESSION_PACKBITS:
        return 64; // 128 bytes from a two-byte run
    case COMPRESSION_LZW:
        // A code of 12 bits stands for a string of at most 4094 bytes only once the table is
        // full, and a full table must be cleared: a run of one value takes a code per byte
        // of growth, about 1340 bytes for each byte of codes.
        return 1400;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
        return 1100; // deflate reaches 1032
    case COMPRESSION_JPEG:
    case COMPRESSION_OJPEG:
        // A bit for every block of 8 x 8 samples in Huffman coding (1024 bytes of RGB from a
        // byte of subsampled colour), eight blocks for a bit in arithmetic coding.
        return 8192;
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
        return std::max<uint64_t>(width, 512); // a row like the one before it takes one bit
    default:
        return 65536;
    }
}

// Pictures that take more memory than this are decoded once before they are made (unless
// stored plain): a coder such as zstd, LZMA, JBIG or CCITT group 4 can claim a huge plain
// picture from a few bytes, so only decoding tells damaged data from such a picture.
int64_t CheckedFirstBytes() {
    return std::min<int64_t>(int64_t(64) << 20, MaxImageBytes() / 8);
}

// Decodes every strip row by row, or every tile, into a scratch buffer of one row or one
// tile: false at the first part that does not decode. The directory is read again after it,
// so that the image is read from its start. A row or tile larger than any picture the
// program may hold is damage: its sides are the file's word, bound by nothing else.
bool DataDecodes(TIFF* tif, uint32_t height) {
    bool decoded = true;
    if (TIFFIsTiled(tif)) {
        const tmsize_t size = TIFFTileSize(tif);
        std::vector<uint8_t> tile;
        if (size <= 0 || int64_t(size) > MaxImageBytes()) return false;
        tile.resize(size_t(size));
        for (uint32_t t = 0; decoded && t < TIFFNumberOfTiles(tif); ++t)
            decoded = TIFFReadEncodedTile(tif, t, tile.data(), size) >= 0;
    } else {
        const tmsize_t size = TIFFScanlineSize(tif);
        if (size <= 0 || int64_t(size) > MaxImageBytes()) return false;
        std::vector<uint8_t> row(static_cast<size_t>(size));
        uint16_t planar = PLANARCONFIG_CONTIG, samples = 1;
        TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
        TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
        const uint16_t planes = planar == PLANARCONFIG_SEPARATE ? samples : 1;
        for (uint16_t plane = 0; decoded && plane < planes; ++plane)
            for (uint32_t y = 0; decoded && y < height; ++y)
                decoded = TIFFReadScanline(tif, row.data(), y, plane) >= 0;
    }
    return TIFFSetDirectory(tif, 0) && decoded;
}

// The image of an open TIFF, refused before anything is made when the size it claims is out
// of bounds or more than its stored data can decode to, when the RGBA reader cannot give
// its kind of picture, or when a large picture's data does not decode.
Result<trasterimage> ReadTiff(TIFF* tif, const std::string& message, int32_t maxSide,
                              const std::function<Status(std::string_view)>& fail) {
    uint32_t width = 0, height = 0;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height))
        return fail(W1251("няма ширина или височина на изображението"));
    // The file's name goes with every refusal (fail adds it).
    if (const std::string why = ClaimedSizeReason(width, height, maxSide); !why.empty()) return fail(why);
    uint16_t compression = COMPRESSION_NONE, bits = 1;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    // What the strips or tiles hold inside the file; overlapping ones count once at most.
    const uint64_t fileSize = TIFFGetSizeProc(tif)(TIFFClientdata(tif));
    const uint32_t parts = TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    uint64_t stored = 0;
    for (uint32_t i = 0; i < parts && stored < fileSize; ++i) {
        const uint64_t offset = TIFFGetStrileOffset(tif, i), count = TIFFGetStrileByteCount(tif, i);
        if (offset < fileSize) stored += std::min(count, fileSize - offset);
    }
    stored = std::min(stored, fileSize);
    // Every pixel has at least one sample.
    const uint64_t fewest = (uint64_t(width) * height * std::max<uint16_t>(bits, 1) + 7) / 8;
    if (fewest / MostDecodedPerByte(compression, width) > stored) return fail(TooSmallReason(width, height));
    char why[1024] = {};
    if (!TIFFRGBAImageOK(tif, why))
        return fail(TiffReason("този вид TIFF не се поддържа", message.empty() ? std::string(why) : message));
    if (compression != COMPRESSION_NONE && int64_t(width) * height * 4 > CheckedFirstBytes() &&
        !DataDecodes(tif, height))
        return fail(TiffReason("данните на изображението са повредени", message));
    auto made = trasterimage::Make(width, height);
    if (!made.ok()) return made.status();
    trasterimage& image = made.value();
    if (!TIFFReadRGBAImageOriented(tif, width, height, image.pixels.data(), ORIENTATION_TOPLEFT, 1))
        return fail(TiffReason("данните на изображението са повредени", message));
    // libtiff gives 0xAABBGGRR; the image keeps 0xFFRRGGBB.
    for (uint32_t& p : image.pixels)
        p = 0xFF000000u | (p & 0x0000FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
    return made;
}

using ttiffoptions = std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)>;

ttiffoptions TiffOptions(std::string& message) {
    ttiffoptions options(TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), TiffErrorHandler, &message);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), TiffWarningHandler, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), tmsize_t(MaxImageBytes()));
    return options;
}

// The bytes of a TIFF in memory, as libtiff reads a file.
struct tmemorytiff {
    std::span<const uint8_t> bytes;
    uint64_t at = 0;
};

tmsize_t MemoryRead(thandle_t handle, void* buffer, tmsize_t size) {
    auto& f = *static_cast<tmemorytiff*>(handle);
    if (size <= 0 || f.at >= f.bytes.size()) return 0;
    const uint64_t n = std::min<uint64_t>(uint64_t(size), f.bytes.size() - f.at);
    std::memcpy(buffer, f.bytes.data() + f.at, n);
    f.at += n;
    return tmsize_t(n);
}

tmsize_t MemoryWrite(thandle_t, void*, tmsize_t) {
    return 0;
}

toff_t MemorySeek(thandle_t handle, toff_t offset, int whence) {
    auto& f = *static_cast<tmemorytiff*>(handle);
    const uint64_t base = whence == SEEK_CUR ? f.at : whence == SEEK_END ? f.bytes.size() : 0;
    f.at = base + offset;
    return f.at;
}

int MemoryClose(thandle_t) {
    return 0;
}

toff_t MemorySize(thandle_t handle) {
    return static_cast<tmemorytiff*>(handle)->bytes.size();
}

int MemoryMap(thandle_t, void**, toff_t*) {
    return 0;
}

void MemoryUnmap(thandle_t, void*, toff_t) {}

} // namespace

Result<trasterimage> LoadTiffImage(const std::string& path) {
    std::string message;
    const ttiffoptions options = TiffOptions(message);
    std::unique_ptr<TIFF, void (*)(TIFF*)> tif(TIFFOpenExt(path.c_str(), "r", options.get()), TIFFClose);
    if (!tif) {
        const std::string name = MessageName(path);
        return Status(1, W1251("Файлът ") + name + W1251(" не може да бъде отворен като TIFF изображение (") +
                             "Unable to open file '" + name + "'" + (message.empty() ? "" : ": " + message) + ")");
    }
    return ReadTiff(tif.get(), message, MaxRasterSide, [&](std::string_view why) { return FileError(path, why); });
}

Result<trasterimage> DecodeTiff(std::span<const uint8_t> bytes, int32_t maxSide) {
    std::string message;
    const ttiffoptions options = TiffOptions(message);
    tmemorytiff file{bytes};
    // "m": no memory mapping of the bytes, which libtiff would take as writable.
    std::unique_ptr<TIFF, void (*)(TIFF*)> tif(TIFFClientOpenExt("memory", "rm", &file, MemoryRead, MemoryWrite,
                                                                 MemorySeek, MemoryClose, MemorySize, MemoryMap,
                                                                 MemoryUnmap, options.get()),
                                               TIFFClose);
    if (!tif) return Status(1, "TIFF: " + TiffReason("файлът не е TIFF изображение или е повреден", message));
    return ReadTiff(tif.get(), message, maxSide,
                    [](std::string_view why) { return Status(1, "TIFF: " + std::string(why)); });
}

Result<trasterimage> DecodeBmp(std::span<const uint8_t> b, int32_t maxSide) {
    const Status bad(1, W1251("Повреден BMP файл"));
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return bad;
    const uint32_t dataOffset = Le32(&b[10]);
    const uint32_t headerSize = Le32(&b[14]);
    if (headerSize < 40 || 14 + uint64_t(headerSize) > b.size()) return bad;
    const int32_t width = int32_t(Le32(&b[18]));
    const int32_t rawHeight = int32_t(Le32(&b[22]));
    const uint16_t bits = Le16(&b[28]);
    const uint32_t compression = Le32(&b[30]);
    uint32_t colours = Le32(&b[46]);
    if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) return bad;
    const bool topDown = rawHeight < 0;
    const int64_t height = topDown ? -int64_t(rawHeight) : rawHeight;
    if (Status s = CheckClaimedSize(width, height, maxSide, "BMP"); !s.ok()) return s;
    const bool fields = compression == 3 && (bits == 16 || bits == 32);
    if (compression != 0 && !fields)
        return Status(1, W1251("Неподдържано компресиране на BMP файл (") + std::to_string(compression) + ")");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return Status(1, W1251("Неподдържан брой битове на пиксел в BMP файл: ") + std::to_string(bits));
    uint32_t rmask = 0x7C00, gmask = 0x03E0, bmask = 0x001F;
    if (bits == 32) rmask = 0xFF0000, gmask = 0xFF00, bmask = 0xFF;
    if (fields) {
        if (b.size() < 14 + 40 + 12) return bad;
        rmask = Le32(&b[54]), gmask = Le32(&b[58]), bmask = Le32(&b[62]);
        if (rmask == 0 || gmask == 0 || bmask == 0) return bad;
    }
    // Rows are padded to 4 bytes; every row must lie in the file before anything is made.
    const uint64_t rowBytes = (uint64_t(width) * bits + 31) / 32 * 4;
    if (dataOffset > b.size() || rowBytes * uint64_t(height) > b.size() - dataOffset) return bad;
    std::vector<uint32_t> palette;
    if (bits <= 8) {
        if (colours == 0 || colours > (1u << bits)) colours = 1u << bits;
        const uint64_t paletteAt = 14 + uint64_t(headerSize);
        if (paletteAt + uint64_t(colours) * 4 > dataOffset) return bad;
        for (uint32_t i = 0; i < colours; ++i) {
            const uint8_t* p = &b[paletteAt + 4 * i];
            palette.push_back(RgbPixel(p[2], p[1], p[0]));
        }
        palette.resize(size_t(1) << bits, RgbPixel(0, 0, 0));
    }
    auto made = trasterimage::Make(width, height);
    if (!made.ok()) return made;
    trasterimage& image = made.value();
    auto channel = [](uint32_t v, uint32_t mask) {
        int shift = 0;
        while (!(mask & 1))
            mask >>= 1, ++shift;
        const uint32_t value = (v >> shift) & mask;
        return uint32_t(value * 255 / mask);
    };
    for (int64_t r = 0; r < height; ++r) {
        const uint8_t* src = &b[dataOffset + size_t(r * int64_t(rowBytes))];
        const int64_t y = topDown ? r : height - 1 - r;
        uint32_t* out = &image.pixels[size_t(y) * size_t(width)];
        for (int32_t x = 0; x < width; ++x) {
            switch (bits) {
            case 1:
                out[x] = palette[(src[x / 8] >> (7 - x % 8)) & 1];
                break;
            case 4:
                out[x] = palette[(src[x / 2] >> (x % 2 ? 0 : 4)) & 15];
                break;
            case 8:
                out[x] = palette[src[x]];
                break;
            case 16: {
                const uint32_t v = Le16(&src[2 * x]);
                out[x] = RgbPixel(channel(v, rmask), channel(v, gmask), channel(v, bmask));
                break;
            }
            case 24:
                out[x] = RgbPixel(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
                break;
            default: {
                const uint32_t v = Le32(&src[4 * x]);
                out[x] = RgbPixel(channel(v, rmask), channel(v, gmask), channel(v, bmask));
            }
            }
        }
    }
    return made;
}

Result<trasterimage> LoadBmpImage(const std::string& path) {
    auto bytes = ReadWholeFile(path);
    if (!bytes.ok()) return bytes.status();
    auto image = DecodeBmp(Bytes(bytes.value()), MaxRasterSide);
    if (!image.ok()) return FileError(path, image.status().message());
    return image;
}

std::string EncodeBmp(const trasterimage& image, int32_t dpix, int32_t dpiy) {
    const uint32_t rowBytes = (uint32_t(image.width) * 3 + 3) / 4 * 4;
    const uint32_t dataSize = rowBytes * uint32_t(image.height);
    std::string out(54, '\0');
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, 54 + dataSize);
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(image.width));
    put32(22, uint32_t(image.height));
    out[26] = 1;
    out[28] = 24;
    put32(34, dataSize);
    put32(38, uint32_t(dpix * 10000.0 / 254 + 0.5));
    put32(42, uint32_t(dpiy * 10000.0 / 254 + 0.5));
    out.reserve(54 + dataSize);
    std::string row(rowBytes, '\0');
    for (int32_t y = image.height - 1; y >= 0; --y) {
        for (int32_t x = 0; x < image.width; ++x) {
            const uint32_t p = image.At(x, y);
            row[3 * x] = char(p & 0xFF);
            row[3 * x + 1] = char((p >> 8) & 0xFF);
            row[3 * x + 2] = char((p >> 16) & 0xFF);
        }
        out += row;
    }
    return out;
}

void SetOtherImageReader(totherimagereader reader) {
    OtherReader() = std::move(reader);
}

Result<trasterimage> LoadOtherImage(const std::string& path) {
    if (!OtherReader()) return Status(1, W1251("Файлът не може да бъде отворен"));
    return OtherReader()(path);
}

bool ReadJfifDensity(std::span<const uint8_t> head, int32_t& dpix, int32_t& dpiy) {
    const size_t n = std::min<size_t>(head.size(), 50);
    for (size_t j = 0; j + 5 <= n; ++j) {
        if (std::memcmp(&head[j], "JFIF\0", 5) != 0) continue;
        // Unit at J + 7, then two big-endian densities: all five bytes must be there.
        if (j + 12 > n) return false;
        const uint8_t unit = head[j + 7];
        const int32_t x = head[j + 8] << 8 | head[j + 9];
        const int32_t y = head[j + 10] << 8 | head[j + 11];
        auto dpi = [unit](int32_t d) {
            int32_t v = unit == 2 ? int32_t(std::lround(d * 25.4 / 10)) : unit == 1 ? d : 0;
            return v < 1 ? 300 : v;
        };
        dpix = dpi(x);
        dpiy = dpi(y);
        return true;
    }
    return false;
}

bool ReadBmpResolution(std::span<const uint8_t> head, int32_t& dpix, int32_t& dpiy) {
    if (head.size() < 54 || head[0] != 'B' || head[1] != 'M') return false;
    auto dpi = [](int32_t ppm) {
        const int32_t v = int32_t(std::lround(ppm * 25.4 / 1000));
        return v < 1 ? 300 : v;
    };
    dpix = dpi(int32_t(Le32(&head[14 + 24])));
    dpiy = dpi(int32_t(Le32(&head[14 + 28])));
    return true;
}

} // namespace qm
