#pragma once

#include <gtest/gtest.h>

#include "tests/support/service.hpp"

namespace support {

/// A fresh service for each test, its clock in UTC.
class ServiceTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(flipbook.waitUntilServing()); }

  Service flipbook{{.environment = {"TZ=UTC"}}};
};

}  // namespace support
