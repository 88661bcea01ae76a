#pragma once
// Runs the real binary and talks to it over TCP, for tests of the whole service.

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace service {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr unsigned short port = 8080;

/// A running flipbook process; its standard error is collected as it arrives.
class Process {
 public:
  /// Starts the binary with `arguments`; `setup` runs in the child before exec (limits, say).
  explicit Process(std::vector<std::string> arguments = {}, void (*setup)() = nullptr) {
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      dup2(pipeEnds[1], STDERR_FILENO);
      if (setup) setup();
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>(FLIPBOOK_BINARY));
      for (auto& argument : arguments) argv.push_back(argument.data());
      argv.push_back(nullptr);
      execv(FLIPBOOK_BINARY, argv.data());
      _exit(127);
    }
    close(pipeEnds[1]);
    errorPipe_ = pipeEnds[0];
    reader_ = std::thread([this] { collect(); });
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process() {
    if (!status_) {
      kill(pid_, SIGKILL);
      wait();
    }
    if (reader_.joinable()) reader_.join();
    close(errorPipe_);
  }

  pid_t pid() const { return pid_; }

  /// Waits until the service accepts connections on the port.
  bool waitUntilServing(std::chrono::milliseconds limit = 10s) const;

  /// Everything written to standard error so far.
  std::string errors() const {
    std::lock_guard lock(mutex_);
    return errors_;
  }

  /// Waits until standard error holds `text`, at most `limit`.
  bool waitForError(std::string_view text, std::chrono::milliseconds limit = 5s) const {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
      if (errors().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(5ms);
    }
    return errors().find(text) != std::string::npos;
  }

  /// Waits for the process to end and returns its exit status, or -1 after a signal.
  int wait() {
    if (!status_) {
      int status = 0;
      waitpid(pid_, &status, 0);
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return *status_;
  }

  /// The exit status if the process ended within `limit`.
  std::optional<int> waitFor(std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return status_;
      }
      std::this_thread::sleep_for(5ms);
    }
    return std::nullopt;
  }

 private:
  void collect() {
    char chunk[4096];
    for (;;) {
      const ssize_t size = read(errorPipe_, chunk, sizeof chunk);
      if (size <= 0) return;
      std::lock_guard lock(mutex_);
      errors_.append(chunk, static_cast<std::size_t>(size));
    }
  }

  pid_t pid_ = -1;
  int errorPipe_ = -1;
  std::optional<int> status_;
  mutable std::mutex mutex_;
  std::string errors_;
  std::thread reader_;
};

/// A raw TCP client of the service on the loopback address.
class Client {
 public:
  Client() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;
  Client(Client&& other) noexcept
      : fd_(std::exchange(other.fd_, -1)), connected_(other.connected_) {}
  ~Client() {
    if (fd_ >= 0) close(fd_);
  }

  bool connected() const { return connected_; }
  int fd() const { return fd_; }

  bool send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
  }

  /// Reads what arrives within `limit`, until `enough` bytes or the end of the connection.
  std::string read(std::chrono::milliseconds limit, std::size_t enough = SIZE_MAX) {
    std::string received;
    const auto end = Clock::now() + limit;
    while (received.size() < enough) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
      if (left <= 0ms) break;
      pollfd ready{fd_, POLLIN, 0};
      if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
      char chunk[65536];
      const ssize_t size = recv(fd_, chunk, std::min(sizeof chunk, enough - received.size()), 0);
      if (size <= 0) {
        closedByPeer_ = true;
        break;
      }
      received.append(chunk, static_cast<std::size_t>(size));
    }
    return received;
  }

  /// Reads until `text` has arrived (returning all read so far), at most `limit`.
  std::string readUntil(std::string_view text, std::chrono::milliseconds limit = 5s) {
    std::string received;
    const auto end = Clock::now() + limit;
    while (received.find(text) == std::string::npos && !closedByPeer_) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
      if (left <= 0ms) break;
      received += read(std::min(left, 50ms), 65536);
    }
    return received;
  }

  /// Whether the service ended the connection (seen by a read).
  bool closedByPeer() const { return closedByPeer_; }

  /// Closes with a reset instead of an orderly end.
  void reset() {
    linger hard{1, 0};
    setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    close(std::exchange(fd_, -1));
  }

  void shutdownWrite() { shutdown(fd_, SHUT_WR); }

 private:
  int fd_ = -1;
  bool connected_ = false;
  bool closedByPeer_ = false;
};

inline bool Process::waitUntilServing(std::chrono::milliseconds limit) const {
  const auto end = Clock::now() + limit;
  while (Clock::now() < end) {
    if (Client().connected()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

/// A GET request with the given User-Agent (none when empty).
inline std::string get(std::string_view target, std::string_view userAgent = "curl/8.0",
                       std::string_view version = "HTTP/1.1") {
  std::string request = std::string("GET ") + std::string(target) + " " + std::string(version) +
                        "\r\nHost: localhost\r\n";
  if (!userAgent.empty()) request += "User-Agent: " + std::string(userAgent) + "\r\n";
  return request + "\r\n";
}

/// Counts the open descriptors of a process.
inline std::size_t openDescriptors(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/fd";
  std::size_t count = 0;
  if (auto* directory = opendir(path.c_str())) {
    while (auto* entry = readdir(directory)) count += entry->d_name[0] != '.';
    closedir(directory);
  }
  return count;
}

/// Resident memory of a process in kB.
inline long residentKilobytes(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/status";
  FILE* file = fopen(path.c_str(), "r");
  if (!file) return -1;
  char line[256];
  long kilobytes = -1;
  while (fgets(line, sizeof line, file)) {
    if (std::strncmp(line, "VmRSS:", 6) == 0) kilobytes = std::strtol(line + 6, nullptr, 10);
  }
  fclose(file);
  return kilobytes;
}

}  // namespace service
