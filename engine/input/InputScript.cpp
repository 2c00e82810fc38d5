/*
 * Reads a JSON input script into a list of timed mouse, touch and drag entries sorted by frame.
 * Load reads the file within a size limit and hands the text to Parse, which checks it with
 * PointerSax, builds the document and reads it through ScriptReader, where the first error wins.
 * Coordinate spaces live in one process-wide registry, and entries store only an index into it. A
 * space must therefore be registered before a script that names it is parsed.
 */
#include "engine/input/InputScript.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/content/ContentError.h"
#include "engine/content/FieldCodec.h"

namespace engine {

namespace {

using json = nlohmann::json;
using Entry = InputScript::Entry;

// Counts objects and arrays open at the same time: the 32nd nested one is accepted, the 33rd
// refused.
constexpr std::size_t kMaxDepth = 32;

struct SpaceEntry {
    std::string name;
    InputScript::SpaceMapper mapper = nullptr;
};

// An entry's position is the number scripts store, so entries are never removed or reordered.
// Index 0 is "screen", whose mapper stays null because its points are already pixels. The list is
// built on first use, so registration also works during static initialisation.
std::vector<SpaceEntry>& Spaces() {
    static std::vector<SpaceEntry> spaces{{"screen", nullptr}};
    return spaces;
}

std::string SpaceList() {
    std::string list;
    for (const SpaceEntry& s : Spaces())
        list += (list.empty() ? "\"" : ", \"") + s.name + "\"";
    return list;
}

// "line L, column C" of a byte offset.
std::string Where(const std::string& text, std::size_t byte) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// A first pass over the text that follows the JSON pointer of every value, so that a number
// beyond double range (which the parser refuses) is reported where it stands, and that nesting
// no script needs is refused before a document is built.
class PointerSax {
public:
    // Keeps a reference, so the text must outlive this object.
    explicit PointerSax(const std::string& text) : text_(text) {}

    std::string pointer;  // of the value that failed
    std::string message;  // empty while all is well

    // The parser stops as soon as a callback returns false; scalar values only need counting, so
    // they return true.
    bool null() { return Value(); }
    bool boolean(bool) { return Value(); }
    bool number_integer(json::number_integer_t) { return Value(); }
    bool number_unsigned(json::number_unsigned_t) { return Value(); }
    bool number_float(json::number_float_t, const json::string_t&) { return Value(); }
    bool string(json::string_t&) { return Value(); }
    bool binary(json::binary_t&) { return Value(); }
    bool start_object(std::size_t) { return Open(false); }
    // start_object has already pushed a level, so back() is the object this key belongs to. The
    // key stays there while its value is read, which is what Here() relies on.
    bool key(json::string_t& k) {
        stack_.back().key = k;
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(true); }
    bool end_array() { return Close(); }
    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& e) {
        // 406 is the library's id for number overflow; other errors are reported by line and
        // column instead of by pointer.
        if (e.id == 406) {
            // A number too large for a double: name it by its place and its first digits.
            pointer = Here();
            // Only tokens over 24 characters are cut, to 20 plus three dots, so the shown text is
            // never longer than 24.
            const std::string shown = token.size() > 24 ? token.substr(0, 20) + "..." : token;
            message = "expected a number within double range, got " + shown;
            if (pointer.empty()) pointer = "(root)";
            return false;
        }
        std::string what = e.what();
        // nlohmann repeats the position in its own words; keep only the reason.
        if (const auto colon = what.rfind(": "); colon != std::string::npos)
            what = what.substr(colon + 2);
        // The position counts characters read, so the last one read is at position - 1; the test
        // for 0 keeps the unsigned subtraction from wrapping.
        pointer = Where(text_, position == 0 ? 0 : position - 1);
        message = "invalid JSON (" + what + ")";
        return false;
    }

private:
    // An array level uses index and an object level uses key; the other field is left at its
    // default.
    struct Level {
        bool array = false;
        std::size_t index = 0;
        std::string key;
    };

