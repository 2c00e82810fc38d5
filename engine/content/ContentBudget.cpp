/*
 * Routes clamp reports to the load in progress from code that has no loader at hand. Each Scope
 * makes itself current and restores the outer one when it ends, so scopes must end in reverse
 * order.
 */
#include "engine/content/ContentBudget.h"

#include <cstdio>

#include "engine/content/ContentLoader.h"

namespace engine {

ContentBudget::Scope* ContentBudget::current_ = nullptr;

ContentBudget::Scope::Scope(ContentLoader& loader, const std::string& file,
                            const std::string& pointer)
    : outer_(current_), loader_(loader), file_(file), pointer_(pointer) {
    current_ = this;
}

ContentBudget::Scope::~Scope() {
    current_ = outer_;
}

void ContentBudget::Clamped(const std::string& pointer, const std::string& message) {
    if (current_ == nullptr) return;
    // With the scope at "/transform/scale" and pointer "/0", the note names "/transform/scale/0".
    current_->loader_.AddBudgetNote({current_->file_, current_->pointer_ + pointer, message});
}

std::string ContentBudget::Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace engine
