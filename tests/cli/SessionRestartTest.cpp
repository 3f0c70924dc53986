// A desktop session never restarts the program: on a display of its own, a session manager of
// the test's own (the X session protocol, through libSM) registers the running program, asks
// it to save itself in each of the protocol's ways, and reads the restart hint the program
// answers with. A restart would start it with Qt's -session option, which its command line
// refuses; it keeps no session state to restore anyway.
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "cli/OwnDisplay.h"
#include "cli/Program.h"

// Last: the X headers define Bool and Status as macros, which Qt's and GoogleTest's names clash
// with.
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

namespace {

using cli::Program;

// The session manager's side of the protocol, for one client at a time: it serves the local
// transports ICE listens on (SESSION_MANAGER names them; the network ones are never accepted),
// takes the client without authentication, registers it, and keeps the properties it sets.
class SessionManager {
 public:
  SessionManager() {
    // A client that goes away is a failed wait, not the end of the test program: libICE's
    // default would exit, and a write to its closed socket would raise SIGPIPE.
    IceSetIOErrorHandler([](IceConn) {});
    std::signal(SIGPIPE, SIG_IGN);
    char error[256] = "";
    if (!SmsInitialize("prokat-test", "1.0", NewClient, this, AnyHost, sizeof error, error) ||
        !IceListenForConnections(&count_, &listeners_, sizeof error, error)) {
      error_ = error;
      return;
    }
    for (int i = 0; i < count_; ++i) {
      char* id = IceGetListenConnectionString(listeners_[i]);
      if (std::string_view(id).starts_with("local/")) {
        IceSetHostBasedAuthProc(listeners_[i], AnyHost);
        local_.push_back(listeners_[i]);
        networkIds_ += (networkIds_.empty() ? "" : ",") + std::string(id);
      }
      std::free(id);
    }
    if (local_.empty()) error_ = "ICE listens on no local transport";
  }
  ~SessionManager() {
    Forget();
    if (listeners_ != nullptr) IceFreeListenObjs(count_, listeners_);
  }
  SessionManager(const SessionManager&) = delete;
  SessionManager& operator=(const SessionManager&) = delete;

  const std::string& Error() const { return error_; }
  // What SESSION_MANAGER is set to for the client.
  const std::string& NetworkIds() const { return networkIds_; }

