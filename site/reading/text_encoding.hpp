#pragma once
// What a text file must be before its contents are read: text, and for
// formats that define it (TOML), UTF-8. Files saved by Windows editors as
// "Unicode" (UTF-16) or in the ANSI code page are named as such, with what to
// do about them, instead of failing later on a byte the parser cannot place.
#include <string>
#include <string_view>

namespace dampmatch_site {

// Text in UTF-8 or a single-byte code page; throws InputError for UTF-16,
// UTF-32 and anything holding a NUL byte.
void require_text(const std::string& source, std::string_view bytes);

// As require_text, and every byte sequence UTF-8 (a leading byte-order mark
// is fine); otherwise InputError naming the line and the byte.
void require_utf8(const std::string& source, std::string_view bytes);

}  // namespace dampmatch_site
