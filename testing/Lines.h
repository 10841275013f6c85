// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

#include "models/Numbers.h"

// Handles one console line directly on the models, classified and applied
// exactly as the command loop does it; no listing is written.
// REQUIRES: `line` is not empty and holds no NUL.
void perform(std::string_view line, Numbers& numbers);

// Performs each space-separated line of `lines` in turn: "5 7 + U".
void performAll(std::string_view lines, Numbers& numbers);
