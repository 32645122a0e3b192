// Application's main-thread log-message event, over the log's sink.
#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "platform/engine/base/Application.h"
#include "platform/engine/base/Debug.h"

namespace engine {

namespace {

struct LogEventState {
  int nextId = 1;
  std::vector<std::pair<int, Application::LogMessageHandler>> handlers;
  std::atomic<std::thread::id> mainThread{};  // read by every thread that logs
  bool dispatching = false;
};

LogEventState& EventState() {
  static LogEventState state;
  return state;
}

// Hands one main-thread entry to the handlers, outside the log's lock.
void Dispatch(LogType type, const std::string& message) {
  LogEventState& state = EventState();
  if (state.dispatching) return;  // logged by a handler: not fed back
  state.dispatching = true;
  const auto handlers = state.handlers;
  static const std::string kNoStackTrace;
  for (const auto& [id, handler] : handlers) {
    const bool stillAdded = std::any_of(state.handlers.begin(), state.handlers.end(),
                                        [id = id](const auto& entry) { return entry.first == id; });
    if (!stillAdded || !handler) continue;
    try {
      handler(message, kNoStackTrace, type);
    } catch (...) {
      Debug::LogException(std::current_exception());  // still dispatching: not fed back
    }
  }
  state.dispatching = false;
}

// The sink in front of the previous one. Where it stands more than once in the chain (a sink
// that forwards was installed over it and it was added again), only the outermost copy hands on.
struct LogEventSink {
  LogSink next;

  void operator()(LogType type, std::string_view message) const {
    thread_local int depth = 0;
    ++depth;
    if (next) next(type, message);
    --depth;
    if (depth > 0 || std::this_thread::get_id() != EventState().mainThread.load()) return;
    if (EventState().handlers.empty()) return;
    Debug::AfterLogCall([type, text = std::string(message)] { Dispatch(type, text); });
  }
};

}  // namespace

int Application::AddLogMessageReceived(LogMessageHandler handler) {
  LogEventState& state = EventState();
  if (state.handlers.empty()) state.mainThread.store(std::this_thread::get_id());
  const int id = state.nextId++;
  state.handlers.emplace_back(id, std::move(handler));
  // Keeps the sink in place when it is the one installed now; puts it in front otherwise.
  Debug::WrapSink([](const LogSink& current) -> LogSink {
    if (current.target<LogEventSink>() != nullptr) return current;
    return LogEventSink{current};
  });
  return id;
}

void Application::RemoveLogMessageReceived(int id) {
  auto& handlers = EventState().handlers;
  std::erase_if(handlers, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace engine
