// The update feed: reading its answer, comparing versions and forming its address.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "platform/updater.h"

namespace orvane::update_feed {

// The feed's error texts.
inline constexpr std::string_view kBadStatus =
    "update endpoint did not respond with a successful status code";
inline constexpr std::string_view kNoUrl = "the `url` field was not set on the updater response";
inline constexpr std::string_view kNoSignature =
    "the `signature` field was not set on the updater response";
std::string platform_not_found(std::string_view key);

// Semantic versions (major.minor.patch, optional pre-release and build parts).
// Negative, zero or positive as `a` orders before, with or after `b`; none when either
// is not a semantic version.
std::optional<int> compare_versions(std::string_view a, std::string_view b);

// The endpoint with its placeholders replaced.
std::string expand_endpoint(const UpdaterSettings& settings);

// Whether the updater may fetch `url`: HTTPS always; plain HTTP only on 127.0.0.1 and
// only when the configured endpoint is itself such an address.
bool url_allowed(std::string_view url, std::string_view configured_endpoint);

// The platform key of this build's packages ("linux-x86_64-bin").
std::string platform_key(const UpdaterSettings& settings);

// Checks a package's trusted comment against the update it was offered as. Every release
// is signed with the comment "orvane-ai-masaustu VERSION PLATFORM"; the signature binds
// it to the package, so it, not the feed's `version`, says which version the package
// really is. It must name this product, this platform and exactly the offered version,
// and that version must be newer than the running one: an old, genuinely signed package
// served as a new version (a rollback) is refused.
std::expected<void, std::string> check_release_comment(std::string_view trusted_comment,
                                                       const Update& update,
                                                       const UpdaterSettings& settings);

// Reads a successful answer's body. None when its version is not newer.
std::expected<std::optional<Update>, std::string> read_answer(std::string_view body,
                                                              const UpdaterSettings& settings);

}  // namespace orvane::update_feed
