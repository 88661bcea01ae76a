#pragma once
// What the service always uses: its port, the bytes before every frame, its log messages.

#include <string>
#include <string_view>

namespace support {

constexpr unsigned short port = 8080;
constexpr std::string_view url = "http://localhost:8080";

/// Erases the screen and homes the cursor: every frame of a stream begins with it.
constexpr std::string_view clearAndHome = "\x1b[2J\x1b[H";

/// What a stream sends for a frame of `text`: clear-and-home, the text, an LF.
inline std::string onScreen(std::string_view text) {
  return std::string(clearAndHome).append(text).append("\n");
}

constexpr std::string_view serving = "Serving...";
constexpr std::string_view frameSource = "Frame source ";  ///< then the name asked for
constexpr std::string_view stoppedListening = "Client stopped listening";

}  // namespace support
