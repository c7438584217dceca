// Precompiled for the dev server's library, program and tests: nlohmann/json, which nearly
// every unit includes, and the standard headers most of them do.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>
