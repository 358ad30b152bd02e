#pragma once
// Lossy conversions to UTF-8 and locale-independent lower-casing of UTF-8 text.
#include <string>
#include <string_view>

namespace lumor {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_utf8(std::string_view bytes);

// Every byte sequence that is not UTF-8 becomes U+FFFD, one per maximal bad subpart.
std::string utf8_lossy(std::string_view bytes);
// Every unpaired surrogate becomes U+FFFD.
std::string utf8_lossy(std::u16string_view text);

// Unicode's default lower-casing of valid UTF-8 text (İ becomes i + U+0307); Σ always gives σ.
std::string lower_case(std::string_view utf8);

}  // namespace lumor
