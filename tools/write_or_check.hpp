// What the C++ art generators share with the Python ones: write the art file, or with --check
// compare it with what was generated.
#pragma once

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

inline int writeOrCheck(int argc, char** argv, const char* path, const std::string& art) {
  if (argc > 1 && std::string(argv[1]) == "--check") {
    std::ifstream in(path, std::ios::binary);
    const std::string committed{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
    if (committed == art) return 0;
    std::printf("%s differs from what %s makes\n", path, argv[0]);
    return 1;
  }
  std::ofstream(path, std::ios::binary) << art;
  return 0;
}
