// libFuzzer target: an input script's text, parsed as --input parses it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/input/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    engine::InputScript::Parse(text, "fuzz.json", error);
    return 0;
}
