#include <gtest/gtest.h>

#include "tests/support/service.hpp"

TEST(Service, ServesTheList) {
  service::Process flipbook;
  ASSERT_TRUE(flipbook.waitUntilServing());
  service::Client client;
  client.send(service::get("/list"));
  EXPECT_NE(client.readUntil("]}").find("\"clock\""), std::string::npos);
}