    // The pointer of the value being read now.
    std::string Here() const {
        // Joins one step per open level. For an overflowing number in {"frames":[{"frame":1e999}]}
        // the levels hold key frames, index 0 and key frame, which gives /frames/0/frame.
        std::string p;
        for (const Level& l : stack_)
            p = l.array ? JsonPointerAppend(p, l.index) : JsonPointerAppend(p, l.key);
        return p;
    }
    bool Value() {
        // The index moves on only after an element is complete, so while an element is being read
        // it is that element's own position.
        if (!stack_.empty() && stack_.back().array) ++stack_.back().index;
        return true;
    }
    bool Open(bool array) {
        // Tested before the push, so Here() names the container that is refused and not something
        // inside it.
        if (stack_.size() >= kMaxDepth) {
            pointer = Here();
            if (pointer.empty()) pointer = "(root)";
            message = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
            return false;
        }
        stack_.push_back(Level{array, 0, {}});
        return true;
    }
    bool Close() {
        // The pop comes first, so that Value() counts the finished container as one element of its
        // parent array.
        stack_.pop_back();
        return Value();
    }

    const std::string& text_;
    std::vector<Level> stack_;
};

// Reports the first problem; everything else reads through it.
class ScriptReader {
public:
    explicit ScriptReader(std::string fileName) : file_(std::move(fileName)) {}

    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

    void Fail(const std::string& pointer, const std::string& message) {
        // Later problems are often consequences of the first, so they are dropped. Callers may
        // carry on after a failure as long as failed() is checked before the results are used.
        if (failed()) return;
        error_ =
            file_ + ": " + (pointer.empty() ? std::string("(root)") : pointer) + ": " + message;
    }

    // Returns nothing: an unknown key shows up only through failed(), while the caller goes on
    // reading the rest.
    void Keys(const json& object, const std::string& pointer,
              std::initializer_list<const char*> allowed) {
        for (auto it = object.begin(); it != object.end(); ++it) {
            const bool known = std::any_of(allowed.begin(), allowed.end(),
                                           [&](const char* k) { return it.key() == k; });
            if (!known)
                Fail(JsonPointerAppend(pointer, it.key()), "unknown key \"" + it.key() + "\"");
        }
    }

    // A coordinate: a finite number of at most kMaxCoordinate in magnitude.
    bool Coordinate(const json& value, const std::string& where, float& out) {
        if (!value.is_number()) {
            Fail(where, "expected a number, got " + JsonKind(value));
            return false;
        }
        // Checked as a double, before narrowing to float, so that rounding cannot bring a value
        // just over the limit back within it. The message spells the bounds out, so they have to
        // change together with kMaxCoordinate.
        const double d = value.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > InputScript::kMaxCoordinate) {
            Fail(where, "expected a number from -1000000 to 1000000, got " + value.dump());
            return false;
        }
        out = static_cast<float>(d);
        return true;
    }

    bool Number(const json& object, const char* key, const std::string& pointer, float& out) {
        const auto it = object.find(key);
        if (it == object.end()) {
            Fail(pointer, std::string("missing \"") + key + "\" (a number)");
            return false;
        }
        // Plain joining is enough because the keys passed here are fixed names with no character a
        // JSON pointer must escape.
        return Coordinate(*it, pointer + "/" + key, out);
    }

    // An integer from min to max; absent keys give fallback when one is allowed.
    bool Integer(const json& object, const char* key, const std::string& pointer, std::int64_t min,
                 std::int64_t max, std::int64_t& out, const std::int64_t* fallback = nullptr) {
        const auto it = object.find(key);
        if (it == object.end()) {
            // An absent key takes the fallback as it is, without the range check.
            if (fallback != nullptr) {
                out = *fallback;
                return true;
            }
            Fail(pointer, std::string("missing \"") + key + "\"");
            return false;
        }
        const std::string where = pointer + "/" + key;
        const std::string expected =
            "expected an integer from " + std::to_string(min) + " to " + std::to_string(max);
        if (!it->is_number()) {
            Fail(where, expected + ", got " + JsonKind(*it));
            return false;
        }
        // Reading through double accepts 3.0 as 3, while 3.5 fails the floor test. The range test
        // must stay ahead of the cast to int64, since converting a double that does not fit is
        // undefined.
        const double d = it->get<double>();
        if (!std::isfinite(d) || std::floor(d) != d || d < static_cast<double>(min) ||
            d > static_cast<double>(max)) {
            Fail(where, expected + ", got " + it->dump());
            return false;
        }
        out = static_cast<std::int64_t>(d);
        return true;
    }

