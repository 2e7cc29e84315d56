// A file whose name has letters outside Windows-1251 is named in the readers' messages as
// the file dialog shows it. Here because this target links the forest map, picture and
// exchange file readers together.
#include "georef/raster/imagecodecs.h"
#include "map/forest/afile.h"
#include "mapio/forestmap/forestmap.h"
#include "tests/cadastre/cadfile/cadfilefixture.h"

#include <functional>

namespace qm::test {
namespace {

class ShownNames : public CadFileTest {};

// Every "{}" of the text replaced by the name.
std::string WithName(std::string text, const std::string& name) {
    for (size_t at = text.find("{}"); at != std::string::npos; at = text.find("{}", at + name.size()))
        text.replace(at, 2, name);
    return text;
}

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

TEST_F(ShownNames, DamagedFilesAreNamedWithEveryLetter) {
    const std::filesystem::path folder = dir.path / "日本";
    std::filesystem::create_directories(folder);
    struct tcase {
        const char* file;
        std::string bytes;
        // The reader's message (Windows-1251) for the file.
        std::function<std::string(const std::string& path)> read;
        const char* start; // UTF-8, "{}" for the name
        size_t names;      // how many times the message names the file
    };
    const tcase cases[] = {
        {"пусто_日本.A", "",
         [&](const std::string& path) {
             DialogsScope scope(dialogs);
             tafile doc(nullptr);
             EXPECT_FALSE(LoadFromFile(doc, path, nullptr, 0, 0, false, false));
             return dialogs.asked.empty() ? std::string() : dialogs.asked.back().text;
         },
         "Файлът {} е повреден, ред 1: неочакван край на файла (заглавие)", 1},
        {"снимка_日本.jpg", "not a jpeg at all",
         [](const std::string& path) { return LoadJpegImage(path).status().message(); },
         "Файлът {} не може да бъде прочетен: JPEG: файлът не е JPEG изображение (", 1},
        // libtiff's own reason names the file too.
        {"снимка_日本.tif", "not a tiff",
         [](const std::string& path) { return LoadTiffImage(path).status().message(); },
         "Файлът {} не може да бъде отворен като TIFF изображение (Unable to open file '{}': {}: ", 3},
        {"кадастър_日本.cad", "",
         [&](const std::string& path) {
             tafilec doc(nullptr, tsinglerect{0, 0, 100, 100});
             return Open(doc, path).status().message();
         },
         "{}: Файлът е повреден: липсва блок HEADER. Нищо не е прочетено.", 1},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = (folder / c.file).string();
        WriteBytes(path, c.bytes);
        const std::string shown = Win1251ToUtf8(c.read(path));
        EXPECT_EQ(shown.rfind(WithName(c.start, path), 0), 0u) << shown;
        EXPECT_EQ(Occurrences(shown, path), c.names) << shown;
    }
}

} // namespace
} // namespace qm::test
