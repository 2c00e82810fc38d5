#include "engine/input/InputScript.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/content/ContentError.h"
#include "engine/content/FieldCodec.h"

namespace engine {

namespace {

using json = nlohmann::json;

// Reports the first problem; everything else reads through it.
class ScriptReader {
public:
    explicit ScriptReader(std::string fileName) : file_(std::move(fileName)) {}

    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

    void Fail(const std::string& pointer, const std::string& message) {
        if (failed()) return;
        error_ =
            file_ + ": " + (pointer.empty() ? std::string("(root)") : pointer) + ": " + message;
    }

    void Keys(const json& object, const std::string& pointer,
              std::initializer_list<const char*> allowed) {
        for (auto it = object.begin(); it != object.end(); ++it) {
            const bool known = std::any_of(allowed.begin(), allowed.end(),
                                           [&](const char* k) { return it.key() == k; });
            if (!known)
                Fail(JsonPointerAppend(pointer, it.key()), "unknown key \"" + it.key() + "\"");
        }
    }

    bool Number(const json& object, const char* key, const std::string& pointer, float& out) {
        const auto it = object.find(key);
        if (it == object.end()) {
            Fail(pointer, std::string("missing \"") + key + "\" (a number of pixels)");
            return false;
        }
        if (!it->is_number() || !std::isfinite(it->get<double>())) {
            Fail(pointer + "/" + key, "expected a number, got " + JsonKind(*it));
            return false;
        }
        out = it->get<float>();
        return true;
    }

    // An integer at least min; absent keys give fallback when one is allowed.
    bool Integer(const json& object, const char* key, const std::string& pointer, std::int64_t min,
                 std::int64_t& out, const std::int64_t* fallback = nullptr) {
        const auto it = object.find(key);
        if (it == object.end()) {
            if (fallback != nullptr) {
                out = *fallback;
                return true;
            }
            Fail(pointer, std::string("missing \"") + key + "\"");
            return false;
        }
        const std::string where = pointer + "/" + key;
        if (!it->is_number()) {
            Fail(where, "expected an integer >= " + std::to_string(min) + ", got " + JsonKind(*it));
            return false;
        }
        const double d = it->get<double>();
        if (!std::isfinite(d) || std::floor(d) != d || d < static_cast<double>(min) || d > 1e15) {
            Fail(where, "expected an integer >= " + std::to_string(min) + ", got " + it->dump());
            return false;
        }
        out = static_cast<std::int64_t>(d);
        return true;
    }

    bool Point(const json& object, const char* key, const std::string& pointer, Vector2& out) {
        const auto it = object.find(key);
        const std::string where = pointer + "/" + key;
        if (it == object.end()) {
            Fail(pointer, std::string("missing \"") + key + "\" ([x, y] in pixels)");
            return false;
        }
        if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number()) {
            Fail(where, "expected [x, y] in pixels, got " + it->dump());
            return false;
        }
        out = Vector2((*it)[0].get<float>(), (*it)[1].get<float>());
        return true;
    }

private:
    std::string file_;
    std::string error_;
};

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

using Event = InputScript::Event;

void ReadMouse(const json& m, std::int64_t frame, const std::string& ptr, ScriptReader& r,
               std::vector<Event>& out) {
    r.Keys(m, ptr, {"x", "y", "button", "down"});
    const bool hasX = m.contains("x"), hasY = m.contains("y");
    const bool hasButton = m.contains("button"), hasDown = m.contains("down");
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
    if (hasX) {
        Event e;
        e.frame = frame;
        e.kind = Event::Kind::MousePosition;
        if (!r.Number(m, "x", ptr, e.position.x) || !r.Number(m, "y", ptr, e.position.y)) return;
        out.push_back(e);
    }
    if (hasButton) {
        Event e;
        e.frame = frame;
        e.kind = Event::Kind::MouseButton;
        std::int64_t button = 0;
        if (!r.Integer(m, "button", ptr, 0, button)) return;
        if (button > 2) {
            r.Fail(ptr + "/button",
                   "expected 0 (left), 1 (right) or 2 (middle), got " + std::to_string(button));
            return;
        }
        e.id = static_cast<int>(button);
        if (!m["down"].is_boolean()) {
            r.Fail(ptr + "/down", "expected true or false, got " + JsonKind(m["down"]));
            return;
        }
        e.down = m["down"].get<bool>();
        out.push_back(e);
    }
}

void ReadTouch(const json& t, std::int64_t frame, const std::string& ptr, ScriptReader& r,
               std::vector<Event>& out) {
    r.Keys(t, ptr, {"id", "phase", "x", "y"});
    Event e;
    e.frame = frame;
    e.kind = Event::Kind::Touch;
    const std::int64_t zero = 0;
    std::int64_t id = 0;
    if (!r.Integer(t, "id", ptr, 0, id, &zero)) return;
    e.id = static_cast<int>(id);
    const auto phase = t.find("phase");
    if (phase == t.end()) {
        r.Fail(ptr, "missing \"phase\" (Began, Moved, Stationary, Ended or Canceled)");
        return;
    }
    if (!phase->is_string() || !ParsePhase(phase->get<std::string>(), e.phase)) {
        r.Fail(ptr + "/phase", "unknown phase " + phase->dump() +
                                   "; expected Began, Moved, Stationary, Ended or Canceled");
        return;
    }
    if (!r.Number(t, "x", ptr, e.position.x) || !r.Number(t, "y", ptr, e.position.y)) return;
    out.push_back(e);
}

void ReadDrag(const json& d, std::int64_t frame, const std::string& ptr, ScriptReader& r,
              std::vector<Event>& out) {
    r.Keys(d, ptr, {"from", "to", "frames", "with", "id"});
    Vector2 from, to;
    std::int64_t frames = 0;
    if (!r.Point(d, "from", ptr, from) || !r.Point(d, "to", ptr, to)) return;
    if (!r.Integer(d, "frames", ptr, 1, frames)) return;
    bool touch = false;
    if (const auto with = d.find("with"); with != d.end()) {
        if (*with == "touch") {
            touch = true;
        } else if (*with != "mouse") {
            r.Fail(ptr + "/with", "expected \"mouse\" or \"touch\", got " + with->dump());
            return;
        }
    }
    const std::int64_t zero = 0;
    std::int64_t id = 0;
    if (!r.Integer(d, "id", ptr, 0, id, &zero)) return;
    if (!touch && d.contains("id")) {
        r.Fail(ptr + "/id", "\"id\" names a finger; a mouse drag uses button 0");
        return;
    }
    auto add = [&](std::int64_t f, Event::Kind kind, TouchPhase phase, bool down, Vector2 p) {
        Event e;
        e.frame = f;
        e.kind = kind;
        e.id = static_cast<int>(id);
        e.phase = phase;
        e.down = down;
        e.position = p;
        out.push_back(e);
    };
    for (std::int64_t i = 0; i <= frames; ++i) {
        const Vector2 p =
            Vector2::LerpUnclamped(from, to, static_cast<float>(i) / static_cast<float>(frames));
        if (touch) {
            add(frame + i, Event::Kind::Touch, i == 0 ? TouchPhase::Began : TouchPhase::Moved,
                false, p);
        } else {
            add(frame + i, Event::Kind::MousePosition, TouchPhase::Began, false, p);
            if (i == 0) add(frame, Event::Kind::MouseButton, TouchPhase::Began, true, p);
        }
    }
    if (touch) {
        add(frame + frames + 1, Event::Kind::Touch, TouchPhase::Ended, false, to);
    } else {
        add(frame + frames + 1, Event::Kind::MouseButton, TouchPhase::Began, false, to);
    }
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

}  // namespace

std::optional<InputScript> InputScript::Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open the input script";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path, error);
}