    bool Point(const json& object, const char* key, const std::string& pointer, Vector2& out) {
        const auto it = object.find(key);
        const std::string where = pointer + "/" + key;
        if (it == object.end()) {
            Fail(pointer, std::string("missing \"") + key + "\" ([x, y])");
            return false;
        }
        if (!it->is_array() || it->size() != 2) {
            Fail(where, "expected [x, y], got " + JsonKind(*it));
            return false;
        }
        // y is read only if x was good, so on failure out may hold a new x and an old y; callers
        // drop the point then.
        return Coordinate((*it)[0], where + "/0", out.x) &&
               Coordinate((*it)[1], where + "/1", out.y);
    }

    // The "space" of an object, or fallback when it has none.
    bool Space(const json& object, const std::string& pointer, std::uint8_t fallback,
               std::uint8_t& out) {
        // Set before the lookup, so an object without "space" succeeds with the fallback. The
        // fallback is passed by value, so callers may pass the same variable for both.
        out = fallback;
        const auto it = object.find("space");
        if (it == object.end()) return true;
        const std::vector<SpaceEntry>& spaces = Spaces();
        // A value that is not a string never enters the loop and ends in the same error as an
        // unknown name.
        for (std::size_t i = 0; i < spaces.size() && it->is_string(); ++i) {
            if (spaces[i].name == it->get<std::string>()) {
                // The index fits a byte because RegisterSpace stops adding at 256 entries, the
                // last of them at index 255.
                out = static_cast<std::uint8_t>(i);
                return true;
            }
        }
        Fail(JsonPointerAppend(pointer, "space"),
             "expected one of " + SpaceList() + ", got " + it->dump());
        return false;
    }

private:
    std::string file_;
    std::string error_;
};

// Names match exactly, including case; out is left alone when none does.
bool ParsePhase(const std::string& name, TouchPhase& out) {
    static const std::pair<const char*, TouchPhase> kPhases[] = {
        {"Began", TouchPhase::Began},           {"Moved", TouchPhase::Moved},
        {"Stationary", TouchPhase::Stationary}, {"Ended", TouchPhase::Ended},
        {"Canceled", TouchPhase::Canceled},
    };
    for (const auto& [n, p] : kPhases) {
        if (name == n) {
            out = p;
            return true;
        }
    }
    return false;
}

// One mouse object can yield two entries, a position and a button. The position is pushed first
// and the later sort is stable, so the pointer reaches its place before the button changes.
void ReadMouse(const json& m, Entry base, const std::string& ptr, ScriptReader& r,
               std::vector<Entry>& out) {
    r.Keys(m, ptr, {"x", "y", "button", "down", "space"});
    const bool hasX = m.contains("x"), hasY = m.contains("y");
    const bool hasButton = m.contains("button"), hasDown = m.contains("down");
    // Once both pair checks have passed, hasX stands for x and y together, and hasButton for
    // button and down.
    if (hasX != hasY) {
        r.Fail(ptr, std::string("missing \"") + (hasX ? "y" : "x") + "\" (x and y go together)");
        return;
    }
    if (hasButton != hasDown) {
        r.Fail(ptr, std::string("missing \"") + (hasButton ? "down" : "button") +
                        "\" (button and down go together)");
        return;
    }
    if (!hasX && !hasButton) {
        r.Fail(ptr, "a mouse event needs \"x\" and \"y\", or \"button\" and \"down\"");
        return;
    }
    // Resolved before either entry is copied from base, so both carry the same space.
    if (!r.Space(m, ptr, base.space, base.space)) return;
    if (hasX) {
        Entry e = base;
        e.kind = Entry::Kind::MousePosition;
        if (!r.Number(m, "x", ptr, e.position.x) || !r.Number(m, "y", ptr, e.position.y)) return;
        out.push_back(e);
    }
    if (hasButton) {
        Entry e = base;
        e.kind = Entry::Kind::MouseButton;
        std::int64_t button = 0;
        if (!r.Integer(m, "button", ptr, 0, 2, button)) return;
        e.id = static_cast<int>(button);
        // Indexing a const json object needs the key to exist; the pair check above ensures that
        // "down" does.
        if (!m["down"].is_boolean()) {
            r.Fail(ptr + "/down", "expected true or false, got " + JsonKind(m["down"]));
            return;
        }
        e.down = m["down"].get<bool>();
        out.push_back(e);
    }
}

