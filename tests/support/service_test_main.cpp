// The main of every test binary that starts the service: it runs the tests in a network
// namespace of their own, and says so clearly when the system gives it none.
#include <iostream>

#include <gtest/gtest.h>

#include "tests/support/constants.hpp"
#include "tests/support/private_network.hpp"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Listing the tests starts nothing, so it needs no network.
  if (!GTEST_FLAG_GET(list_tests)) {
    if (const std::string why = support::enterPrivateNetwork(); !why.empty()) {
      std::cerr << "No network namespace for the service tests (" << why
                << "): they share this machine's port " << support::port
                << ", so run them one at a time.\n";
      if (support::portIsTaken(support::port)) {
        std::cerr << "Port " << support::port
                  << " is taken by another program: stop it, or run the tests where they may "
                     "have a network namespace (as root, or with user namespaces).\n";
        return 1;
      }
    }
  }
  return RUN_ALL_TESTS();
}
