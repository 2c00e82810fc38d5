/*
 * Turns the command line into an Options value and holds the help text that describes it.
 * ParseOptions treats "check" as a form of its own when it comes first; otherwise it walks the
 * arguments once, with one index shared between the loop and the helper that takes a flag's value.
 * Numbers count as valid only when the parser has used the text up to its end. Parsing stops at
 * the first bad argument with a message, and what was filled in before that stays in the Options.
 */
#include "app/Options.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace app {

namespace {

// Accepts a whole number from 0 up and leaves out alone on failure. errno is cleared first because
// strtol sets it on overflow but does not reset it. The end test refuses "12x" and also "abc",
// where nothing is converted and end stays at the start.
bool ParseCount(const std::string& text, long& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || end == nullptr || *end != '\0' || v < 0) return false;
    out = v;
    return true;
}

// "KEY=VALUE": an integer value is stored as an int, any other number as a float.
bool ParsePref(const std::string& text, Options::PrefSetting& out) {
    // The first '=' splits the text, so a key cannot contain one; an empty key or value is
    // refused.
    const std::size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == text.size()) return false;
    out.key = text.substr(0, eq);
    const std::string value = text.substr(eq + 1);
    errno = 0;
    char* end = nullptr;
    const long i = std::strtol(value.c_str(), &end, 10);
    // "volume=1" is stored as the int 1, while in "volume=1.5" strtol stops at the dot and the
    // float branch takes over. A whole number outside int's range, such as 3000000000, fails here
    // and becomes a float too.
    if (errno == 0 && *end == '\0' && i >= INT_MIN && i <= INT_MAX) {
        out.isFloat = false;
        out.intValue = static_cast<int>(i);
        return true;
    }
    errno = 0;
    const float f = std::strtof(value.c_str(), &end);
    // strtof itself accepts "inf" and "nan", so isfinite has to refuse them.
    if (errno != 0 || *end != '\0' || !std::isfinite(f)) return false;
    out.isFloat = true;
    out.floatValue = f;
    return true;
}

}  // namespace

// Written by hand apart from ParseOptions, so a flag added or changed there needs its line here as
// well.
const char* UsageText() {
    return "usage: burrow [--headless] [--mute] [--scene NAME] [--frames N]\n"
           "              [--prefs PATH] [--report OUT.json] [--input SCRIPT.json]\n"
           "              [--record OUT.json]\n"
           "              [--screenshot FILE.png] [--content DIR] [--pref KEY=VALUE]...\n"
           "              [--size WIDTHxHEIGHT]\n"
           "              [--rewarded grant|decline|after=SECONDS]\n"
           "       burrow check [DIR]\n"
           "\n"
           "  (no --headless)   open a portrait window; the mouse acts as the finger\n"
           "  --headless        run without a window or sound, on a fixed 1/60 s clock\n"
           "  --mute            play without sound (no sound device is opened)\n"
           "  --scene NAME      start in content/scenes/NAME.json instead of the first scene\n"
           "  --frames N        stop after N frames (headless default: 600; window: until closed)\n"
           "  --prefs PATH      preferences store to use (default: the user's data folder)\n"
           "  --report OUT.json write what the run ended with as JSON\n"
           "  --input SCRIPT    play the touches and mouse drags of an input script\n"
           "  --record OUT.json write the pointer as played as an input script; a window\n"
           "                    then keeps the headless 1/60 s clock, so the script replays\n"
           "  --screenshot PNG  write the last frame (frame N of --frames) to a PNG\n"
           "  --size WxH        window size (default 540x960), or the headless screen's pixels\n"
           "  --content DIR     content folder (default: the one beside the sources)\n"
           "  --pref KEY=VALUE  store a preference (int or float) before the first scene\n"
           "  --rewarded HOW    a stand-in advert provider for rewarded requests: grant,\n"
           "                    decline or after=SECONDS (default: none, every request fails)\n"
           "  check [DIR]       validate every scene, template and resource; exit 0 when clean\n";
}

bool ParseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
    std::size_t i = 0;
    if (!args.empty() && args[0] == "check") {
        o.mode = Options::Mode::Check;
        if (args.size() == 2 && (args[1] == "--help" || args[1] == "-h")) {
            o.mode = Options::Mode::Help;
            return true;
        }
        if (args.size() > 2) {
            error = "check takes at most one folder";
            return false;
        }
        if (args.size() == 2) {
            if (args[1].empty() || args[1][0] == '-') {
                error = "check: unknown option " + args[1];
                return false;
            }
            o.checkDir = args[1];
        }
        return true;
    }
    // Takes the argument after the flag and moves i onto it, so the loop's own step goes on behind
    // it. The argument is taken as it stands, even with a leading dash: "--frames -1" gets as far
    // as ParseCount and its message.
    auto value = [&](const std::string& flag, std::string& out) {
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            error = flag + " needs a value";
            return false;
        }
        out = args[++i];
        return true;
    };
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            // The loop goes on after this, so a bad argument behind --help is still an error.
            o.mode = Options::Mode::Help;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--mute") {
            o.mute = true;
        } else if (a == "--scene") {
            if (!value(a, o.scene)) return false;
        } else if (a == "--frames") {
            std::string text;
            if (!value(a, text)) return false;
            if (!ParseCount(text, o.frames)) {
                error = "--frames needs a whole number of at least 0, not \"" + text + "\"";
                return false;
            }
        } else if (a == "--prefs") {
            if (!value(a, o.prefsPath)) return false;
        } else if (a == "--report") {
            if (!value(a, o.reportPath)) return false;
        } else if (a == "--input") {
            if (!value(a, o.inputScript)) return false;
        } else if (a == "--record") {
            if (!value(a, o.recordPath)) return false;
        } else if (a == "--screenshot") {
            if (!value(a, o.screenshot)) return false;
        } else if (a == "--size") {
            std::string text;
            if (!value(a, text)) return false;
            const std::size_t x = text.find('x');
            long w = 0;
            long h = 0;
            // The order matters: w and h are compared only once both are parsed. The limits also
            // make the casts to int below lossless. "540x960" splits into 540 and 960; in "1x2x3"
            // the height "2x3" is refused.
            if (x == std::string::npos || !ParseCount(text.substr(0, x), w) ||
                !ParseCount(text.substr(x + 1), h) || w < 64 || h < 64 || w > 8192 || h > 8192) {
                error = "--size needs WIDTHxHEIGHT between 64 and 8192, not \"" + text + "\"";
                return false;
            }
            o.width = static_cast<int>(w);
            o.height = static_cast<int>(h);
        } else if (a == "--content") {
            if (!value(a, o.contentRoot)) return false;
        } else if (a == "--rewarded") {
            std::string text;
            if (!value(a, text)) return false;
            // On failure the message has already been written to error by the callee.
            if (!ParseRewardedProvider(text, o.rewarded, error)) return false;
        } else if (a == "--pref") {
            std::string text;
            if (!value(a, text)) return false;
            Options::PrefSetting setting;
            if (!ParsePref(text, setting)) {
                error = "--pref needs KEY=NUMBER, not \"" + text + "\"";
                return false;
            }
            // Added to a list in command-line order, whereas repeating another flag that takes a
            // value replaces the earlier one.
            o.prefSettings.push_back(setting);
        } else {
            error = "unknown option \"" + a + "\"";
            return false;
        }
    }
    return true;
}

}  // namespace app