void ReadTouch(const json& t, Entry e, const std::string& ptr, ScriptReader& r,
               std::vector<Entry>& out) {
    r.Keys(t, ptr, {"id", "phase", "x", "y", "space"});
    e.kind = Entry::Kind::Touch;
    // The finger id is optional; scripts with a single finger can leave it out and get 0.
    const std::int64_t zero = 0;
    std::int64_t id = 0;
    if (!r.Integer(t, "id", ptr, 0, 1000000, id, &zero)) return;
    e.id = static_cast<int>(id);
    const auto phase = t.find("phase");
    if (phase == t.end()) {
        r.Fail(ptr, "missing \"phase\" (Began, Moved, Stationary, Ended or Canceled)");
        return;
    }
    // The string test must come first, because get<std::string>() throws on any other type and
    // nothing here catches it.
    if (!phase->is_string() || !ParsePhase(phase->get<std::string>(), e.phase)) {
        r.Fail(ptr + "/phase", "unknown phase " + phase->dump() +
                                   "; expected Began, Moved, Stationary, Ended or Canceled");
        return;
    }
    if (!r.Space(t, ptr, e.space, e.space)) return;
    if (!r.Number(t, "x", ptr, e.position.x) || !r.Number(t, "y", ptr, e.position.y)) return;
    out.push_back(e);
}

// Adds one entry for the whole drag. The cap on frames depends on the start: a drag at frame 10
// may take at most kMaxFrame - 11 frames to arrive, and one starting at kMaxFrame - 1 has an upper
// limit of 0, so no length is accepted.
void ReadDrag(const json& d, Entry e, const std::string& ptr, ScriptReader& r,
              std::vector<Entry>& out) {
    r.Keys(d, ptr, {"from", "to", "frames", "with", "id", "space"});
    e.kind = Entry::Kind::Drag;
    if (!r.Point(d, "from", ptr, e.position) || !r.Point(d, "to", ptr, e.to)) return;
    // The release comes one frame after arriving, and must still be a frame a script may use.
    if (!r.Integer(d, "frames", ptr, 1, InputScript::kMaxFrame - e.frame - 1, e.frames)) return;
    if (const auto with = d.find("with"); with != d.end()) {
        // A "with" that is not a string equals neither name and so reaches the error; without the
        // key the drag is a mouse drag.
        if (*with == "touch") {
            e.touch = true;
        } else if (*with != "mouse") {
            r.Fail(ptr + "/with", "expected \"mouse\" or \"touch\", got " + with->dump());
            return;
        }
    }
    const std::int64_t zero = 0;
    std::int64_t id = 0;
    if (!r.Integer(d, "id", ptr, 0, 1000000, id, &zero)) return;
    // Must follow the reading of "with", which decides e.touch. A mouse drag thus always keeps the
    // default id 0.
    if (!e.touch && d.contains("id")) {
        r.Fail(ptr + "/id", "\"id\" names a finger; a mouse drag uses button 0");
        return;
    }
    e.id = static_cast<int>(id);
    if (!r.Space(d, ptr, e.space, e.space)) return;
    out.push_back(e);
}

}  // namespace

void InputScript::RegisterSpace(const std::string& name, SpaceMapper mapper) {
    std::vector<SpaceEntry>& spaces = Spaces();
    // Starts at 1 so that "screen" cannot be given a mapper. Registering a known name again swaps
    // the mapper in place, and scripts already parsed keep a valid index and use the new one.
    for (std::size_t i = 1; i < spaces.size(); ++i) {
        if (spaces[i].name == name) {
            spaces[i].mapper = mapper;
            return;
        }
    }
    // A new name is dropped without notice once 256 spaces exist; a script that uses it then fails
    // to parse.
    if (name == "screen" || spaces.size() > 255) return;
    spaces.push_back(SpaceEntry{name, mapper});
}

