#pragma once

#include <string>
#include <vector>

namespace engine {

// One problem found in a content file: the file (relative to the content root, e.g.
// "scenes/Gameplay.json"), an RFC 6901 JSON pointer into it ("" for the whole file) and what
// was expected there.
struct ContentError {
    std::string file;
    std::string pointer;
    std::string message;

    // "<file>: <pointer>: <message>".
    std::string ToString() const;

    bool operator==(const ContentError&) const = default;
    // Orders by file, then pointer, then message.
    bool operator<(const ContentError& other) const;
};

// Appends one token to a JSON pointer, escaping '~' and '/' as RFC 6901 requires.
std::string JsonPointerAppend(const std::string& pointer, const std::string& token);
std::string JsonPointerAppend(const std::string& pointer, std::size_t index);

}  // namespace engine
