// Precompiled for the client's libraries and program: the heavy third-party headers most of
// their units include, and the standard headers nearly all of them do.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#if defined(SPDLOG_FMT_EXTERNAL)
#include <fmt/format.h>
#if FMT_VERSION / 10000 == 9 && !defined(FMT_HEADER_ONLY) && !defined(__clang__)
// fmt 9 leaves its formatting core a template that every unit which logs would compile and
// optimise anew; the shared libfmt exports the one instantiation of it that spdlog calls.
// Clang spells that instantiation's name differently from the gcc that built libfmt.
FMT_BEGIN_NAMESPACE
namespace detail {
extern template FMT_API void vformat_to(buffer<char>&, string_view,
                                        basic_format_args<FMT_BUFFER_CONTEXT(char)>, locale_ref);
}  // namespace detail
FMT_END_NAMESPACE
#endif
#endif
#include <spdlog/spdlog.h>
