#pragma once

#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

// Named values that a headless run writes into its report, read when the report is written.
// Providers are registered once for the whole program.
class RunReport {
public:
    using Value = std::variant<bool, int, double, std::string>;

    static void AddField(std::string key, std::function<Value()> read);
    struct Field {
        std::string key;
        std::function<Value()> read;
    };
    static const std::vector<Field>& fields();

private:
    static std::vector<Field>& Fields();
};

}  // namespace engine