// Space 0 passes the point through unchanged. An unknown index or a null mapper returns false and
// leaves pixel untouched; otherwise the mapper's own result decides.
bool InputScript::PlacePoint(std::uint8_t space, Vector2 point, Vector2& pixel) {
    const std::vector<SpaceEntry>& spaces = Spaces();
    if (space == 0) {
        pixel = point;
        return true;
    }
    if (space >= spaces.size() || spaces[space].mapper == nullptr) return false;
    return spaces[space].mapper(point, pixel);
}

// An index out of range reads as "screen". The reference points into the registry, so it holds
// only until RegisterSpace adds another space.
const std::string& InputScript::SpaceName(std::uint8_t space) {
    const std::vector<SpaceEntry>& spaces = Spaces();
    return spaces[space < spaces.size() ? space : 0].name;
}

std::optional<InputScript> InputScript::Load(const std::string& path, std::string& error) {
    // Opened without blocking, so that a FIFO with no writer cannot hold the program, and
    // checked on the open descriptor, so that what is read is what was checked.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = path + ": cannot open the input script (" + std::strerror(errno) + ")";
        return std::nullopt;
    }
    // Closes the descriptor on every return below, errors included.
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = path + ": not a regular file (a folder, FIFO or device); an input script is a file";
        return std::nullopt;
    }
    // Whole mebibytes, rounded down by the integer division.
    const std::string limit = std::to_string(kMaxFileBytes / (1 << 20)) + " MiB";
    // Refuses a large file before any of it is read, and bounds the reserve below.
    if (st.st_size > kMaxFileBytes) {
        error = path + ": " + std::to_string(st.st_size) + " bytes, more than the " + limit +
                " an input script may have";
        return std::nullopt;
    }
    std::string text;
    text.reserve(static_cast<std::size_t>(st.st_size));
    char chunk[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        // A signal that interrupts the read is not an error; the same read is simply tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = path + ": cannot read the input script (" + std::strerror(errno) + ")";
            return std::nullopt;
        }
        // Zero bytes mean end of file; the loop relies on this and not on st_size, so a file that
        // shrank is read to its real end.
        if (n == 0) break;
        // A file that grows while it is read is refused at the limit.
        if (text.size() + static_cast<std::size_t>(n) > static_cast<std::size_t>(kMaxFileBytes)) {
            error = path + ": more than the " + limit + " an input script may have";
            return std::nullopt;
        }
        text.append(chunk, static_cast<std::size_t>(n));
    }
    return Parse(text, path, error);
}

