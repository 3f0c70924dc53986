/*
 * Runs a second program with its standard output, and on request its input, joined to this process
 * by pipes; the work is written once with Win32 calls and once with POSIX ones. The constructor
 * starts the child and keeps our pipe ends in Impl. ReadLine gathers raw bytes in buffered_ and
 * hands them out a line at a time through TakeLine. Wait records how the child ended and closes
 * our pipe ends, so output still in the pipe must be read before it. The destructor calls Kill,
 * then Wait, and both do nothing more to a child already waited for.
 */
#include "common/ChildProcess.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>

#include <mutex>

#include "common/StartProcess.h"
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;
#endif

namespace {

// Takes the next whole line out of buffered, without its line end; false when there is none.
bool TakeLine(std::string& buffered, std::string& line) {
  const std::size_t lf = buffered.find('\n');
  if (lf == std::string::npos) return false;
  line = buffered.substr(0, lf);
  // Text from a Windows child ends its lines in CR LF: "ready\r\n" gives "ready". What follows the
  // line feed stays in buffered for the next call.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  buffered.erase(0, lf + 1);
  return true;
}

// Cut to whole milliseconds, so less than one left counts as 0, and negative once the deadline has
// passed; ReadLine gives up on both.
std::chrono::milliseconds Left(std::chrono::steady_clock::time_point deadline) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                               std::chrono::steady_clock::now());
}

}  // namespace

#ifdef _WIN32

namespace {

// The exit status TerminateProcess gives a child it kills, which tells a kill from an exit.
constexpr UINT kKilledStatus = 0xDEAD;

std::wstring Wide(const std::string& utf8) {
  // MultiByteToWideChar fails on a length of 0, so an empty text does not reach it.
  if (utf8.empty()) return {};
  // The first call only counts the UTF-16 units and the second fills them in. The length is given,
  // so no terminating null is counted.
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

// An argument as the C runtime's parsing of a command line gives it back whole.
std::wstring Quoted(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  // Backslashes are special to that parsing only in front of a quote, so each run of them is
  // counted first and written once it is known what follows.
  for (auto it = arg.begin();; ++it) {
    std::size_t slashes = 0;
    for (; it != arg.end() && *it == L'\\'; ++it) ++slashes;
    if (it == arg.end()) {
      out.append(slashes * 2, L'\\');
      break;
    }
    if (*it == L'"') {
      // One backslash before a quote becomes three: the first two are read as one, and the third
      // makes the quote a plain character.
      out.append(slashes * 2 + 1, L'\\');
    } else {
      out.append(slashes, L'\\');
    }
    out.push_back(*it);
  }
  return out + L"\"";
}

// A child is given its three standard handles and nothing else. By default it would inherit
// every inheritable handle of this process, and the C library makes its files inheritable: a
// file another thread of the test has open at that moment would stay held, as another program
// holds it, for as long as the child runs, and a pipe end of another child's would keep that
// child's output from ever ending. The handles are also made inheritable only while their own
// child is started, one start at a time.
std::mutex starting;

// The attribute list that names the handles a child inherits.
class InheritedHandles {
 public:
  explicit InheritedHandles(std::vector<HANDLE> handles) : handles_(std::move(handles)) {
    SIZE_T size = 0;
    // This call is expected to fail: without a buffer it only tells the size the list needs.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    buffer_.resize(size);
    list_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(buffer_.data());
    if (!InitializeProcThreadAttributeList(list_, 1, 0, &size) ||
        !UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                   handles_.size() * sizeof(HANDLE), nullptr, nullptr))
      throw std::runtime_error("UpdateProcThreadAttribute: " + std::to_string(GetLastError()));
  }
  ~InheritedHandles() { DeleteProcThreadAttributeList(list_); }
  InheritedHandles(const InheritedHandles&) = delete;
  InheritedHandles& operator=(const InheritedHandles&) = delete;
  LPPROC_THREAD_ATTRIBUTE_LIST List() const { return list_; }

 private:
  // The list keeps a pointer to this array, not a copy, so the array has to live as long as the
  // list.
  std::vector<HANDLE> handles_;
  std::vector<char> buffer_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

}  // namespace

struct ChildProcess::Impl {
  HANDLE process = nullptr;
  // Set by Wait; from then on Kill and Wait leave the process alone.
  bool ended = false;
  ChildEnd end;
  DWORD id = 0;
  HANDLE out = nullptr;  // our end of its output
  HANDLE in = nullptr;   // our end of its input
};

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::string& folder, bool pipedInput)
    : impl_(std::make_unique<Impl>()) {
  HANDLE childOut = nullptr, childIn = nullptr;
  if (!CreatePipe(&impl_->out, &childOut, nullptr, 0))
    throw std::runtime_error("CreatePipe: " + std::to_string(GetLastError()));
  if (pipedInput) {
    if (!CreatePipe(&childIn, &impl_->in, nullptr, 0)) {
      CloseHandle(childOut);
      throw std::runtime_error("CreatePipe: " + std::to_string(GetLastError()));
    }
  } else {
    // Reading from NUL meets the end of the input at once, so a child without piped input does not
    // wait for this process's console.
    childIn = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, 0, nullptr);
  }
  const std::wstring path = Wide(program);
  std::wstring command = Quoted(path);
  for (const std::string& arg : args) command += L" " + Quoted(Wide(arg));
  // Going through u8string makes the path take the bytes as UTF-8, whatever the code page is.
  const std::wstring where =
      folder.empty() ? std::wstring()
                     : std::filesystem::absolute(
                           std::filesystem::path(std::u8string(folder.begin(), folder.end())))
                           .wstring();
  PROCESS_INFORMATION info{};
  bool started = false;
  DWORD error = 0;
  {
    const std::lock_guard<std::mutex> one(starting);
    // An inheritable duplicate leaves the flags of this process's own error handle as they are.
    // When it cannot be made, childErr stays null and is left out of the list.
    HANDLE childErr = nullptr;
    DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_ERROR_HANDLE), GetCurrentProcess(),
                    &childErr, 0, TRUE, DUPLICATE_SAME_ACCESS);
    SetHandleInformation(childOut, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    SetHandleInformation(childIn, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    std::vector<HANDLE> handles{childIn, childOut};
    if (childErr != nullptr) handles.push_back(childErr);
    const InheritedHandles inherited(handles);
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = childIn;
    startup.StartupInfo.hStdOutput = childOut;
    startup.StartupInfo.hStdError = childErr;
    startup.lpAttributeList = inherited.List();
    started = StartProcess(path.c_str(), command.data(), EXTENDED_STARTUPINFO_PRESENT,
                           where.empty() ? nullptr : where.c_str(), &startup.StartupInfo, &info);
    // Taken before the CloseHandle calls, which may change the last error.
    error = GetLastError();
    if (childErr != nullptr) CloseHandle(childErr);
    // The child has its own copies by now. While ours of its output end stayed open, the pipe
    // would not break when the child ends, and ReadLine would see a timeout instead of the end.
    CloseHandle(childOut);
    CloseHandle(childIn);
  }
  if (!started) {
    CloseHandle(impl_->out);
    if (impl_->in != nullptr) CloseHandle(impl_->in);
    throw std::runtime_error("CreateProcessW " + program + ": " + std::to_string(error));
  }
  CloseHandle(info.hThread);
  impl_->process = info.hProcess;
  impl_->id = info.dwProcessId;
}

