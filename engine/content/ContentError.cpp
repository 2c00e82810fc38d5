/*
 * Formats, orders and locates content errors. The pointer helpers extend a location by one token
 * at a time, escaping names so that a key containing a slash still reads as one token.
 */
#include "engine/content/ContentError.h"

#include <tuple>

namespace engine {

std::string ContentError::ToString() const {
    return file + ": " + pointer + ": " + message;
}

bool ContentError::operator<(const ContentError& other) const {
    return std::tie(file, pointer, message) < std::tie(other.file, other.pointer, other.message);
}

std::string JsonPointerAppend(const std::string& pointer, const std::string& token) {
    std::string out = pointer;
    out.reserve(pointer.size() + token.size() + 1);
    out += '/';
    // Escaping in a single pass keeps a new '~' from being escaped again: "a/b~" becomes "a~1b~0".
    for (char c : token) {
        if (c == '~') {
            out += "~0";
        } else if (c == '/') {
            out += "~1";
        } else {
            out += c;
        }
    }
    return out;
}

std::string JsonPointerAppend(const std::string& pointer, std::size_t index) {
    return pointer + '/' + std::to_string(index);
}

}  // namespace engine