std::optional<InputScript> InputScript::Parse(const std::string& text, const std::string& fileName,
                                              std::string& error) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        std::string what = e.what();
        // nlohmann repeats the position in its own words; keep only the reason.
        if (const auto colon = what.rfind(": "); colon != std::string::npos) {
            what = what.substr(colon + 2);
        }
        error = fileName + ": " + Where(text, e.byte == 0 ? 0 : e.byte - 1) + ": invalid JSON (" +
                what + ")";
        return std::nullopt;
    }
    ScriptReader r(fileName);
    std::vector<Event> events;
    if (!doc.is_object()) {
        r.Fail("", "expected an object with \"frames\", got " + JsonKind(doc));
    } else {
        r.Keys(doc, "", {"frames"});
        const auto frames = doc.find("frames");
        if (frames == doc.end()) {
            r.Fail("", "missing \"frames\" (an array of events)");
        } else if (!frames->is_array()) {
            r.Fail("/frames", "expected an array of events, got " + JsonKind(*frames));
        } else {
            for (std::size_t i = 0; i < frames->size() && !r.failed(); ++i) {
                const json& entry = (*frames)[i];
                const std::string ptr = "/frames/" + std::to_string(i);
                if (!entry.is_object()) {
                    r.Fail(ptr, "expected an event object, got " + JsonKind(entry));
                    break;
                }
                r.Keys(entry, ptr, {"frame", "mouse", "touch", "drag"});
                std::int64_t frame = 0;
                if (!r.Integer(entry, "frame", ptr, 1, frame)) break;
                const int kinds = static_cast<int>(entry.contains("mouse")) +
                                  static_cast<int>(entry.contains("touch")) +
                                  static_cast<int>(entry.contains("drag"));
                if (kinds != 1) {
                    r.Fail(ptr, "expected exactly one of \"mouse\", \"touch\" or \"drag\"");
                    break;
                }
                const char* key = entry.contains("mouse")
                                      ? "mouse"
                                      : (entry.contains("touch") ? "touch" : "drag");
                const json& body = entry[key];
                const std::string bodyPtr = ptr + "/" + key;
                if (!body.is_object()) {
                    r.Fail(bodyPtr, "expected an object, got " + JsonKind(body));
                    break;
                }
                if (std::string(key) == "mouse") {
                    ReadMouse(body, frame, bodyPtr, r, events);
                } else if (std::string(key) == "touch") {
                    ReadTouch(body, frame, bodyPtr, r, events);
                } else {
                    ReadDrag(body, frame, bodyPtr, r, events);
                }
            }
        }
    }
    if (r.failed()) {
        error = r.error();
        return std::nullopt;
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.frame < b.frame; });
    InputScript script;
    script.events_ = std::move(events);
    return script;
}

}  // namespace engine
