/*
 * Turns what Input reports at the end of each frame into a list of changes, and that list into the
 * JSON of an input script. EndOfFrame compares the mouse with the state it kept and appends the
 * differences; a touch carries its change in its phase and needs no kept state. Text renders the
 * list in the order it was filled, and Write puts that text in a file.
 */
#include "engine/input/InputScriptRecorder.h"

#include <cstdio>
#include <fstream>

#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace engine {

namespace {

// A float as text that reads back as the same float.
std::string Number(float v) {
    char text[32];
    // Nine significant digits are enough to tell any two floats apart; a long result such as
    // -1.17549435e-38 has 15 characters and fits.
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    return text;
}

const char* PhaseName(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began:
            return "Began";
        case TouchPhase::Moved:
            return "Moved";
        case TouchPhase::Stationary:
            return "Stationary";
        case TouchPhase::Ended:
            return "Ended";
        case TouchPhase::Canceled:
            return "Canceled";
    }
    return "Moved";
}

}  // namespace

InputScriptRecorder::InputScriptRecorder() {
    changes_.reserve(4096);
}

void InputScriptRecorder::EndOfFrame() {
    // The size is kept from the first frame end that finds no width yet, so a later change of
    // screen size does not alter what the recording names.
    if (width_ == 0) {
        width_ = Screen::width();
        height_ = Screen::height();
    }
    const std::int64_t frame = Time::frameCount();
    const Vector3 mouse = Input::mousePosition();
    // The move is noted before the buttons because entries of one frame play as written: a press
    // then lands where the pointer already is.
    if (mouse.x != mouse_.x || mouse.y != mouse_.y) {
        mouse_ = {mouse.x, mouse.y};
        Change c;
        c.frame = frame;
        c.kind = Change::Kind::Position;
        c.position = mouse_;
        changes_.push_back(c);
    }
    for (int b = 0; b < 3; ++b) {
        // buttons_ starts all false, so a button already held at the first frame end is recorded
        // as a press there.
        if (Input::GetMouseButton(b) == buttons_[b]) continue;
        buttons_[b] = !buttons_[b];
        Change c;
        c.frame = frame;
        c.kind = Change::Kind::Button;
        c.id = b;
        c.down = buttons_[b];
        changes_.push_back(c);
    }
    for (int i = 0; i < Input::touchCount(); ++i) {
        const Touch t = Input::GetTouch(i);
        if (t.phase == TouchPhase::Stationary) continue;
        Change c;
        c.frame = frame;
        c.kind = Change::Kind::Touch;
        c.id = t.fingerId;
        c.phase = t.phase;
        c.position = t.position;
        changes_.push_back(c);
    }
}

std::string InputScriptRecorder::Text() const {
    std::string out = "{\"screen\": [" + std::to_string(width_ > 0 ? width_ : Screen::width()) +
                      ", " + std::to_string(height_ > 0 ? height_ : Screen::height()) +
                      "], \"frames\": [";
    for (std::size_t i = 0; i < changes_.size(); ++i) {
        const Change& c = changes_[i];
        out += i == 0 ? "\n  " : ",\n  ";
        out += "{\"frame\": " + std::to_string(c.frame) + ", ";
        switch (c.kind) {
            case Change::Kind::Position:
                out += "\"mouse\": {\"x\": " + Number(c.position.x) +
                       ", \"y\": " + Number(c.position.y) + "}}";
                break;
            case Change::Kind::Button:
                out += "\"mouse\": {\"button\": " + std::to_string(c.id) +
                       ", \"down\": " + (c.down ? "true" : "false") + "}}";
                break;
            case Change::Kind::Touch:
                out += "\"touch\": {\"id\": " + std::to_string(c.id) + ", \"phase\": \"" +
                       PhaseName(c.phase) + "\", \"x\": " + Number(c.position.x) +
                       ", \"y\": " + Number(c.position.y) + "}}";
                break;
        }
    }
    out += "\n]}\n";
    return out;
}

bool InputScriptRecorder::Write(const std::string& path, std::string& error) const {
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << Text();
        // A stream that failed to open stays failed, so this one test covers opening, writing and
        // flushing.
        if (!out.flush()) {
            error = "cannot write the recording " + path;
            std::remove(tmp.c_str());
            return false;
        }
    }
    // The end of the block above has closed the stream, so the file is complete under its
    // temporary name before it takes the real one.
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        error = "cannot write the recording " + path;
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