  // Serves the connections until done() holds or the time is out; true when it held.
  bool ServeUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::vector<pollfd> fds;
      if (ice_ == nullptr)
        for (IceListenObj listener : local_)
          fds.push_back({IceGetListenConnectionNumber(listener), POLLIN, 0});
      else
        fds.push_back({IceConnectionNumber(ice_), POLLIN, 0});
      if (poll(fds.data(), fds.size(), 50) <= 0) continue;
      if (ice_ == nullptr) {
        for (std::size_t i = 0; i < fds.size() && ice_ == nullptr; ++i)
          if (fds[i].revents & POLLIN) {
            IceAcceptStatus status;
            ice_ = IceAcceptConnection(local_[i], &status);
          }
      } else if (IceProcessMessages(ice_, nullptr, nullptr) != IceProcessMessagesSuccess) {
        return false;
      }
    }
    return true;
  }

  bool Registered() const { return registered_; }
  // Closes the connection to the client, so that the next one to connect is served.
  void Forget() {
    if (client_ != nullptr) SmsCleanUp(client_);
    if (ice_ != nullptr) {
      // At once, without waiting for the client to agree.
      IceSetShutdownNegotiation(ice_, False);
      IceCloseConnection(ice_);
    }
    client_ = nullptr;
    ice_ = nullptr;
    registered_ = false;
  }

  // Asks the client to save itself (a checkpoint, not a shutdown, without interaction); the
  // properties it sets from now on are kept afresh.
  void SaveYourself(int saveType) {
    properties_.clear();
    saved_ = false;
    SmsSaveYourself(client_, saveType, False, SmInteractStyleNone, False);
  }
  bool Saved() const { return saved_; }

  // The property's values as bytes; absent when the client did not set it since the last save.
  const std::vector<std::string>* Property(const std::string& name) const {
    const auto it = properties_.find(name);
    return it == properties_.end() ? nullptr : &it->second;
  }

 private:
  static Bool AnyHost(char* /*hostName*/) { return True; }

  static Status NewClient(SmsConn connection, SmPointer data, unsigned long* mask,
                          SmsCallbacks* callbacks, char** /*failureReason*/) {
    auto* self = static_cast<SessionManager*>(data);
    self->client_ = connection;
    *callbacks = {};
    callbacks->register_client = {Register, data};
    callbacks->interact_request = {[](SmsConn, SmPointer, int) {}, data};
    callbacks->interact_done = {[](SmsConn, SmPointer, Bool) {}, data};
    callbacks->save_yourself_request = {[](SmsConn, SmPointer, int, Bool, int, Bool, Bool) {},
                                        data};
    callbacks->save_yourself_phase2_request = {
        [](SmsConn c, SmPointer) { SmsSaveYourselfPhase2(c); }, data};
    callbacks->save_yourself_done = {
        [](SmsConn, SmPointer d, Bool) { static_cast<SessionManager*>(d)->saved_ = true; }, data};
    callbacks->close_connection = {
        [](SmsConn, SmPointer, int count, char** reasons) { SmFreeReasons(count, reasons); }, data};
    callbacks->set_properties = {SetProperties, data};
    callbacks->delete_properties = {DeleteProperties, data};
    callbacks->get_properties = {[](SmsConn, SmPointer) {}, data};
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
            SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask |
            SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
    return 1;
  }

  static Status Register(SmsConn connection, SmPointer data, char* previousId) {
    std::free(previousId);
    char* id = SmsGenerateClientID(connection);
    static char fallback[] = "1prokat-test";
    SmsRegisterClientReply(connection, id != nullptr ? id : fallback);
    std::free(id);
    static_cast<SessionManager*>(data)->registered_ = true;
    return 1;
  }

  static void SetProperties(SmsConn, SmPointer data, int count, SmProp** properties) {
    auto* self = static_cast<SessionManager*>(data);
    for (int i = 0; i < count; ++i) {
      std::vector<std::string>& values = self->properties_[properties[i]->name];
      values.clear();
      for (int v = 0; v < properties[i]->num_vals; ++v)
        values.emplace_back(static_cast<const char*>(properties[i]->vals[v].value),
                            static_cast<std::size_t>(properties[i]->vals[v].length));
      SmFreeProperty(properties[i]);
    }
    std::free(properties);
  }

  static void DeleteProperties(SmsConn, SmPointer, int count, char** names) {
    for (int i = 0; i < count; ++i) std::free(names[i]);
    std::free(names);
  }

  int count_ = 0;
  IceListenObj* listeners_ = nullptr;
  std::vector<IceListenObj> local_;
  IceConn ice_ = nullptr;
  SmsConn client_ = nullptr;
  std::string error_, networkIds_;
  bool registered_ = false;
  bool saved_ = false;
  std::map<std::string, std::vector<std::string>> properties_;
};

class SessionRestart : public cli::OnOwnDisplay {};

// Each way of saving is the first request of a program started for it: the hint of one answer
// would otherwise stay for the next.
TEST_F(SessionRestart, EveryWayOfSavingAnswersNeverRestartMe) {
  SessionManager manager;
  ASSERT_TRUE(manager.Error().empty()) << manager.Error();
  QProcessEnvironment env = Environment();
  env.insert("SESSION_MANAGER", QString::fromStdString(manager.NetworkIds()));
  const struct {
    int saveType;
    const char* what;
  } cases[] = {
      {SmSaveLocal, "the state"},
      {SmSaveGlobal, "the data"},
      {SmSaveBoth, "the data and the state"},
  };
  for (const auto& c : cases) {
    Program program({"--user-data"}, env);
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(manager.ServeUntil([&] { return manager.Registered(); }, std::chrono::seconds(30)))
        << c.what << ": the program did not register with the session manager";
    manager.SaveYourself(c.saveType);
    ASSERT_TRUE(manager.ServeUntil([&] { return manager.Saved(); }, std::chrono::seconds(30)))
        << c.what << ": the program did not answer";
    const std::vector<std::string>* hint = manager.Property(SmRestartStyleHint);
    ASSERT_NE(hint, nullptr) << c.what;
    ASSERT_EQ(hint->size(), 1u) << c.what;
    ASSERT_FALSE(hint->front().empty()) << c.what;
    EXPECT_EQ(hint->front()[0], SmRestartNever) << c.what;
    EXPECT_TRUE(program.Running()) << c.what;
    manager.Forget();
  }
}

}  // namespace
