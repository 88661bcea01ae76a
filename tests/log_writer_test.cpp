// The log's one writer: entries whole and in order, a full queue, a reader that stalls or goes.
#include "platform/base/log_writer.hpp"

#include <atomic>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <regex>
#include <signal.h>
#include <string>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using platform::LogWriter;

struct Pipe {
  // The flags apply to both ends, so O_NONBLOCK makes reads as well as writes return at once.
  explicit Pipe(int flags = 0) { EXPECT_EQ(pipe2(ends, O_CLOEXEC | flags), 0); }
  ~Pipe() {
    for (const int end : ends) {
      if (end >= 0) close(end);
    }
  }
  // Leaves -1 in place of the closed descriptor, so that the destructor does not close the same
  // number again after something else may have been given it.
  void closeEnd(int which) { close(std::exchange(ends[which], -1)); }
  int readEnd() const { return ends[0]; }
  int writeEnd() const { return ends[1]; }
  int ends[2] = {-1, -1};
};

// The reader of a pipe, on a thread of its own, once started.
class Reader {
 public:
  // The descriptor is borrowed: declare the reader after its Pipe, so that its thread has ended
  // before the Pipe closes the descriptor.
  explicit Reader(int descriptor) : descriptor_(descriptor) {}
  ~Reader() {
    stop_ = true;
    // A reader that was never started has no thread, and joining it would throw.
    if (thread_.joinable()) thread_.join();
  }
  void start() {
    thread_ = std::thread([this] {
      char chunk[1 << 16];
      while (!stop_) {
        pollfd ready{descriptor_, POLLIN, 0};
        // The wait ends after 5 ms even with nothing to read, so that the loop looks at stop_
        // again. A blocking read of an empty pipe would hold up the join in the destructor.
        if (poll(&ready, 1, 5) <= 0) continue;
        const ssize_t size = read(descriptor_, chunk, sizeof chunk);
        if (size <= 0) return;
        // Taken only once the bytes are in chunk, so text() never waits for a read.
        std::lock_guard held(mutex_);
        text_.append(chunk, static_cast<std::size_t>(size));
      }
    });
  }
  std::string text() {
    std::lock_guard held(mutex_);
    return text_;
  }
  /// Waits until what was read ends with `end`, at most `limit`.
  bool waitForEnd(std::string_view end, std::chrono::milliseconds limit = 10s) {
    for (const auto until = std::chrono::steady_clock::now() + limit;
         std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(2ms)) {
      if (text().ends_with(end)) return true;
    }
    return false;
  }

 private:
  const int descriptor_;
  std::atomic<bool> stop_ = false;
  std::thread thread_;
  std::mutex mutex_;
  std::string text_;
};

// The size counts the line feed: numbered(7, 20) is "entry 7 ", eleven x and a line feed. A size
// too small for the prefix would cut the number.
std::string numbered(int i, std::size_t size) {
  std::string entry = "entry " + std::to_string(i) + " ";
  entry.resize(size - 1, 'x');
  return entry + "\n";
}

TEST(LogWriter, WritesEveryEntryWholeAndInOrderWhenTheDescriptorDoesNotBlock) {
  Pipe pipe(O_NONBLOCK);
  Reader reader(pipe.readEnd());
  std::string expected;
  {
    // The queue must hold everything while nobody reads. A thousand entries of at most 5019 bytes
    // come to less than 5.1 MB, which fits in 8 MiB.
    LogWriter writer(pipe.writeEnd(), 8u << 20);
    // Far more than the pipe holds, while nobody reads: the writer meets a full pipe often.
    for (int i = 0; i < 1000; ++i) {
      // Sizes run from 20 to 5019 bytes and jump about: entry 1 has 2939 bytes, entry 2 has 858.
      // Writes so meet the full pipe at varied places within an entry.
      const std::string entry = numbered(i, 20 + static_cast<std::size_t>(i * 7919 % 5000));
      writer.write(entry);
      expected += entry;
    }
    writer.write("last\n");
    expected += "last\n";
    reader.start();
    ASSERT_TRUE(reader.waitForEnd("last\n"));
  }
  const std::string text = reader.text();
  ASSERT_EQ(text.size(), expected.size());
  // Compared inside EXPECT_TRUE so that a failure does not print megabytes of text.
  EXPECT_TRUE(text == expected) << "entries cut, lost or out of order";
}

