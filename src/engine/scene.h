// Scenes loaded by name from registered build functions.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace eng {

class Scenes {
 public:
  // Registers the function that creates a scene's objects.
  void Register(const std::string& name, std::function<void()> build) { builders_[name] = std::move(build); }
  bool Has(const std::string& name) const { return builders_.count(name) != 0; }
  // Asks for a scene; it loads at the end of the frame: every root object not kept across
  // loads is destroyed, then the scene's build function runs. False for an unknown name.
  bool Load(const std::string& name);
  // Loads at once (start-up, tests).
  bool LoadNow(const std::string& name);
  const std::string& ActiveName() const { return active_; }
  // Runs a pending load; called by the engine at the end of the frame.
  void ApplyPending();
  void Clear() { builders_.clear(); active_.clear(); pending_.clear(); }

 private:
  std::map<std::string, std::function<void()>> builders_;
  std::string active_, pending_;
};

}  // namespace eng
