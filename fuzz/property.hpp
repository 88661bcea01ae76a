#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

// A property of the code under test that an input broke: name it and abort, so that libFuzzer
// keeps the input as a crash.
inline void require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", property);
  std::abort();
}

inline std::string_view bytesOf(const unsigned char* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}