ChildProcess::~ChildProcess() {
  Kill();
  // TerminateProcess returns before the process is gone, so its end is waited for here.
  Wait();
  CloseHandle(impl_->process);
}

bool ChildProcess::ReadLine(std::string& line, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // An anonymous pipe has no waiting with a timeout: what has come is looked at every
  // millisecond.
  while (!TakeLine(buffered_, line)) {
    if (Left(deadline).count() <= 0 || impl_->out == nullptr) return false;
    DWORD ready = 0;
    // The peek fails once the child's end is closed and the pipe is empty. A last piece without a
    // line feed is not handed out.
    if (!PeekNamedPipe(impl_->out, nullptr, 0, nullptr, &ready, nullptr)) return false;  // ended
    if (ready == 0) {
      Sleep(1);
      continue;
    }
    char chunk[4096];
    DWORD got = 0;
    // Asking for no more than what is ready keeps ReadFile from blocking past the deadline.
    if (!ReadFile(impl_->out, chunk, std::min<DWORD>(ready, sizeof chunk), &got, nullptr) ||
        got == 0)
      return false;
    buffered_.append(chunk, got);
  }
  return true;
}

void ChildProcess::WriteAndClose(const std::string& text) {
  if (impl_->in == nullptr) return;
  DWORD put = 0;
  WriteFile(impl_->in, text.data(), static_cast<DWORD>(text.size()), &put, nullptr);
  // Closing our end is what gives the child the end of its input.
  CloseHandle(impl_->in);
  impl_->in = nullptr;
}

void ChildProcess::Kill() {
  if (!impl_->ended) TerminateProcess(impl_->process, kKilledStatus);
}