std::optional<InputScript> InputScript::Parse(const std::string& text, const std::string& fileName,
                                              std::string& error) {
    {
        PointerSax sax(text);
        // The result can be ignored because every callback that returns false also sets message.
        json::sax_parse(text, &sax);
        if (!sax.message.empty()) {
            error = fileName + ": " + sax.pointer + ": " + sax.message;
            return std::nullopt;
        }
    }
    // The text is parsed a second time, now into a document, only after the first pass has
    // accepted its depth and its numbers.
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {
        // The first pass refuses everything the parser does; this is a last guard.
        error = fileName + ": invalid JSON (" + e.what() + ")";
        return std::nullopt;
    }
    ScriptReader r(fileName);
    std::vector<Entry> entries;
    // Both stay 0 when the script gives no "screen".
    int screenWidth = 0, screenHeight = 0;
    if (!doc.is_object()) {
        r.Fail("", "expected an object with \"frames\", got " + JsonKind(doc));
    } else {
        r.Keys(doc, "", {"frames", "space", "screen"});
        std::uint8_t scriptSpace = 0;
        // The result is not needed: a bad space is recorded in r, and the checks of r.failed()
        // below skip the rest.
        r.Space(doc, "", 0, scriptSpace);
        if (const auto screen = doc.find("screen"); screen != doc.end() && !r.failed()) {
            if (!screen->is_array() || screen->size() != 2) {
                r.Fail("/screen", "expected [width, height] in pixels, got " + JsonKind(*screen));
            } else {
                // Wraps the pair in an object so that Integer can read each part by key. A bad
                // width is therefore reported at /screen/w, not /screen/0.
                const json size{{"w", (*screen)[0]}, {"h", (*screen)[1]}};
                std::int64_t w = 0, h = 0;
                if (r.Integer(size, "w", "/screen", 1, 100000, w) &&
                    r.Integer(size, "h", "/screen", 1, 100000, h)) {
                    screenWidth = static_cast<int>(w);
                    screenHeight = static_cast<int>(h);
                }
            }
        }
        const auto frames = doc.find("frames");
        // The empty branch keeps the first error and skips the events.
        if (r.failed()) {
        } else if (frames == doc.end()) {
            r.Fail("", "missing \"frames\" (an array of events)");
        } else if (!frames->is_array()) {
            r.Fail("/frames", "expected an array of events, got " + JsonKind(*frames));
        } else if (frames->size() > kMaxEntries) {
            r.Fail("/frames", std::to_string(frames->size()) + " events, more than the " +
                                  std::to_string(kMaxEntries) + " a script may have");
        } else {
            // A starting size only: mouse events with both a point and a button add two entries
            // each, so the vector may still grow.
            entries.reserve(frames->size());
            for (std::size_t i = 0; i < frames->size() && !r.failed(); ++i) {
                const json& item = (*frames)[i];
                const std::string ptr = "/frames/" + std::to_string(i);
                if (!item.is_object()) {
                    r.Fail(ptr, "expected an event object, got " + JsonKind(item));
                    break;
                }
                r.Keys(item, ptr, {"frame", "mouse", "touch", "drag"});
                Entry base;
                // The script's own space is the default for each event; an event's "space"
                // overrides it.
                base.space = scriptSpace;
                base.order = static_cast<std::uint32_t>(entries.size());
                if (!r.Integer(item, "frame", ptr, 1, kMaxFrame, base.frame)) break;
                const int kinds = static_cast<int>(item.contains("mouse")) +
                                  static_cast<int>(item.contains("touch")) +
                                  static_cast<int>(item.contains("drag"));
                // None of the three and more than one are both refused, so the choice of key below
                // cannot be ambiguous.
                if (kinds != 1) {
                    r.Fail(ptr, "expected exactly one of \"mouse\", \"touch\" or \"drag\"");
                    break;
                }
                const char* key =
                    item.contains("mouse") ? "mouse" : (item.contains("touch") ? "touch" : "drag");
                const json& body = item[key];
                const std::string bodyPtr = ptr + "/" + key;
                if (!body.is_object()) {
                    r.Fail(bodyPtr, "expected an object, got " + JsonKind(body));
                    break;
                }
                if (std::string(key) == "mouse") {
                    ReadMouse(body, base, bodyPtr, r, entries);
                } else if (std::string(key) == "touch") {
                    ReadTouch(body, base, bodyPtr, r, entries);
                } else {
                    ReadDrag(body, base, bodyPtr, r, entries);
                }
            }
        }
    }
    // The only exit for problems noted by the reader; entries collected before or after a failure
    // are thrown away with it.
    if (r.failed()) {
        error = r.error();
        return std::nullopt;
    }
    // A mouse entry with a point and a button is two entries: keep each its own place.
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i].order = static_cast<std::uint32_t>(i);
    // Stable, so entries of the same frame stay in the order the script lists them.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.frame < b.frame; });
    InputScript script;
    // The most entries acting at once: a sweep over starts and ends.
    std::vector<std::pair<std::int64_t, int>> edges;
    // Each entry adds two edges, a start and an end.
    edges.reserve(entries.size() * 2);
    for (const Entry& e : entries) {
        edges.emplace_back(e.frame, 1);
        // The last frame still counts as active, so the end edge falls one frame later. Entries
        // over frames 1 to 5 and 5 to 8 give edges at 1, 5, 6 and 9, and the count peaks at 2.
        edges.emplace_back(e.lastFrame() + 1, -1);
        script.lastFrame_ = std::max(script.lastFrame_, e.lastFrame());
    }
    // Within one frame -1 sorts before +1, so an entry that ends on frame 5 and one that starts on
    // 6 do not count as overlapping: the count goes 1, 0, 1, 0.
    std::sort(edges.begin(), edges.end());
    std::int64_t open = 0;
    for (const auto& [frame, delta] : edges) {
        open += delta;
        script.maxOverlap_ = std::max(script.maxOverlap_, static_cast<std::size_t>(open));
    }
    // Moved only now, because the edge loop above still reads the entries.
    script.entries_ = std::move(entries);
    script.screenWidth_ = screenWidth;
    script.screenHeight_ = screenHeight;
    return script;
}

}  // namespace engine
