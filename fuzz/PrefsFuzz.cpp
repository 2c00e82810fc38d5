// libFuzzer target: opening a preferences store from whatever bytes lie in its file and its
// write-ahead log, then reading, setting and closing it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/prefs/Prefs.h"

namespace {

namespace fs = std::filesystem;

void WriteBytes(const fs::path& file, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path dir =
        fs::temp_directory_path() / ("burrow-fuzz-prefs-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path store = dir / "prefs.sqlite3";
    // The first two bytes say where the store ends and its -wal begins.
    std::size_t split = size;
    if (size >= 2) {
        split = std::min<std::size_t>(size - 2, (std::size_t{data[0]} << 8 | data[1]) * 16);
        data += 2;
        size -= 2;
    }
    WriteBytes(store, data, split);
    if (split < size) WriteBytes(dir.string() + "/prefs.sqlite3-wal", data + split, size - split);
    engine::Prefs::Open(store.string());
    for (const engine::PrefEntry& e : engine::Prefs::All())
        engine::Prefs::SetInt(e.key, e.isFloat ? 1 : e.intValue + 1);
    engine::Prefs::SetFloat("Fuzz", 0.5f);
    engine::Prefs::Close();
    return 0;
}
