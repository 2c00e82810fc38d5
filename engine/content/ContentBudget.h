#pragma once

#include <string>

namespace engine {

class ContentLoader;

// What the engine runs at most, for content that asks for more: when a game runs, the value is
// clamped at load with one warning on stderr; `burrow check` reports it as an error. The limits
// are listed in content/README.md.
class ContentBudget {
public:
    // Particles alive at once in one particle system, and in one burst.
    static constexpr int kMaxParticles = 10000;
    // Particles one system emits per second.
    static constexpr float kMaxEmissionRate = 10000.0f;
    // Largest magnitude of a component of an object's local scale.
    static constexpr float kMaxScale = 1000.0f;

    // Reports that a value at pointer (relative to what is being checked: a component's fields,
    // "/maxParticles", or an object's scale) was beyond a budget and was clamped as message
    // says. Does nothing outside a content load.
    static void Clamped(const std::string& pointer, const std::string& message);
    // A number for such a message: "1e+20", "10000", "0.5".
    static std::string Number(double value);

    // Loader: while one lives, Clamped reports into it, for file at pointer.
    class Scope {
    public:
        Scope(ContentLoader& loader, const std::string& file, const std::string& pointer);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Scope* outer_;
        ContentLoader& loader_;
        const std::string& file_;
        const std::string& pointer_;
        friend class ContentBudget;
    };

private:
    static Scope* current_;
};

}  // namespace engine
