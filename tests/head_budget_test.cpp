// What a connection's requests may hold: its account over the shared budget, and the arena its
// parsed fields live in.
#include "platform/http/head_budget.hpp"

#include <iterator>
#include <string>
#include <tuple>
#include <utility>

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <gtest/gtest.h>

#include "platform/http/request.hpp"

namespace {

using platform::FieldArena;
using platform::HeadAccount;
using platform::HeadBudget;
namespace http = boost::beast::http;

constexpr std::size_t budgetBytes = 1 << 20;

// Takes what is left of `budget`, which is then whole again: what is left, in bytes.
std::size_t leftIn(HeadBudget& budget) {
  std::size_t left = 0;
  for (std::size_t step = budgetBytes; step > 0; step /= 2) {
    while (budget.take(step)) left += step;
  }
  budget.giveBack(left);
  return left;
}

TEST(HeadAccount, DrawsOnTheBudgetOnlyPastItsOwnBytes) {
  HeadBudget budget(budgetBytes);
  {
    HeadAccount account(budget, 1000);
    EXPECT_TRUE(account.hold(600));
    EXPECT_TRUE(account.hold(400));
    EXPECT_EQ(leftIn(budget), budgetBytes);
    EXPECT_TRUE(account.hold(500));
    EXPECT_EQ(leftIn(budget), budgetBytes - 500);
    EXPECT_FALSE(account.hold(budgetBytes)) << "more than the budget has left";
    EXPECT_EQ(account.held(), 1500u);
    account.release(700);
    EXPECT_EQ(leftIn(budget), budgetBytes);
    EXPECT_TRUE(account.hold(700));
  }
  EXPECT_EQ(leftIn(budget), budgetBytes) << "an account gives back what it drew when it goes";
}

// A head of many empty fields, as the service parses it, its fields in `arena`.
void parseEmptyFields(FieldArena& arena, std::size_t fields) {
  std::string head = "GET / HTTP/1.1\r\n";
  for (std::size_t i = 0; i < fields; ++i) head += "a:\r\n";
  head += "\r\n";
  http::request_parser<http::empty_body, platform::Request::Fields::allocator_type> parser(
      std::piecewise_construct, std::make_tuple(),
      std::make_tuple(platform::Request::Fields::allocator_type(arena)));
  parser.header_limit(static_cast<std::uint32_t>(head.size()));
  boost::system::error_code error;
  parser.put(boost::asio::buffer(head), error);
  ASSERT_FALSE(error) << error.message();
  ASSERT_TRUE(parser.is_header_done());
  EXPECT_EQ(std::distance(parser.get().begin(), parser.get().end()), long(fields));
}

TEST(FieldArena, ChargesEveryFieldAndGivesAllBackWithTheLast) {
  HeadBudget budget(budgetBytes);
  HeadAccount account(budget, 0);
  FieldArena arena(account);
  parseEmptyFields(arena, 1000);
  EXPECT_EQ(account.held(), 0u) << "the fields are gone, and their blocks with them";
  EXPECT_EQ(leftIn(budget), budgetBytes);
}

TEST(FieldArena, RefusesFieldsTheBudgetHasNoRoomFor) {
  HeadBudget budget(budgetBytes);
  HeadAccount account(budget, 0);
  FieldArena arena(account);
  // Some 60 bytes a field: a quarter of a million empty fields take about 15 MB.
  EXPECT_THROW(parseEmptyFields(arena, 250'000), HeadAccount::Exhausted);
  EXPECT_EQ(account.held(), 0u);
  EXPECT_EQ(leftIn(budget), budgetBytes);
}

}  // namespace