TEST(LogWriter, DropsAndCountsWhatFindsNoRoomAndSaysHowManyOnceThereIsRoom) {
  Pipe pipe;
  Reader reader(pipe.readEnd());
  constexpr int entries = 1000;
  std::atomic<bool> written = false, waitedFor = false;
  // Reads once every entry is queued or dropped, or after a while if the writes wait for it.
  std::thread late([&] {
    for (int i = 0; i < 500 && !written; ++i) std::this_thread::sleep_for(10ms);
    // True only if the writes are still not done after 500 sleeps of 10 ms, about five seconds.
    // The reader starts even then, which lets blocked writes finish and the test fail rather than
    // hang.
    waitedFor = !written;
    reader.start();
  });
  {
    LogWriter writer(pipe.writeEnd(), 64 * 1024);
    // These are 512,000 bytes against a queue of 64 KiB and whatever the pipe takes.
    for (int i = 0; i < entries; ++i) writer.write(numbered(i, 512));
    written = true;
    // Joined before waitedFor is read, and before the first ASSERT: that returns from the test on
    // failure, and destroying a thread not yet joined ends the process.
    late.join();
    EXPECT_FALSE(waitedFor) << "the writes waited for the reader";
    // An emptied queue is sure to have room for the entry that follows.
    ASSERT_TRUE(writer.flush(10s));
    writer.write("after\n");
    ASSERT_TRUE(reader.waitForEnd("after\n"));
  }
  const std::string text = reader.text();
  static const std::regex warning(
      R"(W\d{4} \d\d:\d\d:\d\d\.\d{6} [ \d]{7} log_writer\.cpp:\d+\] (\d+) log entries dropped: .+)");
  int shown = 0, dropped = 0, warnings = 0, last = -1;
  bool warned = false;  // the line before was a warning
  std::size_t begin = 0;
  for (std::size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1) {
    const std::string line = text.substr(begin, end - begin);
    std::smatch match;
    const bool isWarning = std::regex_match(line, match, warning);
    if (isWarning) {
      // Drops between two written entries must be added up in one warning.
      EXPECT_FALSE(warned) << "two warnings in a row";
      dropped += std::stoi(match[1]);
      ++warnings;
    } else if (line.starts_with("entry ") && line.size() == 511) {
      const int number = std::stoi(line.substr(6));
      // Dropped entries leave gaps, so numbers need only rise, not follow one another.
      EXPECT_GT(number, last) << "out of order";
      last = number;
      ++shown;
    } else if (line != "after") {
      ADD_FAILURE() << "not an entry: " << line.substr(0, 80);
    }
    warned = isWarning;
  }
  EXPECT_GT(warnings, 0);
  // After the loop this tells about the last line of all.
  EXPECT_FALSE(warned) << "a warning is written with the entry that found room";
  EXPECT_EQ(shown + dropped, entries) << "every entry written or counted";
}

TEST(LogWriter, DropsWhatAGoneReaderCannotTakeAndTheProcessGoesOn) {
  Pipe pipe;
  // With no read end left, a write to the pipe fails with EPIPE and raises SIGPIPE, whose default
  // action would end the test process.
  pipe.closeEnd(0);
  {
    LogWriter writer(pipe.writeEnd());
    for (int i = 0; i < 10; ++i) writer.write(numbered(i, 64));
    // Dropped entries count as dealt with, so flush does not wait for them.
    EXPECT_TRUE(writer.flush(5s));
  }
  sigset_t pending;
  sigpending(&pending);
  EXPECT_FALSE(sigismember(&pending, SIGPIPE)) << "a broken pipe signal left for the process";
}

TEST(LogWriter, WritesTheLastEntryAfterAllBeforeItAndTakesNothingAfterIt) {
  Pipe pipe;
  Reader reader(pipe.readEnd());
  reader.start();
  std::string expected;
  {
    LogWriter writer(pipe.writeEnd());
    for (int i = 0; i < 100; ++i) {
      expected += numbered(i, 1000);
      // Passes on just the entry appended above, the last 1000 bytes.
      writer.write(expected.substr(expected.size() - 1000));
    }
    EXPECT_TRUE(writer.writeLast("last\n"));
    writer.write("after\n");
  }
  // Only now, with the writer gone, may its descriptor be closed. The reader then meets the end of
  // the file.
  pipe.closeEnd(1);
  EXPECT_TRUE(reader.waitForEnd("last\n"));
  EXPECT_TRUE(reader.text() == expected + "last\n");
}

TEST(LogWriter, TheLastEntryWaitsForAStalledReaderOnlySoLong) {
  Pipe pipe;
  Reader reader(pipe.readEnd());
  {
    // The third argument bounds the wait of writeLast, here kept short for the test.
    LogWriter writer(pipe.writeEnd(), LogWriter::defaultQueueBytes, 200ms);
    for (int i = 0; i < 200; ++i) writer.write(numbered(i, 1024));
    EXPECT_FALSE(writer.writeLast("last\n"));
    // The writer may only stop once its reader has taken what it holds.
    reader.start();
    // Giving up the wait does not discard the entry: it still arrives once the pipe is read.
    EXPECT_TRUE(reader.waitForEnd("last\n"));
  }
}

}  // namespace
