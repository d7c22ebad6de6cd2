// The session tests' GUI application.
#include "support/gui_environment.h"

namespace {

[[maybe_unused]] auto* const kGuiEnvironment =
    ::testing::AddGlobalTestEnvironment(NewGuiEnvironment());

} // namespace
