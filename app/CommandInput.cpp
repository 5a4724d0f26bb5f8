/*
 * Buffers bytes from a descriptor, or from text given whole, and hands them out one line at a time
 * without ever blocking. pump reads only while poll reports readiness and no whole line is
 * buffered; hasLine, takeLine and peekCommand then look at the front of buffer_. Each path that
 * looks at the first line checks its length against kMaxLine, and fail empties the buffer, so no
 * line is given out after an error. ended_ marks the end of input, after which a last line without
 * a break is handed out too.
 */
#include "app/CommandInput.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace app {

namespace {

// One read's worth is a quarter of kMaxLine, so pump may append several chunks before a break
// turns up.
constexpr std::size_t kReadSize = 16 * 1024;

}  // namespace

CommandInput::CommandInput(int fd, bool owned, std::string name) : fd_(fd), owned_(owned), name_(std::move(name)) {}

CommandInput::CommandInput(std::string text, std::string name)
    : fd_(-1), owned_(false), name_(std::move(name)), buffer_(std::move(text)), ended_(true) {
  // ended_ is already true, so pump skips its loop and only runs the final check, failing when the
  // first line is too long.
  pump();  // the bound holds for these lines too
}

CommandInput::~CommandInput() {
  if (owned_ && fd_ >= 0) ::close(fd_);
}

std::unique_ptr<CommandInput> CommandInput::openFile(const std::string& path, std::string* error) {
  // Without O_NONBLOCK opening a FIFO waits for a writer for ever.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = std::strerror(errno);
    return nullptr;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    // When fstat fails, info stays zeroed, so S_ISDIR is false and errno gives the reason.
    if (error) *error = std::strerror(S_ISDIR(info.st_mode) ? EISDIR : errno);
    ::close(fd);
    return nullptr;
  }
  // Reads wait for readiness by poll from here on, so the descriptor can block again.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return std::make_unique<CommandInput>(fd, true, path);
}

std::size_t CommandInput::lineEnd() const { return buffer_.find('\n'); }

bool CommandInput::hasLine() const {
  if (lineEnd() != std::string::npos) return true;
  // A last line without a break counts only once the input has ended without an error.
  return ended_ && error_.empty() && !buffer_.empty();
}

void CommandInput::fail(const std::string& why) {
  error_ = why;
  buffer_.clear();
  // Releasing the memory, not just emptying the buffer, frees up to a long line's worth, and with
  // the buffer empty no line is left to take.
  buffer_.shrink_to_fit();
}

bool CommandInput::readableNow() const {
  if (ended_ || !error_.empty()) return true;
  pollfd p{fd_, POLLIN, 0};
  int n;
  do n = ::poll(&p, 1, 0);
  while (n < 0 && errno == EINTR);
  // A poll error (-1) also counts as ready, so the read that follows reports it.
  return n != 0;
}

void CommandInput::pump() {
  char chunk[kReadSize];
  while (!ended_ && error_.empty() && lineEnd() == std::string::npos) {
    checkFirstLine();
    if (!error_.empty() || !readableNow()) return;
    const ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      // A descriptor left non-blocking by its owner may still have nothing to give.
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;
      if (errno == EBADF) {  // no input at all (a closed standard input): the end of it
        ended_ = true;
        break;
      }
      fail("cannot read " + name_ + ": " + std::strerror(errno));
      return;
    }
    if (n == 0) {
      ended_ = true;
      break;
    }
    buffer_.append(chunk, static_cast<std::size_t>(n));
  }
  // A whole line may have come in one read with more than the bound in front of its break.
  checkFirstLine();
}

void CommandInput::checkFirstLine() {
  // The bound applies to the whole line or to the unfinished part: 70000 bytes with no break fail
  // at once, while a break at offset 100 passes.
  if (error_.empty() && (lineEnd() == std::string::npos ? buffer_.size() : lineEnd()) > kMaxLine)
    fail("line " + std::to_string(lineNumber_ + 1) + " of " + name_ + " is longer than " + std::to_string(kMaxLine) +
         " bytes");
}

std::optional<std::string> CommandInput::takeLine() {
  checkFirstLine();
  if (!hasLine()) return std::nullopt;
  std::size_t end = lineEnd();
  std::string line;
  if (end == std::string::npos) {
    line.swap(buffer_);
  } else {
    line = buffer_.substr(0, end);
    buffer_.erase(0, end + 1);
  }
  // A CRLF line loses its CR as well.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  ++lineNumber_;
  return line;
}

std::string CommandInput::peekCommand() const {
  const std::size_t end = lineEnd();
  // Without a break, a line exists only at the end of input, and substr with npos then takes the
  // whole buffer.
  if (end == std::string::npos && !hasLine()) return {};
  const std::string line = buffer_.substr(0, end);
  const std::size_t begin = line.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return {};
  const std::size_t stop = line.find_first_of(" \t\r", begin);
  return line.substr(begin, stop == std::string::npos ? std::string::npos : stop - begin);
}

}  // namespace app