ChildEnd ChildProcess::Wait() {
  if (impl_->ended) return impl_->end;
  // There is no time limit, and our pipe ends are closed only afterwards: a child waiting for its
  // input to end, or for room in a full output pipe, would keep this from returning.
  WaitForSingleObject(impl_->process, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(impl_->process, &code);
  impl_->ended = true;
  // 0xDEAD gives kKilled, whether it came from Kill or EndAsKilled; a status of 3 gives {false,
  // 3}.
  impl_->end = code == kKilledStatus ? kKilled : ChildEnd{false, static_cast<int>(code)};
  CloseHandle(impl_->out);
  impl_->out = nullptr;
  if (impl_->in != nullptr) CloseHandle(impl_->in);
  impl_->in = nullptr;
  return impl_->end;
}

long ChildProcess::Id() const { return static_cast<long>(impl_->id); }

std::string FromThisProgramsFolder(const std::string& relative) {
  std::wstring self(32768, L'\0');
  self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
  const std::u8string path =
      (std::filesystem::path(self).parent_path() /
       std::filesystem::path(std::u8string(relative.begin(), relative.end())))
          .lexically_normal()
          .u8string();
  return std::string(path.begin(), path.end());
}

bool InputIsPiped() { return GetFileType(GetStdHandle(STD_INPUT_HANDLE)) == FILE_TYPE_PIPE; }

void EndAsKilled() {
  TerminateProcess(GetCurrentProcess(), kKilledStatus);
  // Not reached once the process is terminated; it keeps the [[noreturn]] promise for the
  // compiler.
  std::abort();
}

#else

struct ChildProcess::Impl {
  pid_t pid = -1;  // until it has been waited for
  ChildEnd end;
  // Kept apart from pid, which Wait sets back to -1, so that Id still answers afterwards.
  pid_t id = -1;
  int out = -1;  // our end of its output
  int in = -1;   // our end of its input
};

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::string& folder, bool pipedInput)
    : impl_(std::make_unique<Impl>()) {
  int outFds[2], inFds[2] = {-1, -1};
  // Close-on-exec keeps these ends out of other children started meanwhile, which would hold the
  // output open. The dup2 copies made for this child do not carry the flag.
  if (::pipe2(outFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2");
  if (pipedInput && ::pipe2(inFds, O_CLOEXEC) != 0) {
    ::close(outFds[0]);
    ::close(outFds[1]);
    throw std::runtime_error("pipe2");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outFds[1], 1);
  if (pipedInput)
    posix_spawn_file_actions_adddup2(&actions, inFds[0], 0);
  else
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The folder is changed before the program is executed, so a relative program path is looked up
  // from there.
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  // argv points into the strings of all, which must not change or go away before posix_spawn
  // returns.
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The child gets this process's environment. The error comes back as the result, not in errno,
  // hence strerror(rc) below.
  const int rc = posix_spawn(&impl_->pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(outFds[1]);
  impl_->out = outFds[0];
  if (pipedInput) {
    ::close(inFds[0]);
    impl_->in = inFds[1];
  }
  if (rc != 0) {
    impl_->pid = -1;
    throw std::runtime_error("posix_spawn " + program + ": " + std::strerror(rc));
  }
  impl_->id = impl_->pid;
}

ChildProcess::~ChildProcess() {
  Kill();
  Wait();
}

bool ChildProcess::ReadLine(std::string& line, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!TakeLine(buffered_, line)) {
    const auto left = Left(deadline);
    if (left.count() <= 0 || impl_->out < 0) return false;
    pollfd p{impl_->out, POLLIN, 0};
    // A timeout or an interrupted call goes round again, where the deadline decides. A closed
    // output wakes poll too, and read then returns 0.
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[4096];
    const ssize_t got = ::read(impl_->out, chunk, sizeof chunk);
    if (got <= 0) return false;
    buffered_.append(chunk, static_cast<std::size_t>(got));
  }
  return true;
}

void ChildProcess::WriteAndClose(const std::string& text) {
  if (impl_->in < 0) return;
  (void)!::write(impl_->in, text.data(), text.size());
  ::close(impl_->in);
  // Keeps Wait from closing the same number again, which may by then belong to another file.
  impl_->in = -1;
}

void ChildProcess::Kill() {
  // The check matters: kill with a pid of -1 would signal every process this user may signal.
  if (impl_->pid > 0) ::kill(impl_->pid, SIGKILL);
}

// A crash by another signal is the status a shell shows for it: 128 and the signal's number.
ChildEnd ChildProcess::Wait() {
  if (impl_->pid <= 0) return impl_->end;
  int status = 0;
  while (::waitpid(impl_->pid, &status, 0) < 0 && errno == EINTR) {
  }
  // The system may now give the number to another process, so Kill must not use it again.
  impl_->pid = -1;
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
    impl_->end = kKilled;
  else
    impl_->end = {false, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)};
  ::close(impl_->out);
  impl_->out = -1;
  if (impl_->in >= 0) ::close(impl_->in);
  impl_->in = -1;
  return impl_->end;
}

long ChildProcess::Id() const { return impl_->id; }

std::string FromThisProgramsFolder(const std::string& relative) {
  // The link names the running program whatever the current folder is. From /build/tests,
  // "../data/x" becomes /build/data/x, without asking whether it exists.
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / relative)
      .lexically_normal()
      .string();
}

bool InputIsPiped() {
  struct stat in;
  return ::fstat(0, &in) == 0 && S_ISFIFO(in.st_mode);
}

void EndAsKilled() {
  ::raise(SIGKILL);
  // SIGKILL cannot be caught, so this is not reached; raise is declared as returning, and the
  // function must not.
  std::abort();
}

#endif
