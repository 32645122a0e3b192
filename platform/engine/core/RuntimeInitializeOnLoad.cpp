/*
 * Keeps one process-wide list of named functions and calls those of a given stage on request. Run
 * leaves the list as it is, so running a stage twice calls its hooks twice; Unregister or Clear
 * takes them out.
 */
#include "platform/engine/core/RuntimeInitializeOnLoad.h"

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "platform/engine/base/Debug.h"

namespace engine {
namespace {

struct Hook {
  RuntimeInitializeLoadType stage;
  std::string name;
  std::function<void()> run;
};

std::vector<Hook>& Hooks() {
  static std::vector<Hook> hooks;
  return hooks;
}

}  // namespace

void RuntimeInitializeOnLoad::Register(RuntimeInitializeLoadType stage, std::string name,
                                       std::function<void()> hook) {
  auto& hooks = Hooks();
  const auto it = std::find_if(hooks.begin(), hooks.end(), [&](const Hook& h) { return h.name == name; });
  // The name alone identifies a hook, whatever its stage. Registering A, B and then A again keeps
  // A ahead of B in the list, even if A's stage changed.
  if (it != hooks.end()) {
    it->stage = stage;
    it->run = std::move(hook);
    return;
  }
  hooks.push_back(Hook{stage, std::move(name), std::move(hook)});
}

void RuntimeInitializeOnLoad::Unregister(const std::string& name) {
  std::erase_if(Hooks(), [&](const Hook& h) { return h.name == name; });
}

bool RuntimeInitializeOnLoad::IsRegistered(const std::string& name) {
  const auto& hooks = Hooks();
  return std::any_of(hooks.begin(), hooks.end(), [&](const Hook& h) { return h.name == name; });
}

void RuntimeInitializeOnLoad::Run(RuntimeInitializeLoadType stage) {
  // A copy: a hook may register or remove hooks.
  const std::vector<Hook> hooks = Hooks();
  for (const Hook& hook : hooks) {
    // Calling an empty function would throw std::bad_function_call, so it is passed over without a
    // log entry.
    if (hook.stage != stage || !hook.run) continue;
    try {
      hook.run();
    } catch (const std::exception& e) {
      Debug::LogException(e);
    } catch (...) {
      Debug::LogException(std::current_exception());
    }
  }
}

void RuntimeInitializeOnLoad::Clear() { Hooks().clear(); }

}  // namespace engine
