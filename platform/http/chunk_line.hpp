#pragma once

#include <string_view>

namespace platform {

/// Whether the text between a chunk's size and the CRLF that ends its line is a list of chunk
/// extensions as HTTP/1.1 defines them: `*( BWS ";" BWS name [ BWS "=" BWS value ] )`, a name a
/// token, a value a token or a quoted string, so no control byte but HTAB where blanks may
/// stand. The service uses none, and ignores any that is well formed; any other text is refused,
/// since a reader that ends the line elsewhere (at a bare LF, say) would frame the body
/// differently.
bool isChunkExtensionList(std::string_view extensions);

}  // namespace platform
